// SPDX-License-Identifier: MIT
// What a user feels first, and what the application holds while it waits in the tray,
// measured on a private X server (the program restarts itself under
// tests/support/run-with-xvfb unless LW_BENCH_PRIVATE_X is set). Memory is resident (shared
// libraries' pages included) and anonymous (the process's own), from smaps_rollup.
//  - start-up: from process start to the first frame of the home page, and the memory 3 s
//    later, for LanternWise with 1,000 prompts in 20 categories and for a minimal Material
//    Qt Quick application with a 1,000-row list, in alternating rounds;
//  - summon and hide: from the global hotkey press (XTEST) to the first frame of the slide,
//    each summon within a second of the last hide;
//  - idle: CPU time of the hidden application over a minute with the edge trigger on, once
//    after the summon presses and once after a start at login (never shown);
//  - hidden for a minute after use: memory, then the next summon's first frame;
//  - started at login and never shown: whether the OpenGL driver is loaded, and memory.
// Then the same start with 50,000 prompts in 200 categories and with 200,000 in 500, against
// absolute targets. Every program runs with the caller's environment (its renderer and driver
// settings included) on the profile's folders. LanternWise chooses its renderer from the
// machine; the minimal application draws with the same one unless --floor-renderer says
// otherwise.
// Usage: bench_startup [--rounds N] [--presses N] [--idle-seconds N] [--runner PATH] [--big-only 1]
//                      [--start-only 1] [--floor-renderer as-app|software|opengl]
// (--runner: another build's LanternWise, to compare builds in one run; --big-only 1: only
// the starts with 50,000 and 200,000 prompts; --start-only 1: only the alternating starts
// of LanternWise and the minimal application, their medians and ratios, in seconds rather
// than minutes.)
#include "bench/PrivateX.h"
#include "bench/startup/BenchProfile.h"
#include "bench/startup/ChildProcess.h"
#include "bench/startup/ProcessMemory.h"
#include "bench/startup/X11Watch.h"
#include "runner/QuickRendererChoice.h"

#include <QCoreApplication>
#include <QLocale>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace lw::bench;

namespace {

constexpr double kStartupRatioTarget = 1.2;
constexpr double kShownAnonymousRatioTarget = 1.0;
constexpr double kSlideTargetMs = 30;
constexpr double kSummonAfterReleaseTargetMs = 50;
constexpr double kFirstLoginSummonTargetMs = 120;
constexpr double kIdleTargetSeconds = 0.5;
constexpr double kBigStartTargetMs = 1000;
constexpr double kBigMemoryTargetMiB = 200;
constexpr double kScaleStartTargetMs = 2000;
constexpr double kScaleMemoryTargetMiB = 400;
constexpr double kLoginResidentTargetMiB = 75;
constexpr double kLoginAnonymousTargetMiB = 20;
constexpr double kHiddenResidentTargetMiB = 90;
constexpr double kHiddenAnonymousTargetMiB = 25;
// The application releases what drawing holds after 60 s hidden; measured a little later.
constexpr qint64 kHiddenMinuteNs = 65000000000LL;
const QByteArray kFrameLine = "lw-frame-timing shown ";

struct Options {
    int rounds = 7;
    int presses = 20;
    int idleSeconds = 60;
    bool bigOnly = false;
    bool startOnly = false;
    QString runner = QStringLiteral(LW_RUNNER_PATH);
    // "as-app", "software" or "opengl".
    QString floorRenderer = QStringLiteral("as-app");
};

struct StartFigures {
    double startMs = 0;
    ProcessMemory memory;
};

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

void sleepUntil(qint64 ns) {
    const qint64 left = ns - monotonicNs();
    if (left > 0)
        usleep(useconds_t(left / 1000));
}

// Starts the program, waits for its first frame and reads its memory 3 s later.
std::optional<StartFigures> measureStart(const QString& program, const QStringList& arguments,
                                         const QStringList& environment) {
    ChildProcess process(program, arguments, environment);
    const std::optional<QByteArray> line = process.waitForLine(kFrameLine, 30000);
    if (!line)
        return std::nullopt;
    const qint64 frameNs = line->trimmed().toLongLong();
    sleepUntil(frameNs + 3000000000LL);
    const std::optional<ProcessMemory> memory = processMemory(process.pid());
    if (!memory)
        return std::nullopt;
    return StartFigures{(frameNs - process.startedNs()) / 1e6, *memory};
}

// CPU time the process uses over `seconds` while the benchmark only watches.
std::optional<double> idleCpuSeconds(ChildProcess& app, int seconds) {
    const std::optional<double> before = cpuSeconds(app.pid());
    const qint64 end = monotonicNs() + qint64(seconds) * 1000000000LL;
    while (monotonicNs() < end) {
        app.readAvailable();
        usleep(200000);
    }
    const std::optional<double> after = cpuSeconds(app.pid());
    if (!before || !after)
        return std::nullopt;
    return *after - *before;
}

struct SlideFigures {
    std::vector<double> showMs;
    std::vector<double> hideMs;
    std::optional<double> idleCpu;
    // Hidden for a minute after the presses, and the summon after that.
    std::optional<ProcessMemory> hiddenMemory;
    std::optional<double> summonAfterReleaseMs;
};

struct LoginFigures {
    std::optional<double> idleCpu;
    // Never shown: 5 s after the start, and after a minute hidden.
    std::optional<ProcessMemory> earlyMemory;
    std::optional<ProcessMemory> minuteMemory;
    std::optional<bool> driverBeforeShow;
    // The first summon, the driver loading with it.
    std::optional<double> firstSummonMs;
    std::optional<bool> driverAfterShow;
};

qint64 pressHotkey(X11Watch& x) {
    return x.typeChord({XK_Super_L, XK_Shift_L}, XK_p);
}

// The time of the first change of `window` after a hotkey press that shows a part of the
// slide on screen: for a show the first move inside the screen after the map, for a hide
// the first move (or the unmap when the window does not slide).
std::optional<qint64> firstSlideStep(X11Watch& x, xcb_window_t window, bool show, int timeoutMs) {
    const qint64 deadline = monotonicNs() + qint64(timeoutMs) * 1000000;
    bool mapped = false;
    for (;;) {
        const int left = int((deadline - monotonicNs()) / 1000000);
        if (left <= 0)
            return std::nullopt;
        const std::optional<X11Watch::Change> change = x.next(window, left);
        if (!change)
            return std::nullopt;
        if (show) {
            mapped = mapped || change->kind == X11Watch::Change::Mapped;
            if (mapped && change->kind == X11Watch::Change::Moved && change->x < x.screenWidth())
                return change->ns;
        } else if (change->kind != X11Watch::Change::Mapped) {
            return change->ns;
        }
    }
}

bool waitUntilHidden(X11Watch& x, xcb_window_t window, int timeoutMs) {
    const qint64 deadline = monotonicNs() + qint64(timeoutMs) * 1000000;
    while (x.isMapped(window)) {
        if (monotonicNs() > deadline)
            return false;
        usleep(20000);
    }
    return true;
}

// One summon of the hidden window: hotkey press to the first slide step on screen or the
// first frame, whichever comes later.
std::optional<double> summonOnce(X11Watch& x, ChildProcess& app, xcb_window_t window) {
    x.drain();
    while (app.takeNumber(kFrameLine)) {
    }
    const qint64 pressed = pressHotkey(x);
    const std::optional<qint64> shown = firstSlideStep(x, window, true, 3000);
    const std::optional<QByteArray> frame = app.waitForLine(kFrameLine, 3000);
    if (!shown || !frame)
        return std::nullopt;
    return (std::max(*shown, frame->trimmed().toLongLong()) - pressed) / 1e6;
}

// One hide of the shown window, past the end of its slide in: press to the first step out.
std::optional<double> hideOnce(X11Watch& x, xcb_window_t window) {
    x.drain();
    const qint64 pressed = pressHotkey(x);
    const std::optional<qint64> hidden = firstSlideStep(x, window, false, 3000);
    if (!hidden)
        return std::nullopt;
    return (*hidden - pressed) / 1e6;
}

SlideFigures measureSlides(X11Watch& x, const QString& runner, const QStringList& environment,
                           const Options& options) {
    SlideFigures figures;
    // A plain start: Qt creates the X window only when it is first shown. The first press
    // hides it, and every measured show starts from the hidden window.
    ChildProcess app(runner, {}, environment);
    const std::optional<QByteArray> first = app.waitForLine(kFrameLine, 30000);
    const std::optional<xcb_window_t> window =
        first ? x.findWindow(app.pid(), u"LanternWise"_s, 10000) : std::nullopt;
    if (!window) {
        std::fprintf(stderr, "bench_startup: the LanternWise window did not appear\n");
        return figures;
    }
    // Start-up tasks (hotkey, edge trigger, trash purge) are done well within this.
    sleepUntil(monotonicNs() + 3000000000LL);
    pressHotkey(x);
    qint64 lastHideNs = monotonicNs();
    for (int i = 0; i < options.presses; ++i) {
        if (!waitUntilHidden(x, *window, 3000))
            break;
        usleep(200000);
        const qint64 showPressed = monotonicNs();
        const std::optional<double> show = summonOnce(x, app, *window);
        if (!show) {
            std::fprintf(stderr, "bench_startup: press %d did not show the window\n", i + 1);
            break;
        }
        figures.showMs.push_back(*show);
        sleepUntil(showPressed + 900000000LL);
        lastHideNs = monotonicNs();
        const std::optional<double> hide = hideOnce(x, *window);
        if (!hide) {
            std::fprintf(stderr, "bench_startup: press %d did not hide the window\n", i + 1);
            break;
        }
        figures.hideMs.push_back(*hide);
    }
    if (!waitUntilHidden(x, *window, 3000))
        return figures;
    usleep(2000000);
    figures.idleCpu = idleCpuSeconds(app, options.idleSeconds);
    sleepUntil(lastHideNs + kHiddenMinuteNs);
    figures.hiddenMemory = processMemory(app.pid());
    figures.summonAfterReleaseMs = summonOnce(x, app, *window);
    if (figures.summonAfterReleaseMs) {
        sleepUntil(monotonicNs() + 900000000LL);
        (void)hideOnce(x, *window);
    }
    return figures;
}

// A start at login keeps the window hidden from the start: nothing has been drawn yet. At
// the end one summon, which makes the window and loads the driver.
LoginFigures measureLoginStart(X11Watch& x, const QString& runner, const QStringList& environment,
                               int idleSeconds) {
    LoginFigures figures;
    ChildProcess app(runner, {u"-startup"_s}, environment);
    const qint64 started = app.startedNs();
    sleepUntil(started + 5000000000LL);
    figures.earlyMemory = processMemory(app.pid());
    figures.idleCpu = idleCpuSeconds(app, idleSeconds);
    sleepUntil(started + kHiddenMinuteNs);
    figures.minuteMemory = processMemory(app.pid());
    figures.driverBeforeShow = mapsOpenGlDriver(app.pid());
    while (app.takeNumber(kFrameLine)) {
    }
    const qint64 pressed = pressHotkey(x);
    if (const std::optional<QByteArray> frame = app.waitForLine(kFrameLine, 5000)) {
        figures.firstSummonMs = (frame->trimmed().toLongLong() - pressed) / 1e6;
        figures.driverAfterShow = mapsOpenGlDriver(app.pid());
    }
    return figures;
}

void printMemoryTarget(const char* what, const std::optional<ProcessMemory>& memory, double residentTarget,
                       double anonymousTarget, bool& complete) {
    if (!memory) {
        std::printf("%s: not measured\n", what);
        complete = false;
        return;
    }
    std::printf("%s: resident %.1f MiB (target <= %.0f MiB: %s)\n", what, memory->residentMiB, residentTarget,
                verdict(memory->residentMiB <= residentTarget));
    std::printf("%s: anonymous %.1f MiB (target <= %.0f MiB: %s)\n", what, memory->anonymousMiB,
                anonymousTarget, verdict(memory->anonymousMiB <= anonymousTarget));
}

// A big library: the same start with `count` prompts in `categories` categories, against
// absolute targets (the minimal application has nothing to compare it with). False when no
// start gave a first frame.
bool measureBigStart(const QString& runner, const QString& display, int rounds, int count, int categories,
                     double startTargetMs, double memoryTargetMiB) {
    const BenchProfile big(count, categories);
    const QStringList bigEnvironment = big.environment(display);
    const QString name = QLocale(QLocale::English).toString(count);
    (void)measureStart(runner, {}, bigEnvironment);
    std::vector<double> bigMs, bigMiB;
    for (int round = 0; round < std::min(rounds, 3); ++round) {
        if (const std::optional<StartFigures> f = measureStart(runner, {}, bigEnvironment)) {
            bigMs.push_back(f->startMs);
            bigMiB.push_back(f->memory.residentMiB);
            std::printf("  %s prompts, round %d: first frame %7.1f ms, %6.1f MiB resident, %5.1f MiB "
                        "anonymous\n",
                        qPrintable(name), round + 1, f->startMs, f->memory.residentMiB,
                        f->memory.anonymousMiB);
            std::fflush(stdout);
        }
    }
    if (bigMs.empty()) {
        std::printf("start-up with %s prompts: no first frame\n", qPrintable(name));
        return false;
    }
    const double ms = median(bigMs), mib = median(bigMiB);
    std::printf("start-up with %s prompts in %d categories: first frame %.1f ms (target <= %.0f ms: %s), "
                "resident %.1f MiB (target <= %.0f MiB: %s), medians of %zu\n",
                qPrintable(name), categories, ms, startTargetMs, verdict(ms <= startTargetMs), mib,
                memoryTargetMiB, verdict(mib <= memoryTargetMiB), bigMs.size());
    return true;
}

// The minimal application's environment: the application's, its Qt Quick renderer the one
// LanternWise chooses on this machine, or the one asked for.
QStringList floorEnvironment(QStringList environment, const QString& floorRenderer,
                             const lw::QuickRendererChoice& appRenderer) {
    const auto without = [&environment](const QString& name) {
        environment.erase(std::remove_if(environment.begin(), environment.end(),
                                         [&name](const QString& e) { return e.startsWith(name + u'='); }),
                          environment.end());
    };
    const bool software = floorRenderer == u"software"_s ||
                          (floorRenderer == u"as-app"_s &&
                           appRenderer.renderer() == lw::QuickRendererChoice::Renderer::Software);
    if (software) {
        without(u"QT_QUICK_BACKEND"_s);
        environment.append(u"QT_QUICK_BACKEND=software"_s);
    } else if (floorRenderer == u"opengl"_s) {
        without(u"QT_QUICK_BACKEND"_s);
        without(u"QMLSCENE_DEVICE"_s);
    }
    return environment;
}

bool measureBigStarts(const QString& runner, const QString& display, int rounds) {
    const bool big =
        measureBigStart(runner, display, rounds, 50000, 200, kBigStartTargetMs, kBigMemoryTargetMiB);
    const bool scale =
        measureBigStart(runner, display, rounds, 200000, 500, kScaleStartTargetMs, kScaleMemoryTargetMiB);
    return big && scale;
}

// The alternating starts of LanternWise and the minimal application, round by round.
struct StartRounds {
    std::vector<double> appMs, appResident, appAnonymous, minimalMs, minimalResident, minimalAnonymous;

    void add(const StartFigures& app, const StartFigures& minimal) {
        appMs.push_back(app.startMs);
        appResident.push_back(app.memory.residentMiB);
        appAnonymous.push_back(app.memory.anonymousMiB);
        minimalMs.push_back(minimal.startMs);
        minimalResident.push_back(minimal.memory.residentMiB);
        minimalAnonymous.push_back(minimal.memory.anonymousMiB);
    }

    // The medians and the ratios against the minimal application.
    void print(int rounds, bool floorSoftware) const {
        const double appStart = median(appMs), minimalStart = median(minimalMs);
        const double appRes = median(appResident), minimalRes = median(minimalResident);
        const double appAnon = median(appAnonymous), minimalAnon = median(minimalAnonymous);
        std::printf("start-up medians of %d rounds: LanternWise %.1f ms, minimal %.1f ms\n", rounds, appStart,
                    minimalStart);
        std::printf("memory medians, shown: LanternWise resident %.1f MiB, anonymous %.1f MiB; minimal "
                    "resident %.1f MiB, anonymous %.1f MiB\n",
                    appRes, appAnon, minimalRes, minimalAnon);
        const double startRatio = appStart / minimalStart;
        const double anonymousRatio = appAnon / minimalAnon;
        const char* floorName = floorSoftware ? "the minimal application drawing in software"
                                              : "the minimal application with Qt Quick's default renderer";
        std::printf("start-up ratio against %s: %.2f (target <= %.1f: %s)\n", floorName, startRatio,
                    kStartupRatioTarget, verdict(startRatio <= kStartupRatioTarget));
        std::printf("anonymous memory ratio, shown, against %s: %.2f (target <= %.1f: %s)\n", floorName,
                    anonymousRatio, kShownAnonymousRatioTarget,
                    verdict(anonymousRatio <= kShownAnonymousRatioTarget));
        std::printf("resident memory ratio, shown: %.2f (no target)\n", appRes / minimalRes);
    }
};

Options parse(const QStringList& args) {
    Options o;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const int value = args[i + 1].toInt();
        if (args[i] == u"--rounds"_s)
            o.rounds = std::max(1, value);
        else if (args[i] == u"--presses"_s)
            o.presses = std::max(1, value);
        else if (args[i] == u"--idle-seconds"_s)
            o.idleSeconds = std::max(1, value);
        else if (args[i] == u"--big-only"_s)
            o.bigOnly = value != 0;
        else if (args[i] == u"--start-only"_s)
            o.startOnly = value != 0;
        else if (args[i] == u"--runner"_s)
            o.runner = args[i + 1];
        else if (args[i] == u"--floor-renderer"_s)
            o.floorRenderer = args[i + 1];
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    ensurePrivateX(argv, LW_RUN_WITH_XVFB);
    QCoreApplication app(argc, argv);
    const Options options = parse(QCoreApplication::arguments());
    X11Watch x;
    if (!x.isConnected()) {
        std::fprintf(stderr, "bench_startup: no X server\n");
        return 1;
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString runner = options.runner;
    if (options.bigOnly)
        return measureBigStarts(runner, display, options.rounds) ? 0 : 1;
    const QString minimal = QStringLiteral(LW_MINIMAL_APP_PATH);
    BenchProfile profile(1000, 20);
    const QStringList environment = profile.environment(display);
    // LanternWise reads the same environment and machine when it chooses.
    const lw::QuickRendererChoice appRenderer =
        lw::QuickRendererChoice::decide(lw::QuickRendererChoice::thisMachine());
    if (options.floorRenderer != u"as-app"_s && options.floorRenderer != u"software"_s &&
        options.floorRenderer != u"opengl"_s) {
        std::fprintf(stderr, "bench_startup: --floor-renderer as-app, software or opengl\n");
        return 1;
    }
    const QStringList floor = floorEnvironment(environment, options.floorRenderer, appRenderer);
    const bool floorSoftware = floor.contains(u"QT_QUICK_BACKEND=software"_s);
    std::printf("renderer: LanternWise: %s\n", qPrintable(appRenderer.reason()));
    std::printf("renderer: minimal application: %s\n",
                floorSoftware ? "Qt Quick's software renderer"
                              : "Qt Quick's default (OpenGL), or the caller's QT_QUICK_BACKEND");

    std::printf("start-up: process start to the first frame of the home page, memory 3 s later;\n"
                "LanternWise with 1,000 prompts in 20 categories against a minimal Material Qt Quick list of "
                "1,000 rows\n");
    std::fflush(stdout);
    // One unmeasured start of each fills the file caches.
    (void)measureStart(runner, {}, environment);
    (void)measureStart(minimal, {}, floor);
    StartRounds starts;
    for (int round = 0; round < options.rounds; ++round) {
        std::optional<StartFigures> a;
        std::optional<StartFigures> m;
        if (round % 2 == 0) {
            a = measureStart(runner, {}, environment);
            m = measureStart(minimal, {}, floor);
        } else {
            m = measureStart(minimal, {}, floor);
            a = measureStart(runner, {}, environment);
        }
        if (!a || !m) {
            std::fprintf(stderr, "bench_startup: round %d: %s gave no first frame\n", round + 1,
                         a ? "the minimal application" : "LanternWise");
            return 1;
        }
        starts.add(*a, *m);
        std::printf("  round %d: LanternWise %7.1f ms %6.1f MiB resident %5.1f MiB anonymous | minimal %7.1f "
                    "ms %6.1f MiB "
                    "resident %5.1f MiB anonymous\n",
                    round + 1, a->startMs, a->memory.residentMiB, a->memory.anonymousMiB, m->startMs,
                    m->memory.residentMiB, m->memory.anonymousMiB);
        std::fflush(stdout);
    }
    if (options.startOnly) {
        starts.print(options.rounds, floorSoftware);
        return 0;
    }

    const SlideFigures slides = measureSlides(x, runner, environment, options);
    bool complete = true;
    if (slides.showMs.size() == std::size_t(options.presses) &&
        slides.hideMs.size() == std::size_t(options.presses)) {
        const double show = median(slides.showMs);
        const double hide = median(slides.hideMs);
        std::printf("summon within a second of the last hide: hotkey press to the first frame of the slide "
                    "in: median %5.1f ms "
                    "of %d, max %5.1f ms (target < %.0f ms: %s)\n",
                    show, options.presses, *std::max_element(slides.showMs.begin(), slides.showMs.end()),
                    kSlideTargetMs, verdict(show < kSlideTargetMs));
        std::printf("hide: hotkey press to the first frame of the slide out: median %5.1f ms of %d, max "
                    "%5.1f ms (target < %.0f ms: %s)\n",
                    hide, options.presses, *std::max_element(slides.hideMs.begin(), slides.hideMs.end()),
                    kSlideTargetMs, verdict(hide < kSlideTargetMs));
    } else {
        std::printf("summon and hide: only %zu of %d presses measured\n", slides.hideMs.size(),
                    options.presses);
        complete = false;
    }
    printMemoryTarget("hidden for 65 s after use", slides.hiddenMemory, kHiddenResidentTargetMiB,
                      kHiddenAnonymousTargetMiB, complete);
    if (slides.summonAfterReleaseMs) {
        std::printf("summon after 65 s hidden: hotkey press to the first frame of the slide in: %.1f ms "
                    "(target <= %.0f ms: %s)\n",
                    *slides.summonAfterReleaseMs, kSummonAfterReleaseTargetMs,
                    verdict(*slides.summonAfterReleaseMs <= kSummonAfterReleaseTargetMs));
    } else {
        std::printf("summon after 65 s hidden: not measured\n");
        complete = false;
    }

    const LoginFigures login = measureLoginStart(x, runner, environment, options.idleSeconds);
    if (login.earlyMemory) {
        std::printf(
            "started at login, never shown, 5 s after the start: resident %.1f MiB, anonymous %.1f MiB\n",
            login.earlyMemory->residentMiB, login.earlyMemory->anonymousMiB);
    }
    if (login.driverBeforeShow) {
        std::printf("started at login, never shown: OpenGL driver loaded: %s (target: no: %s)\n",
                    *login.driverBeforeShow ? "yes" : "no", verdict(!*login.driverBeforeShow));
    } else {
        std::printf("started at login, never shown: OpenGL driver not looked at\n");
        complete = false;
    }
    printMemoryTarget("started at login, never shown, 65 s after the start", login.minuteMemory,
                      kLoginResidentTargetMiB, kLoginAnonymousTargetMiB, complete);
    if (login.firstSummonMs) {
        std::printf("first summon after a start at login: hotkey press to the first frame %.1f ms (target <= "
                    "%.0f ms: %s), OpenGL driver loaded then: %s\n",
                    *login.firstSummonMs, kFirstLoginSummonTargetMs,
                    verdict(*login.firstSummonMs <= kFirstLoginSummonTargetMs),
                    login.driverAfterShow.value_or(false) ? "yes" : "no");
    } else {
        std::printf("first summon after a start at login: no frame\n");
        complete = false;
    }

    const double idleTarget = kIdleTargetSeconds * options.idleSeconds / 60.0;
    const std::pair<const char*, std::optional<double>> idles[] = {{"after summon and hide", slides.idleCpu},
                                                                   {"after a start at login", login.idleCpu}};
    for (const auto& [when, cpu] : idles) {
        if (cpu) {
            std::printf(
                "idle %s: CPU time over %d s hidden with the edge trigger on: %.2f s (target < %.2f s: %s)\n",
                when, options.idleSeconds, *cpu, idleTarget, verdict(*cpu < idleTarget));
        } else {
            std::printf("idle %s: not measured\n", when);
            complete = false;
        }
    }

    complete = measureBigStarts(runner, display, options.rounds) && complete;

    starts.print(options.rounds, floorSoftware);
    return complete ? 0 : 1;
}
