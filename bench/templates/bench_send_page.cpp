// SPDX-License-Identifier: MIT
// Times what the send page does in C++ when it shows a prompt and when the user types:
// opening the longest sample prompt (parse + layout plan, target under 2 ms), one keystroke
// in a field to the updated composed text (under 1 ms), and the layout plan of a template
// with 1,000 fields (under 16 ms, one frame).
// Then the real page in Qt Quick (offscreen, software renderer): from opening a prompt to
// its first frame with the top of the body and every control in view made (the longest
// sample under 50 ms; 1,000 fields and 100 KB of plain text under 250 ms each), a keystroke in a field to the
// composed text with 1,000 fields (under 16 ms), and resident memory: ten rounds of opening and closing the
// 1,000-field prompt end within 10 % of before, and while it is open the page holds at most
// 150 MB. Then 3,000 fields: open to the first frame with the controls in view (under
// 1.5 s) and to every field placed, keys typed from the first frame on while the later
// rows come (each drawn within two frames, 33 ms), resident with every field placed, a
// second after leaving (within 30 MB of before) and after ten rounds (within 10 %).
#include "bench/templates/BenchTemplateTexts.h"
#include "i18n/Translations.h"
#include "i18n/locale/TranslationSettings.h"
#include "templatepages/FieldInput.h"
#include "templatepages/SendPageController.h"
#include "templatepages/TemplateLayoutPlan.h"
#include "templatepages/ViewportProximity.h"
#include "templates/DateTimeFormats.h"
#include "templates/FieldValueNormalizer.h"
#include "templates/PromptComposer.h"
#include "templates/TemplateParser.h"
#include "tests/support/ShellSingletons.h"
#include "tests/templatepages/SendPageFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(LanternWise_AppPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_I18nPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_TemplatesPlugin)

using namespace lw;

namespace {

double medianMicros(int rounds, const std::function<void()>& prepare, const std::function<void()>& timed) {
    std::vector<double> samples;
    samples.reserve(rounds);
    for (int i = 0; i < rounds; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        timed();
        samples.push_back(timer.nsecsElapsed() / 1000.0);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

bool report(const char* name, double micros, double targetMicros) {
    const bool ok = micros < targetMicros;
    std::printf("%-44s %10.1f us  target < %.0f us: %s\n", name, micros, targetMicros,
                ok ? "met" : "NOT MET");
    return ok;
}

// The longest template of the sample library in any of the shipped languages, read from the
// language files; the built-in stand-in when they cannot be read.
QString longestSamplePrompt(QString* where) {
    QString longest = bench::longestSample();
    *where = QStringLiteral("built-in stand-in");
    const QDir dir(QStringLiteral(LW_I18N_ASSETS_DIR));
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject texts = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            const QString text = it.value().toString();
            if (it.key().startsWith(QLatin1String("sample")) && it.key().endsWith(QLatin1String("Prompt")) &&
                text.size() > longest.size()) {
                longest = text;
                *where = name + QLatin1Char(' ') + it.key();
            }
        }
    }
    return longest;
}

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

bool reportMs(const char* name, double ms, double targetMs) {
    const bool ok = ms <= targetMs;
    std::printf("%-44s %10.1f ms  target <= %.0f ms: %s\n", name, ms, targetMs, ok ? "met" : "NOT MET");
    return ok;
}

// Lines of prose without fields, about 100 K characters.
QString plainText100K() {
    const QString line = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do "
                                        "eiusmod tempor incididunt ut labore.\n");
    QString text;
    while (text.size() < 100 * 1024)
        text += line;
    return text;
}

// The root view with an empty home page; the send page opens on it as the home page opens it.
const char* kRootView = R"(
import QtQuick
import LanternWise.App
import LanternWise.Controls
AppRoot {
    home: Component { Item {} }
    property Component sendPage: Qt.createComponent("qrc:/qt/qml/LanternWise/Templates/qml/PromptSendPage.qml")
    function openPrompt(id) {
        Navigator.openPage(sendPage, { promptId: id, promptIds: [id] }, { kind: "fade", duration: 0 })
    }
    function closeTop() { Navigator.popTop() }
}
)";

class PageBench {
  public:
    PageBench() {
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view.engine());
        component.setData(kRootView, QUrl::fromLocalFile(QStringLiteral("/bench/RootView.qml")));
        QObject* root = component.create();
        for (const QQmlError& e : component.errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        view.setContent(QUrl::fromLocalFile(QStringLiteral("/bench/RootView.qml")), &component, root);
        view.resize(480, 900);
        view.show();
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [this] {
            ++frames;
            if (!framedAt && controlsMade())
                framedAt = clock.nsecsElapsed();
        });
        settle();
    }
    test::SendPageFixture fx;
    QQuickView view;
    test::ShellSingletons singletons{*view.engine()};
    QElapsedTimer clock;
    qint64 framedAt = 0;
    int frames = 0;

    [[nodiscard]] QQuickItem* page() const {
        return view.rootObject() ? view.rootObject()->findChild<QQuickItem*>(QStringLiteral("promptSendPage"))
                                 : nullptr;
    }
    [[nodiscard]] SendPageController* controller() const {
        QQuickItem* p = page();
        return p ? qvariant_cast<SendPageController*>(p->property("controller")) : nullptr;
    }
    // The field places of the page: {made, in view, measured} counts.
    struct Places {
        int places = 0;
        int made = 0;
        int inView = 0;
        int inViewMade = 0;
        int measured = 0;
    };
    static void countPlaces(QQuickItem* root, Places& out) {
        for (QQuickItem* child : root->childItems()) {
            if (!qobject_cast<FieldInput*>(child)) {
                countPlaces(child, out);
                continue;
            }
            const bool made = qvariant_cast<QQuickItem*>(child->property("item")) != nullptr;
            auto* proximity = qvariant_cast<ViewportProximity*>(child->property("proximity"));
            ++out.places;
            out.made += made ? 1 : 0;
            if (proximity && proximity->measured())
                ++out.measured;
            if (proximity && proximity->inView()) {
                ++out.inView;
                out.inViewMade += made ? 1 : 0;
            }
        }
    }
    [[nodiscard]] Places places() const {
        Places out;
        if (QQuickItem* p = page())
            countPlaces(p, out);
        return out;
    }
    // The top of the body is there, and every field place made so far in view has its
    // control (the later rows of a long body come in the frames after the first).
    [[nodiscard]] bool controlsMade() const {
        SendPageController* send = controller();
        if (!send)
            return false;
        const Places p = places();
        return (p.places > 0 || send->shownFields().isEmpty()) && p.measured == p.places &&
               p.inViewMade == p.inView;
    }
    // Waits until every field of the shown prompt has its place.
    void waitForWholeBody() {
        SendPageController* send = controller();
        QElapsedTimer t;
        t.start();
        while (send && places().places < send->shownFields().size() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        settle(100);
    }

    void settle(int ms = 300) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Milliseconds from asking for the page to the first frame that shows it with all its
    // controls.
    double open(const QString& id, bool settled = true) {
        framedAt = 0;
        clock.start();
        QMetaObject::invokeMethod(view.rootObject(), "openPrompt", Q_ARG(QVariant, id));
        while (!framedAt && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = framedAt / 1e6;
        if (settled)
            settle();
        return framedAt ? ms : -1;
    }
    // One key to the focused control; the milliseconds until the next frame was drawn.
    double keyToFrame() {
        const int before = frames;
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&view, &press);
        QCoreApplication::sendEvent(&view, &release);
        while (frames == before && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return double(t.nsecsElapsed()) / 1e6;
    }
    // The field places of the page, in the fields' order.
    [[nodiscard]] QList<QQuickItem*> fieldPlaces() const {
        QList<QQuickItem*> inputs;
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            for (QQuickItem* child : item->childItems()) {
                if (qobject_cast<FieldInput*>(child))
                    inputs.append(child);
                else
                    collect(child);
            }
        };
        if (QQuickItem* p = page())
            collect(p);
        return inputs;
    }
    // The first text field's control, with the keys.
    bool focusFirstTextField() {
        SendPageController* send = controller();
        if (!send)
            return false;
        const QList<QQuickItem*> inputs = fieldPlaces();
        for (int i = 0; i < inputs.size() && i < send->shownFields().size(); ++i) {
            if (send->shownFields().at(i)->type == TemplateFieldType::Text) {
                inputs[i]->forceActiveFocus(Qt::TabFocusReason);
                return inputs[i]->hasActiveFocus();
            }
        }
        return false;
    }
    void close() {
        QMetaObject::invokeMethod(view.rootObject(), "closeTop");
        settle(600);
        view.engine()->collectGarbage();
        settle(100);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    QGuiApplication app(argc, argv);
    std::printf("median of repeated runs; one page's date caches kept warm, as the send page keeps them\n");
    DateTimeFormats formats;
    QString where;
    const QString sample = longestSamplePrompt(&where);
    std::printf("longest sample prompt: %s, %lld characters\n", qPrintable(where),
                static_cast<long long>(sample.size()));
    volatile qsizetype sink = 0;

    const double open = medianMicros(
        500, [] {},
        [&] {
            const TemplateSegments segments = TemplateParser::parseTemplate(sample, formats);
            sink = TemplateLayoutPlan::build(segments).toVariant().size();
        });

    // A keystroke: the field's raw text changes and the composed text is built again.
    TemplateSegments shown = TemplateParser::parseTemplate(sample, formats);
    const QList<TemplateFieldPtr> fields = TemplateParser::templateFields(shown);
    FieldValueNormalizer values(formats);
    for (const TemplateFieldPtr& field : fields) {
        if (field->defaultValue.isEmpty())
            field->controller->setTextCursorAtEnd(QStringLiteral("a concept"));
    }
    const TemplateFieldPtr typed = fields.last();
    QString text = QStringLiteral("a concept");
    const double keystroke = medianMicros(
        2000, [&] { text += QLatin1Char('x'); },
        [&] {
            typed->controller->setTextCursorAtEnd(text);
            sink = PromptComposer::composePromptText(shown, values).text->size();
        });

    const TemplateSegments large = TemplateParser::parseTemplate(bench::largeTemplate(), formats);
    const double plan = medianMicros(
        50, [] {}, [&] { sink = TemplateLayoutPlan::build(large).toVariant().size(); });

    bool ok = report("longest sample: parse + layout plan", open, 2000.0);
    ok = report("keystroke to composed text", keystroke, 1000.0) && ok;
    ok = report("layout plan, 1000 fields", plan, 16000.0) && ok;
    (void)sink;

    // The page itself.
    PageBench bench;
    bench.fx.addPrompt(QStringLiteral("longest"), sample, 0);
    bench.fx.addPrompt(QStringLiteral("fields"), bench::largeTemplate(), 1);
    bench.fx.addPrompt(QStringLiteral("plain"), plainText100K(), 2);
    // The first opening compiles the page's files: warm up with it, as the home page's first use does,
    // and with a prompt of every field kind, whose control files are compiled at their first use
    // (once for the application, not at every opening).
    bench.open(QStringLiteral("longest"));
    bench.close();
    bench.fx.addPrompt(QStringLiteral("kinds"), bench::largeTemplate(10), 4);
    bench.open(QStringLiteral("kinds"));
    bench.close();
    std::vector<double> longestMs;
    for (int i = 0; i < 5; ++i) {
        longestMs.push_back(bench.open(QStringLiteral("longest")));
        bench.close();
    }
    std::sort(longestMs.begin(), longestMs.end());
    ok = reportMs("page: longest sample, open to first frame", longestMs[longestMs.size() / 2], 50.0) && ok;

    const double plainMs = bench.open(QStringLiteral("plain"));
    bench.close();
    ok = reportMs("page: 100 KB plain text, open to first frame", plainMs, 250.0) && ok;

    // The page gives its memory back once the application has settled after a close (a
    // second after it): both figures are taken when that is over.
    bench.settle(1500);
    const double before = residentMegabytes();
    double fieldsMs = 0;
    double openMb = 0;
    double keystrokeMs = 0;
    for (int round = 0; round < 10; ++round) {
        const double ms = bench.open(QStringLiteral("fields"));
        bench.waitForWholeBody();
        if (round == 0) {
            fieldsMs = ms;
            openMb = residentMegabytes() - before;
            const PageBench::Places p = bench.places();
            std::printf("1000 fields open: %d field places, %d controls made, %d in view\n", p.places, p.made,
                        p.inView);
            // A keystroke in the last text field, to the composed text.
            SendPageController* send = bench.controller();
            int typed = -1;
            for (int i = send->shownFields().size() - 1; i >= 0 && typed < 0; --i) {
                if (send->shownFields().at(i)->type == TemplateFieldType::Text)
                    typed = i;
            }
            const QList<QQuickItem*> inputs = bench.fieldPlaces();
            std::vector<double> samples;
            if (typed >= 0 && typed < inputs.size()) {
                // The far field's stand-in takes the keys and makes its control, as Tab does.
                inputs[typed]->forceActiveFocus(Qt::TabFocusReason);
                bench.settle(100);
                for (int k = 0; k < 21; ++k) {
                    QElapsedTimer t;
                    t.start();
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                    QCoreApplication::sendEvent(&bench.view, &press);
                    QCoreApplication::sendEvent(&bench.view, &release);
                    const std::optional<QString> composed = send->composePromptText();
                    samples.push_back(t.nsecsElapsed() / 1e6);
                    sink = composed ? composed->size() : 0;
                    bench.settle(20);
                }
                std::sort(samples.begin(), samples.end());
                keystrokeMs = samples[samples.size() / 2];
            } else {
                keystrokeMs = -1;
            }
        }
        bench.close();
    }
    bench.settle(1500);
    const double after = residentMegabytes();
    ok = reportMs("page: 1000 fields, open to first frame", fieldsMs, 250.0) && ok;
    ok = reportMs("page: keystroke to composed text, 1000 fields", keystrokeMs, 16.0) && ok;
    const bool heldOk = openMb <= 150.0;
    std::printf("%-44s %10.1f MB  target <= 150 MB: %s\n", "page: 1000 fields open, above the page without",
                openMb, heldOk ? "met" : "NOT MET");
    const bool givenBack = after <= before * 1.10;
    std::printf("%-44s %10.1f MB  before %.1f MB, target within 10 %%: %s\n",
                "page: resident after 10 open/close rounds", after, before, givenBack ? "met" : "NOT MET");
    ok = heldOk && givenBack && ok;

    // 3,000 fields: open to the first frame with every field's place measured (its controls
    // made as they come into view), memory a second after leaving (within 30 MB of
    // before), and after ten rounds (within 10 %).
    bench.fx.addPrompt(QStringLiteral("fields3000"), bench::largeTemplate(3000), 3);
    bench.settle(1500);
    const double before3000 = residentMegabytes();
    double open3000Ms = -1;
    double placed3000Ms = -1;
    double left3000 = 0;
    // Keys typed into the first field from the first frame on, while the later rows come,
    // each to the next frame drawn (the worst of them).
    double key3000Ms = -1;
    double open3000Mb = 0;
    for (int round = 0; round < 10; ++round) {
        QElapsedTimer t;
        t.start();
        const double first = bench.open(QStringLiteral("fields3000"), round != 0);
        if (round == 0 && first >= 0 && bench.focusFirstTextField()) {
            for (int k = 0; k < 12; ++k) {
                key3000Ms = std::max(key3000Ms, bench.keyToFrame());
                QElapsedTimer pause;
                pause.start();
                while (pause.elapsed() < 60)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
        }
        bench.waitForWholeBody();
        if (round == 0) {
            open3000Ms = first;
            placed3000Ms = double(t.nsecsElapsed()) / 1e6 - 100;
            open3000Mb = residentMegabytes() - before3000;
        }
        bench.close();
        if (round == 0) {
            bench.settle(1500);
            left3000 = residentMegabytes();
        }
    }
    bench.settle(1500);
    const double after3000 = residentMegabytes();
    ok = reportMs("page: 3000 fields, open to its first frame", open3000Ms, 1500.0) && ok;
    ok = reportMs("page: 3000 fields, a key while rows come (worst)", key3000Ms, 33.0) && ok;
    // Beyond the first screens the rows are made in the frames' spare time.
    std::printf("%-44s %10.1f ms  (no target)\n", "page: 3000 fields, open to every field placed",
                placed3000Ms);
    std::printf("%-44s %10.1f MB  (no target)\n", "page: 3000 fields open, above before", open3000Mb);
    const bool left3000Ok = left3000 - before3000 <= 30.0;
    std::printf("%-44s %10.1f MB  before %.1f MB, target within +30 MB: %s\n",
                "page: 3000 fields, resident after leaving", left3000, before3000,
                left3000Ok ? "met" : "NOT MET");
    const bool rounds3000Ok = after3000 <= before3000 * 1.10;
    std::printf("%-44s %10.1f MB  before %.1f MB, target within 10 %%: %s\n",
                "page: 3000 fields, after 10 rounds", after3000, before3000,
                rounds3000Ok ? "met" : "NOT MET");
    ok = left3000Ok && rounds3000Ok && ok;
    return ok ? 0 : 1;
}
