// SPDX-License-Identifier: MIT
// Figures of the main page's controller over 10,000 prompts in 20 categories, on a real
// library file with the real holders: a search keystroke from the new query to the
// updated list model, a switch of the category filter, and entering and leaving select
// mode (which must change card data only: no inserts, removes or resets).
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

const char* verdict(double ms, double target) { return ms < target ? "met" : "MISSED"; }

void fill(test::LibraryFixture& f) {
    for (int c = 0; c < categoryCount; ++c)
        f.category(u"category-"_s + QString::number(c), c);
    QList<PromptEntriesLocalCompanion> rows;
    const DateTime now = nowUtc();
    for (int i = 0; i < promptCount; ++i) {
        PromptEntriesLocalCompanion p;
        p.id = u"prompt-"_s + QString::number(i);
        p.userId = test::LibraryFixture::device;
        p.originId = p.id;
        p.categoryId = u"category-"_s + QString::number(i % categoryCount);
        p.title = u"Prompt title "_s + QString::number(i);
        p.prompt = u"Summarise the following text in {{count:number}} bullet points for meeting "_s + QString::number(i) +
                   u": {{text:textarea}}"_s;
        p.sortOrder = double(i);
        rows.append(p.copyWithTimes(now, now));
    }
    test::awaitTask(f.state.db->batch([&rows](Batch& batch) {
        for (const auto& row : rows)
            batch.insert(row);
    }));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LogRoot::setThreshold(LogLevel::Info);
    test::LibraryFixture f;
    fill(f);
    f.start();
    LogRoot::setSink([](const LogRecord&) {});
    HomeController home(*f.context);
    std::printf("library: %d prompts in %d categories, %d cards listed\n", int(f.prompts->state().prompts.size()), categoryCount,
                home.promptModel()->count());

    QElapsedTimer timer;
    // A search typed one key at a time, then erased again.
    const QString query = u"meeting 12"_s;
    QList<double> searchMs;
    for (int round = 0; round < 3; ++round) {
        for (qsizetype n = 1; n <= query.size(); ++n) {
            timer.restart();
            home.setSearchText(query.left(n));
            searchMs.append(timer.nsecsElapsed() / 1e6);
        }
        for (qsizetype n = query.size() - 1; n >= 0; --n) {
            timer.restart();
            home.setSearchText(query.left(n));
            searchMs.append(timer.nsecsElapsed() / 1e6);
        }
    }
    const double search = median(searchMs);
    std::printf("search keystroke to updated model: median %6.2f ms of %lld, max %6.2f ms (target < %.0f ms: %s)\n", search,
                static_cast<long long>(searchMs.size()), *std::max_element(searchMs.begin(), searchMs.end()), searchTargetMs,
                verdict(search, searchTargetMs));

    QList<double> filterMs;
    for (int round = 0; round < 3; ++round) {
        for (int k = 1; k <= categoryCount; ++k) {
            timer.restart();
            home.applyPromptFilter(k % 2 == 0 ? 0 : k);
            filterMs.append(timer.nsecsElapsed() / 1e6);
        }
    }
    const double filter = median(filterMs);
    std::printf("category filter switch: median %6.2f ms of %lld, max %6.2f ms (target < %.0f ms: %s)\n", filter,
                static_cast<long long>(filterMs.size()), *std::max_element(filterMs.begin(), filterMs.end()), filterTargetMs,
                verdict(filter, filterTargetMs));

    home.applyPromptFilter(0);
    QSignalSpy inserts(home.promptModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(home.promptModel(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(home.promptModel(), &QAbstractItemModel::modelReset);
    QList<double> enterMs;
    QList<double> leaveMs;
    for (int round = 0; round < 5; ++round) {
        timer.restart();
        home.enterSelectMode(u"prompt-7"_s);
        enterMs.append(timer.nsecsElapsed() / 1e6);
        timer.restart();
        home.exitSelectMode();
        leaveMs.append(timer.nsecsElapsed() / 1e6);
    }
    const bool rebuilt = inserts.count() + removes.count() + resets.count() > 0;
    std::printf("select mode on %d cards: enter median %6.2f ms, leave median %6.2f ms; list rebuilt: %s (target: no rebuild: %s)\n",
                home.promptModel()->count(), median(enterMs), median(leaveMs), rebuilt ? "yes" : "no", rebuilt ? "MISSED" : "met");
    return 0;
}
