// SPDX-License-Identifier: MIT
#include "library/OperationMemory.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lw {

namespace {

constexpr int kSettledMs = 1000;

// One give-back for operations that end close together.
bool pending = false;

} // namespace

void giveBackOperationMemory() {
    if (pending || !QCoreApplication::instance())
        return;
    pending = true;
    QTimer::singleShot(kSettledMs, QCoreApplication::instance(), [] {
        pending = false;
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    });
}

} // namespace lw
