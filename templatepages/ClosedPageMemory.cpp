// SPDX-License-Identifier: MIT
#include "templatepages/ClosedPageMemory.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lw {

namespace {

// After a page's close, when its last script objects can be collected.
constexpr int kSettledMs = 1000;

// Pages alive in the application (on the GUI thread).
int livePages = 0;

// The script objects of the page's items first, then what they held, then the free
// memory at the heap's top and in whole free pages goes back to the system. The objects a
// collection lets go of are deleted later, and deleting them lets go of more script
// objects: they are deleted before the memory is given back.
void collectAndTrim(QQmlEngine* engine) {
    if (engine) {
        engine->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Once the application has settled: the windows' scene graphs also let go of what they keep
// for drawing again (their renderers' buffers grow to the largest scene drawn, a page with a
// megabyte of text among them, and stay so). A threaded render loop does that on its own
// thread, so the heap is trimmed once more a little later.
void releaseWindowsAndTrim(const QPointer<QQmlEngine>& engine) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window))
            quick->releaseResources();
    }
    collectAndTrim(engine);
    QTimer::singleShot(kSettledMs, QCoreApplication::instance(), [engine] {
        if (livePages == 0)
            collectAndTrim(engine);
    });
}

} // namespace

void ClosedPageMemory::pageOpened(QObject* page) {
    ++livePages;
    QObject::connect(page, &QObject::destroyed, QCoreApplication::instance(), [] { --livePages; });
}

void ClosedPageMemory::closeWhenGone(QObject* page, QQmlEngine* engine) {
    const QPointer<QQmlEngine> guarded(engine);
    // Queued: the trims run from the event loop once the page and its items are deleted.
    QObject::connect(
        page, &QObject::destroyed, QCoreApplication::instance(),
        [guarded] {
            collectAndTrim(guarded);
            QTimer::singleShot(kSettledMs, QCoreApplication::instance(), [guarded] {
                if (livePages == 0)
                    releaseWindowsAndTrim(guarded);
            });
        },
        Qt::QueuedConnection);
}

void ClosedPageMemory::pageOpened() {
    ++livePages;
}

void ClosedPageMemory::pageClosed(QQmlEngine* engine) {
    --livePages;
    const QPointer<QQmlEngine> guarded(engine);
    QTimer::singleShot(0, QCoreApplication::instance(), [guarded] { collectAndTrim(guarded); });
    // Not while another page is open (reopened within the second): its close does it.
    QTimer::singleShot(kSettledMs, QCoreApplication::instance(), [guarded] {
        if (livePages == 0)
            releaseWindowsAndTrim(guarded);
    });
}

} // namespace lw
