// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

namespace lw {

struct AppHost;

// The app's entry point: runs the start-up sequence, then puts the root view into the
// host's window. Returns at once; a failed start-up logs the error and ends the event
// loop with exit code 1.
Q_DECL_EXPORT void startApp(AppHost& host);

// Releases what start-up created that holds on to the host's window and facilities.
// The runner calls it after its event loop ended, while those still exist.
Q_DECL_EXPORT void stopApp();

// Releases the root view's services (theme, messages, shell), which the window's views
// use. The runner calls it once its window is gone, while the application object still
// exists: their timers and animations cannot outlive it.
Q_DECL_EXPORT void finishApp();

} // namespace lw
