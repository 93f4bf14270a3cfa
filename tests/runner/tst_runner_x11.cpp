// SPDX-License-Identifier: MIT
// The runner on a private X server (tests/support/run-with-xvfb). Seen as a window manager
// or taskbar sees it: the panel window of the real executable (x11_panelwindow.cpp), the
// window of a start-up that failed (x11_startupfailure.cpp), and the save and open panels
// above the panel (x11_filepanels.cpp). In this process, drawn through OpenGL: a hidden
// window giving back its scene graph and drawing the same page again
// (x11_hiddenwindowrelease.cpp, last: it points the profile's folders at its own). One
// process and one server for the four; with LW_TEST_CLASS set (PanelWindow,
// StartupFailure, FilePanels, HiddenWindowRelease) only that one runs, and then Qt Test's
// arguments (a test function's name) apply to it.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <utility>

int runPanelWindowTests(int argc, char** argv);
int runStartupFailureTests(int argc, char** argv);
int runFilePanelTests(int argc, char** argv);
int runHiddenWindowReleaseTests(int argc, char** argv);

int main(int argc, char** argv) {
    // A home of its own, outside the build tree: the file panels open in it, and the
    // executables started here inherit it (each test gives them a profile of their own).
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char* dir : {"config", "data", "cache", "runtime"})
        QDir().mkpath(home.filePath(QLatin1String(dir)));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toLocal8Bit());
    // The file panels are widgets.
    QApplication app(argc, argv);
    const std::pair<const char*, std::function<int(int, char**)>> classes[] = {
        {"PanelWindow", runPanelWindowTests},
        {"StartupFailure", runStartupFailureTests},
        {"FilePanels", runFilePanelTests},
        {"HiddenWindowRelease", runHiddenWindowReleaseTests},
    };
    const QByteArray only = qgetenv("LW_TEST_CLASS");
    int failed = 0;
    for (const auto& [name, run] : classes) {
        if (only.isEmpty())
            failed += run(1, argv);
        else if (only == name)
            failed += run(argc, argv);
    }
    return failed;
}
