// SPDX-License-Identifier: MIT
// The keys in the dialogs, sheets and tool tips of the whole application: a dialog takes
// them as it opens (its default control has them, nothing typed during its opening
// animation is lost) and gives them back on closing to what had them; the language
// dialog and the insert-field menu work by the keyboard alone; a tool tip closes when the
// window loses the focus to another window.
#include "tests/app/settings/SettingsTabDriver.h"
#include "tests/library/LibraryApp.h"

#include <QTest>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;
using namespace lw::test;

namespace {

QString seedSql(const QString& user) {
    return u"BEGIN;\n"_s + categoryRow(user, u"c0"_s, u"Work"_s, 0) +
           promptRow(user, u"p0"_s, u"First"_s, u"Text of the first prompt"_s, u"c0"_s, 0) + u"COMMIT;\n"_s;
}

// The popup (dialog, sheet, menu) named `name` once it shows, its opening animation
// perhaps still running; null when none came within 10 s.
QObject* waitForShownPopup(const RunningApp& app, const QString& name) {
    QObject* found = nullptr;
    (void)waitUntil([&] {
        for (QObject* popup : app.window().findChildren<QObject*>(name))
            if (popup->inherits("QQuickPopup") && popup->property("visible").toBool())
                return (found = popup) != nullptr;
        return false;
    });
    return found;
}

} // namespace

class TestDialogFocus : public QObject {
    Q_OBJECT

    RunningApp app;

    bool startHome(const QJsonObject& preferences = {}) {
        app.writePreferences(preferences);
        return app.start() && settledHome(app);
    }
    // The editor of a new prompt, opened by the floating button, with "draft" typed into its
    // text.
    bool openEditorWithDraft() {
        tap(app, app.item(u"mainFab"_s));
        if (!app.waitForPage(u"promptEditPage"_s))
            return false;
        app.click(app.item(u"bodyField"_s));
        if (app.focusName() != u"bodyField"_s) {
            qWarning("the click left the keys on %s", qPrintable(app.focusName()));
            return false;
        }
        app.type(u"draft"_s);
        return app.item(u"bodyField"_s)->property("text").toString() == u"draft"_s;
    }

  private Q_SLOTS:
    void initTestCase() { QVERIFY(seedAfterFirstStart(app, seedSql)); }
    void cleanup() { app.stop(); }

    // "Discard changes?": OK has the keys as the dialog opens. Return discards; Escape keeps
    // the draft, and the keys are back in the text, where typing goes on.
    void discardQuestionTakesKeysAtOnce_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void discardQuestionTakesKeysAtOnce() {
        QFETCH(int, key);
        QVERIFY(startHome());
        QVERIFY(openEditorWithDraft());
        app.key(Qt::Key_Escape);
        // At once, during the dialog's opening animation.
        QVERIFY(waitForShownPopup(app, u"confirmDialog"_s));
        QCOMPARE(app.focusName(), u"confirmOk"_s);
        app.key(Qt::Key(key));
        QVERIFY(waitForPopupGone(app, u"confirmDialog"_s));
        if (key == Qt::Key_Escape) {
            QVERIFY(app.waitForPage(u"promptEditPage"_s));
            QTRY_COMPARE(app.focusName(), u"bodyField"_s);
            app.type(u"s"_s);
            QCOMPARE(app.item(u"bodyField"_s)->property("text").toString(), u"drafts"_s);
        } else {
            QVERIFY2(app.waitForPage(u"homePage"_s), "the answer did not discard the draft");
        }
    }

    // The language dialog by the keyboard: the language in use has the keys; Down and
    // Return choose the next one; Tab goes round Edit Translation, Cancel and the list.
    void languageDialogByKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void languageDialogByKeyboard() {
        QFETCH(int, key);
        QVERIFY(startHome());
        SettingsTabDriver settings(app);
        QVERIFY(settings.open());
        QVERIFY(settings.tapRow(u"language"_s));
        QVERIFY(waitForShownPopup(app, u"languageDialog"_s));
        QObject* languages = settings.controller()->property("languageDialog").value<QObject*>();
        QVERIFY(languages);
        const QVariantList items = languages->property("languages").toList();
        QVERIFY(items.size() > 2);
        // On the language in use (the row before chose one: the profile stays).
        const QString current = languages->property("tag").toString();
        qsizetype at = 0;
        while (at < items.size() && items.at(at).toMap().value(u"tag"_s).toString() != current)
            ++at;
        QVERIFY(at + 1 < items.size());
        const QString currentName = u"language_"_s + (current.isEmpty() ? u"system"_s : current);
        QTRY_COMPARE(app.focusName(), currentName);
        QStringList round;
        for (int i = 0; i < 3; ++i) {
            app.key(Qt::Key_Tab);
            round.append(app.focusName());
        }
        QVERIFY2(round.contains(u"editTranslationButton"_s) && round.contains(u"languageCancel"_s) &&
                     round.last().startsWith(u"language_"_s),
                 qPrintable(round.join(u", "_s)));
        QCOMPARE(app.focusName(), currentName);

        const QString next = items.at(at + 1).toMap().value(u"tag"_s).toString();
        app.key(Qt::Key_Down);
        QTRY_COMPARE(app.focusName(), u"language_"_s + next);
        app.key(Qt::Key(key));
        QVERIFY(waitForPopupGone(app, u"languageDialog"_s));
        QTRY_COMPARE(languages->property("tag").toString(), next);
    }

    // The insert-field menu, opened by Control+I in the text: Home and End go to the
    // first and the last entry; Return inserts the last field, and the keys are back in the
    // text.
    void insertFieldMenuHomeAndEnd() {
        QVERIFY(startHome());
        QVERIFY(openEditorWithDraft());
        app.key(Qt::Key_I, Qt::ControlModifier);
        QVERIFY(waitForShownPopup(app, u"insertFieldMenu"_s));
        QQuickItem* list = app.waitForItem(u"insertFieldList"_s);
        QVERIFY(list);
        const int count = list->property("count").toInt();
        QVERIFY(count > 2);
        // During the opening animation.
        app.key(Qt::Key_End);
        QCOMPARE(list->property("currentIndex").toInt(), count - 1);
        app.key(Qt::Key_Home);
        QCOMPARE(list->property("currentIndex").toInt(), 0);
        app.key(Qt::Key_End);
        app.key(Qt::Key_Return);
        QVERIFY(waitForPopupGone(app, u"insertFieldMenu"_s));
        QTRY_COMPARE(app.focusName(), u"bodyField"_s);
        QVERIFY(app.item(u"bodyField"_s)->property("text").toString().size() > 5);
    }

    // The pinned window's "Unpin window" tip, shown for the keyboard's focus or the
    // mouse, goes when another window takes the focus.
    void toolTipClosesWhenTheWindowIsLeft_data() {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("focus") << false;
        QTest::newRow("hover") << true;
    }
    void toolTipClosesWhenTheWindowIsLeft() {
        QFETCH(bool, byMouse);
        QVERIFY(startHome({{u"keep_on_top"_s, true}}));
        QQuickItem* pin = app.item(u"pinButton"_s);
        QVERIFY(pin);
        if (byMouse) {
            QVERIFY(nextFrame(app));
            QTest::mouseMove(&app.window(), middleOf(pin));
            QTRY_VERIFY(pin->property("hovered").toBool());
        } else {
            app.key(Qt::Key_Tab, Qt::NoModifier, 2);
            QTRY_COMPARE(app.focusName(), u"pinButton"_s);
        }
        const QString tip = pin->property("tip").toString();
        QVERIFY(!tip.isEmpty());
        QTRY_VERIFY2(app.visibleTexts().contains(tip), qPrintable(app.visibleTexts().join(u", "_s)));

        QWindow other;
        other.resize(100, 100);
        other.show();
        other.requestActivate();
        QTRY_VERIFY(!app.window().isActive());
        QTRY_VERIFY2(!app.visibleTexts().contains(tip), "the tool tip stayed after the window was left");
    }
};

QTEST_MAIN(TestDialogFocus)
#include "tst_dialogfocus.moc"
