// SPDX-License-Identifier: MIT
// The send page's keyboard in the whole application: where the first Tab from the page
// goes, that a control reached by Tab shows above the bottom bar however fast the Tabs
// come, that Control+C copies the prompt while a control that takes no text has the
// keys, as it does from the page and from a text field with nothing selected, and that
// Control+Shift+S shares it from anywhere on the page.
#include "tests/templatepages/RunningSendPage.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw::test;

namespace {

// Every control kind that takes no typed text, then a text field, on one line each.
const QString kNoTextKinds = u"Steps: [Steps|stepper(0,10,2)::4]\nDue: [Due|date::2024-03-01]\n"
                             "At: [At|time::14:30]\nWhen: [When|datetime::2024-03-01 09:15]\n"
                             "Accent: [Accent|color(hex)::#2196F3]\nNotes: [Notes]"_s;
const QString kNoTextComposed =
    u"Steps: 4\nDue: 2024-03-01\nAt: 14:30\nWhen: 2024-03-01 09:15\nAccent: #2196F3\nNotes: hello"_s;

// A body many screens tall: forty text areas, each with a paragraph of wide letters after
// it. A text area far from the view has a lower place standing in for it until it is made,
// and the page guesses a paragraph's height before it makes it (from an average letter's
// width): both come out taller once they are made.
QString longBody() {
    QString body;
    const QString wide =
        u"MMMM WWWW MMMM WWWW MMMM WWWW MMMM WWWW MMMM WWWW MMMM WWWW MMMM WWWW MMMM WWWW "_s;
    for (int i = 1; i <= 40; ++i)
        body += u"Field %1:\n[Item %1|textarea(5,8)]\n\n%2\n\n"_s.arg(i).arg(wide.repeated(3));
    return body;
}

// True once every row of the body that is to be made is made: no row's loader is still at
// work (rows further down are made in the frames' spare time).
bool bodySettled(const RunningApp& app) {
    QQuickItem* body = app.item(u"templateBody"_s);
    if (!body)
        return false;
    for (QQuickItem* place : body->childItems()) {
        for (QQuickItem* child : place->childItems()) {
            if (child->inherits("QQuickLoader") && child->property("active").toBool() &&
                child->property("status").toInt() != 1)
                return false;
        }
    }
    return true;
}

QJsonObject barPreferences() {
    return {{u"theme_mode"_s, u"light"_s}, {u"ai_engines"_s, QJsonArray{u"ChatGPT"_s, u"Claude"_s}}};
}

// The focused item's rectangle in the scroller, and how much of the scroller the bottom
// bar leaves free.
bool focusedAboveBar(const RunningApp& app, QString* why) {
    QQuickItem* scroller = app.item(u"sendScroller"_s);
    QQuickItem* bar = app.item(u"sendBar"_s);
    QQuickItem* focus = app.focusItem();
    if (!scroller || !bar || !focus) {
        *why = u"no scroller, bar or focus item"_s;
        return false;
    }
    const QRectF r = focus->mapRectToItem(scroller, QRectF(0, 0, focus->width(), focus->height()));
    const qreal barTop = bar->mapToItem(scroller, QPointF(0, 0)).y();
    *why = u"%1 at %2..%3, bar from %4"_s.arg(app.focusName()).arg(r.top()).arg(r.bottom()).arg(barTop);
    return r.top() >= 0 && r.bottom() <= barTop;
}

} // namespace

class TestSendPageKeys : public QObject {
    Q_OBJECT

    RunningApp m_app;

    // The prompts in their order: the first opened from its card, the others reached from
    // it by Alt+Right (a long prompt's card is below the home page's fold).
    const QStringList m_order{u"first"_s, u"middle"_s, u"no_text"_s, u"long"_s};

    bool openPrompt(const QString& id) {
        if (!sendController(m_app) && !openFromCard(m_app, u"First"_s, u"first"_s))
            return false;
        while (!settled(m_app, id)) {
            const qsizetype from = m_order.indexOf(shownPromptId(m_app));
            const qsizetype to = m_order.indexOf(id);
            if (from < 0 || to < 0)
                return false;
            if (!keysToPage())
                return false;
            m_app.key(to > from ? Qt::Key_Right : Qt::Key_Left, Qt::AltModifier);
            const QString step = m_order[from + (to > from ? 1 : -1)];
            if (!waitUntil([&] { return settled(m_app, step); })) {
                qWarning("no move to %s: %s", qPrintable(step), qPrintable(sendState(m_app)));
                return false;
            }
        }
        return true;
    }

    // The keys back at the page, as after opening it or a move.
    bool keysToPage() {
        if (m_app.focusName() != u"PromptSendPageShortcuts"_s)
            QMetaObject::invokeMethod(m_app.currentPage(), "takeKeys");
        return waitUntil([&] { return m_app.focusName() == u"PromptSendPageShortcuts"_s; });
    }

    // The prompt of every control kind opened with its text field filled, and the keys on
    // the control named `focusName` of field `field` (at the page for -1).
    bool keysAtControlOfNoText(int field, const QString& focusName) {
        if (!openPrompt(u"no_text"_s))
            return false;
        QObject* send = sendController(m_app);
        if (!send)
            return false;
        QMetaObject::invokeMethod(send, "setFieldText", Q_ARG(int, 5), Q_ARG(QString, u"hello"_s));
        if (!waitUntil([&] { return controlsInViewMade(m_app); }) || !keysToPage())
            return false;
        if (field < 0)
            return true;
        // The field's control takes the keys as Tab gives them.
        const QList<QQuickItem*> places = fieldPlaces(m_app);
        QQuickItem* control =
            field < places.size() ? places[field]->property("item").value<QQuickItem*>() : nullptr;
        QQuickItem* target = control ? control->findChild<QQuickItem*>(focusName) : nullptr;
        if (!target)
            return false;
        target->forceActiveFocus(Qt::TabFocusReason);
        return waitUntil([&] { return m_app.focusName() == focusName; });
    }

  private Q_SLOTS:
    void initTestCase() {
        m_app.writePreferences(barPreferences());
        QVERIFY(seedPrompts(m_app, {{u"first"_s, u"First"_s, u"Tell [Name] about [Topic]."_s},
                                    {u"middle"_s, u"Middle"_s, u"Ask [Question] twice."_s},
                                    {u"no_text"_s, u"No Text"_s, kNoTextKinds},
                                    {u"long"_s, u"Long"_s, longBody()}}));
        QVERIFY(m_app.start());
    }

    // The first Tab from the page goes to the first field, whichever header buttons are
    // enabled; a Space typed there is text, not a press of Next.
    void firstTabReachesFirstField_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("opened, Next enabled") << u"first"_s;
        QTest::newRow("after a move, Previous and Next enabled") << u"middle"_s;
        QTest::newRow("a stepper first") << u"no_text"_s;
        QTest::newRow("the last, Next disabled") << u"long"_s;
    }
    void firstTabReachesFirstField() {
        QFETCH(QString, id);
        // Opened afresh, so that the page's keys are as a user finds them.
        if (sendController(m_app)) {
            m_app.key(Qt::Key_Escape);
            QVERIFY(m_app.waitForPage(u"homePage"_s));
        }
        QVERIFY(openPrompt(id));
        QVERIFY(waitUntil([&] { return controlsInViewMade(m_app); }));
        QVERIFY(keysToPage());
        m_app.key(Qt::Key_Tab);
        QTRY_COMPARE(m_app.focusName(), u"fieldText"_s);
        QObject* send = sendController(m_app);
        QVERIFY(send);
        if (id == u"no_text"_s) {
            // The stepper: Up steps it.
            m_app.key(Qt::Key_Up);
            QTRY_COMPARE(fieldText(send, 0), u"6"_s);
            m_app.key(Qt::Key_Down);
            QTRY_COMPARE(fieldText(send, 0), u"4"_s);
            return;
        }
        m_app.type(u"a b"_s);
        QTRY_COMPARE(fieldText(send, 0), u"a b"_s);
        QCOMPARE(shownPromptId(m_app), id);
        m_app.key(Qt::Key_A, Qt::ControlModifier);
        m_app.key(Qt::Key_Delete);
        QTRY_COMPARE(fieldText(send, 0), QString());
    }

    // Tabs faster than the page lays out and scrolls: each control reached ends in view,
    // above the bottom bar.
    void tabbedControlShowsAboveBar_data() {
        QTest::addColumn<int>("burst");
        QTest::addColumn<bool>("eventsBetween");
        QTest::newRow("one at a time") << 1 << false;
        QTest::newRow("three at once") << 3 << false;
        QTest::newRow("seven at once") << 7 << false;
        QTest::newRow("as a held key repeats") << 7 << true;
        QTest::newRow("past the controls made near the view") << 15 << false;
    }
    void tabbedControlShowsAboveBar() {
        QFETCH(int, burst);
        QFETCH(bool, eventsBetween);
        QVERIFY(openPrompt(u"long"_s));
        QObject* send = sendController(m_app);
        QVERIFY(send);
        // From the first field at the top, its control given the keys as Tab gives them.
        QVERIFY(keysToPage());
        m_app.item(u"sendScroller"_s)->setProperty("contentY", 0);
        QQuickItem* control = nullptr;
        QVERIFY(waitUntil([&] {
            control = fieldPlaces(m_app).value(0)->property("item").value<QQuickItem*>();
            return control && controlsInViewMade(m_app);
        }));
        QQuickItem* first = control->findChild<QQuickItem*>(u"fieldText"_s);
        QVERIFY(first);
        first->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(m_app.focusName(), u"fieldText"_s);
        QString why;
        int reached = 0;
        while (reached + burst < 40) {
            for (int i = 0; i < burst; ++i) {
                m_app.key(Qt::Key_Tab);
                if (eventsBetween)
                    QCoreApplication::processEvents();
            }
            reached += burst;
            QVERIFY2(waitUntil([&] {
                         QQuickItem* focus = m_app.focusItem();
                         return focus && bodySettled(m_app) && m_app.focusName() == u"fieldText"_s &&
                                focus->property("placeholderText").toString() ==
                                    u"Item %1"_s.arg(reached + 1) &&
                                focusedAboveBar(m_app, &why);
                     }),
                     qPrintable(u"after %1 Tabs: %2"_s.arg(reached).arg(why)));
        }
    }

    // Control+C while a control that takes no text has the keys copies the composed prompt,
    // as it does with the keys at the page.
    void copyFromEveryControl_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("focusName");
        QTest::newRow("page") << -1 << u"PromptSendPageShortcuts"_s;
        QTest::newRow("stepper") << 0 << u"fieldText"_s;
        QTest::newRow("date") << 1 << u"dateTimeField"_s;
        QTest::newRow("time") << 2 << u"dateTimeField"_s;
        QTest::newRow("date and time") << 3 << u"dateTimeField"_s;
        QTest::newRow("colour") << 4 << u"colorField"_s;
    }
    void copyFromEveryControl() {
        QFETCH(int, field);
        QFETCH(QString, focusName);
        QVERIFY2(keysAtControlOfNoText(field, focusName), qPrintable(m_app.focusName()));
        QObject* send = sendController(m_app);
        QSignalSpy info(send, SIGNAL(infoMessage(QString)));
        QGuiApplication::clipboard()->setText(u"marker"_s);
        m_app.key(Qt::Key_C, Qt::ControlModifier);
        QVERIFY2(waitUntil([&] { return clipboardText() == kNoTextComposed; }),
                 qPrintable(u"Control+C at %1 left the clipboard at \"%2\""_s.arg(m_app.focusName(),
                                                                                  clipboardText())));
        QTRY_COMPARE(info.size(), 1);
        QCOMPARE(info.first().first().toString(), u"Copied to clipboard"_s);
        // The keys stay where they were.
        QCOMPARE(m_app.focusName(), focusName);
    }

    // A text field keeps Control+C: it copies what is selected there, not the prompt.
    void textFieldCopiesItsSelection() {
        QVERIFY(openPrompt(u"no_text"_s));
        QObject* send = sendController(m_app);
        QVERIFY(send);
        QMetaObject::invokeMethod(send, "setFieldText", Q_ARG(int, 5), Q_ARG(QString, u"hello"_s));
        QVERIFY(waitUntil([&] { return controlsInViewMade(m_app); }));
        QQuickItem* control = fieldPlaces(m_app).value(5)->property("item").value<QQuickItem*>();
        QVERIFY(control);
        QQuickItem* text = control->findChild<QQuickItem*>(u"fieldText"_s);
        QVERIFY(text);
        text->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(m_app.focusName(), u"fieldText"_s);
        QSignalSpy info(send, SIGNAL(infoMessage(QString)));
        QGuiApplication::clipboard()->setText(u"marker"_s);
        m_app.key(Qt::Key_A, Qt::ControlModifier);
        m_app.key(Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(clipboardText(), u"hello"_s);
        QCOMPARE(info.size(), 0);
    }

    // Control+Shift+S shares the composed prompt (to the clipboard, on this desktop) wherever
    // the keys are on the page, a text field with its selection included.
    void shareFromAnyControl_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("focusName");
        QTest::newRow("page") << -1 << u"PromptSendPageShortcuts"_s;
        QTest::newRow("stepper") << 0 << u"fieldText"_s;
        QTest::newRow("text field, all selected") << 5 << u"fieldText"_s;
    }
    void shareFromAnyControl() {
        QFETCH(int, field);
        QFETCH(QString, focusName);
        QVERIFY2(keysAtControlOfNoText(field, focusName), qPrintable(m_app.focusName()));
        if (field >= 0)
            m_app.key(Qt::Key_A, Qt::ControlModifier);
        QObject* send = sendController(m_app);
        QSignalSpy info(send, SIGNAL(infoMessage(QString)));
        QGuiApplication::clipboard()->setText(u"marker"_s);
        m_app.key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY2(waitUntil([&] { return clipboardText() == kNoTextComposed; }),
                 qPrintable(u"Control+Shift+S at %1 left the clipboard at \"%2\""_s.arg(m_app.focusName(),
                                                                                        clipboardText())));
        QTRY_COMPARE(info.size(), 1);
        QCOMPARE(info.first().first().toString(), u"Copied to clipboard"_s);
        QCOMPARE(m_app.focusName(), focusName);
    }

    void cleanupTestCase() { m_app.stop(); }
};

QTEST_MAIN(TestSendPageKeys)
#include "tst_sendpage_keys.moc"
