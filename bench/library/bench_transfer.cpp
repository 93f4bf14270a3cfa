// SPDX-License-Identifier: MIT
// Figures of the JSON export and import over a real library file with the real holders:
// 10,000 prompts in 50 categories imported from the chosen file to the committed
// library (file read, checks, the replacing transaction), and exported from the
// holders' lists to the written file; then 53,000 prompts in 200 categories imported up to
// the holders' lists, with the longest stretch the GUI thread was held meanwhile; then
// 200,000 prompts in 500 categories imported, exported and the export imported back
// (--scale: only that), each with the longest GUI-thread stall, the export whole.
#include "data/NowUtc.h"
#include "library/LibraryTransfer.h"
#include "library/rules/ExportFormat.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/ResidentMemory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

constexpr int promptCount = 10000;
constexpr int categoryCount = 50;
constexpr double importTargetMs = 300;
constexpr double exportTargetMs = 150;
constexpr int bigPromptCount = 53000;
constexpr int bigCategoryCount = 200;
constexpr double bigImportTargetMs = 2000;
constexpr double stallTargetMs = 100;

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const char* verdict(double ms, double target) {
    return ms < target ? "met" : "MISSED";
}

QByteArray libraryFile(int promptCount = ::promptCount, int categoryCount = ::categoryCount) {
    QList<PromptCategory> categories;
    for (int c = 0; c < categoryCount; ++c)
        categories.append(PromptCategory{u"category-%1"_s.arg(c), u"category-%1"_s.arg(c),
                                         u"Category %1"_s.arg(c), 0x2196F3, 984042, std::nullopt});
    QList<PromptEntry> prompts;
    const DateTime created = nowUtc();
    for (int i = 0; i < promptCount; ++i) {
        const QString id = u"prompt-%1"_s.arg(i);
        prompts.append(PromptEntry{
            id, id, u"Prompt title %1"_s.arg(i),
            u"Summarise the following text in [Points|stepper(1,10,1)::5] bullet points for meeting %1:\n\n"
            "[*PASTE TEXT HERE]"_s.arg(i),
            u"category-%1"_s.arg(i % categoryCount), created,
            i % 50 == 0 ? std::optional<DateTime>(created) : std::nullopt});
    }
    return exportJson(categories, prompts, created);
}

// The longest gap between the beats of a 1 ms timer on the GUI thread, less the beat.
class StallMeter {
  public:
    StallMeter() {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(1);
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_beat.start();
    }
    [[nodiscard]] double longestMs() const { return std::max(0.0, double(m_longest) / 1e6 - 1.0); }

  private:
    QTimer m_beat;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Imports a file of 53,000 prompts from the chosen file until both lists show it.
int bigImport(test::LibraryFixture& f, const QString& path) {
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(libraryFile(bigPromptCount, bigCategoryCount)) < 0)
            return 1;
    }
    f.environment.panelPath = path;
    QElapsedTimer timer;
    timer.start();
    StallMeter stalls;
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        co_await importDataFromFile(*f.context, f.navigator, [] { return true; });
        done = true;
    };
    auto task = run();
    while (!done || f.prompts->state().prompts.size() != bigPromptCount ||
           f.categories->state().categories.size() != bigCategoryCount) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (timer.elapsed() > 120000) {
            std::printf("import of %d prompts: not done after 120 s (%s)\n", bigPromptCount,
                        qPrintable(f.messages.lastText()));
            return 1;
        }
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const double stall = stalls.longestMs();
    std::printf("import of %d prompts in %d categories to both lists: %7.1f ms (target <= %.0f ms: %s), "
                "longest GUI-thread "
                "stall %6.1f ms (target <= %.0f ms: %s)\n",
                bigPromptCount, bigCategoryCount, ms, bigImportTargetMs,
                ms <= bigImportTargetMs ? "met" : "NOT MET", stall, stallTargetMs,
                stall <= stallTargetMs ? "met" : "NOT MET");
    return 0;
}

// 200,000 prompts in 500 categories: imported from a file, exported, and the export
// imported back, each with the longest stretch the GUI thread was held; the export must
// come back whole.
int scaleRoundTrip(test::LibraryFixture& f, const QString& dir) {
    constexpr int count = 200000;
    constexpr int categories = 500;
    const QString seedPath = dir + u"/scale-seed.json"_s;
    {
        QFile file(seedPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(libraryFile(count, categories)) < 0)
            return 1;
    }
    auto untilListed = [&](QElapsedTimer& timer) {
        while (f.prompts->state().prompts.size() != count ||
               f.categories->state().categories.size() != categories) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (timer.elapsed() > 300000)
                return false;
        }
        return true;
    };
    // What an operation took goes back a second after it has ended (OperationMemory).
    auto settledResident = [] {
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return test::residentMb();
    };
    auto timed = [&](const char* what, const std::function<QCoro::Task<>()>& run, bool listed) {
        const double residentBefore = settledResident();
        QElapsedTimer timer;
        timer.start();
        StallMeter stalls;
        bool done = false;
        auto task = [&]() -> QCoro::Task<> {
            co_await run();
            done = true;
        }();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const bool ok = !listed || untilListed(timer);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // The holders read the rows back after the commit, and the import back changes no
        // record the lists show, so its end shows in no list: the stalls are followed for
        // three seconds more, which covers that read and its mapping.
        if (listed) {
            QElapsedTimer after;
            after.start();
            while (after.elapsed() < 3000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        const double stall = stalls.longestMs();
        std::printf("%s: %7.1f ms, longest GUI-thread stall %6.1f ms (target <= %.0f ms: %s); %s; resident "
                    "%.0f MiB before, %.0f MiB settled after\n",
                    what, ms, stall, stallTargetMs, stall <= stallTargetMs ? "met" : "NOT MET",
                    qPrintable(f.messages.lastText()), residentBefore, settledResident());
        return ok;
    };
    f.environment.panelPath = seedPath;
    if (!timed(
            "import of 200,000 prompts in 500 categories to both lists",
            [&] { return importDataFromFile(*f.context, f.navigator, [] { return true; }); }, true))
        return 1;
    const QString exportPath = dir + u"/scale-export.json"_s;
    f.environment.panelPath = exportPath;
    if (!timed(
            "export of 200,000 prompts", [&] { return exportData(*f.context, [] { return true; }); }, false))
        return 1;
    const qint64 size = QFileInfo(exportPath).size();
    const QList<PromptEntry> before = f.prompts->state().prompts;
    f.environment.panelPath = exportPath;
    if (!timed(
            "import of that export back to both lists",
            [&] { return importDataFromFile(*f.context, f.navigator, [] { return true; }); }, true))
        return 1;
    bool whole = f.prompts->state().prompts.size() == before.size();
    for (qsizetype i = 0; whole && i < before.size(); ++i) {
        const PromptEntry& a = before[i];
        const PromptEntry& b = f.prompts->state().prompts[i];
        whole = a.id == b.id && a.title == b.title && a.prompt == b.prompt && a.categoryId == b.categoryId &&
                a.whenDeleted.has_value() == b.whenDeleted.has_value();
    }
    std::printf("the export of 200,000 prompts, %lld bytes (%.1f MiB), imports back whole: %s\n",
                static_cast<long long>(size), double(size) / (1 << 20), whole ? "met" : "NOT MET");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LogRoot::setThreshold(LogLevel::Warning);
    test::LibraryFixture f;
    f.start();
    LogRoot::setSink([](const LogRecord&) {});
    QTemporaryDir dir;
    // --scale: only the 200,000-prompt round trip.
    if (app.arguments().contains(u"--scale"_s))
        return scaleRoundTrip(f, dir.path());
    const QString importPath = dir.filePath(u"import.json"_s);
    {
        QFile file(importPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(libraryFile()) < 0)
            return 1;
    }
    std::printf("import file: %d prompts in %d categories, %lld bytes\n", promptCount, categoryCount,
                static_cast<long long>(QFileInfo(importPath).size()));

    QElapsedTimer timer;
    QList<double> importMs;
    for (int round = 0; round < 5; ++round) {
        f.environment.panelPath = importPath;
        f.messages.shown.clear();
        timer.restart();
        test::awaitTask(importDataFromFile(*f.context, f.navigator, [] { return true; }));
        importMs.append(timer.nsecsElapsed() / 1e6);
        if (f.messages.lastText() != u"Imported 10,000 prompts and 50 categories"_s &&
            f.messages.lastText() != u"Imported 10000 prompts and 50 categories"_s) {
            std::printf("import failed: %s\n", qPrintable(f.messages.lastText()));
            return 1;
        }
    }
    const double importMedian = median(importMs);
    std::printf("import from the chosen file to the committed library: median %7.1f ms of %lld, max %7.1f ms "
                "(target < %.0f ms: %s)\n",
                importMedian, static_cast<long long>(importMs.size()),
                *std::max_element(importMs.begin(), importMs.end()), importTargetMs,
                verdict(importMedian, importTargetMs));

    // The holders publish the imported rows before the export reads them.
    while (f.prompts->state().prompts.size() != promptCount ||
           f.categories->state().categories.size() != categoryCount)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    const QString exportPath = dir.filePath(u"export.json"_s);
    QList<double> exportMs;
    for (int round = 0; round < 5; ++round) {
        f.environment.panelPath = exportPath;
        timer.restart();
        test::awaitTask(exportData(*f.context, [] { return true; }));
        exportMs.append(timer.nsecsElapsed() / 1e6);
        if (!f.messages.lastText().startsWith(u"Exported"_s)) {
            std::printf("export failed: %s\n", qPrintable(f.messages.lastText()));
            return 1;
        }
    }
    const double exportMedian = median(exportMs);
    std::printf("export from the lists to the written file: median %7.1f ms of %lld, max %7.1f ms (target < "
                "%.0f ms: %s)\n",
                exportMedian, static_cast<long long>(exportMs.size()),
                *std::max_element(exportMs.begin(), exportMs.end()), exportTargetMs,
                verdict(exportMedian, exportTargetMs));
    if (const int failed = bigImport(f, dir.filePath(u"big.json"_s)))
        return failed;
    return scaleRoundTrip(f, dir.path());
}
