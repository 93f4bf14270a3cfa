// SPDX-License-Identifier: MIT
// Figures of the JSON export and import over a real library file with the real holders:
// 10,000 prompts in 50 categories imported from the chosen file to the committed
// library (file read, checks, the replacing transaction), and exported from the
// holders' lists to the written file.
#include "library/ExportFormat.h"
#include "library/LibraryTransfer.h"
#include "tests/library/LibraryFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

constexpr int promptCount = 10000;
constexpr int categoryCount = 50;
constexpr double importTargetMs = 300;
constexpr double exportTargetMs = 150;

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const char* verdict(double ms, double target) { return ms < target ? "met" : "MISSED"; }

QByteArray libraryFile() {
    QList<PromptCategory> categories;
    for (int c = 0; c < categoryCount; ++c)
        categories.append(PromptCategory{u"category-%1"_s.arg(c), u"category-%1"_s.arg(c), u"Category %1"_s.arg(c), 0x2196F3,
                                         984042, std::nullopt});
    QList<PromptEntry> prompts;
    const DateTime created = nowUtc();
    for (int i = 0; i < promptCount; ++i) {
        const QString id = u"prompt-%1"_s.arg(i);
        prompts.append(PromptEntry{id, id, u"Prompt title %1"_s.arg(i),
                                   u"Summarise the following text in [Points|stepper(1,10,1)::5] bullet points for meeting %1:\n\n"
                                   "[*PASTE TEXT HERE]"_s.arg(i),
                                   u"category-%1"_s.arg(i % categoryCount), created,
                                   i % 50 == 0 ? std::optional<DateTime>(created) : std::nullopt});
    }
    return exportJson(categories, prompts, created);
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
                importMedian, static_cast<long long>(importMs.size()), *std::max_element(importMs.begin(), importMs.end()),
                importTargetMs, verdict(importMedian, importTargetMs));

    // The holders publish the imported rows before the export reads them.
    while (f.prompts->state().prompts.size() != promptCount || f.categories->state().categories.size() != categoryCount)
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
    std::printf("export from the lists to the written file: median %7.1f ms of %lld, max %7.1f ms (target < %.0f ms: %s)\n",
                exportMedian, static_cast<long long>(exportMs.size()), *std::max_element(exportMs.begin(), exportMs.end()),
                exportTargetMs, verdict(exportMedian, exportTargetMs));
    return 0;
}
