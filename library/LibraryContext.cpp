// SPDX-License-Identifier: MIT
#include "library/LibraryContext.h"

#include <QtGlobal>

namespace lw {

namespace {
LibraryContext* gCurrent = nullptr;
} // namespace

void LibraryContext::setCurrent(LibraryContext* context) {
    gCurrent = context;
}

LibraryContext* LibraryContext::current() {
    return gCurrent;
}

LibraryContext& LibraryContext::require() {
    // Called from constructors QML runs: an exception would unwind through the engine's
    // frames, so a page made before the start-up is stopped here, with the reason.
    if (!gCurrent)
        qFatal("A library page was made before the library start-up set its context");
    return *gCurrent;
}

} // namespace lw
