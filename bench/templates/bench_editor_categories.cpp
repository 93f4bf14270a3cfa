// SPDX-License-Identifier: MIT
// The editor of a library with many categories, in the whole application in this process
// (its start-up, root view and home page) over a profile of its own: the milliseconds from
// a click on a card's edit button to the editor page on top (its transition ended) and a
// frame drawn, and from a click on the editor's category picker to the list of categories
// shown with its rows and a frame drawn; the median of several openings, for 500 and for
// 5,000 categories, and the resident memory before the first opening and after leaving the
// last. Target: each opens within 500 ms at 5,000 categories.
// Options: --opens N (openings per figure, 5), --categories N (only that count).
#include "bench/BenchFigures.h"
#include "tests/library/LibraryApp.h"
#include "tests/support/HomeValue.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using namespace lw::test;

namespace {

constexpr double kOpenTargetMs = 500;

QString categoriesSql(const QString& user, int count) {
    QString sql = u"BEGIN;\n"_s;
    for (int i = 0; i < count; ++i)
        sql += categoryRow(user, u"c%1"_s.arg(i), u"Category %1"_s.arg(i, 4, 10, QChar(u'0')), i);
    sql += promptRow(user, u"p-one"_s, u"One"_s, u"Write about [Topic]."_s, u"c0"_s, 0);
    return sql + u"COMMIT;\n"_s;
}

// Milliseconds from now until `done` holds and the window has drawn a frame after that;
// -1 when it did not within 60 s.
double msUntilDrawn(RunningApp& app, QElapsedTimer& clock, const std::function<bool()>& done) {
    if (!waitUntil(done, 60000))
        return -1;
    if (!nextFrame(app))
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

struct Figures {
    QList<double> page;
    QList<double> picker;
    double rssBefore = 0;
    double rssAfter = 0;
};

// Opens the editor and its picker `opens` times over a library of `count` categories.
bool measure(int count, int opens, Figures& out) {
    RunningApp app;
    if (!seedAfterFirstStart(app, [count](const QString& user) { return categoriesSql(user, count); }))
        return false;
    QObject* home = settledHome(app);
    if (!home ||
        !waitUntil([&] { return homeValue(home, "library.liveCategoryCount").toInt() == count; }, 60000))
        return false;
    QTest::qWait(1000);
    out.rssBefore = bench::residentMb();
    for (int i = 0; i < opens; ++i) {
        QQuickItem* edit = nullptr;
        if (!waitUntil([&] { return (edit = app.item(u"cardEditButton"_s)) != nullptr; }))
            return false;
        nextFrame(app);
        QElapsedTimer clock;
        clock.start();
        app.click(edit);
        const double page = msUntilDrawn(app, clock, [&] {
            QQuickItem* top = app.currentPage();
            return top && top->objectName() == u"promptEditPage"_s;
        });
        QQuickItem* picker = app.item(u"categoryPicker"_s);
        if (page < 0 || !picker)
            return false;
        QTest::qWait(300);
        nextFrame(app);
        clock.restart();
        app.click(picker);
        const double shown = msUntilDrawn(app, clock, [&] {
            QQuickItem* list = app.item(u"categoryList"_s);
            return list && list->property("count").toInt() == count && app.item(u"categoryMenuItem0"_s);
        });
        if (shown < 0)
            return false;
        out.page.append(page);
        out.picker.append(shown);
        // Closed and left without changes.
        app.key(Qt::Key_Escape);
        if (!waitUntil([&] { return !app.item(u"categoryList"_s); }))
            return false;
        app.key(Qt::Key_Escape);
        if (!app.waitForPage(u"homePage"_s, 20000))
            return false;
        QTest::qWait(300);
    }
    QTest::qWait(2000);
    out.rssAfter = bench::residentMb();
    app.stop();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int opens = 5;
    QList<int> counts{500, 5000};
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--opens")
            opens = std::max(1, std::atoi(argv[i + 1]));
        else if (QByteArray(argv[i]) == "--categories")
            counts = {std::max(1, std::atoi(argv[i + 1]))};
    }
    QApplication application(argc, argv);
    bool ok = true;
    for (const int count : counts) {
        Figures f;
        if (!measure(count, opens, f)) {
            std::fprintf(stderr, "bench_editor_categories: the editor over %d categories did not open\n",
                         count);
            return 1;
        }
        const bool targeted = count >= 5000;
        const auto line = [&](const char* what, const QList<double>& samples) {
            const double value = bench::median(samples);
            const QByteArray label =
                QByteArray(what) + ", " + QByteArray::number(count) + " categories, median";
            if (targeted) {
                const bool met = value <= kOpenTargetMs;
                ok = ok && met;
                std::printf("%-62s %8.1f ms (target <= 500 ms: %s)\n", label.constData(), value,
                            bench::verdict(met));
            } else {
                std::printf("%-62s %8.1f ms\n", label.constData(), value);
            }
            std::printf("  slowest: %.1f ms of %lld\n", bench::maxOf(samples),
                        static_cast<long long>(samples.size()));
        };
        line("editor: click on edit to the page on top, drawn", f.page);
        line("editor: click on the category picker to its list, drawn", f.picker);
        std::printf("  resident memory: %.0f MB before the first opening, %.0f MB 2 s after the last\n",
                    f.rssBefore, f.rssAfter);
    }
    std::printf("%s\n", ok ? "all targets met" : "some targets NOT MET");
    return 0;
}
