// SPDX-License-Identifier: MIT
#pragma once

#include "app/desktop/PlatformCheck.h"

#include <qcoro/qcorotask.h>

namespace lw {

class MethodChannel;

// Carries the launch-at-login setting over to the system through the runner: on Linux
// an XDG autostart entry, on macOS a login item. Answers whether the system state now
// follows the setting; never throws.
class AutoStartHelper {
  public:
    AutoStartHelper(MethodChannel& channel, TargetPlatform platform = currentPlatform())
        : m_channel(channel), m_platform(platform) {}

    QCoro::Task<bool> applyAutostart(bool enable);

  private:
    MethodChannel& m_channel;
    TargetPlatform m_platform;
};

} // namespace lw
