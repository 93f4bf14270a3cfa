// SPDX-License-Identifier: MIT
// Figures of the JSON export and import over a real library file with the real holders:
// 10,000 prompts in 50 categories imported from the chosen file to the committed
// library (file read, checks, the replacing transaction), and exported from the
// holders' lists to the written file; then 53,000 prompts in 200 categories imported up to
// the holders' lists, with the longest stretch the GUI thread was held meanwhile.
#include "library/ExportFormat.h"
#include "library/LibraryTransfer.h"
#include "tests/library/LibraryFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LogRoot::setThreshold(LogLevel::Warning);
    test::LibraryFixture f;
    f.start();
    LogRoot::setSink([](const LogRecord&) {});
    QTemporaryDir dir;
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
    return bigImport(f, dir.filePath(u"big.json"_s));
}
