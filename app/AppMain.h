// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

class QQmlEngine;

namespace lw {

struct AppHost;

// What has to exist before the runner makes its window: the views' icon font (a font
// added while a window exists makes that window lay out all of its text again). Also starts
// loading the root view's QML types into `engine`, the engine the window will have, and the
// plug-ins they need (StartupWarmUp), so that they load while the runner makes the window.
Q_DECL_EXPORT void prepareApp(QQmlEngine& engine);

// The app's entry point: runs the start-up sequence, then puts the root view into the
// host's window. Returns at once; a failed start-up logs the error and ends the event
// loop with exit code 1.
Q_DECL_EXPORT void startApp(AppHost& host);

// Releases what start-up created: first the views in the host's window, then the services
// they used. The runner calls it after its event loop ended, while its window and
// facilities still exist.
Q_DECL_EXPORT void stopApp();

// Releases the start-up failure's window. The runner calls it once its own window is gone,
// while the application object still exists.
Q_DECL_EXPORT void finishApp();

} // namespace lw
