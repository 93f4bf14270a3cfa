// SPDX-License-Identifier: MIT
#include "runner/OpenGlDriverProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>

namespace lw {

bool OpenGlDriverProbe::drawsThroughOpenGl() {
    // Qt reads the adaptation only when it makes the first window, and graphicsApi() knows
    // only the RHI's choice: the software renderer never loads the driver.
    for (const char* variable : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE"}) {
        const QByteArray backend = qgetenv(variable);
        if (!backend.isEmpty() && backend != "rhi")
            return false;
    }
    return QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL;
}

// Qt keeps the answer for the process: the window's own question is answered at once.
OpenGlDriverProbe::OpenGlDriverProbe()
    : OpenGlDriverProbe(drawsThroughOpenGl() ? std::function<void()>([] { (void)QOpenGLContext::supportsThreadedOpenGL(); })
                                             : std::function<void()>()) {}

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
