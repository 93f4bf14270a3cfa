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
class OpenGlDriverProbe {
public:
    OpenGlDriverProbe();
    // Asks `question` on the second thread instead (for the tests).
    explicit OpenGlDriverProbe(const std::function<void()>& question);
    ~OpenGlDriverProbe();

    OpenGlDriverProbe(const OpenGlDriverProbe&) = delete;
    OpenGlDriverProbe& operator=(const OpenGlDriverProbe&) = delete;

    // Returns once the driver has answered, having delivered the events posted to the main
    // thread meanwhile (the QML type loader's calls into it); no input, timers or sockets,
    // whose receivers are not ready yet.
    void wait();

    // Whether Qt Quick will draw through OpenGL: only then does the default probe ask.
    [[nodiscard]] static bool drawsThroughOpenGl();

private:
    std::unique_ptr<QThread> m_thread;
};

} // namespace lw
