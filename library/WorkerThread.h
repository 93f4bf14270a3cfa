// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace lw {

namespace workerthread {

template <typename T> struct Outcome {
    std::function<T()> work;
    std::optional<T> value;
    std::exception_ptr error;
    // Finished by the worker when `value` or `error` is set. Awaited as a future rather
    // than as the thread's finished signal: a thread can emit that signal between the
    // awaiter's look at the thread and its connection, and the awaiter then waits for
    // ever; a future's watcher reports a future that finished before it looked.
    QPromise<void> done;
};

// A thread still running when its awaiting task goes (the application quitting, say)
// deletes itself once it has finished: deleting a running QThread aborts the process.
struct ReleaseThread {
    void operator()(QThread* thread) const {
        if (thread->isRunning())
            QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        else
            delete thread;
    }
};
using OwnedThread = std::unique_ptr<QThread, ReleaseThread>;

// A plain function, not part of the coroutine: GCC 12 mishandles capturing lambdas made
// inside a coroutine body.
template <typename T> OwnedThread start(std::shared_ptr<Outcome<T>> outcome) {
    OwnedThread thread(QThread::create([outcome] {
        try {
            outcome->value.emplace(outcome->work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->done.finish();
    }));
    thread->start();
    return thread;
}

} // namespace workerthread

// Runs `work` on a thread of its own and completes on the caller's thread with its
// result, or throws what it threw. For work on plain data (reading and checking a file)
// that would otherwise hold the window without a frame. `work` must not touch objects
// of the calling thread.
template <typename T> QCoro::Task<T> onWorkerThread(std::function<T()> work) {
    auto outcome = std::make_shared<workerthread::Outcome<T>>();
    outcome->work = std::move(work);
    outcome->done.start();
    const QFuture<void> done = outcome->done.future();
    const workerthread::OwnedThread thread = workerthread::start(outcome);
    co_await done;
    // The work is done; the thread is only returning from it.
    thread->wait();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}

} // namespace lw
