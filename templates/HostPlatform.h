// SPDX-License-Identifier: MIT
#pragma once

namespace lw {

// Facts about the operating system that decide how a prompt is delivered.
class HostPlatform {
  public:
    HostPlatform() = default;
    HostPlatform(const HostPlatform&) = delete;
    HostPlatform& operator=(const HostPlatform&) = delete;
    virtual ~HostPlatform() = default;

    // True only on macOS, the one system whose "open" command launches apps by name and URL
    // scheme. Elsewhere a program called "open" may be something else entirely.
    [[nodiscard]] virtual bool isMacOS() const = 0;

    // The platform this build runs on.
    [[nodiscard]] static const HostPlatform& current();
};

} // namespace lw
