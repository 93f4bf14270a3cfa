// SPDX-License-Identifier: MIT
// The send page's dialogs by the keyboard in the whole application: the date, time and
// colour pickers of the fields and the service chooser of the bottom bar each take the
// keys on their default control from the moment they show, and once Escape has closed
// them the keys are back on the very control that opened them.
#include "tests/templatepages/RunningSendPage.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw::test;

namespace {

// One field of each kind that opens a picker.
const QString kPickers = u"Due: [Due|date::2024-03-01]\nAt: [At|time::14:30]\n"
                         "When: [When|datetime::2024-03-01 09:15]\nAccent: [Accent|color(hex)::#2196F3]"_s;

// The dialogs live in the window's overlay: one shows while its control named `name` does.
bool shows(const RunningApp& app, const QString& name) {
    return waitUntil([&] { return app.item(name) != nullptr; });
}
bool gone(const RunningApp& app, const QString& name) {
    return waitUntil([&] { return app.item(name) == nullptr; });
}

} // namespace

class TestSendPageDialogs : public QObject {
    Q_OBJECT

    RunningApp m_app;

    // The control named `name` of the shown prompt's field `field`, given the keys as Tab
    // gives them; with `field` -1 the item of the page named so.
    QQuickItem* focusOpener(int field, const QString& name) {
        if (m_app.focusName() != u"PromptSendPageShortcuts"_s)
            QMetaObject::invokeMethod(m_app.currentPage(), "takeKeys");
        QQuickItem* target = nullptr;
        if (field < 0) {
            target = m_app.item(name);
        } else {
            const QList<QQuickItem*> places = fieldPlaces(m_app);
            QQuickItem* control =
                places.value(field) ? places[field]->property("item").value<QQuickItem*>() : nullptr;
            target = control ? control->findChild<QQuickItem*>(name) : nullptr;
        }
        if (!target)
            return nullptr;
        target->forceActiveFocus(Qt::TabFocusReason);
        return waitUntil([&] { return m_app.focusItem() == target; }) ? target : nullptr;
    }

  private Q_SLOTS:
    void initTestCase() {
        m_app.writePreferences(
            {{u"theme_mode"_s, u"light"_s}, {u"ai_engines"_s, QJsonArray{u"ChatGPT"_s, u"Claude"_s}}});
        QVERIFY(seedPrompts(m_app, {{u"pickers"_s, u"Pickers"_s, kPickers}}));
        QVERIFY(m_app.start());
        QVERIFY(openFromCard(m_app, u"Pickers"_s, u"pickers"_s));
        QVERIFY(waitUntil([&] { return controlsInViewMade(m_app); }));
    }
    void cleanupTestCase() { m_app.stop(); }

    // Each dialog opened by a key on its opener: the dialogs it runs through in turn (the
    // date and time field's second after Return on the first), each with the control that
    // has the keys as it shows; Escape on the last.
    void keysGoToDialogAndBack_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<int>("openKey");
        // The default control of each dialog the key runs through, in turn.
        QTest::addColumn<QStringList>("defaults");
        QTest::newRow("date by Space")
            << 0 << u"dateTimeField"_s << int(Qt::Key_Space) << QStringList{u"datePickerGrid"_s};
        QTest::newRow("time by Return")
            << 1 << u"dateTimeField"_s << int(Qt::Key_Return) << QStringList{u"timePickerHour"_s};
        QTest::newRow("date and time, Escape on the date")
            << 2 << u"dateTimeField"_s << int(Qt::Key_Space) << QStringList{u"datePickerGrid"_s};
        QTest::newRow("date and time, Escape on the time")
            << 2 << u"dateTimeField"_s << int(Qt::Key_Space)
            << QStringList{u"datePickerGrid"_s, u"timePickerHour"_s};
        QTest::newRow("colour by Space")
            << 3 << u"colorField"_s << int(Qt::Key_Space) << QStringList{u"colorPickerPaletteTab"_s};
        QTest::newRow("service chooser by Space")
            << -1 << u"sendTile_more"_s << int(Qt::Key_Space) << QStringList{u"chooserRow_ChatGPT"_s};
    }
    void keysGoToDialogAndBack() {
        QFETCH(int, field);
        QFETCH(QString, opener);
        QFETCH(int, openKey);
        QFETCH(QStringList, defaults);
        QVERIFY(m_app.waitForPage(u"promptSendPage"_s));
        QObject* send = sendController(m_app);
        QVERIFY(send);
        const QString before = field >= 0 ? fieldText(send, field) : QString();
        QQuickItem* target = focusOpener(field, opener);
        QVERIFY2(target, qPrintable(u"no %1 to give the keys to"_s.arg(opener)));

        m_app.key(Qt::Key(openKey));
        for (qsizetype i = 0; i < defaults.size(); ++i) {
            if (i > 0)
                m_app.key(Qt::Key_Return);
            QVERIFY2(shows(m_app, defaults[i]), qPrintable(u"no dialog with %1 opened"_s.arg(defaults[i])));
            // At once, during the opening animation: a key typed now is not lost.
            QCOMPARE(m_app.focusName(), defaults[i]);
        }
        m_app.key(Qt::Key_Escape);
        for (const QString& control : defaults)
            QVERIFY2(gone(m_app, control), qPrintable(u"the dialog with %1 stayed open"_s.arg(control)));
        QVERIFY2(waitUntil([&] { return m_app.focusItem() == target; }),
                 qPrintable(u"the keys went to %1, not back to the %2"_s.arg(m_app.focusName(), opener)));
        // Escape chose nothing.
        if (field >= 0)
            QCOMPARE(fieldText(send, field), before);
        // The opener takes keys again: the same dialog opens once more, and closes.
        m_app.key(Qt::Key(openKey));
        QVERIFY(shows(m_app, defaults.first()));
        QCOMPARE(m_app.focusName(), defaults.first());
        m_app.key(Qt::Key_Escape);
        QVERIFY(gone(m_app, defaults.first()));
        QVERIFY(waitUntil([&] { return m_app.focusItem() == target; }));
    }
};

QTEST_MAIN(TestSendPageDialogs)
#include "tst_sendpage_dialogs.moc"
