// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

namespace lw {

// Only whole arguments count, with exact letter case.
[[nodiscard]] inline bool isVerboseLaunch(const QStringList& args) {
    return args.contains(QStringLiteral("-v")) || args.contains(QStringLiteral("--verbose"));
}

[[nodiscard]] inline bool isStartAtLogin(const QStringList& args) {
    return args.contains(QStringLiteral("/startup")) || args.contains(QStringLiteral("-startup"));
}

} // namespace lw
