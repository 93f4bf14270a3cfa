// SPDX-License-Identifier: MIT
// The prompt editor and the send page with big texts, in the real application (its start-up,
// root view and home page) on a private X server (tests/support/run-with-xvfb unless
// LW_BENCH_PRIVATE_X is set), each part in a process of its own with a fresh profile:
//   - editor: a keystroke to the next frame drawn in a 50 KB and in a 1 MB body (at the
//     body's start and at its end), a paste of 1 MB to the next frame, and resident memory
//     with the 1 MB prompt open and a minute after leaving it (edited, changes discarded);
//   - send page: resident memory with the 1 MB prompt open and a minute after leaving it;
//     a text area holding 200 KB of remembered input: memory when the page opens with it,
//     CPU time and memory growth while the area has the keys and nothing is typed, and
//     memory a minute after leaving.
// Options: --after-seconds N (the wait after leaving, 60), --idle-seconds N (20), --part NAME
// (only that part's lines: editor, editor-one-paragraph, send, area or fields; may be repeated).
//   - fields: the 1,000-field template from the card's Run to the frame with its controls.
#include "app/core/Providers.h"
#include "app/settings/AppSettingsPlatform.h"
#include "app/startup/LibraryStartup.h"
#include "bench/BenchFigures.h"
#include "bench/BenchRenderer.h"
#include "bench/PrivateX.h"
#include "bench/templates/BenchTemplateTexts.h"
#include "data/NowUtc.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "templatepages/FieldInput.h"
#include "templatepages/PromptEditorController.h"
#include "templatepages/SendPageController.h"
#include "templatepages/ViewportProximity.h"
#include "tests/support/ScreenshotSession.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using namespace lw::screenshots;
using namespace lw::bench;

namespace {

constexpr double keystroke50KTargetMs = 16;
constexpr double keystroke1MTargetMs = 50;
constexpr double pasteTargetMs = 500;
// A text in one paragraph (its line breaks lost) is laid out as one block on every change:
// slower, within these.
constexpr double oneParagraphKeystroke50KTargetMs = 50;
constexpr double oneParagraphPasteTargetMs = 3000;
constexpr double oneParagraphTypingMemoryTargetMb = 300;
constexpr double openMemoryTargetMb = 60;
constexpr double afterMemoryTargetMb = 10;
// A focused area with nothing typed: the caret's blinking, no more.
constexpr double idleCpuTargetPercent = 1;

const QString kCategory = u"category-0"_s;
const QString kBody50K = u"prompt-50k"_s;
const QString kBody1M = u"prompt-1m"_s;
const QString kArea = u"prompt-area"_s;
const QString kFields = u"prompt-fields"_s;
// From the card's Run to the send page of the 1,000-field template with its controls.
constexpr double fieldsToControlsTargetMs = 1500;
// Set by the part that opens it.
bool withFieldsPrompt = false;

// Sentences, as a long document pasted into a prompt would be: in paragraphs of eight, or
// (`oneParagraph`) all in one, as a text whose line breaks were lost is.
QString prose(qsizetype size, bool oneParagraph) {
    const QString sentence =
        u"The quarterly report covers revenue, costs and the outlook for the next year. "_s;
    QString text;
    text.reserve(size + sentence.size());
    int n = 0;
    while (text.size() < size) {
        text += sentence;
        if (++n % 8 == 0 && !oneParagraph)
            text += u"\n\n"_s;
    }
    text.truncate(size);
    return text;
}

void seed(CategoriesProvider& categories, PromptsProvider& prompts, bool oneParagraph) {
    wait(categories.dispatch(UpsertCategoriesAction{
        {PromptCategory{kCategory, kCategory, u"Reports"_s, 0x2196F3, 0xE2C7, std::nullopt}}, false, true}));
    const DateTime now = nowUtc();
    QList<PromptEntry> entries{
        PromptEntry{kBody50K, kBody50K, u"50 KB"_s, prose(50 * 1024, oneParagraph), kCategory, now,
                    std::nullopt},
        PromptEntry{kBody1M, kBody1M, u"1 MB"_s, prose(1 << 20, oneParagraph), kCategory, now, std::nullopt},
        PromptEntry{kArea, kArea, u"Notes"_s, u"Summarise these notes:\n[Notes|textarea]"_s, kCategory, now,
                    std::nullopt},
    };
    // Only for its own part: the other parts' memory is that of a library without it.
    if (withFieldsPrompt)
        entries.append(PromptEntry{kFields, kFields, u"1,000 fields"_s, bench::largeTemplate(), kCategory,
                                   now, std::nullopt});
    for (int i = 0; i < 20; ++i) {
        const QString id = u"prompt-"_s + QString::number(i);
        entries.append(PromptEntry{id, id, u"Prompt "_s + QString::number(i),
                                   u"Write about [Topic] for [Reader]."_s, kCategory, now, std::nullopt});
    }
    wait(prompts.dispatch(SavePromptsAction{entries, false, false, true}));
    while (prompts.state().prompts.size() < entries.size())
        settle(20);
}

QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root)
        return nullptr;
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The application in this process, shown at its home page.
class App {
  public:
    explicit App(const char* name) : m_session(4, m_args, name) {}

    bool start(bool oneParagraph = false) {
        if (!m_session.usable())
            return false;
        Container& container = *m_session.container;
        m_account = std::make_unique<SyncSettingsAccount>(*container.read(syncProvider),
                                                          *container.read(statePreferencesProvider));
        m_library = std::make_unique<LibraryStartup>(container, *m_account, nullptr, m_session.messages);
        wait(waitForInitialData(m_library->context().categories, m_library->context().prompts,
                                std::chrono::milliseconds(5000)));
        seed(m_library->context().categories, m_library->context().prompts, oneParagraph);
        home = m_session.showRootView();
        QObject::connect(&m_session.view, &QQuickWindow::frameSwapped, &m_session.view,
                         [this] { ++swapped; });
        settle(1500);
        return home != nullptr;
    }

    QQuickWindow& window() { return m_session.view; }
    QQuickItem* item(const QString& name) { return findItem(m_session.view.contentItem(), name); }

    // Waits for the named page to be the one shown, then for the application to settle.
    QQuickItem* waitForPage(const QString& name) {
        QElapsedTimer clock;
        clock.start();
        QQuickItem* page = nullptr;
        while (!(page = item(name)) && clock.elapsed() < 20000)
            settle(20);
        settle(1500);
        return page;
    }
    void waitForHome() {
        QElapsedTimer clock;
        clock.start();
        while ((item(u"promptEditPage"_s) || item(u"promptSendPage"_s)) && clock.elapsed() < 20000)
            settle(20);
    }

    // One key to the window's focus item; the milliseconds until the next frame was drawn.
    double keyToFrame(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        const int frames = swapped;
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(&m_session.view, &press);
        QCoreApplication::sendEvent(&m_session.view, &release);
        while (swapped == frames && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return double(clock.nsecsElapsed()) / 1e6;
    }
    // Keystrokes typed one by one, with a pause between them as a typist makes.
    QList<double> type(int count) {
        QList<double> frames;
        for (int i = 0; i < count; ++i) {
            frames.append(keyToFrame(Qt::Key_A, Qt::NoModifier, u"a"_s));
            settle(60);
        }
        return frames;
    }

    // `count` keystrokes at the start of the focused text, then as many at its end.
    QList<double> typeAtBothEnds(int count) {
        keyToFrame(Qt::Key_Home, Qt::ControlModifier);
        QList<double> frames = type(count);
        keyToFrame(Qt::Key_End, Qt::ControlModifier);
        settle(300);
        return frames + type(count);
    }

    int finish() { return m_session.finish(); }

    HomeController* home = nullptr;
    int swapped = 0;

  private:
    QTemporaryDir m_shots;
    QByteArray m_dir = m_shots.path().toLocal8Bit();
    char m_program[16] = "bench_editor";
    char m_width[4] = "480";
    char m_height[4] = "860";
    char* m_args[5] = {m_program, m_dir.data(), m_width, m_height, nullptr};
    ScreenshotSession m_session;
    std::unique_ptr<SyncSettingsAccount> m_account;
    std::unique_ptr<LibraryStartup> m_library;
};

PromptEditorController* editorOf(QQuickItem* page) {
    return page ? qobject_cast<PromptEditorController*>(page->property("controller").value<QObject*>())
                : nullptr;
}

SendPageController* sendPageOf(QQuickItem* page) {
    return page ? qobject_cast<SendPageController*>(page->property("controller").value<QObject*>()) : nullptr;
}

// Leaves the editor without saving: Escape, and the discard question answered yes.
void leaveEditor(App& app, QQuickItem* page) {
    PromptEditorController* editor = editorOf(page);
    app.keyToFrame(Qt::Key_Escape);
    settle(300);
    if (editor && editor->hasUnsavedChanges())
        editor->answerDiscard(true);
    app.waitForHome();
}

// With LW_BENCH_MEMORY_DETAIL set (the send part): where this process's memory is at a point of a part (the
// allocator's heap in use and free, mapped blocks, and the resident anonymous and file-backed
// pages), on the error stream, to tell memory still held from memory freed but kept.
void memoryDetail(const char* point) {
    if (qEnvironmentVariableIsEmpty("LW_BENCH_MEMORY_DETAIL"))
        return;
    // A folder as the value: the whole map of the process is copied there at each point too.
    const QString folder = qEnvironmentVariable("LW_BENCH_MEMORY_DETAIL");
    if (QFileInfo(folder).isDir()) {
        QFile map(u"/proc/self/smaps"_s);
        QFile copy(folder + u'/' + QString::fromLatin1(point) + u".smaps"_s);
        if (map.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
            copy.write(map.readAll());
    }
    QByteArray rollup;
    QFile file(u"/proc/self/smaps_rollup"_s);
    if (file.open(QIODevice::ReadOnly))
        rollup = file.readAll();
    const auto kb = [&rollup](const QByteArray& key) {
        for (const QByteArray& line : rollup.split('\n')) {
            if (line.startsWith(key + ':'))
                return line.mid(key.size() + 1).trimmed().split(' ').first().toDouble() / 1024;
        }
        return 0.0;
    };
#if defined(__GLIBC__)
    const struct mallinfo2 heap = mallinfo2();
    const double inUse = double(heap.uordblks) / (1 << 20);
    const double freeKept = double(heap.fordblks) / (1 << 20);
    const double mapped = double(heap.hblkhd) / (1 << 20);
#else
    const double inUse = 0, freeKept = 0, mapped = 0;
#endif
    std::fprintf(stderr,
                 "memory %-8s rss %.1f anon %.1f file %.1f shmem %.1f | heap in use %.1f free %.1f "
                 "mmapped %.1f\n",
                 point, kb("Rss"), kb("Anonymous"), kb("Rss") - kb("Anonymous") - kb("Shmem"), kb("Shmem"),
                 inUse, freeKept, mapped);
    // LW_BENCH_EXIT_AT=point ends the process there at once, so that a heap profiler's list of
    // what was not freed is what was held at that point.
    if (qEnvironmentVariable("LW_BENCH_EXIT_AT") == QLatin1String(point)) {
        std::fflush(nullptr);
        _exit(0);
    }
}

int fail(const char* what) {
    std::fprintf(stderr, "bench_editor: %s\n", what);
    return 1;
}

int afterSeconds = 60;
int idleSeconds = 20;
// The parts to run; all of them when empty.
QStringList onlyParts;

int runEditor(bool oneParagraph) {
    // Keystrokes in one long paragraph take long: fewer of them.
    const int keys = oneParagraph ? 5 : 20;
    App app("bench_editor");
    if (!app.start(oneParagraph))
        return fail("the application did not start");
    // 50 KB: keystrokes at the start of the body and at its end.
    app.home->actions()->editPrompt(kBody50K);
    QQuickItem* page = app.waitForPage(u"promptEditPage"_s);
    QQuickItem* body = app.item(u"bodyField"_s);
    if (!page || !body)
        return fail("the editor with the 50 KB prompt did not open");
    body->forceActiveFocus();
    settle(300);
    const QList<double> small = app.typeAtBothEnds(keys);
    // A megabyte pasted at the end of it.
    QGuiApplication::clipboard()->setText(prose(1 << 20, oneParagraph));
    settle(300);
    const double paste = app.keyToFrame(Qt::Key_V, Qt::ControlModifier);
    settle(1000);
    leaveEditor(app, page);
    settle(2000);

    // 1 MB: memory before, open, keystrokes, and a minute after leaving.
    const double before = bench::residentMb();
    const int frames = app.swapped;
    app.home->actions()->editPrompt(kBody1M);
    page = app.waitForPage(u"promptEditPage"_s);
    body = app.item(u"bodyField"_s);
    if (!page || !body)
        return fail("the editor with the 1 MB prompt did not open");
    const double open = bench::residentMb();
    std::printf("open_frames %d\n", app.swapped - frames);
    body->forceActiveFocus();
    settle(300);
    const QList<double> large = app.typeAtBothEnds(keys);
    settle(1000);
    const double edited = bench::residentMb();
    leaveEditor(app, page);
    settle(afterSeconds * 1000);
    const double after = bench::residentMb();
    std::printf("small_median %.2f\nsmall_max %.2f\nlarge_median %.2f\nlarge_max %.2f\npaste %.2f\n",
                median(small), maxOf(small), median(large), maxOf(large), paste);
    std::printf("rss_before %.1f\nrss_open %.1f\nrss_edited %.1f\nrss_after %.1f\n", before, open, edited,
                after);
    return app.finish();
}

int runSendPage() {
    App app("bench_editor");
    if (!app.start())
        return fail("the application did not start");
    // The 1 MB prompt on the send page.
    const double before = bench::residentMb();
    memoryDetail("before");
    app.home->actions()->runPrompt(kBody1M);
    QQuickItem* page = app.waitForPage(u"promptSendPage"_s);
    if (!page)
        return fail("the send page with the 1 MB prompt did not open");
    settle(2000);
    const double open = bench::residentMb();
    memoryDetail("open");
    app.keyToFrame(Qt::Key_Escape);
    app.waitForHome();
    settle(afterSeconds * 1000);
    const double after = bench::residentMb();
    memoryDetail("after");
    // In detail, after the figures: the page opened and left twice more, to tell a cost paid
    // once (caches, pools) from one paid at every opening.
    if (!qEnvironmentVariableIsEmpty("LW_BENCH_MEMORY_DETAIL")) {
        for (int i = 0; i < 2; ++i) {
            app.home->actions()->runPrompt(kBody1M);
            app.waitForPage(u"promptSendPage"_s);
            settle(2000);
            memoryDetail("open-again");
            app.keyToFrame(Qt::Key_Escape);
            app.waitForHome();
            settle(afterSeconds * 1000);
            memoryDetail("after-again");
        }
    }
    std::printf("send_before %.1f\nsend_open %.1f\nsend_after %.1f\n", before, open, after);
    return app.finish();
}

int runTextArea() {
    App app("bench_editor");
    if (!app.start())
        return fail("the application did not start");
    QQuickItem* page = nullptr;

    // 200 KB typed into a text area once: remembered, and restored when the page opens again.
    app.home->actions()->runPrompt(kArea);
    page = app.waitForPage(u"promptSendPage"_s);
    SendPageController* send = sendPageOf(page);
    if (!send)
        return fail("the send page with the text area did not open");
    send->setFieldText(0, prose(200 * 1024, false));
    settle(1500);
    app.keyToFrame(Qt::Key_Escape);
    app.waitForHome();
    settle(3000);
    const double areaBefore = bench::residentMb();
    app.home->actions()->runPrompt(kArea);
    page = app.waitForPage(u"promptSendPage"_s);
    QQuickItem* area = app.item(u"fieldText"_s);
    if (!page || !area)
        return fail("the send page with the text area did not open again");
    const double areaOpen = bench::residentMb();
    std::printf("area_restored %d\n", sendPageOf(page)->fieldText(0).size() == 200 * 1024 ? 1 : 0);
    area->forceActiveFocus();
    settle(500);
    settle(1500);
    const double idleStartMb = bench::residentMb();
    const double idleStartCpu = cpuSeconds();
    const int idleFrames = app.swapped;
    settle(idleSeconds * 1000);
    const double idleCpu = cpuSeconds() - idleStartCpu;
    const double idleEndMb = bench::residentMb();
    std::printf("idle_frames %d\n", app.swapped - idleFrames);
    area->setFocus(false);
    page->forceActiveFocus();
    app.keyToFrame(Qt::Key_Escape);
    app.waitForHome();
    settle(afterSeconds * 1000);
    const double areaAfter = bench::residentMb();
    std::printf(
        "area_before %.1f\narea_open %.1f\nidle_cpu_percent %.2f\nidle_growth %.1f\narea_after %.1f\n",
        areaBefore, areaOpen, 100.0 * idleCpu / idleSeconds, idleEndMb - idleStartMb, areaAfter);
    return app.finish();
}

// The field places of the send page below `root`.
QList<FieldInput*> fieldPlacesBelow(QQuickItem* root) {
    QList<FieldInput*> out;
    for (QQuickItem* child : root->childItems()) {
        if (auto* place = qobject_cast<FieldInput*>(child))
            out.append(place);
        else
            out.append(fieldPlacesBelow(child));
    }
    return out;
}

// The send page with every field in its place, each knowing how near the view it stands,
// and the controls of those in view made.
bool controlsShown(QQuickItem* page) {
    SendPageController* send = sendPageOf(page);
    if (!send || send->shownFields().isEmpty())
        return false;
    const QList<FieldInput*> places = fieldPlacesBelow(page);
    if (places.size() != send->shownFields().size())
        return false;
    int made = 0;
    for (FieldInput* place : places) {
        auto* proximity = qvariant_cast<ViewportProximity*>(place->property("proximity"));
        if (!proximity || !proximity->measured())
            return false;
        made += place->property("item").value<QQuickItem*>() != nullptr;
    }
    return made > 0;
}

// The 1,000-field template from the card's Run to the frame that shows its controls: the
// first opening (the page's files compiled then) and the median of the next four.
int runFields() {
    withFieldsPrompt = true;
    App app("bench_editor");
    if (!app.start())
        return fail("the application did not start");
    QList<double> times;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        app.home->actions()->runPrompt(kFields);
        QQuickItem* page = nullptr;
        while (!((page = app.item(u"promptSendPage"_s)) && controlsShown(page)) && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const int frames = app.swapped;
        while (app.swapped == frames && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (clock.elapsed() >= 30000)
            return fail("the send page of the 1,000 fields did not show its controls");
        times.append(double(clock.nsecsElapsed()) / 1e6);
        settle(1000);
        app.keyToFrame(Qt::Key_Escape);
        app.waitForHome();
        settle(1000);
    }
    QList<double> warm = times.mid(1);
    std::sort(warm.begin(), warm.end());
    std::printf("fields_first %.1f\nfields_median %.1f\n", times.first(), warm[warm.size() / 2]);
    return app.finish();
}

// Runs one part in a child process with a fresh profile; its figures by key.
QHash<QString, double> runPart(const QString& part) {
    return bench::runChildWithFreshProfile(
        {u"--child"_s, part, QString::number(afterSeconds), QString::number(idleSeconds)},
        u"the "_s + part + u" part"_s, 900000);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && QByteArray(argv[1]) == "--child") {
        afterSeconds = std::atoi(argv[3]);
        idleSeconds = std::max(1, std::atoi(argv[4]));
        QGuiApplication app(argc, argv);
        bench::drawWithTheApplicationsRenderer();
        QGuiApplication::setApplicationName(u"LanternWise"_s);
        const QByteArray part = argv[2];
        if (part == "area")
            return runTextArea();
        if (part == "send")
            return runSendPage();
        if (part == "fields")
            return runFields();
        return runEditor(part == "editor-one-paragraph");
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--after-seconds")
            afterSeconds = std::atoi(argv[i + 1]);
        else if (QByteArray(argv[i]) == "--idle-seconds")
            idleSeconds = std::max(1, std::atoi(argv[i + 1]));
        else if (QByteArray(argv[i]) == "--part")
            onlyParts.append(QString::fromLocal8Bit(argv[i + 1]));
    }
    bench::ensurePrivateX(argv, LW_RUN_WITH_XVFB);
    bench::printTheApplicationsRenderer();
    QCoreApplication app(argc, argv);
    const auto wanted = [](const QString& part) { return onlyParts.isEmpty() || onlyParts.contains(part); };
    // A part left out has no figures and prints no lines.
    const auto runIfWanted = [&](const QString& part, bool& failed) {
        if (!wanted(part))
            return QHash<QString, double>{};
        QHash<QString, double> figures = runPart(part);
        failed = failed || figures.isEmpty();
        return figures;
    };
    bool failed = false;
    const QHash<QString, double> editor = runIfWanted(u"editor"_s, failed);
    const QHash<QString, double> long1 = runIfWanted(u"editor-one-paragraph"_s, failed);
    const QHash<QString, double> send = runIfWanted(u"send"_s, failed);
    const QHash<QString, double> area = runIfWanted(u"area"_s, failed);
    const QHash<QString, double> fields = runIfWanted(u"fields"_s, failed);
    if (failed)
        return 1;

    const auto line = [](const char* what, double value, const char* unit, const char* target, bool met) {
        std::printf("%-62s %8.1f %s (target %s: %s)\n", what, value, unit, target, verdict(met));
        return met;
    };
    bool ok = true;
    // The editor's figures, for the body in paragraphs and for the body in one paragraph.
    const auto editorLines = [&](const QHash<QString, double>& f, const char* shape) {
        const bool oneParagraph = QByteArray(shape) == "one paragraph";
        const double small = f.value(u"small_median"_s);
        const double large = f.value(u"large_median"_s);
        const QByteArray what = QByteArray("editor, ") + shape;
        const double smallTarget = oneParagraph ? oneParagraphKeystroke50KTargetMs : keystroke50KTargetMs;
        const QByteArray smallTargetText = "<= " + QByteArray::number(smallTarget) + " ms";
        ok = line((what + ", 50 KB: keystroke to next frame, median").constData(), small, "ms",
                  smallTargetText.constData(), small >= 0 && small <= smallTarget) &&
             ok;
        std::printf("  slowest: %.1f ms\n", f.value(u"small_max"_s));
        if (oneParagraph) {
            std::printf("%-62s %8.1f ms (no target)\n",
                        (what + ", 1 MB: keystroke to next frame, median").constData(), large);
        } else {
            ok = line((what + ", 1 MB: keystroke to next frame, median").constData(), large, "ms", "<= 50 ms",
                      large >= 0 && large <= keystroke1MTargetMs) &&
                 ok;
        }
        std::printf("  slowest: %.1f ms\n", f.value(u"large_max"_s));
        const double pasteTarget = oneParagraph ? oneParagraphPasteTargetMs : pasteTargetMs;
        const QByteArray pasteTargetText = "<= " + QByteArray::number(pasteTarget) + " ms";
        ok = line((what + ": paste of 1 MB to next frame").constData(), f.value(u"paste"_s), "ms",
                  pasteTargetText.constData(), f.value(u"paste"_s) <= pasteTarget) &&
             ok;
        if (oneParagraph) {
            const double typing = f.value(u"rss_edited"_s) - f.value(u"rss_before"_s);
            ok = line((what + ", 1 MB prompt, while typing: resident above before").constData(), typing, "MB",
                      "<= 300 MB", typing <= oneParagraphTypingMemoryTargetMb) &&
                 ok;
        }
        const double open = f.value(u"rss_open"_s) - f.value(u"rss_before"_s);
        const double after = f.value(u"rss_after"_s) - f.value(u"rss_before"_s);
        std::printf(
            "%s, 1 MB prompt: resident %.0f MB before, %.0f MB open, %.0f MB after typing, %.0f MB %d s "
            "after leaving\n",
            what.constData(), f.value(u"rss_before"_s), f.value(u"rss_open"_s), f.value(u"rss_edited"_s),
            f.value(u"rss_after"_s), afterSeconds);
        // In one paragraph the text is laid out as one block: its bound is the memory while
        // typing, above.
        if (oneParagraph)
            std::printf("%-62s %8.1f MB (no target)\n",
                        (what + ", 1 MB prompt open: resident above before").constData(), open);
        else
            ok = line((what + ", 1 MB prompt open: resident above before").constData(), open, "MB",
                      "<= 60 MB", open <= openMemoryTargetMb) &&
                 ok;
        ok = line((what + ", 1 MB prompt edited, after leaving: above before").constData(), after, "MB",
                  "<= 10 MB", after <= afterMemoryTargetMb) &&
             ok;
    };
    if (wanted(u"editor"_s))
        editorLines(editor, "paragraphs");
    if (wanted(u"editor-one-paragraph"_s))
        editorLines(long1, "one paragraph");
    if (wanted(u"send"_s)) {
        const double sendOpen = send.value(u"send_open"_s) - send.value(u"send_before"_s);
        const double sendAfter = send.value(u"send_after"_s) - send.value(u"send_before"_s);
        std::printf(
            "send page, 1 MB prompt: resident %.0f MB before, %.0f MB open, %.0f MB %d s after leaving\n",
            send.value(u"send_before"_s), send.value(u"send_open"_s), send.value(u"send_after"_s),
            afterSeconds);
        ok = line("send page, 1 MB prompt open: resident above before", sendOpen, "MB", "<= 60 MB",
                  sendOpen <= openMemoryTargetMb) &&
             ok;
        ok = line("send page, 1 MB prompt, after leaving: above before", sendAfter, "MB", "<= 10 MB",
                  sendAfter <= afterMemoryTargetMb) &&
             ok;
    }
    if (wanted(u"fields"_s)) {
        std::printf("%-62s %8.1f ms (no target)\n",
                    "send page, 1,000 fields: Run to its controls, first opening",
                    fields.value(u"fields_first"_s));
        ok = line("send page, 1,000 fields: Run to its controls, median", fields.value(u"fields_median"_s),
                  "ms", "<= 1500 ms", fields.value(u"fields_median"_s) <= fieldsToControlsTargetMs) &&
             ok;
    }
    if (wanted(u"area"_s)) {
        const double areaOpen = area.value(u"area_open"_s) - area.value(u"area_before"_s);
        const double areaAfter = area.value(u"area_after"_s) - area.value(u"area_before"_s);
        std::printf(
            "send page, 200 KB restored into a text area (%s): resident %.0f MB before, %.0f MB open, "
            "%.0f MB %d s "
            "after leaving\n",
            area.value(u"area_restored"_s) > 0 ? "restored" : "NOT restored", area.value(u"area_before"_s),
            area.value(u"area_open"_s), area.value(u"area_after"_s), afterSeconds);
        ok = line("send page, 200 KB text area open: resident above before", areaOpen, "MB", "<= 60 MB",
                  areaOpen <= openMemoryTargetMb) &&
             ok;
        const double idle = area.value(u"idle_cpu_percent"_s);
        ok = line("send page, focused 200 KB text area, idle: CPU of one core", idle, "%", "<= 1 %",
                  idle <= idleCpuTargetPercent) &&
             ok;
        std::printf("  over %d s: %.0f frames drawn, resident %+.1f MB\n", idleSeconds,
                    area.value(u"idle_frames"_s), area.value(u"idle_growth"_s));
        ok = line("send page, 200 KB text area, after leaving: above before", areaAfter, "MB", "<= 10 MB",
                  areaAfter <= afterMemoryTargetMb) &&
             ok;
    }
    // The figures were measured; whether they met their targets is in the lines above.
    std::printf("%s\n", ok ? "all targets met" : "some targets NOT MET");
    return 0;
}
