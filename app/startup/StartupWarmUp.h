// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

#include <thread>

namespace lw {

// Loading the start needs that no thread but the first frame waits for, done on a thread of its
// own while the main thread makes the window and runs the start-up steps:
//  - the plug-ins of the Qt modules the root view and the home page import. The engine's
//    loader thread would load each when it first meets the module's import, one after the
//    other and, between them, waiting for the main thread to take the module into the engine;
//  - every image format plug-in, which Qt Quick asks for before it reads the first image of
//    the views (the popups' shadow).
// The libraries stay loaded, as they would once the views import them. Joined when it goes.
class StartupWarmUp {
  public:
    // `importPaths`: where the engine looks for QML modules, first to last.
    explicit StartupWarmUp(const QStringList& importPaths);
    ~StartupWarmUp();

    // The plug-in files of `modules` ("QtQuick.Controls"), each found as the engine finds it:
    // in the first local folder of `importPaths` that holds the module's qmldir, whose
    // "plugin" line (optional or not) names the library. Modules without a plug-in, or not
    // found, give none.
    [[nodiscard]] static QStringList pluginFiles(const QStringList& modules, const QStringList& importPaths);

    // The Qt modules whose plug-ins the engine loads for the root view and the home page (the
    // views' own imports and the modules those bring in).
    [[nodiscard]] static QStringList viewModules();

    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

  private:
    std::jthread m_thread;
};

} // namespace lw
