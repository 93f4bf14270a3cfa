// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

class QThread;

namespace lw {

// The first Qt Quick window asks the OpenGL driver whether it renders on a thread of its
// own, through a context made for the question; making it loads the driver (Mesa's software
// rasteriser takes some 130 ms, most of it the dynamic loader). The probe asks on a second
// thread, so that the main thread meanwhile serves the QML type loader, which loads the
// views' types for the window to come; the window's constructor then finds the answer.
// Only where Qt Quick will draw through OpenGL.
//
// A start at login asks nothing: the window may stay hidden for the whole session, and the
// question alone would keep the driver loaded (Mesa with LLVM: some 50 MiB resident) for a
// window never drawn; the driver loads with the first frame instead. Qt then takes, for the
// window made meanwhile, the answer it gives without asking (QT_OPENGL_NO_SANITY_CHECK):
// that the driver renders on a thread, which is what it finds for every driver but Mesa
// before version 17 and the renderer called "Chromium".
class OpenGlDriverProbe {
  public:
    enum class When { BeforeTheWindow, AtTheFirstFrame };

    explicit OpenGlDriverProbe(When when = When::BeforeTheWindow);
    // Asks `question` on the second thread instead (for the tests).
    explicit OpenGlDriverProbe(const std::function<void()>& question);
    ~OpenGlDriverProbe();

    OpenGlDriverProbe(const OpenGlDriverProbe&) = delete;
    OpenGlDriverProbe& operator=(const OpenGlDriverProbe&) = delete;

    // Returns once the driver has answered, having delivered the events posted to the main
    // thread meanwhile (the QML type loader's calls into it); no input, timers or sockets,
    // whose receivers are not ready yet.
    void wait();
    // Once the window is made: a probe left to the first frame takes back what it told Qt,
    // so that programs the application starts ask their own drivers.
    void windowMade();

    // Whether Qt Quick will draw through OpenGL: only then does the default probe ask.
    [[nodiscard]] static bool drawsThroughOpenGl();

  private:
    std::unique_ptr<QThread> m_thread;
    bool m_answerSet = false;
};

} // namespace lw
