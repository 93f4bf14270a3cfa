// SPDX-License-Identifier: MIT
// A day of use of the real executable on a private X server (the program restarts itself
// under tests/support/run-with-xvfb unless LW_BENCH_PRIVATE_X is set), with 1,000 prompts in
// 20 categories: the global hotkey (Super+Shift+P through XTEST) summons and hides the
// window, and every few summons the keyboard makes a page trip before the hide, in turn:
//  - a prompt's editor (the first card's menu, "Edit") and back by Escape;
//  - the send page (the card's menu, "Run") and back by Escape;
//  - the settings tab (Tab to it, Return) and back to the prompts by the floating button;
//  - the trash view (the filter chooser, End) and back to all prompts (Home).
// After the first cycles (20, each page among their trips) and again after all of them
// (2,000 cycles with 500 trips), the window stays hidden for 65 s (past the release of
// what drawing holds, at 60 s) and the benchmark reads the process's memory from
// /proc/PID/smaps_rollup: resident (shared libraries' pages included) and anonymous (the
// process's own). A day of use must give back what its pages took: both figures within 10 %
// of the first. The editor and send pages are seen to open and close by the verbose log's
// page lines; the tabs by what the window draws (a frame after each key).
// Usage: bench_day_of_use [--cycles 2000] [--trips 500] [--first-cycles 20] [--hidden-seconds 65]
//                         [--runner PATH] [--screens DIR]
// (--screens DIR: a PNG of the screen after each step of the first trips, to see what the
// keys did.)
#include "bench/PrivateX.h"
#include "bench/startup/BenchProfile.h"
#include "bench/startup/ChildProcess.h"
#include "bench/startup/ProcessMemory.h"
#include "bench/startup/X11Watch.h"
#include "runner/QuickRendererChoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace lw::bench;

namespace {

constexpr double kGrowthTarget = 1.10;
const QByteArray kFrameLine = "lw-frame-timing shown ";
// The home page's and the views' lines of the verbose log, moved to standard error
// without their time, level and logger.
const QByteArray kLogLine = "lw-log ";

struct Options {
    int cycles = 2000;
    int trips = 500;
    int firstCycles = 20;
    int hiddenSeconds = 65;
    QString runner = QStringLiteral(LW_RUNNER_PATH);
    QString screens;
};

void sleepMs(int ms) {
    usleep(useconds_t(ms) * 1000);
}

void sleepUntil(qint64 ns) {
    const qint64 left = ns - monotonicNs();
    if (left > 0)
        usleep(useconds_t(left / 1000));
}

enum class Trip { Editor, Send, Settings, Trash };
constexpr int kTripKinds = 4;

const char* tripName(Trip trip) {
    switch (trip) {
    case Trip::Editor:
        return "editor";
    case Trip::Send:
        return "send";
    case Trip::Settings:
        return "settings";
    case Trip::Trash:
        return "trash";
    }
    return "";
}

class DayOfUse {
  public:
    DayOfUse(X11Watch& x, ChildProcess& app, xcb_window_t window, QString screens)
        : m_x(x), m_app(app), m_window(window), m_screens(std::move(screens)) {}

    // Hotkey to the first frame drawn after the show (in ms), then the slide in to its end.
    std::optional<double> summon() {
        m_x.drain();
        dropLines();
        const qint64 pressed = pressHotkey();
        const std::optional<QByteArray> frame = m_app.waitForLine(kFrameLine, 5000);
        if (!frame) {
            std::fprintf(stderr, "bench_day_of_use: the hotkey drew no frame\n");
            return std::nullopt;
        }
        sleepMs(450);
        return (frame->trimmed().toLongLong() - pressed) / 1e6;
    }

    // Hotkey to the window unmapped at the end of its slide out.
    bool hide() {
        m_x.drain();
        pressHotkey();
        const qint64 deadline = monotonicNs() + 5000000000LL;
        while (m_x.isMapped(m_window)) {
            if (monotonicNs() > deadline) {
                std::fprintf(stderr, "bench_day_of_use: the hotkey did not hide the window\n");
                return false;
            }
            sleepMs(20);
        }
        m_lastHideNs = monotonicNs();
        return true;
    }

    bool trip(Trip trip) {
        ++m_trips;
        switch (trip) {
        case Trip::Editor:
            return pageTrip(1, u"promptEditPage"_s);
        case Trip::Send:
            return pageTrip(0, u"promptSendPage"_s);
        case Trip::Settings:
            return settingsTrip();
        case Trip::Trash:
            return trashTrip();
        }
        return false;
    }

    [[nodiscard]] qint64 lastHideNs() const { return m_lastHideNs; }
    [[nodiscard]] pid_t pid() const { return m_app.pid(); }

  private:
    qint64 pressHotkey() { return m_x.typeChord({XK_Super_L, XK_Shift_L}, XK_p); }

    void dropLines() {
        m_app.readAvailable();
        while (m_app.takeNumber(kFrameLine)) {
        }
    }

    // A key, then what it is to do: the log line `expect` (up to 5 s), or without one the
    // frame it drew (up to 250 ms: a key that changes nothing on screen draws none); then
    // a moment for what it started (a page's fade, a popup's opening). A key that may come
    // too early on a loaded machine (Escape while the page's transition still runs is
    // ignored) is typed again after 2 s without its line, up to `attempts` times.
    bool key(quint32 keysym, const QString& expect = {}, int settleMs = 150, int attempts = 1) {
        for (int attempt = 1;; ++attempt) {
            dropLines();
            m_x.typeChord({}, keysym);
            if (expect.isEmpty()) {
                (void)m_app.waitForLine(kFrameLine, 250);
                break;
            }
            if (waitForLog(expect, attempts > 1 ? 2000 : 5000))
                break;
            if (attempt >= attempts) {
                std::fprintf(stderr, "bench_day_of_use: trip %d: key %#x: no \"%s\" in the log\n", m_trips,
                             keysym, qPrintable(expect));
                return false;
            }
        }
        sleepMs(settleMs);
        screen(keysym);
        return true;
    }

    bool waitForLog(const QString& expect, int timeoutMs) {
        const qint64 deadline = monotonicNs() + qint64(timeoutMs) * 1000000;
        for (;;) {
            const int left = int((deadline - monotonicNs()) / 1000000);
            const std::optional<QByteArray> line =
                left > 0 ? m_app.waitForLine(kLogLine, left) : std::nullopt;
            if (!line)
                return false;
            if (QString::fromUtf8(line->trimmed()) == expect)
                return true;
        }
    }

    // What the screen shows after each step of the first trips, when asked for.
    void screen(quint32 keysym) {
        if (m_screens.isEmpty() || m_trips > 2 * kTripKinds)
            return;
        const QString fb = qEnvironmentVariable("LW_FBDIR") + u"/Xvfb_screen0"_s;
        const QString png = QDir(m_screens).filePath(
            u"trip%1-step%2-key%3.png"_s.arg(m_trips).arg(++m_step, 3, 10, QChar(u'0')).arg(keysym, 0, 16));
        QProcess::execute(QStringLiteral(LW_XWD_TO_PNG), {fb, png});
    }

    // The first card's menu, its first entry ("Run") or its second ("Edit"), the page, and
    // Escape back to the home page. First the keys go to the list wherever on the page they
    // were (the last trip leaves them on a button): a letter opens the search, and Escape,
    // closing it, gives them to the page.
    bool pageTrip(int entry, const QString& page) {
        if (!key(XK_x, u"Search opened"_s) || !key(XK_Escape, u"Search closed"_s))
            return false;
        key(XK_Home);
        key(XK_Menu, {}, 250);
        for (int i = 0; i <= entry; ++i)
            key(XK_Down, {}, 60);
        return key(XK_Return, u"Page opened: "_s + page, 600) &&
               key(XK_Escape, u"Page closed: "_s + page, 400, 5);
    }

    // Tab from the page goes through the filter chooser and the top bar's three buttons,
    // the prompts and the categories tab to the settings tab; from there the account item
    // and the floating button, which closes the settings.
    bool settingsTrip() {
        for (int i = 0; i < 7; ++i)
            key(XK_Tab, {}, 60);
        if (!key(XK_Return, u"Tab: HomeTab.settings"_s))
            return false;
        key(XK_Tab, {}, 60);
        key(XK_Tab, {}, 60);
        return key(XK_Return, u"Tab: HomeTab.prompts"_s);
    }

    // From the floating button Tab goes round to the filter chooser, whose last entry is the
    // trash (an empty one) and its first all prompts.
    bool trashTrip() {
        key(XK_Tab, {}, 60);
        return key(XK_End, u"Listed prompts: 0"_s) && key(XK_Home, u"Listed prompts: 1000"_s);
    }

    X11Watch& m_x;
    ChildProcess& m_app;
    xcb_window_t m_window;
    QString m_screens;
    qint64 m_lastHideNs = 0;
    int m_trips = 0;
    int m_step = 0;
};

Options parse(const QStringList& args) {
    Options o;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const int value = args[i + 1].toInt();
        if (args[i] == u"--cycles"_s)
            o.cycles = std::max(1, value);
        else if (args[i] == u"--trips"_s)
            o.trips = std::max(0, value);
        else if (args[i] == u"--first-cycles"_s)
            o.firstCycles = std::max(1, value);
        else if (args[i] == u"--hidden-seconds"_s)
            o.hiddenSeconds = std::max(1, value);
        else if (args[i] == u"--runner"_s)
            o.runner = args[i + 1];
        else if (args[i] == u"--screens"_s)
            o.screens = args[i + 1];
    }
    o.firstCycles = std::min(o.firstCycles, o.cycles);
    o.trips = std::min(o.trips, o.cycles);
    return o;
}

// Hidden for the given time after the last hide, then the memory.
std::optional<ProcessMemory> hiddenMemory(DayOfUse& day, int seconds) {
    sleepUntil(day.lastHideNs() + qint64(seconds) * 1000000000LL);
    return processMemory(day.pid());
}

void printMemory(int cycles, int trips, int seconds, const ProcessMemory& m) {
    std::printf("after %d cycles and %d trips, hidden %d s: resident %.1f MiB, anonymous %.1f MiB\n", cycles,
                trips, seconds, m.residentMiB, m.anonymousMiB);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    ensurePrivateX(argv, LW_RUN_WITH_XVFB);
    QCoreApplication application(argc, argv);
    const Options options = parse(QCoreApplication::arguments());
    X11Watch x;
    if (!x.isConnected()) {
        std::fprintf(stderr, "bench_day_of_use: no X server\n");
        return 1;
    }
    if (!options.screens.isEmpty())
        QDir().mkpath(options.screens);
    std::printf("renderer: %s\n",
                qPrintable(lw::QuickRendererChoice::decide(lw::QuickRendererChoice::thisMachine()).reason()));
    const BenchProfile profile(1000, 20);
    // The verbose log (standard output) reduced to the home page's and the views' lines, on
    // standard error with the frame timing lines; exec keeps the process id the application's.
    ChildProcess app(u"/bin/bash"_s,
                     {u"-c"_s,
                      u"exec \"$0\" -v > >(exec sed -un 's/^.*\\[\\(HomePage\\|qml\\)\\] /lw-log /p' >&2)"_s,
                      options.runner},
                     profile.environment(qEnvironmentVariable("DISPLAY")));
    const std::optional<QByteArray> first = app.waitForLine(kFrameLine, 30000);
    const std::optional<xcb_window_t> window =
        first ? x.findWindow(app.pid(), u"LanternWise"_s, 10000) : std::nullopt;
    if (!window) {
        std::fprintf(stderr, "bench_day_of_use: the LanternWise window did not appear\n");
        return 1;
    }
    DayOfUse day(x, app, *window, options.screens);
    // Start-up tasks are done well within this; then the shown window hides.
    sleepMs(3000);
    if (!day.hide())
        return 1;
    std::printf(
        "a day of use: %d summon and hide cycles with %d page trips (editor, send page, settings, trash "
        "in turn), 1,000 prompts in 20 categories\n",
        options.cycles, options.trips);
    std::fflush(stdout);

    std::optional<ProcessMemory> firstMemory;
    int trips = 0;
    const qint64 started = monotonicNs();
    for (int cycle = 0; cycle < options.cycles; ++cycle) {
        if (!day.summon())
            return 1;
        // Trips spread evenly over the cycles, the first one in the first cycle.
        const bool tripDue = qint64(trips) * options.cycles < qint64(cycle + 1) * options.trips;
        if (tripDue && trips < options.trips) {
            const Trip trip = Trip(trips % kTripKinds);
            ++trips;
            if (!day.trip(trip)) {
                std::fprintf(stderr, "bench_day_of_use: cycle %d: the %s trip failed\n", cycle + 1,
                             tripName(trip));
                return 1;
            }
        }
        if (!day.hide())
            return 1;
        sleepMs(100);
        if (cycle + 1 == options.firstCycles) {
            firstMemory = hiddenMemory(day, options.hiddenSeconds);
            if (!firstMemory)
                return 1;
            printMemory(cycle + 1, trips, options.hiddenSeconds, *firstMemory);
        } else if ((cycle + 1) % 100 == 0) {
            if (const std::optional<ProcessMemory> m = processMemory(day.pid())) {
                std::printf(
                    "  %d cycles, %d trips, %.0f s: hidden at once: resident %.1f MiB, anonymous %.1f MiB\n",
                    cycle + 1, trips, (monotonicNs() - started) / 1e9, m->residentMiB, m->anonymousMiB);
                std::fflush(stdout);
            }
        }
    }
    if (options.cycles == options.firstCycles) {
        std::printf("no cycles after the first %d: nothing to compare\n", options.firstCycles);
        return 0;
    }
    const std::optional<ProcessMemory> last = hiddenMemory(day, options.hiddenSeconds);
    if (!last)
        return 1;
    printMemory(options.cycles, trips, options.hiddenSeconds, *last);
    const double resident = last->residentMiB / firstMemory->residentMiB;
    const double anonymous = last->anonymousMiB / firstMemory->anonymousMiB;
    std::printf(
        "a day of use, hidden %d s: resident %.1f MiB against %.1f MiB after %d cycles: %.2fx (target "
        "<= %.2fx: %s)\n",
        options.hiddenSeconds, last->residentMiB, firstMemory->residentMiB, options.firstCycles, resident,
        kGrowthTarget, resident <= kGrowthTarget ? "met" : "NOT MET");
    std::printf(
        "a day of use, hidden %d s: anonymous %.1f MiB against %.1f MiB after %d cycles: %.2fx (target "
        "<= %.2fx: %s)\n",
        options.hiddenSeconds, last->anonymousMiB, firstMemory->anonymousMiB, options.firstCycles, anonymous,
        kGrowthTarget, anonymous <= kGrowthTarget ? "met" : "NOT MET");
    // What the release after a minute hidden costs the next summon (figure only).
    if (const std::optional<double> ms = day.summon())
        std::printf("summon after the day, hidden %d s: hotkey press to the first frame %.1f ms\n",
                    options.hiddenSeconds, *ms);
    return 0;
}
