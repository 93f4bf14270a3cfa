// SPDX-License-Identifier: MIT
#include "templates/HostPlatform.h"

#include <QtGlobal>

namespace lw {

namespace {

// Answers the macOS question at compile time through Q_OS_MACOS; current() hands out one shared
// constant instance, created on its first call.
class CompiledHostPlatform : public HostPlatform {
  public:
    [[nodiscard]] bool isMacOS() const override {
#ifdef Q_OS_MACOS
        return true;
#else
        return false;
#endif
    }
};

} // namespace

const HostPlatform& HostPlatform::current() {
    static const CompiledHostPlatform platform;
    return platform;
}

} // namespace lw
