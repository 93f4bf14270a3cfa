// SPDX-License-Identifier: MIT
// The trash of a big library through the main page's controller, on a real library file
// with the real holders: 53,000 trashed prompts in 200 categories, 4,000 of them selected
// and restored, from "Restore" to the prompts' list showing them live again.
#include "bench/library/BenchPromptRows.h"
#include "data/NowUtc.h"
#include "library/HomeController.h"
#include "tests/library/LibraryFixture.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

constexpr int trashedCount = 53000;
constexpr int categoryCount = 200;
constexpr int selectedCount = 4000;
constexpr double restoreTargetMs = 1000;

qsizetype liveCount(const PromptsProvider& prompts) {
    qsizetype live = 0;
    for (const PromptEntry& p : prompts.state().prompts)
        live += p.whenDeleted ? 0 : 1;
    return live;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LogRoot::setThreshold(LogLevel::Info);
    test::LibraryFixture f;
    const DateTime now = nowUtc();
    bench::insertPromptRows(
        f, trashedCount, categoryCount,
        DateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() - qint64(86400) * 1000000));
    f.start();
    LogRoot::setSink([](const LogRecord&) {});
    HomeController home(*f.context);
    home.setNavigator(&f.navigator);
    home.openTrashView();
    home.enterSelectMode();
    for (int i = 0; i < selectedCount; ++i)
        home.selectItem(u"prompt-"_s + QString::number(i * (trashedCount / selectedCount)));

    QElapsedTimer timer;
    timer.start();
    home.actions()->restoreSelected();
    while (liveCount(*f.prompts) < selectedCount && timer.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const qsizetype live = liveCount(*f.prompts);
    const bool met = live == selectedCount && ms <= restoreTargetMs;
    std::printf(
        "restore %d selected of %d trashed prompts: %.0f ms to the list, %lld live (target <= %.0f ms: %s)\n",
        selectedCount, trashedCount, ms, static_cast<long long>(live), restoreTargetMs,
        met ? "met" : "NOT MET");
    return 0;
}
