// SPDX-License-Identifier: MIT
#include "library/OperationMemory.h"

#include "data/state/PromptsProvider.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lw {

namespace {

constexpr int kSettledMs = 1000;

// One give-back for operations that end close together.
bool pending = false;

constexpr int kListedLimitMs = 10000;

} // namespace

void giveBackOperationMemoryOnceListed(PromptsProvider& prompts) {
    if (!QCoreApplication::instance())
        return;
    // Whichever comes first gives back, and the other does nothing.
    struct Wait {
        bool done = false;
        QMetaObject::Connection listed;
    };
    // Shared by the copies of the lambda held by the connection and the timer, so it lasts until
    // both have let go.
    auto wait = std::make_shared<Wait>();
    const auto giveBack = [wait] {
        if (std::exchange(wait->done, true))
            return;
        // Ends the connection after its first use; the timer cannot be called off, so the flag
        // above makes its later call do nothing.
        QObject::disconnect(wait->listed);
        giveBackOperationMemory();
    };
    wait->listed =
        QObject::connect(&prompts, &PromptsProvider::stateChanged, QCoreApplication::instance(), giveBack);
    QTimer::singleShot(kListedLimitMs, QCoreApplication::instance(), giveBack);
}

void giveBackOperationMemory() {
    // Calls while one is waiting are absorbed and do not restart the delay: calls at 0 and 400 ms
    // give one trim at 1000 ms.
    if (pending || !QCoreApplication::instance())
        return;
    pending = true;
    QTimer::singleShot(kSettledMs, QCoreApplication::instance(), [] {
        // Cleared on every platform, even where nothing is trimmed, or no later call could
        // schedule again.
        pending = false;
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    });
}

} // namespace lw
