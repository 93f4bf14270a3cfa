// SPDX-License-Identifier: MIT
#include "templatepages/SteadyCaret.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace lw {

namespace {

int openPages = 0;
// The desktop's flash time, kept while the pages are open.
int desktopFlashTime = 0;

} // namespace

void SteadyCaret::pageOpened() {
    if (openPages++ > 0 || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // A caret blinks only when its field takes the focus while the flash time is not 0.
    QStyleHints* hints = QGuiApplication::styleHints();
    desktopFlashTime = hints->cursorFlashTime();
    hints->setCursorFlashTime(0);
}

void SteadyCaret::pageClosed() {
    if (--openPages > 0 || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::styleHints()->setCursorFlashTime(desktopFlashTime);
}

} // namespace lw
