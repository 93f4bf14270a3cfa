// SPDX-License-Identifier: MIT
// Figures of the main page's controller over 10,000 prompts in 20 categories, on a real
// library file with the real holders: a search keystroke from the new query to the
// updated list model, a switch of the category filter, and entering and leaving select
// mode (which must change card data only: no inserts, removes or resets).
#include "bench/library/BenchPromptRows.h"
#include "library/HomeController.h"
#include "tests/library/LibraryFixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

constexpr int promptCount = 10000;
constexpr int categoryCount = 20;
constexpr double searchTargetMs = 8;
constexpr double filterTargetMs = 8;

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const char* verdict(double ms, double target) {
    return ms < target ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LogRoot::setThreshold(LogLevel::Info);
    test::LibraryFixture f;
    bench::insertPromptRows(f, promptCount, categoryCount);
    f.start();
    LogRoot::setSink([](const LogRecord&) {});
    HomeController home(*f.context);
    std::printf("library: %d prompts in %d categories, %d cards listed\n",
                int(f.prompts->state().prompts.size()), categoryCount, home.promptModel()->count());

    QElapsedTimer timer;
    // Searches typed one key at a time, then erased again. Each round types other words,
    // so typing always searches afresh; erasing goes back through the queries just typed,
    // whose results the page keeps. The target holds for the slower of the two.
    const QStringList queries{u"meeting 12"_s, u"points for 3"_s, u"title 45"_s};
    QList<double> typedMs;
    QList<double> erasedMs;
    for (const QString& query : queries) {
        for (qsizetype n = 1; n <= query.size(); ++n) {
            timer.restart();
            home.setSearchText(query.left(n));
            typedMs.append(timer.nsecsElapsed() / 1e6);
        }
        for (qsizetype n = query.size() - 1; n >= 0; --n) {
            timer.restart();
            home.setSearchText(query.left(n));
            erasedMs.append(timer.nsecsElapsed() / 1e6);
        }
    }
    const QList<double> searchMs = typedMs + erasedMs;
    const double search = std::max(median(typedMs), median(erasedMs));
    std::printf(
        "search keystroke to updated model: median typing %6.2f ms, erasing %6.2f ms, of %lld, max %6.2f ms "
        "(target < %.0f ms: %s)\n",
        median(typedMs), median(erasedMs), static_cast<long long>(searchMs.size()),
        *std::max_element(searchMs.begin(), searchMs.end()), searchTargetMs, verdict(search, searchTargetMs));

    QList<double> filterMs;
    for (int round = 0; round < 3; ++round) {
        for (int k = 1; k <= categoryCount; ++k) {
            timer.restart();
            home.applyPromptFilter(k % 2 == 0 ? 0 : k);
            filterMs.append(timer.nsecsElapsed() / 1e6);
        }
    }
    const double filter = median(filterMs);
    std::printf("category filter switch: median %6.2f ms of %lld, max %6.2f ms (target < %.0f ms: %s)\n",
                filter, static_cast<long long>(filterMs.size()),
                *std::max_element(filterMs.begin(), filterMs.end()), filterTargetMs,
                verdict(filter, filterTargetMs));

    home.applyPromptFilter(0);
    QSignalSpy inserts(home.promptModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(home.promptModel(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(home.promptModel(), &QAbstractItemModel::rowsMoved);
    QSignalSpy resets(home.promptModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(home.promptModel(), &QAbstractItemModel::dataChanged);
    QList<double> enterMs;
    QList<double> leaveMs;
    constexpr int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        timer.restart();
        home.enterSelectMode(u"prompt-7"_s);
        enterMs.append(timer.nsecsElapsed() / 1e6);
        timer.restart();
        home.exitSelectMode();
        leaveMs.append(timer.nsecsElapsed() / 1e6);
    }
    // Entering and leaving may only change the cards' look (collapsed, selected, the
    // title's tag): no row inserted, removed, moved or reset.
    const QList<int> lookRoles{PromptListModel::CollapsedRole, PromptListModel::SelectedRole,
                               PromptListModel::TitleTagRole};
    bool onlyLook = true;
    for (const QList<QVariant>& change : std::as_const(changes)) {
        const QList<int> roles = change.at(2).value<QList<int>>();
        onlyLook = onlyLook && !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [&](int role) {
                       return lookRoles.contains(role);
                   });
    }
    const bool rebuilt = inserts.count() + removes.count() + moves.count() + resets.count() > 0 || !onlyLook;
    std::printf("select mode on %d cards: enter median %6.2f ms, leave median %6.2f ms; %.1f look changes "
                "per switch, "
                "rows rebuilt: %s (target: no rebuild: %s)\n",
                home.promptModel()->count(), median(enterMs), median(leaveMs),
                double(changes.count()) / (2 * rounds), rebuilt ? "yes" : "no", rebuilt ? "MISSED" : "met");
    return 0;
}
