// SPDX-License-Identifier: MIT
#pragma once

#include <QList>

namespace lw {

enum class TargetPlatform { Linux, Windows, MacOS, Android, IOS, Fuchsia };

// The platform this build runs on.
[[nodiscard]] constexpr TargetPlatform currentPlatform() {
#if defined(Q_OS_MACOS)
    return TargetPlatform::MacOS;
#elif defined(Q_OS_WIN)
    return TargetPlatform::Windows;
#elif defined(Q_OS_ANDROID)
    return TargetPlatform::Android;
#elif defined(Q_OS_IOS)
    return TargetPlatform::IOS;
#else
    return TargetPlatform::Linux;
#endif
}

// Every platform branch goes through these two, so tests can choose the platform.
[[nodiscard]] inline bool isPlatformIn(const QList<TargetPlatform>& platforms,
                                       TargetPlatform platform = currentPlatform()) {
    return platforms.contains(platform);
}

[[nodiscard]] inline bool isDesktop(TargetPlatform platform = currentPlatform()) {
    return isPlatformIn({TargetPlatform::Linux, TargetPlatform::Windows, TargetPlatform::MacOS}, platform);
}

} // namespace lw
