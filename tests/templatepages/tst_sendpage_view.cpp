// SPDX-License-Identifier: MIT
// The send page as a user sees it, alone in a root view in the test's window: the five fully
// given sample prompts opened, filled by typing and copied with Control+Shift+C into the
// clipboard, moves keeping scroll and keys, every field kind with its pickers, the forced
// shortcuts, mirroring and reading order, and long bodies whose controls and rows are made
// only near the view. With LW_SCREENSHOT_DIR set it writes screenshots there for people to
// look at; they check nothing.
#include "controls/theme/ThemeMode.h"
#include "i18n/Translations.h"
#include "templatepages/FieldInput.h"
#include "templatepages/SendPageController.h"
#include "templatepages/SystemPromptClipboard.h"
#include "templatepages/TemplateTextFlow.h"
#include "templatepages/ViewportProximity.h"
#include "templatepages/inputs/FieldInputModel.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/ShellSingletons.h"
#include "tests/templatepages/SendPageFixture.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <memory>

Q_IMPORT_QML_PLUGIN(LanternWise_AppPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_I18nPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_TemplatesPlugin)

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;
using lw::test::SendPageFixture;

namespace {

QList<QQuickItem*> inputsOf(QQuickItem* root) {
    QList<QQuickItem*> out;
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        // Each field's control is the item of its place.
        if (qobject_cast<FieldInput*>(child)) {
            out.append(qvariant_cast<QQuickItem*>(child->property("item")));
            continue;
        }
        out.append(inputsOf(child));
    }
    return out;
}

// The places of the fields below `root`, in the fields' order.
QList<QQuickItem*> fieldPlacesOf(QQuickItem* root) {
    QList<QQuickItem*> out;
    for (QQuickItem* child : root->childItems()) {
        if (qobject_cast<FieldInput*>(child))
            out.append(child);
        else
            out.append(fieldPlacesOf(child));
    }
    return out;
}

QQuickItem* controlOf(QQuickItem* place) {
    return qvariant_cast<QQuickItem*>(place->property("item"));
}

// True once every field place of the page knows how near the visible part it stands (the
// controls of those near it are made from then on).
bool placesMeasured(QQuickItem* page) {
    for (QQuickItem* place : fieldPlacesOf(page)) {
        auto* proximity = qvariant_cast<ViewportProximity*>(place->property("proximity"));
        if (!proximity || !proximity->measured())
            return false;
    }
    return true;
}

// Switches the interface to Arabic or English; back to English when the guard goes.
auto interfaceIn(bool arabic) {
    TranslationSettings& translations = TranslationSettings::instance();
    const AppLocale locale = arabic ? AppLocale::ar : AppLocale::en;
    awaitTask(translations.loadLocaleTexts(locale));
    awaitTask(translations.setAppLocale(locale));
    return qScopeGuard([&translations] { awaitTask(translations.setAppLocale(AppLocale::en)); });
}

// The first visible item of that name in the scene below `root`.
QQuickItem* itemNamed(QQuickItem* root, const QString& name) {
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name && child->isVisible())
            return child;
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

// The first item of type T in the scene below `root`.
template <typename T> T* firstItemOf(QQuickItem* root) {
    for (QQuickItem* child : root->childItems()) {
        if (auto* found = qobject_cast<T*>(child))
            return found;
        if (T* found = firstItemOf<T>(child))
            return found;
    }
    return nullptr;
}

// Every item of type T in the scene below `root`, in order.
template <typename T> QList<T*> itemsOf(QQuickItem* root) {
    QList<T*> found;
    for (QQuickItem* child : root->childItems()) {
        if (auto* item = qobject_cast<T*>(child))
            found.append(item);
        found += itemsOf<T>(child);
    }
    return found;
}

// With LW_SCREENSHOT_DIR set, the window as it is drawn now, saved there as `name`.png.
void screenshot(QQuickWindow& window, const QString& name) {
    const QString dir = qEnvironmentVariable("LW_SCREENSHOT_DIR");
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return;
    if (!window.grabWindow().save(QDir(dir).filePath(name + u".png"_s)))
        qWarning("could not save the screenshot %s", qPrintable(name));
}

// Shows the harness's root view with the send page of `id`, which moves through `ids`; the
// page, or null when it did not come up.
QQuickItem* showSendPage(QQuickView& view, const QString& id, const QStringList& ids, int height) {
    view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{u"promptId"_s, id}, {u"promptIds"_s, ids}});
    view.setSource(QUrl(u"qrc:/qt/qml/LanternWise/SendPageHarness/harness/SendPageHarness.qml"_s));
    for (const QQmlError& e : view.errors())
        qWarning("%s", qPrintable(e.toString()));
    if (view.status() != QQuickView::Ready)
        return nullptr;
    view.resize(480, height);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return nullptr;
    QQuickItem* page = nullptr;
    // Either may time out: the caller checks the page, and what it reads of the places.
    (void)QTest::qWaitFor(
        [&] { return (page = view.rootObject()->findChild<QQuickItem*>(u"promptSendPage"_s)) != nullptr; });
    if (page)
        (void)QTest::qWaitFor([&] { return placesMeasured(page); });
    return page;
}

} // namespace

class TestSendPageView : public QObject {
    Q_OBJECT

  private:
    SystemPromptClipboard clipboard;
    std::unique_ptr<SendPageFixture> fx;
    std::unique_ptr<test::ShellSingletons> singletons;

  private Q_SLOTS:
    void initTestCase() {
        fx = std::make_unique<SendPageFixture>(&clipboard);
        singletons = std::make_unique<test::ShellSingletons>();
    }

    void cleanupTestCase() { singletons.reset(); }

    void fillAndCopy_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("dark");
        for (const char* key :
             {"sampleWritingQuickProofreadPrompt", "sampleWritingStructuredExpansionPrompt",
              "sampleWritingExecutiveSummaryPrompt", "sampleTranslationLocalizedContentPrompt",
              "sampleImageGenAdvancedCompositionPrompt"}) {
            QTest::addRow("%s light", key) << QString::fromLatin1(key) << false;
            QTest::addRow("%s dark", key) << QString::fromLatin1(key) << true;
        }
    }
    void fillAndCopy() {
        QFETCH(QString, key);
        QFETCH(bool, dark);
        const QString text = TranslationSettings::instance().currentTranslations()->text(key);
        QVERIFY(text.contains(u'['));
        const QString id = key + (dark ? u"-dark"_s : u"-light"_s);
        fx->addPrompt(id, text, fx->prompts->state().prompts.size(), false, key);
        singletons->theme().setSettings(dark ? ThemeMode::Dark : ThemeMode::Light, std::nullopt);

        QQuickView view;
        QQuickItem* page = showSendPage(view, id, {id}, 900);
        QVERIFY(page);
        auto* send = qvariant_cast<SendPageController*>(page->property("controller"));
        QVERIFY(send);
        QCOMPARE(send->shownPromptId(), id);

        // Type into every text-kind field; the others keep their defaults. The rows after
        // the first few are made in the frames after the first, so the later controls are
        // waited for.
        QTRY_COMPARE(inputsOf(page).size(), send->shownFields().size());
        QTRY_VERIFY(!inputsOf(page).contains(nullptr));
        const QList<QQuickItem*> inputs = inputsOf(page);
        for (int i = 0; i < inputs.size(); ++i) {
            if (send->shownFields().at(i)->type != TemplateFieldType::Text)
                continue;
            inputs[i]->forceActiveFocus();
            for (const QChar c : u"typed %1"_s.arg(i))
                QTest::keyClick(&view, c.toLatin1());
            QTRY_COMPARE(send->fieldText(i), u"typed %1"_s.arg(i));
        }
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const std::optional<QString> composed = send->composePromptText();
        QVERIFY(composed);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), *composed);
        screenshot(view, id);
        // Still there once the window is hidden.
        view.hide();
        QCOMPARE(QGuiApplication::clipboard()->text(), *composed);
    }

    // Moving to the next prompt and back: each prompt comes back at the place it was scrolled
    // to, a prompt not shown before starts at the top, and the keys belong to the page after
    // a move, also when a text field had the focus.
    void movesKeepScrollAndFocus() {
        QString tall;
        for (int i = 0; i < 80; ++i)
            tall += u"Line %1 of a long prompt about [Topic %1|dropdown:one|two].\n"_s.arg(i);
        fx->addPrompt(u"tall-1"_s, tall + u"[Notes]"_s, 200);
        fx->addPrompt(u"tall-2"_s, tall, 201);
        singletons->theme().setSettings(ThemeMode::Light, std::nullopt);
        QQuickView view;
        QQuickItem* page = showSendPage(view, u"tall-1"_s, {u"tall-1"_s, u"tall-2"_s}, 700);
        QVERIFY(page);
        auto* send = qvariant_cast<SendPageController*>(page->property("controller"));
        auto* scroller = page->findChild<QQuickItem*>(u"sendScroller"_s);
        QVERIFY(send && scroller);
        QTRY_VERIFY(scroller->property("contentHeight").toReal() > 1500);
        // The last field is far below: the keys reaching its place make its control.
        QQuickItem* lastPlace = fieldPlacesOf(page).last();
        lastPlace->forceActiveFocus();
        QTRY_VERIFY(controlOf(lastPlace) && controlOf(lastPlace)->hasActiveFocus());
        // Scrolled after the focus went in: a focused control is scrolled into view.
        scroller->setProperty("contentY", 600.0);

        QTest::keyClick(&view, Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE(send->shownPromptId(), u"tall-2"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!send->moving(), 3000);
        QCOMPARE(scroller->property("contentY").toReal(), 0.0);
        QTRY_COMPARE(view.activeFocusItem()->objectName(), u"PromptSendPageShortcuts"_s);
        scroller->setProperty("contentY", 250.0);

        // The plain arrow key works now that the page has the keys.
        QTest::keyClick(&view, Qt::Key_Left);
        QTRY_COMPARE(send->shownPromptId(), u"tall-1"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!send->moving(), 3000);
        QTRY_COMPARE(scroller->property("contentY").toReal(), 600.0);
        QTest::keyClick(&view, Qt::Key_Right);
        QTRY_COMPARE(send->shownPromptId(), u"tall-2"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!send->moving(), 3000);
        QTRY_COMPARE(scroller->property("contentY").toReal(), 250.0);
    }

    // A prompt with every field kind, and the colour, date and time pickers opened from it
    // by clicking their fields, in the light and the dark theme.
    void everyFieldKindWithItsPickers_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("arabic");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << false;
        QTest::newRow("light, Arabic interface") << false << true;
    }
    void everyFieldKindWithItsPickers() {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        TranslationSettings& translations = TranslationSettings::instance();
        const AppLocale locale = arabic ? AppLocale::ar : AppLocale::en;
        awaitTask(translations.loadLocaleTexts(locale));
        awaitTask(translations.setAppLocale(locale));
        const auto restore = qScopeGuard([&] { awaitTask(translations.setAppLocale(AppLocale::en)); });
        const QString id = (dark ? u"kinds-dark"_s : u"kinds-light"_s) + (arabic ? u"-ar"_s : u""_s);
        fx->addPrompt(id,
                      u"Name: [Name] Count: [Count|number(0,10)::3] Steps: [Steps|stepper(0,10,2)::4]\n"
                      "Tone: [Tone|dropdown:calm|bold|dry] Mood: [Mood|cycler:happy|sad|calm]\n"
                      "Size: [Size|select:S|M|L::M]\n"
                      "Format: [Format|radio:paragraphs|bullet points]\n"
                      "Tags: [Tags|multiselect:red|green|blue::#1,#3]\n"
                      "Level: [Level|slider(0,100,10)::40]\n"
                      "[Be brief.|checkbox::true] [Cite sources.|switch] [Add emoji.|toggle::true]\n"
                      "Accent: [Accent|color(hexa)::#80F44336] Due: [Due|date::2024-03-01]\n"
                      "At: [At|time::14:30] When: [When|datetime::2024-03-01 09:15]\n"
                      "[Notes|textarea]"_s,
                      500, false, u"Every field kind"_s);
        singletons->theme().setSettings(dark ? ThemeMode::Dark : ThemeMode::Light, std::nullopt);
        QQuickView view;
        QQuickItem* page = showSendPage(view, id, {id}, 1000);
        QVERIFY(page);
        auto* send = qvariant_cast<SendPageController*>(page->property("controller"));
        QVERIFY(send);
        const QList<QQuickItem*> inputs = inputsOf(page);
        QCOMPARE(inputs.size(), send->shownFields().size());
        for (QQuickItem* input : inputs)
            QVERIFY2(input && input->property("model").isValid(), "a field without its control");
        const QString theme = (dark ? u"-dark"_s : u"-light"_s) + (arabic ? u"-ar"_s : u""_s);
        screenshot(view, u"every-field-kind"_s + theme);
        // The select field with the keyboard focus: its selected chip ringed.
        const int size = 5;
        QCOMPARE(send->shownFields().at(size)->type, TemplateFieldType::Select);
        inputs.at(size)->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(inputs.at(size)->hasActiveFocus());
        screenshot(view, u"chip-focus"_s + theme);

        // Each picker opens on a click on its field and closes again with Escape.
        const auto picker = [&](int fieldIndex, const QString& fieldName, const QString& shot) {
            QQuickItem* field = itemNamed(inputs.at(fieldIndex), fieldName);
            QVERIFY(field);
            auto* model = qvariant_cast<FieldInputModel*>(inputs.at(fieldIndex)->property("model"));
            QVERIFY(model);
            const QPointF centre = field->mapToScene(QPointF(field->width() / 2, field->height() / 2));
            QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
            QTRY_VERIFY(model->pickerOpen());
            screenshot(view, shot + theme);
            // The picker has the keys as soon as it shows, while it is still opening: one
            // Escape closes it.
            QQuickItem* keys = view.activeFocusItem();
            QVERIFY2(keys && !inputs.at(fieldIndex)->isAncestorOf(keys),
                     qPrintable(u"the keys stayed with "_s + (keys ? keys->objectName() : u"nothing"_s)));
            QTest::keyClick(&view, Qt::Key_Escape);
            QTRY_VERIFY(!model->pickerOpen());
        };
        const int colour = 12;
        QCOMPARE(send->shownFields().at(colour)->type, TemplateFieldType::Color);
        picker(colour, u"colorField"_s, u"colour-picker"_s);
        picker(colour + 1, u"dateTimeField"_s, u"date-picker"_s);
        picker(colour + 2, u"dateTimeField"_s, u"time-picker"_s);
        // Nothing was chosen: the values are those the fields started with.
        QCOMPARE(send->fieldText(colour), u"#80F44336"_s);
        QCOMPARE(send->fieldText(colour + 1), u"2024-03-01"_s);
        QCOMPARE(send->fieldText(colour + 2), u"14:30"_s);
    }

    // The forced shortcuts hold whichever control has the keys: Control+Shift+C copies and
    // Alt+arrow moves from a slider, a drop-down and a stepper box, and the control is left
    // as it was.
    void forcedShortcutsPassEveryControl_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("slider") << u"fieldSlider"_s;
        QTest::newRow("drop-down") << u"fieldCombo"_s;
        QTest::newRow("stepper") << u"fieldText"_s;
    }
    void forcedShortcutsPassEveryControl() {
        QFETCH(QString, control);
        const QString first = u"keys-"_s + control;
        const QString second = first + u"-next"_s;
        const QString text = u"[Level|slider(0,10)::5] [Tone|dropdown:calm|bold] [N|stepper(0,9)::4]"_s;
        fx->addPrompt(first, text, 400);
        fx->addPrompt(second, u"Next [Field]"_s, 401);
        singletons->theme().setSettings(ThemeMode::Light, std::nullopt);
        QQuickView view;
        QQuickItem* page = showSendPage(view, first, {first, second}, 600);
        QVERIFY(page);
        auto* send = qvariant_cast<SendPageController*>(page->property("controller"));
        QTRY_VERIFY(itemNamed(page, control) != nullptr);
        QQuickItem* item = itemNamed(page, control);
        QVERIFY(send);
        item->forceActiveFocus();
        QTRY_VERIFY(item->hasActiveFocus());
        const std::optional<QString> composed = send->composePromptText();
        QVERIFY(composed);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), *composed);
        QTest::keyClick(&view, Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE(send->shownPromptId(), second);
        QTRY_VERIFY_WITH_TIMEOUT(!send->moving(), 3000);
        QTest::keyClick(&view, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(send->shownPromptId(), first);
        QTRY_VERIFY_WITH_TIMEOUT(!send->moving(), 3000);
        QCOMPARE(send->fieldText(0), u"5"_s);
        QCOMPARE(send->fieldText(1), u"calm"_s);
        QCOMPARE(send->fieldText(2), u"4"_s);
    }

    // In a right-to-left layout the previous chevron stands right of the next one and both
    // point the other way: previous to the right, next to the left.
    void chevronsMirrorRightToLeft_data() {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void chevronsMirrorRightToLeft() {
        QFETCH(bool, rightToLeft);
        TranslationSettings& translations = TranslationSettings::instance();
        const AppLocale locale = rightToLeft ? AppLocale::ar : AppLocale::en;
        awaitTask(translations.loadLocaleTexts(locale));
        awaitTask(translations.setAppLocale(locale));
        const QString tag = rightToLeft ? u"rtl-"_s : u"ltr-"_s;
        const QStringList ids{tag + u"1"_s, tag + u"2"_s, tag + u"3"_s};
        for (int i = 0; i < ids.size(); ++i)
            fx->addPrompt(ids[i], u"Prompt [Field]"_s, 300 + i);
        QQuickView view;
        QQuickItem* page = showSendPage(view, ids[1], ids, 600);
        QVERIFY(page);
        auto* previous = page->findChild<QQuickItem*>(u"previousButton"_s);
        auto* next = page->findChild<QQuickItem*>(u"nextButton"_s);
        QVERIFY(previous && next);
        QTRY_VERIFY(previous->isEnabled() && next->isEnabled());
        // Where the glyph's left edge lands: on its right when it is drawn mirrored.
        auto pointsBack = [](QQuickItem* button) {
            auto* glyph = qvariant_cast<QQuickItem*>(button->property("contentItem"));
            return glyph->mapToScene(QPointF(0, 0)).x() > glyph->mapToScene(QPointF(glyph->width(), 0)).x();
        };
        const qreal previousX = previous->mapToScene(QPointF(0, 0)).x();
        const qreal nextX = next->mapToScene(QPointF(0, 0)).x();
        QCOMPARE(previousX > nextX, rightToLeft);
        QCOMPARE(pointsBack(previous), rightToLeft);
        QCOMPARE(pointsBack(next), rightToLeft);
        awaitTask(translations.setAppLocale(AppLocale::en));
    }

    // A move to a prompt with other field kinds: the rows of the body left behind go, and
    // their places make no controls for the new prompt's fields on their way out; the new
    // body's places make theirs, each for its own field.
    void leftBodyMakesNoControls() {
        fx->addPrompt(u"kinds-left"_s,
                      u"Level [Level|slider(0,10)::5] due [Due|date::2024-03-01] at [At|time]"_s, 1000);
        fx->addPrompt(u"kinds-right"_s, u"Write [Topic] for [Reader] about [Subject]"_s, 1001);
        singletons->theme().setSettings(ThemeMode::Light, std::nullopt);
        QQuickView view;
        QQuickItem* page = showSendPage(view, u"kinds-left"_s, {u"kinds-left"_s, u"kinds-right"_s}, 600);
        QVERIFY(page);
        auto* send = qvariant_cast<SendPageController*>(page->property("controller"));
        QVERIFY(send);
        const auto allMade = [&] {
            const QList<QQuickItem*> places = fieldPlacesOf(page);
            return places.size() == send->shownFields().size() &&
                   std::all_of(places.begin(), places.end(), [](QQuickItem* p) { return controlOf(p); });
        };
        QTRY_VERIFY(allMade());
        const auto made = std::make_shared<QStringList>();
        for (QQuickItem* place : fieldPlacesOf(page)) {
            connect(qobject_cast<FieldInput*>(place), &FieldInput::itemChanged, place, [made, place] {
                if (QQuickItem* control = controlOf(place))
                    made->append(QString::fromLatin1(control->metaObject()->className()));
            });
        }
        QTest::keyClick(&view, Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE(send->shownPromptId(), u"kinds-right"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!send->moving(), 3000);
        QTRY_VERIFY(allMade());
        QVERIFY2(made->isEmpty(), qPrintable(u"the rows left behind made "_s + made->join(u", "_s)));
        const QList<QQuickItem*> inputs = inputsOf(page);
        QCOMPARE(inputs.size(), 3);
        for (int i = 0; i < inputs.size(); ++i) {
            auto* model = qvariant_cast<FieldInputModel*>(inputs[i]->property("model"));
            QVERIFY2(model && model->field() == send->shownFields().at(i).get(),
                     "a control without its field");
        }
    }

    // A body that reads the same as the one before it keeps its controls; each of them must
    // then edit the new body's field at its place. After Reset, and after moving to a prompt
    // with the same words and fields, typing into every text field reaches the field and the
    // copied prompt.
    void sameBodyKeepsWorkingControls_data() {
        QTest::addColumn<bool>("move");
        QTest::newRow("reset") << false;
        QTest::newRow("same text, next prompt") << true;
    }
    void sameBodyKeepsWorkingControls() {
        QFETCH(bool, move);
        const QString tag = move ? u"same-move-"_s : u"same-reset-"_s;
        const QString text = u"Write about [Topic] in a [Tone|dropdown:calm|bold] tone for [Reader].\n"
                             "[Notes|textarea]"_s;
        fx->addPrompt(tag + u"1"_s, text, 600);
        fx->addPrompt(tag + u"2"_s, text, 601);
        singletons->theme().setSettings(ThemeMode::Light, std::nullopt);
        QQuickView view;
        QQuickItem* page = showSendPage(view, tag + u"1"_s, {tag + u"1"_s, tag + u"2"_s}, 700);
        QVERIFY(page);
        auto* send = qvariant_cast<SendPageController*>(page->property("controller"));
        QVERIFY(send);
        const QList<QQuickItem*> before = inputsOf(page);
        if (move) {
            QTest::keyClick(&view, Qt::Key_Right, Qt::AltModifier);
            QTRY_COMPARE(send->shownPromptId(), tag + u"2"_s);
            QTRY_VERIFY_WITH_TIMEOUT(!send->moving(), 3000);
        } else {
            send->setFieldText(0, u"old"_s);
            QMetaObject::invokeMethod(page, "resetInputs");
            QCOMPARE(send->fieldText(0), QString());
        }
        const QList<QQuickItem*> inputs = inputsOf(page);
        QCOMPARE(inputs.size(), send->shownFields().size());
        QCOMPARE(inputs, before);
        const QStringList typed{u"cats"_s, QString(), u"kids"_s, u"short"_s};
        for (int i = 0; i < inputs.size(); ++i) {
            auto* model = qvariant_cast<FieldInputModel*>(inputs[i]->property("model"));
            QVERIFY2(model && model->field() == send->shownFields().at(i).get(),
                     "a control without its field");
            if (typed[i].isEmpty())
                continue;
            QQuickItem* editor = itemNamed(inputs[i], u"fieldText"_s);
            QVERIFY(editor);
            editor->forceActiveFocus();
            for (const QChar c : typed[i])
                QTest::keyClick(&view, c.toLatin1());
            QTRY_COMPARE(send->fieldText(i), typed[i]);
        }
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                     u"Write about cats in a calm tone for kids.\nshort"_s);
    }

    // Each line runs in its own direction, as a reader of the copied text sees it: the words
    // of an Arabic and of a Hebrew line with a field in it stand right to left (their places
    // fall in the reverse of their order), with their spaces; an English line keeps its
    // order under the Arabic interface, and an Arabic one under the English interface.
    void linesKeepTheirReadingOrder_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("arabicInterface");
        QTest::addColumn<bool>("rightToLeft");
        const QString arabic = u"اكتب مقالة عن [الموضوع] بأسلوب واضح"_s;
        const QString hebrew = u"כתוב מאמר על [נושא] בסגנון ברור"_s;
        const QString english = u"Write an essay about [Subject] in plain words"_s;
        QTest::newRow("Arabic") << arabic << false << true;
        QTest::newRow("Hebrew") << hebrew << false << true;
        QTest::newRow("English, Arabic interface") << english << true << false;
        QTest::newRow("Arabic, Arabic interface") << arabic << true << true;
        QTest::newRow("English") << english << false << false;
    }
    void linesKeepTheirReadingOrder() {
        QFETCH(QString, text);
        QFETCH(bool, arabicInterface);
        QFETCH(bool, rightToLeft);
        const auto restore = interfaceIn(arabicInterface);
        const QString id =
            u"order-"_s + QString::number(qHash(text)) + (arabicInterface ? u"-ar"_s : u"-en"_s);
        fx->addPrompt(id, text, 700);
        singletons->theme().setSettings(ThemeMode::Light, std::nullopt);
        QQuickView view;
        QQuickItem* page = showSendPage(view, id, {id}, 600);
        QVERIFY(page);
        QTRY_VERIFY(firstItemOf<TemplateTextFlow>(page));
        auto* flow = firstItemOf<TemplateTextFlow>(page);
        QTRY_VERIFY(flow->slotRect(0).width() > 20);
        QTRY_COMPARE(flow->rightToLeft(), rightToLeft);

        // The words and the field in their logical order, with where each begins on screen:
        // a word's first letter, the control's leading edge.
        const qsizetype open = text.indexOf(u'[');
        const qsizetype close = text.indexOf(u']');
        const QString laidOut = flow->document()->toPlainText();
        QCOMPARE(laidOut, text.left(open) + QChar(QChar::ObjectReplacementCharacter) + text.mid(close + 1));
        QQuickItem* prose = itemNamed(flow, u"paragraphText"_s);
        QVERIFY(prose);
        // What is out of order, empty when nothing is. The text makes room for a control once
        // it has its size, in the frame after: until then the words after it stand where they
        // stood for the stand-in.
        const auto disorder = [&]() -> QString {
            QList<qreal> starts;
            QStringList names;
            for (qsizetype i = 0; i < laidOut.size(); ++i) {
                const bool wordStart = laidOut[i] != u' ' && (i == 0 || laidOut[i - 1] == u' ');
                if (!wordStart)
                    continue;
                if (laidOut[i] == QChar(QChar::ObjectReplacementCharacter)) {
                    const QRectF control = flow->slotRect(0);
                    starts.append(rightToLeft ? control.right() : control.left());
                    names.append(u"[field]"_s);
                    continue;
                }
                QRectF caret;
                QMetaObject::invokeMethod(prose, "positionToRectangle", Q_RETURN_ARG(QRectF, caret),
                                          Q_ARG(int, int(i)));
                starts.append(prose->mapToItem(flow, caret.topLeft()).x());
                names.append(laidOut.mid(i, laidOut.indexOf(u' ', i) - i));
            }
            if (names.size() != text.count(u' ') + 1)
                return u"words found: "_s + names.join(u", "_s);
            for (int i = 1; i < starts.size(); ++i) {
                const bool inOrder = rightToLeft ? starts[i] < starts[i - 1] : starts[i] > starts[i - 1];
                if (!inOrder)
                    return u"%1 (%2) after %3 (%4)"_s.arg(names[i])
                        .arg(starts[i])
                        .arg(names[i - 1])
                        .arg(starts[i - 1]);
            }
            // The line stands at its own start: the right edge for right to left.
            if (rightToLeft ? starts.first() <= flow->width() - 20 : starts.first() >= 20)
                return u"the line starts at %1 of %2"_s.arg(starts.first()).arg(flow->width());
            return {};
        };
        QTRY_VERIFY2(disorder().isEmpty(), qPrintable(disorder()));
        screenshot(view, u"reading-order-"_s +
                             QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u','));
        QVERIFY(flow->slotRect(0).top() >= 0);

        // The control itself reads in the interface's direction, whichever its line's: in
        // the Arabic interface its paste button stands left of its text, which stands at the
        // right; in the English one the other way round.
        const QList<QQuickItem*> inputs = inputsOf(flow);
        QCOMPARE(inputs.size(), 1);
        QQuickItem* editor = itemNamed(inputs[0], u"fieldText"_s);
        QQuickItem* paste = itemNamed(inputs[0], u"pasteButton"_s);
        QVERIFY(editor && paste);
        const qreal editorX = editor->mapToScene(QPointF(0, 0)).x();
        const qreal pasteX = paste->mapToScene(QPointF(0, 0)).x();
        QVERIFY2((pasteX < editorX) == arabicInterface,
                 qPrintable(u"paste button at %1, text at %2"_s.arg(pasteX).arg(editorX)));
        const auto alignment = editor->property("effectiveHorizontalAlignment").toInt();
        QCOMPARE(alignment, int(arabicInterface ? Qt::AlignRight : Qt::AlignLeft));
    }

    // A prompt of a thousand fields makes the controls a reader sees: a field far down
    // gets a working control when Tab reaches it and when the page is scrolled to it, and
    // what is typed there is in the copied text.
    void farFieldsOfALongPromptGetControls() {
        QString text;
        // Optional fields, so that the copy does not wait for all of them; a blank line
        // after every tenth, so that the body has many paragraphs.
        for (int i = 0; i < 1000; ++i)
            text += u"Line %1 asks for [?F%1] here.\n"_s.arg(i) + (i % 10 == 9 ? u"\n"_s : QString());
        fx->addPrompt(u"thousand"_s, text, 800);
        singletons->theme().setSettings(ThemeMode::Light, std::nullopt);
        QQuickView view;
        QQuickItem* page = showSendPage(view, u"thousand"_s, {u"thousand"_s}, 700);
        QVERIFY(page);
        auto* send = qvariant_cast<SendPageController*>(page->property("controller"));
        QVERIFY(send);
        // The later rows come in the frames after the first.
        QTRY_COMPARE_WITH_TIMEOUT(fieldPlacesOf(page).size(), 1000, 20000);
        QTRY_VERIFY(placesMeasured(page));
        QList<QQuickItem*> places = fieldPlacesOf(page);
        const qsizetype made =
            std::count_if(places.begin(), places.end(), [](QQuickItem* p) { return controlOf(p); });
        QVERIFY2(made > 0 && made < 200, qPrintable(u"%1 controls made"_s.arg(made)));
        const int firstUnmade =
            int(std::find_if(places.begin(), places.end(), [](QQuickItem* p) { return !controlOf(p); }) -
                places.begin());
        QVERIFY(firstUnmade > 0 && firstUnmade < 1000);

        // Tab from the last made control reaches the next field, which gets its control.
        QQuickItem* last = itemNamed(controlOf(places[firstUnmade - 1]), u"fieldText"_s);
        QVERIFY(last);
        last->forceActiveFocus();
        QTRY_VERIFY(last->hasActiveFocus());
        QTest::keyClick(&view, Qt::Key_Tab);
        QTRY_VERIFY(controlOf(places[firstUnmade]));
        QQuickItem* tabbed = itemNamed(controlOf(places[firstUnmade]), u"fieldText"_s);
        QVERIFY(tabbed);
        QTRY_VERIFY(tabbed->hasActiveFocus());
        for (const QChar c : u"tabbed"_s)
            QTest::keyClick(&view, c.toLatin1());
        QTRY_COMPARE(send->fieldText(firstUnmade), u"tabbed"_s);

        // Scrolled down to field 900: its control comes, and typing into it counts.
        QQuickItem* scroller = itemNamed(page, u"sendScroller"_s);
        QVERIFY(scroller);
        QVERIFY(!controlOf(places[900]));
        const QPointF at =
            places[900]->mapToItem(scroller->property("contentItem").value<QQuickItem*>(), QPointF(0, 0));
        scroller->setProperty("contentY", at.y() - 200);
        QTRY_VERIFY(controlOf(places[900]));
        QQuickItem* scrolled = itemNamed(controlOf(places[900]), u"fieldText"_s);
        QVERIFY(scrolled);
        scrolled->forceActiveFocus();
        for (const QChar c : u"far"_s)
            QTest::keyClick(&view, c.toLatin1());
        QTRY_COMPARE(send->fieldText(900), u"far"_s);
        // The controls left far behind go; their values stay in the fields.
        QTRY_VERIFY(!controlOf(places[firstUnmade]));
        QCOMPARE(send->fieldText(firstUnmade), u"tabbed"_s);
        screenshot(view, u"thousand-fields-scrolled"_s);

        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(!QGuiApplication::clipboard()->text().isEmpty());
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.contains(u"Line %1 asks for tabbed here.\n"_s.arg(firstUnmade)));
        QVERIFY(copied.contains(u"Line 900 asks for far here.\n"_s));
        QCOMPARE(copied, *send->composePromptText());
    }

    // A body of 3,000 fields of every kind makes its later rows in the frames after the first:
    // in every frame drawn while they come, each row stands below the one before it, and no
    // row that shows, whether made or still being made, is drawn over another.
    void rowsMadeLaterAppearInPlace() {
        const QStringList kinds{
            u"[Topic]"_s,
            u"[>Tone|cycler:calm|bold|playful::#2]"_s,
            u"[Count|stepper(1,50,1)::7]"_s,
            u"[Areas|multiselect(sep=' / ', last=' and '):a|b|c|d|e::#1,#3,#5]"_s,
            u"[Include notes.|checkbox::yes]"_s,
            u"[*Body|textarea(2,8)::some text]"_s,
            u"[Ratio|slider(0,1,0.05)::0.35]"_s,
            u"[Accent|color(rgba)::#8000ff00]"_s,
            u"[When|date(dd.MM.yyyy)::2024-03-01]"_s,
            u"[?Extra]"_s,
        };
        QString text;
        for (int i = 0; i < 3000; ++i)
            text +=
                (i % 3 == 0 ? u"Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "_s
                            : u"Ut enim ad minim veniam, quis "_s) +
                kinds[i % kinds.size()] + (i % 5 == 4 ? u"\n"_s : u" "_s);
        fx->addPrompt(u"fields-3000"_s, text, 820);
        singletons->theme().setSettings(ThemeMode::Light, std::nullopt);

        QQuickView view;
        // Every frame from the page's first on is looked at as the scene takes it.
        QString fault;
        int framesLooked = 0;
        int rowsMade = 0;
        int framesAddingRows = 0;
        QQuickItem* body = nullptr;
        QQuickItem* scroller = nullptr;
        const auto look = [&] {
            if (!body || !scroller || !fault.isEmpty())
                return;
            ++framesLooked;
            QQuickItem* content = scroller->property("contentItem").value<QQuickItem*>();
            const QRectF shown(0, scroller->property("contentY").toReal(), scroller->width(),
                               scroller->height());
            QList<QQuickItem*> rows;
            for (QQuickItem* child : body->childItems()) {
                if (child->property("madeHeight").isValid())
                    rows.append(child);
            }
            int made = 0;
            // A row's rectangle is its place's, and that of whatever of its content shows.
            QList<QPair<int, QRectF>> drawn;
            for (int i = 0; i < rows.size(); ++i) {
                QQuickItem* row = rows[i];
                if (i > 0 && !qFuzzyCompare(1 + row->y(), 1 + rows[i - 1]->y() + rows[i - 1]->height())) {
                    fault = u"frame %1: row %2 at y %3, the row before it ends at %4"_s.arg(framesLooked)
                                .arg(i)
                                .arg(row->y())
                                .arg(rows[i - 1]->y() + rows[i - 1]->height());
                    return;
                }
                QRectF rect = row->mapRectToItem(content, QRectF(0, 0, row->width(), row->height()));
                bool shows = false;
                for (QQuickItem* loader : row->childItems()) {
                    for (QQuickItem* item : loader->childItems()) {
                        if (!item->isVisible() || item->height() <= 0)
                            continue;
                        shows = true;
                        rect |= item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
                    }
                    if (qvariant_cast<QQuickItem*>(loader->property("item")))
                        ++made;
                }
                if (shows && rect.intersects(shown))
                    drawn.append({i, rect});
            }
            for (int a = 0; a < drawn.size(); ++a) {
                for (int b = a + 1; b < drawn.size(); ++b) {
                    // Touching edges are no overlap.
                    const QRectF both = drawn[a].second & drawn[b].second;
                    if (both.height() > 0.5 && both.width() > 0.5) {
                        fault = u"frame %1: row %2 (y %3–%4) drawn over row %5 (y %6–%7)"_s.arg(framesLooked)
                                    .arg(drawn[b].first)
                                    .arg(drawn[b].second.top())
                                    .arg(drawn[b].second.bottom())
                                    .arg(drawn[a].first)
                                    .arg(drawn[a].second.top())
                                    .arg(drawn[a].second.bottom());
                        return;
                    }
                }
            }
            if (made != rowsMade)
                ++framesAddingRows;
            rowsMade = made;
        };
        // As the scene is taken for drawing; the GUI thread waits meanwhile, whichever thread
        // draws.
        connect(&view, &QQuickWindow::beforeSynchronizing, &view, look, Qt::DirectConnection);
        connect(
            &view, &QQuickWindow::sceneGraphInitialized, &view,
            [&] {
                // From the first frame on: the page is there once the root view is.
                if (QQuickItem* root = view.rootObject()) {
                    body = itemNamed(root, u"templateBody"_s);
                    scroller = itemNamed(root, u"sendScroller"_s);
                }
            },
            Qt::DirectConnection);
        QQuickItem* page = showSendPage(view, u"fields-3000"_s, {u"fields-3000"_s}, 700);
        QVERIFY(page);
        if (!body) {
            body = itemNamed(page, u"templateBody"_s);
            scroller = itemNamed(page, u"sendScroller"_s);
        }
        QVERIFY(body && scroller);
        // Frames go on while rows come, until every field has its place.
        const auto settled = [&] { return !fault.isEmpty() || fieldPlacesOf(page).size() == 3000; };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 60000);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // And the frame after the last row came.
        QSignalSpy swapped(&view, &QQuickWindow::frameSwapped);
        view.update();
        QVERIFY(swapped.wait());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY2(framesAddingRows > 1, qPrintable(u"%1 frames added rows"_s.arg(framesAddingRows)));
    }

    // A long body without fields: only the rows near what shows are laid out; scrolled to the
    // end, the last paragraph comes and the first goes; the copy is the body exactly.
    void longTextIsMadeNearTheView() {
        QString text;
        for (int i = 0; text.size() < 300000; ++i)
            text += u"Paragraph %1: "_s.arg(i) +
                    u"A long prompt goes on and on about nothing at all. "_s.repeated(8) + u"\n\n"_s;
        text += u"The end of the long prompt."_s;
        fx->addPrompt(u"long-text"_s, text, 810);
        singletons->theme().setSettings(ThemeMode::Light, std::nullopt);
        QQuickView view;
        QQuickItem* page = showSendPage(view, u"long-text"_s, {u"long-text"_s}, 700);
        QVERIFY(page);
        auto* send = qvariant_cast<SendPageController*>(page->property("controller"));
        QQuickItem* scroller = itemNamed(page, u"sendScroller"_s);
        QVERIFY(send && scroller);
        QVERIFY(send->layoutRows().size() > 100);
        const auto madeText = [&] {
            QString made;
            for (TemplateTextFlow* flow : itemsOf<TemplateTextFlow>(page))
                made += flow->document()->toPlainText();
            return made;
        };
        QTRY_VERIFY(madeText().startsWith(u"Paragraph 0: "_s));
        QVERIFY2(madeText().size() < 60000, qPrintable(QString::number(madeText().size())));
        QVERIFY(!madeText().contains(u"The end of the long prompt."_s));

        // Rows made while scrolling correct the guessed heights below them: scrolled to the
        // end until it holds.
        const auto toTheEnd = [&] {
            scroller->setProperty(
                "contentY", std::max(0.0, scroller->property("contentHeight").toReal() - scroller->height()));
            return madeText().contains(u"The end of the long prompt."_s);
        };
        QTRY_VERIFY(toTheEnd());
        QTRY_VERIFY(!madeText().contains(u"Paragraph 0: "_s));
        QVERIFY2(madeText().size() < 60000, qPrintable(QString::number(madeText().size())));

        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(!QGuiApplication::clipboard()->text().isEmpty());
        QVERIFY(QGuiApplication::clipboard()->text() == text);
    }

    // A trailing field's control stands at the end of its line in the line's direction,
    // whichever the interface's.
    void trailingControlAtTheLineEnd_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("arabicInterface");
        QTest::addColumn<bool>("rightToLeft");
        const QString english = u"Write a short essay [>Tone|dropdown:calm|bold]"_s;
        const QString arabic = u"اكتب مقالة قصيرة [>Tone|dropdown:calm|bold]"_s;
        QTest::newRow("English") << english << false << false;
        QTest::newRow("English, Arabic interface") << english << true << false;
        QTest::newRow("Arabic") << arabic << false << true;
        QTest::newRow("Arabic, Arabic interface") << arabic << true << true;
    }
    void trailingControlAtTheLineEnd() {
        QFETCH(QString, text);
        QFETCH(bool, arabicInterface);
        QFETCH(bool, rightToLeft);
        const auto restore = interfaceIn(arabicInterface);
        const QString id =
            u"trailing-"_s + QString::number(qHash(text)) + (arabicInterface ? u"-ar"_s : u"-en"_s);
        fx->addPrompt(id, text, 900);
        QQuickView view;
        QQuickItem* page = showSendPage(view, id, {id}, 600);
        QVERIFY(page);
        QQuickItem* body = page->findChild<QQuickItem*>(u"templateBody"_s);
        QVERIFY(body);
        const QList<QQuickItem*> places = fieldPlacesOf(page);
        QCOMPARE(places.size(), 1);
        QTRY_VERIFY(controlOf(places[0]));
        // The control's line is laid out once the control has its size.
        const auto placeRect = [&] {
            return places[0]->mapRectToItem(body, QRectF(0, 0, places[0]->width(), places[0]->height()));
        };
        const auto atLineEnd = [&] {
            const QRectF control = placeRect();
            return rightToLeft ? control.left() < 2 : control.right() > body->width() - 2;
        };
        QTRY_VERIFY2(atLineEnd(), qPrintable(u"control at %1–%2 of %3"_s.arg(placeRect().left())
                                                 .arg(placeRect().right())
                                                 .arg(body->width())));

        // The drop-down reads in the interface's direction: its arrow at the right in the
        // English interface and at the left in the Arabic one, never over its text.
        QQuickItem* combo = itemNamed(controlOf(places[0]), u"fieldCombo"_s);
        QVERIFY(combo);
        auto* arrow = qvariant_cast<QQuickItem*>(combo->property("indicator"));
        auto* value = qvariant_cast<QQuickItem*>(combo->property("contentItem"));
        QVERIFY(arrow && value);
        const QRectF arrowRect = arrow->mapRectToScene(QRectF(0, 0, arrow->width(), arrow->height()));
        const QRectF valueBox = value->mapRectToScene(QRectF(0, 0, value->width(), value->height()));
        const QRectF words = valueBox.adjusted(value->property("leftPadding").toReal(), 0,
                                               -value->property("rightPadding").toReal(), 0);
        QVERIFY2(
            (arrowRect.center().x() < words.center().x()) == arabicInterface,
            qPrintable(u"arrow at %1, text at %2"_s.arg(arrowRect.center().x()).arg(words.center().x())));
        QVERIFY2(arrowRect.right() <= words.left() + 0.5 || arrowRect.left() >= words.right() - 0.5,
                 qPrintable(u"arrow %1–%2 over the text %3–%4"_s.arg(arrowRect.left())
                                .arg(arrowRect.right())
                                .arg(words.left())
                                .arg(words.right())));
        QCOMPARE(value->property("effectiveHorizontalAlignment").toInt(),
                 int(arabicInterface ? Qt::AlignRight : Qt::AlignLeft));
    }

    void missingFieldThenBrowser() {
        const QString text = u"Summarise [TEXT] as [Tone|dropdown:calm|bold]"_s;
        fx->addPrompt(u"browser"_s, text, 100);
        fx->launcher.opened.clear();
        QGuiApplication::clipboard()->setText(u"before"_s);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        auto page = std::make_unique<SendPageController>(*fx->services);
        QVERIFY(page->start(u"browser"_s, {u"browser"_s}));
        QSignalSpy errors(page.get(), &SendPageController::errorMessage);
        QSignalSpy info(page.get(), &SendPageController::infoMessage);
        page->sendToService(u"ChatGPT"_s);
        QTRY_COMPARE(errors.size(), 1);
        QVERIFY(fx->launcher.opened.isEmpty());
        // The browser service gets a form-encoded q and leaves the real clipboard alone.
        page->setFieldText(0, u"a & b"_s);
        page->sendToService(u"ChatGPT"_s);
        QTRY_COMPARE(fx->launcher.opened, QStringList{u"https://chatgpt.com/?q=Summarise+a+%26+b+as+calm"_s});
        // A service that copies does so before the browser opens: it would be there by now.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        // A copy-first service puts it on the real clipboard and says so.
        page->sendToService(u"Grok"_s);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"Summarise a & b as calm"_s);
        QTRY_COMPARE(info.size(), 1);
        QCOMPARE(info.first().first().toString(), u"Prompt copied for Grok"_s);
    }
};

QTEST_MAIN(TestSendPageView)
#include "tst_sendpage_view.moc"
