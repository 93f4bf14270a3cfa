// SPDX-License-Identifier: MIT
#include "runner/OpenGlDriverProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>

#include <utility>

namespace lw {

bool OpenGlDriverProbe::drawsThroughOpenGl() {
    // Qt reads the adaptation only when it makes the first window, and graphicsApi() knows
    // only the RHI's choice: the software renderer never loads the driver.
    for (const char* variable : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE"}) {
        const QByteArray backend = qgetenv(variable);
        if (!backend.isEmpty() && backend != "rhi")
            return false;
    }
    // The application's own choice of the software renderer (QQuickWindow::setGraphicsApi).
    if (QQuickWindow::sceneGraphBackend() == QLatin1String("software"))
        return false;
    return QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL;
}

namespace {

constexpr const char* kNoDriverQuestion = "QT_OPENGL_NO_SANITY_CHECK";

std::function<void()> driverQuestion(OpenGlDriverProbe::When when) {
    if (when != OpenGlDriverProbe::When::BeforeTheWindow || !OpenGlDriverProbe::drawsThroughOpenGl())
        return {};
    return [] { (void)QOpenGLContext::supportsThreadedOpenGL(); };
}

} // namespace

// Qt keeps the answer for the process: the window's own question is answered at once.
OpenGlDriverProbe::OpenGlDriverProbe(When when) : OpenGlDriverProbe(driverQuestion(when)) {
    // Qt reads the variable once, at the window's question; a user's own value stays.
    if (when == When::AtTheFirstFrame && !qEnvironmentVariableIsSet(kNoDriverQuestion)) {
        qputenv(kNoDriverQuestion, "1");
        m_answerSet = true;
    }
}

OpenGlDriverProbe::OpenGlDriverProbe(const std::function<void()>& question) {
    if (!question)
        return;
    m_thread.reset(QThread::create(question));
    m_thread->setObjectName(QStringLiteral("OpenGlDriverProbe"));
    m_thread->start();
}

OpenGlDriverProbe::~OpenGlDriverProbe() {
    if (m_thread)
        m_thread->wait();
    windowMade();
}

void OpenGlDriverProbe::windowMade() {
    if (std::exchange(m_answerSet, false))
        qunsetenv(kNoDriverQuestion);
}

void OpenGlDriverProbe::wait() {
    if (!m_thread)
        return;
    // Posted events only: an event loop would also run the single-instance server's socket
    // before the app has connected to what it reports. A call waits a millisecond at most.
    while (!m_thread->wait(QDeadlineTimer(1)))
        QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

} // namespace lw
