// SPDX-License-Identifier: MIT
// Figures of the real home page in Qt Quick, with the real start-up and root view, on a
// private X server (tests/support/run-with-xvfb unless LW_BENCH_PRIVATE_X is set). Each
// library runs in a process of its own with a fresh profile:
//   - 1,000 prompts, and the same with one 1 MB prompt at the top: resident memory once
//     the page has settled and after that card has been expanded and collapsed;
//   - while the 1 MB card expands and collapses, the longest stretch of work on the GUI
//     thread (with the basic render loop a frame's work is all on that thread), with and
//     without the driver's swap (see StallMeter); an ordinary card for comparison;
//   - 10,000 prompts: a search keystroke up to the next frame drawn, with and without the
//     swap;
//   - 2,000 prompts in one category: entering reorder mode and "Save", each up to the next
//     frame drawn, and resident memory before, in and after the mode;
//   - 48,000 prompts and 2,000 trashed 40 days ago: the purge of expired trash as the
//     start runs it, over the shown page, with the longest GUI-thread stretch until the
//     list has settled without them;
//   - 50,000 prompts scrolled at a steady 2,400 pixels a second: each frame's work, from
//     the GUI thread's last wait before it to its swap (the 95th percentile), and the CPU
//     the process takes meanwhile.
//   - 200,000 prompts in 500 categories (run alone with --scale): the home page's first
//     frame and resident memory then, 30 search keystrokes each up to the frame with the
//     changed list, and trashing and restoring all of them through select mode with the
//     longest GUI-thread stretch and the progress bars shown meanwhile.
// The machine's other work counts in every figure: say how busy it was next to them.
#include "app/core/Providers.h"
#include "app/settings/AppSettingsPlatform.h"
#include "app/startup/LibraryStartup.h"
#include "bench/BenchFigures.h"
#include "bench/BenchRenderer.h"
#include "bench/PrivateX.h"
#include "controls/ToastController.h"
#include "data/NowUtc.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "library/HomeController.h"
#include "library/LibraryContext.h"
#include "library/TrashPurgeScheduler.h"
#include "tests/support/ScreenshotSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using namespace lw::screenshots;
using namespace lw::bench;

namespace {

constexpr double memoryTargetMb = 60;
constexpr double frameTargetMs = 16;
constexpr double searchTargetMs = 16;
constexpr double reorderTargetMs = 300;
constexpr double reorderMemoryTargetMb = 100;
constexpr double purgeStallTargetMs = 100;
constexpr int purgeLiveCount = 48000;
constexpr int purgeExpiredCount = 2000;
// A frame in time for a 60 Hz display.
constexpr double scrollFrameTargetMs = 16.7;
constexpr int scrollCount = 50000;
constexpr int scrollFrames = 300;
constexpr double scrollStepPx = 40;
constexpr int scaleCount = 200000;
constexpr int scaleCategoryCount = 500;
constexpr double scaleFirstFrameTargetMs = 2000;
constexpr double scaleFirstRssTargetMb = 400;
constexpr double scaleSearchTargetMs = 100;
constexpr double scaleBulkTargetMs = 3000;
constexpr double scaleStallTargetMs = 100;
const QString hugeId = u"prompt-huge"_s;

// A pasted megabyte: sentences in paragraphs, as a long document would be.
QString megabyteText() {
    const QString sentence =
        u"The quarterly report covers revenue, costs and the outlook for the next year. "_s;
    QString text;
    text.reserve(1 << 20);
    int n = 0;
    while (text.size() < (1 << 20)) {
        text += sentence;
        if (++n % 8 == 0)
            text += u"\n\n"_s;
    }
    text.truncate(1 << 20);
    return text;
}

// `oneGroup`: every prompt in the first category (reorder mode's biggest group).
void seed(CategoriesProvider& categories, PromptsProvider& prompts, int count, bool huge,
          bool oneGroup = false) {
    QList<PromptCategory> list;
    for (int c = 0; c < 10; ++c) {
        const QString id = u"category-"_s + QString::number(c);
        list.append(
            PromptCategory{id, id, u"Category "_s + QString::number(c), 0x2196F3, 0xE2C7, std::nullopt});
    }
    wait(categories.dispatch(UpsertCategoriesAction{list, false, true}));
    QList<PromptEntry> entries;
    const DateTime now = nowUtc();
    if (huge)
        entries.append(
            PromptEntry{hugeId, hugeId, QString(), megabyteText(), u"category-0"_s, now, std::nullopt});
    for (int i = 0; i < count; ++i) {
        const QString id = u"prompt-"_s + QString::number(i);
        entries.append(
            PromptEntry{id, id, u"Prompt title "_s + QString::number(i),
                        u"Summarise the following text in {{count:number}} bullet points for meeting "_s +
                            QString::number(i) + u": {{text:textarea}}"_s,
                        u"category-"_s + QString::number(oneGroup ? 0 : i % 10), now, std::nullopt});
    }
    wait(prompts.dispatch(SavePromptsAction{entries, false, true, true}));
    while (prompts.state().prompts.size() < entries.size())
        settle(20);
}

// `live` prompts in `categoryCount` categories and `expired` more trashed 40 days ago,
// written straight into the holders' table in one batch (saving 50,000 through the
// holder takes minutes).
void seedRows(LibraryContext& context, int live, int expired, int categoryCount) {
    QList<PromptCategory> list;
    for (int c = 0; c < categoryCount; ++c) {
        const QString id = u"category-"_s + QString::number(c);
        list.append(
            PromptCategory{id, id, u"Category "_s + QString::number(c), 0x2196F3, 0xE2C7, std::nullopt});
    }
    wait(context.categories.dispatch(UpsertCategoriesAction{list, false, true}));
    // The user the holders write for: the one the categories were just saved under.
    const QList<QVariantMap> owner =
        wait(context.database.customSelect(u"SELECT user_id FROM prompt_categories_local LIMIT 1"_s, {}));
    const QString userId = owner.value(0).value(u"user_id"_s).toString();
    const DateTime now = nowUtc();
    const DateTime trashedAt =
        DateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() - qint64(40) * 86400 * 1000000);
    QList<PromptEntriesLocalCompanion> rows;
    for (int i = 0; i < live + expired; ++i) {
        const bool isExpired = i >= live;
        PromptEntriesLocalCompanion p;
        p.id = (isExpired ? u"expired-"_s : u"prompt-"_s) + QString::number(i);
        p.userId = userId;
        p.originId = p.id;
        p.categoryId = u"category-"_s + QString::number(i % categoryCount);
        p.title = u"Prompt title "_s + QString::number(i);
        p.prompt = u"Summarise the following text in {{count:number}} bullet points for meeting "_s +
                   QString::number(i) + u": {{text:textarea}}"_s;
        p.sortOrder = double(i);
        if (isExpired)
            p.deletedAt = trashedAt;
        rows.append(p.copyWithTimes(isExpired ? trashedAt : now, isExpired ? trashedAt : now));
    }
    wait(context.database.batch([&rows](Batch& batch) {
        for (const auto& row : rows)
            batch.insert(row);
    }));
    while (context.prompts.state().prompts.size() < rows.size())
        settle(20);
}

void seedWithExpiredTrash(LibraryContext& context) {
    seedRows(context, purgeLiveCount, purgeExpiredCount, 10);
}

// The swap of the frames drawn: from the end of the scene graph's rendering to the
// swapped frame, summed until taken. The swap is where the GL driver does the drawing it
// was asked for; under Xvfb that is Mesa's software rasteriser, on the same cores as
// everything else.
class SwapClock {
  public:
    explicit SwapClock(QQuickWindow& window) {
        m_clock.start();
        QObject::connect(
            &window, &QQuickWindow::afterRendering, &window, [this] { m_rendered = m_clock.nsecsElapsed(); },
            Qt::DirectConnection);
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [this] {
                if (m_rendered >= 0)
                    m_swaps += m_clock.nsecsElapsed() - m_rendered;
                m_rendered = -1;
            },
            Qt::DirectConnection);
    }
    // ns of swapping since the last call.
    qint64 takeNs() { return std::exchange(m_swaps, 0); }
    double takeMs() { return double(takeNs()) / 1e6; }

  private:
    QElapsedTimer m_clock;
    qint64 m_rendered = -1;
    qint64 m_swaps = 0;
};

// How long the GUI thread is held at a stretch: a 1 ms heartbeat on it, and the longest
// gap between two beats less the beat itself. With the basic render loop a frame's
// work (bindings, layout, polish, sync, drawing and the swap) is one such stretch; the
// longest stretch bounds the slowest frame. The stretches less their swaps are the
// page's own work per frame.
class StallMeter {
  public:
    explicit StallMeter(QQuickWindow& window) : m_swaps(window) {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(1);
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 swap = m_swaps.takeNs();
            if (m_last >= 0) {
                m_longest = std::max(m_longest, now - m_last);
                m_longestOwn = std::max(m_longestOwn, now - m_last - swap);
            }
            m_last = now;
        });
    }
    void begin() {
        m_clock.restart();
        m_swaps.takeNs();
        m_last = -1;
        m_longest = 0;
        m_longestOwn = 0;
        m_beat.start();
    }
    // The longest stretch in ms since begin(), and the longest less its swaps.
    std::pair<double, double> end() {
        m_beat.stop();
        return {std::max(0.0, double(m_longest) / 1e6 - 1.0),
                std::max(0.0, double(m_longestOwn) / 1e6 - 1.0)};
    }

  private:
    SwapClock m_swaps;
    QTimer m_beat;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longest = 0;
    qint64 m_longestOwn = 0;
};

// The progress bars a toast showed while `done` was false, as their distinct fills.
class ProgressWatch {
  public:
    ProgressWatch() {
        if (ToastController* toasts = ToastController::instance())
            m_connection = QObject::connect(toasts, &ToastController::changed, [this, toasts] {
                const double fill = toasts->progress();
                if (fill >= 0 && (m_fills.isEmpty() || m_fills.last() != fill))
                    m_fills.append(fill);
                if (fill >= 0 && m_firstMs < 0)
                    m_firstMs = double(m_clock.nsecsElapsed()) / 1e6;
            });
        m_clock.start();
    }
    ~ProgressWatch() { QObject::disconnect(m_connection); }
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;
    [[nodiscard]] qsizetype steps() const { return m_fills.size(); }
    // When the first bar showed, ms after the start; -1: none did.
    [[nodiscard]] double firstMs() const { return m_firstMs; }

  private:
    QMetaObject::Connection m_connection;
    QElapsedTimer m_clock;
    QList<double> m_fills;
    double m_firstMs = -1;
};

// 200,000 prompts in 500 categories: 30 search keystrokes, each up to the next frame drawn
// with the list changed; then trashing all of them and restoring all of them through select
// mode (all of them selected first), each from the click on the button up to the list
// settled, with the longest GUI-thread stretch and the progress bars shown meanwhile.
int runScale(ScreenshotSession& session, LibraryContext& context, HomeController& home, int& swapped) {
    // Queries whose matches are scattered through the whole list (every ninth prompt,
    // every hundredth …), typed and erased as a user does.
    const QStringList typed{u"meeting 12"_s, u"title 7"_s, u"ec 3"_s, u"points 5"_s};
    QList<QString> steps;
    for (const QString& query : typed) {
        for (qsizetype n = 1; n <= query.size(); ++n)
            steps.append(query.left(n));
        steps.append(QString());
    }
    QList<double> keystrokes;
    QElapsedTimer clock;
    for (const QString& text : std::as_const(steps)) {
        if (keystrokes.size() >= 30)
            break;
        clock.restart();
        home.setSearchText(text);
        session.view.update();
        // The keystroke is answered when a frame shows the list it asked for: the first
        // frame drawn after the search's result is in the list (a search over the whole
        // list comes back from its worker thread after the keystroke).
        int framesAtResult = -1;
        while (clock.elapsed() < 5000) {
            if (framesAtResult < 0 && !home.query()->pending() && home.nav()->searchText() == text) {
                framesAtResult = swapped;
                session.view.update();
            }
            if (framesAtResult >= 0 && swapped != framesAtResult)
                break;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        keystrokes.append(double(clock.nsecsElapsed()) / 1e6);
        settle(60);
    }
    home.setSearchText(QString());
    home.closeSearch();
    settle(500);
    std::printf(
        "scale_search_median %.2f\nscale_search_max %.2f\nscale_search_count %lld\nscale_rss_search %.1f\n",
        median(keystrokes), maxOf(keystrokes), static_cast<long long>(keystrokes.size()),
        bench::residentMb());

    // Trash all, then restore all, through select mode as the user does it.
    auto bulk = [&](const char* name, const std::function<void()>& prepare, const std::function<void()>& act,
                    const std::function<bool()>& done) {
        prepare();
        settle(1000);
        StallMeter stalls(session.view);
        ProgressWatch progress;
        stalls.begin();
        QElapsedTimer timer;
        timer.start();
        act();
        while (!done() && timer.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        settle(500);
        const auto [stall, own] = stalls.end();
        // What the operation took goes back a second after it has ended.
        settle(1500);
        std::printf(
            "scale_%s_ms %.1f\nscale_%s_stall %.1f\nscale_%s_own_stall %.1f\nscale_%s_progress_steps %lld\n"
            "scale_%s_progress_first %.1f\nscale_%s_rss %.1f\n",
            name, ms, name, stall, name, own, name, static_cast<long long>(progress.steps()), name,
            progress.firstMs(), name, bench::residentMb());
    };
    const int all = scaleCount;
    bulk(
        "trash",
        [&] {
            home.enterSelectMode();
            home.selection()->selectAll();
        },
        [&] { home.actions()->trashSelectedPrompts(); },
        [&] { return home.library()->trashCount() == all && home.nav()->modeIndex() == 0; });
    settle(1000);
    bulk(
        "restore",
        [&] {
            home.openTrashView();
            home.enterSelectMode();
            home.selection()->selectAll();
        },
        [&] { home.actions()->restoreSelected(); },
        [&] { return home.library()->liveCount() == all && home.nav()->modeIndex() == 0; });
    Q_UNUSED(context);
    return session.finish();
}

// One library in this process: prints "key value" lines for the parent.
int runChild(const QString& kind) {
    QTemporaryDir shots;
    QByteArray dir = shots.path().toLocal8Bit();
    char program[] = "bench_library_page";
    char width[] = "480";
    char height[] = "860";
    char* args[] = {program, dir.data(), width, height, nullptr};
    ScreenshotSession session(4, args, "bench_library_page");
    if (!session.usable())
        return 2;
    Container& container = *session.container;
    SyncSettingsAccount account(*container.read(syncProvider), *container.read(statePreferencesProvider));
    LibraryStartup library(container, account, nullptr, session.messages);
    wait(waitForInitialData(library.context().categories, library.context().prompts,
                            std::chrono::milliseconds(5000)));
    const bool huge = kind == u"huge"_s;
    const bool reorder = kind == u"reorder"_s;
    const bool purge = kind == u"purge"_s;
    const bool scroll = kind == u"scroll"_s;
    const bool scale = kind == u"scale"_s;
    if (purge)
        seedWithExpiredTrash(library.context());
    else if (scroll)
        seedRows(library.context(), scrollCount, 0, 10);
    else if (scale) {
        seedRows(library.context(), scaleCount, 0, scaleCategoryCount);
        // What writing the rows in this process took is not the page's: the application
        // reads a library it did not just write.
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    } else
        seed(library.context().categories, library.context().prompts,
             kind == u"search"_s ? 10000
             : reorder           ? 2000
                                 : 1000,
             huge, reorder);
    int swapped = 0;
    QElapsedTimer shown;
    // The first frame that shows the home page, when it was swapped and the memory then
    // (showRootView() itself waits a while after it).
    double firstFrameMs = -1;
    double firstFrameRss = -1;
    QObject::connect(&session.view, &QQuickWindow::frameSwapped, &session.view, [&] {
        ++swapped;
        QQuickItem* root = session.view.rootObject();
        if (firstFrameMs < 0 && root && root->findChild<QQuickItem*>(u"homePage"_s)) {
            firstFrameMs = double(shown.nsecsElapsed()) / 1e6;
            firstFrameRss = bench::residentMb();
        }
    });
    shown.start();
    HomeController* home = session.showRootView();
    if (!home)
        return 1;
    if (scale) {
        while (firstFrameMs < 0 && shown.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        std::printf("scale_first_frame %.2f\nscale_first_rss %.1f\n", firstFrameMs, firstFrameRss);
        settle(std::max(0, int(firstFrameMs) + 2000 - int(shown.elapsed())));
        std::printf("scale_settled_rss %.1f\n", bench::residentMb());
    }
    settle(1500);

    if (scale)
        return runScale(session, library.context(), *home, swapped);

    if (reorder) {
        // Reorder mode over a group of 2,000 prompts: entering up to the first frame of
        // it, then "Save" up to the first frame of the list again, and the longest
        // stretch on the GUI thread until the saved order is back in the list.
        auto untilFrame = [&](const std::function<bool()>& done) {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 60000) {
                const int frames = swapped;
                while (swapped == frames && clock.elapsed() < 60000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                if (done())
                    break;
            }
            return double(clock.nsecsElapsed()) / 1e6;
        };
        const double before = bench::residentMb();
        StallMeter stalls(session.view);
        stalls.begin();
        QElapsedTimer clock;
        clock.start();
        home->enterReorderMode();
        session.view.update();
        const double enter = untilFrame([&] { return home->nav()->modeIndex() == 2; });
        settle(1500);
        const double inMode = bench::residentMb();
        clock.restart();
        home->finishReorder();
        session.view.update();
        const double save = untilFrame([&] { return home->nav()->modeIndex() == 0; });
        settle(2000);
        const auto [stall, ownStall] = stalls.end();
        std::printf("reorder_enter %.2f\nreorder_save %.2f\nreorder_stall %.2f\nreorder_own_stall "
                    "%.2f\nrss_before %.1f\n"
                    "rss_reorder %.1f\nrss_after %.1f\n",
                    enter, save, stall, ownStall, before, inMode, bench::residentMb());
        return session.finish();
    }

    if (purge) {
        // The start's purge (a scheduler runs one as soon as both lists have loaded) over
        // the page on screen, up to the list without the expired prompts and a settled page.
        StallMeter stalls(session.view);
        stalls.begin();
        QElapsedTimer clock;
        clock.start();
        TrashPurgeScheduler scheduler(library.context());
        while (
            (scheduler.runs() == 0 || library.context().prompts.state().prompts.size() != purgeLiveCount) &&
            clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double done = double(clock.nsecsElapsed()) / 1e6;
        settle(1000);
        const auto [stall, ownStall] = stalls.end();
        std::printf("purge_done %.2f\npurge_stall %.2f\npurge_own_stall %.2f\npurge_left %lld\n", done, stall,
                    ownStall, static_cast<long long>(library.context().prompts.state().prompts.size()));
        return session.finish();
    }

    if (scroll) {
        // A step down after each frame. A frame's work is what the GUI thread does from its
        // last wait (a 1 ms heartbeat marks the waits) to the swap: with the software
        // renderer all of a frame, the list's new cards included; the wait for the next
        // update between the frames is not work.
        auto* list = session.view.rootObject()->findChild<QQuickItem*>(u"promptList"_s);
        if (!list)
            return 1;
        QElapsedTimer clock;
        clock.start();
        qint64 lastBeat = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] { lastBeat = clock.nsecsElapsed(); });
        QList<double> work;
        bool stepping = true;
        QObject::connect(
            &session.view, &QQuickWindow::frameSwapped, &session.view,
            [&] {
                if (!stepping)
                    return;
                work.append(double(clock.nsecsElapsed() - lastBeat) / 1e6);
                if (work.size() >= scrollFrames) {
                    stepping = false;
                    return;
                }
                list->setProperty("contentY", list->property("contentY").toDouble() + scrollStepPx);
            },
            Qt::QueuedConnection);
        const double cpuBefore = bench::cpuSeconds();
        beat.start();
        clock.restart();
        list->setProperty("contentY", list->property("contentY").toDouble() + scrollStepPx);
        while (stepping && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        beat.stop();
        const double cpuAfter = bench::cpuSeconds();
        // The first frame makes the cards of the new screenful's start: counted like the rest.
        QList<double> sorted = work;
        std::sort(sorted.begin(), sorted.end());
        const double p95 = sorted.isEmpty() ? -1 : sorted[qsizetype(0.95 * double(sorted.size() - 1))];
        std::printf("scroll_p95 %.2f\nscroll_median %.2f\nscroll_max %.2f\nscroll_frames %lld\nscroll_cpu "
                    "%.1f\nscroll_rss %.1f\n",
                    p95, median(work), maxOf(work), static_cast<long long>(work.size()),
                    100.0 * (cpuAfter - cpuBefore) / wall, bench::residentMb());
        return session.finish();
    }

    if (kind == u"search"_s) {
        // From the keystroke to the next frame drawn, as the user waits for it.
        const QStringList queries{u"meeting 12"_s, u"points for 3"_s, u"title 45"_s};
        QList<double> keystrokes;
        QList<double> ownWork;
        QElapsedTimer clock;
        SwapClock swaps(session.view);
        for (const QString& query : queries) {
            for (qsizetype n = 1; n <= query.size(); ++n) {
                const int frames = swapped;
                swaps.takeMs();
                clock.restart();
                home->setSearchText(query.left(n));
                session.view.update();
                while (swapped == frames && clock.elapsed() < 2000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                const double total = double(clock.nsecsElapsed()) / 1e6;
                keystrokes.append(total);
                ownWork.append(total - swaps.takeMs());
                settle(50);
            }
            home->setSearchText(QString());
            settle(300);
        }
        std::printf("search_median %.2f\nsearch_max %.2f\nsearch_count %lld\nsearch_own_median "
                    "%.2f\nsearch_own_max %.2f\n",
                    median(keystrokes), maxOf(keystrokes), static_cast<long long>(keystrokes.size()),
                    median(ownWork), maxOf(ownWork));
        return session.finish();
    }

    // The plain library toggles an ordinary card: the same work for a card of a few lines,
    // for comparison.
    const QString toggled = huge ? hugeId : u"prompt-0"_s;
    home->actions()->setPromptCollapsed(toggled, true);
    settle(1000);
    std::printf("rss_settled %.1f\n", bench::residentMb());
    StallMeter stalls(session.view);
    QList<double> longest;
    QList<double> longestOwn;
    const int before = swapped;
    for (int round = 0; round < 3; ++round) {
        for (const bool collapsed : {false, true}) {
            stalls.begin();
            home->actions()->setPromptCollapsed(toggled, collapsed);
            settle(800);
            const auto [stretch, own] = stalls.end();
            longest.append(stretch);
            longestOwn.append(own);
        }
    }
    settle(500);
    std::printf("rss_after %.1f\nframe_median %.2f\nframe_max %.2f\nframe_count %d\nframe_own_median "
                "%.2f\nframe_own_max %.2f\n",
                bench::residentMb(), median(longest), maxOf(longest), swapped - before, median(longestOwn),
                maxOf(longestOwn));
    return session.finish();
}

void printScale(const QHash<QString, double>& f) {
    const double first = f.value(u"scale_first_frame"_s);
    const double rss = f.value(u"scale_first_rss"_s);
    std::printf("%d prompts in %d categories: the home page's first frame %.0f ms after the root view was "
                "asked for (target <= %.0f ms: %s), resident %.0f MiB then (target <= %.0f MiB: %s), "
                "%.0f MiB two seconds later (%s)\n",
                scaleCount, scaleCategoryCount, first, scaleFirstFrameTargetMs,
                verdict(first <= scaleFirstFrameTargetMs), rss, scaleFirstRssTargetMb,
                verdict(rss <= scaleFirstRssTargetMb), f.value(u"scale_settled_rss"_s),
                verdict(f.value(u"scale_settled_rss"_s) <= scaleFirstRssTargetMb));
    const double search = f.value(u"scale_search_max"_s);
    std::printf("  search keystroke to the next frame with the changed list: median %.1f ms, worst of %.0f "
                "%.1f ms (target <= %.0f ms: %s); resident %.0f MiB after the searches\n",
                f.value(u"scale_search_median"_s), f.value(u"scale_search_count"_s), search,
                scaleSearchTargetMs,
                verdict(search <= scaleSearchTargetMs && f.value(u"scale_search_count"_s) >= 30),
                f.value(u"scale_rss_search"_s));
    for (const char* name : {"trash", "restore"}) {
        const auto v = [&](const char* what) {
            return f.value(u"scale_"_s + QLatin1String(name) + u'_' + QLatin1String(what));
        };
        const double ms = v("ms");
        // Moving progress: a bar once the operation has taken a second (the notice's delay,
        // with a frame's slack) and more than two fills.
        const bool moving = ms <= 1000 || (v("progress_first") >= 0 && v("progress_first") <= 1200 &&
                                           v("progress_steps") > 2);
        std::printf("  %s of all %d: %.0f ms (target <= %.0f ms: %s), progress bars %.0f, the first after "
                    "%.0f ms (target: moving progress when over 1 s: %s), longest GUI-thread stretch %.1f ms "
                    "(own work %.1f ms; target <= %.0f ms: %s); resident %.0f MiB after\n",
                    name, scaleCount, ms, scaleBulkTargetMs, verdict(ms <= scaleBulkTargetMs),
                    v("progress_steps"), v("progress_first"), verdict(moving), v("stall"), v("own_stall"),
                    scaleStallTargetMs, verdict(v("stall") <= scaleStallTargetMs), v("rss"));
    }
}

// Runs one library in a child process with a fresh profile; its figures by key.
QHash<QString, double> runLibrary(const QString& kind) {
    return bench::runChildWithFreshProfile({u"--child"_s, kind}, u"the "_s + kind + u" library"_s);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--child") {
        QGuiApplication app(argc, argv);
        bench::drawWithTheApplicationsRenderer();
        QGuiApplication::setApplicationName(u"LanternWise"_s);
        return runChild(QString::fromLocal8Bit(argv[2]));
    }
    bench::ensurePrivateX(argv, LW_RUN_WITH_XVFB);
    bench::printTheApplicationsRenderer();
    QCoreApplication app(argc, argv);
    // --scale: only the 200,000-prompt library's lines.
    const bool onlyScale = app.arguments().contains(u"--scale"_s);
    const QHash<QString, double> scaled = runLibrary(u"scale"_s);
    if (scaled.isEmpty())
        return 1;
    printScale(scaled);
    if (onlyScale)
        return 0;
    const QHash<QString, double> plain = runLibrary(u"plain"_s);
    const QHash<QString, double> huge = runLibrary(u"huge"_s);
    const QHash<QString, double> search = runLibrary(u"search"_s);
    const QHash<QString, double> reorder = runLibrary(u"reorder"_s);
    const QHash<QString, double> purge = runLibrary(u"purge"_s);
    const QHash<QString, double> scroll = runLibrary(u"scroll"_s);
    if (plain.isEmpty() || huge.isEmpty() || search.isEmpty() || reorder.isEmpty() || purge.isEmpty() ||
        scroll.isEmpty())
        return 1;

    const double extra = std::max(huge.value(u"rss_settled"_s), huge.value(u"rss_after"_s)) -
                         std::max(plain.value(u"rss_settled"_s), plain.value(u"rss_after"_s));
    std::printf("1,000 prompts: resident %.0f MB settled, %.0f MB after expanding a card; with one 1 MB "
                "prompt %.0f MB, "
                "%.0f MB after expanding and collapsing it: %.0f MB more (target <= %.0f MB: %s)\n",
                plain.value(u"rss_settled"_s), plain.value(u"rss_after"_s), huge.value(u"rss_settled"_s),
                huge.value(u"rss_after"_s), extra, memoryTargetMb, verdict(extra <= memoryTargetMb));
    const double frame = huge.value(u"frame_median"_s);
    const double ownFrame = huge.value(u"frame_own_max"_s);
    // The verdict is the frame as drawn, swap included: that is what the user waits for.
    std::printf(
        "expanding and collapsing the 1 MB card, longest stretch on the GUI thread per toggle, median of 6 "
        "toggles and max: with the swap %.2f ms, %.2f ms; the page's own work (less the swap) %.2f ms, %.2f "
        "ms; "
        "%.0f frames drawn (target <= %.0f ms per frame with the swap, median: %s)\n",
        frame, huge.value(u"frame_max"_s), huge.value(u"frame_own_median"_s), ownFrame,
        huge.value(u"frame_count"_s), frameTargetMs,
        verdict(frame <= frameTargetMs && huge.value(u"frame_count"_s) > 0));
    std::printf(
        "  for comparison, an ordinary card of the plain library: with the swap %.2f ms, %.2f ms; own work "
        "%.2f ms, %.2f ms; %.0f frames\n",
        plain.value(u"frame_median"_s), plain.value(u"frame_max"_s), plain.value(u"frame_own_median"_s),
        plain.value(u"frame_own_max"_s), plain.value(u"frame_count"_s));
    const double keystroke = search.value(u"search_median"_s);
    const double ownKeystroke = search.value(u"search_own_median"_s);
    std::printf(
        "10,000 prompts: search keystroke to the next frame, median and max over %.0f keystrokes: with the "
        "swap %.2f ms, %.2f ms; the page's own work (less the swap) %.2f ms, %.2f ms (target <= %.0f ms with "
        "the swap, median: %s)\n",
        search.value(u"search_count"_s), keystroke, search.value(u"search_max"_s), ownKeystroke,
        search.value(u"search_own_max"_s), searchTargetMs,
        verdict(keystroke <= searchTargetMs && search.value(u"search_count"_s) > 0));
    const double enter = reorder.value(u"reorder_enter"_s);
    const double save = reorder.value(u"reorder_save"_s);
    std::printf("reorder mode over a group of 2,000 prompts: entering to its first frame %.1f ms (target <= "
                "%.0f ms: %s), "
                "Save to the list's first frame %.1f ms (target <= %.0f ms: %s); longest GUI-thread stretch "
                "throughout %.1f ms "
                "(own work %.1f ms); resident %.0f MB before, %.0f MB in the mode, %.0f MB after (target <= "
                "+%.0f MB: %s)\n",
                enter, reorderTargetMs, verdict(enter <= reorderTargetMs), save, reorderTargetMs,
                verdict(save <= reorderTargetMs), reorder.value(u"reorder_stall"_s),
                reorder.value(u"reorder_own_stall"_s), reorder.value(u"rss_before"_s),
                reorder.value(u"rss_reorder"_s), reorder.value(u"rss_after"_s), reorderMemoryTargetMb,
                verdict(std::max(reorder.value(u"rss_reorder"_s), reorder.value(u"rss_after"_s)) -
                            reorder.value(u"rss_before"_s) <=
                        reorderMemoryTargetMb));
    const double purgeStall = purge.value(u"purge_stall"_s);
    const bool purged = purge.value(u"purge_left"_s) == purgeLiveCount;
    std::printf("purge of %d expired trashed prompts beside %d live over the shown page: %.0f ms to the list "
                "without them, "
                "longest GUI-thread stretch %.1f ms (own work %.1f ms; target: no stall over %.0f ms: %s)\n",
                purgeExpiredCount, purgeLiveCount, purge.value(u"purge_done"_s), purgeStall,
                purge.value(u"purge_own_stall"_s), purgeStallTargetMs,
                verdict(purged && purgeStall <= purgeStallTargetMs));
    const double scrollP95 = scroll.value(u"scroll_p95"_s);
    std::printf(
        "50,000 prompts scrolled at %.0f px a frame: a frame's work, 95th percentile of %.0f frames %.2f ms "
        "(median %.2f ms, max %.2f ms; target <= %.1f ms: %s); CPU %.0f %% of a core; resident %.0f MB\n",
        scrollStepPx, scroll.value(u"scroll_frames"_s), scrollP95, scroll.value(u"scroll_median"_s),
        scroll.value(u"scroll_max"_s), scrollFrameTargetMs,
        verdict(scrollP95 >= 0 && scrollP95 <= scrollFrameTargetMs &&
                scroll.value(u"scroll_frames"_s) >= scrollFrames),
        scroll.value(u"scroll_cpu"_s), scroll.value(u"scroll_rss"_s));
    return 0;
}
