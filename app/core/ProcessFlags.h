// SPDX-License-Identifier: MIT
#pragma once

namespace lw {

// Process-wide flags set during start-up and read on the UI thread.
struct ProcessFlags {
    // Raised when the preference store held no "version"; the welcome page lowers it.
    bool isFirstRun = false;
    // False when the application was started at login ("/startup" or "-startup").
    bool showWindowAtStart = true;
};

[[nodiscard]] ProcessFlags& processFlags();

} // namespace lw
