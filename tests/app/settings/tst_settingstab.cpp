// SPDX-License-Identifier: MIT
// The settings tab of the whole application, driven as a user drives it, checked in the
// items that show each row's state, in the preference file and in the library file:
//   - the switches show their state (an "on" switch's handle at the end of its track, in
//     the checked colour); three taps on the theme row store light → system → dark → light;
//   - "Delete all data" without a backend asks only for the confirmation, then deletes this
//     device user's rows of the local-only tables (no other user's), the staged account
//     snapshot and the collapsed prompts;
//   - samples added from the "Sample Prompts" row land on the prompts tab;
//   - a switch far down changes only itself (the list stays where it was); the About row
//     stands above the bottom bar, a tap on its lower part opens About, and the list is
//     where it was when About closes;
//   - the hotkey recorder refuses a bare letter (OK stays disabled, nothing is stored or
//     registered); a bare letter found in the preference file registers the default hotkey;
//   - the accent dialog: Control+V in its code field applies the pasted colour, a tap on
//     its wheel is stored and the interface takes it on, Escape gives the keys back to the
//     row, Tab walks to OK;
//   - the language dialog scrolls with the mouse wheel to its last language, which a tap
//     chooses.
#include "templatepages/inputs/ColorWheelGeometry.h"
#include "tests/app/settings/SettingsTabDriver.h"
#include "tests/support/HomeValue.h"
#include "tests/support/RunningApp.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickView>
#include <QTest>

#include <sqlite3.h>

#include <cmath>
#include <numbers>

using namespace Qt::Literals::StringLiterals;
using namespace lw::test;

namespace {

const QString kDefaultHotkey = u"458771 meta,shift"_s;

// One statement on the library file (the application is not running); the first column
// of the first row of a query, as text.
QString sql(const QString& path, const QString& statement) {
    sqlite3* db = nullptr;
    QString result;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return u"cannot open "_s + path;
    }
    sqlite3_stmt* query = nullptr;
    const QByteArray text = statement.toUtf8();
    const char* rest = text.constData();
    while (rest && *rest) {
        if (sqlite3_prepare_v2(db, rest, -1, &query, &rest) != SQLITE_OK) {
            result = QString::fromUtf8(sqlite3_errmsg(db));
            break;
        }
        if (!query)
            break;
        const int step = sqlite3_step(query);
        if (step == SQLITE_ROW && result.isEmpty())
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        else if (step != SQLITE_DONE && step != SQLITE_ROW)
            result = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(query);
        query = nullptr;
    }
    sqlite3_close(db);
    return result;
}

// The track (first child) and handle of a switch's indicator.
QQuickItem* switchIndicator(QQuickItem* control) {
    return control ? control->property("indicator").value<QQuickItem*>() : nullptr;
}
QQuickItem* switchTrack(QQuickItem* control) {
    QQuickItem* indicator = switchIndicator(control);
    return indicator && !indicator->childItems().isEmpty() ? indicator->childItems().constFirst() : nullptr;
}
QQuickItem* switchHandle(QQuickItem* control) {
    QQuickItem* indicator = switchIndicator(control);
    return indicator ? indicator->property("handle").value<QQuickItem*>() : nullptr;
}

bool clearlyGreen(const QColor& c) {
    return c.green() > c.red() + 25 && c.green() > c.blue() + 25;
}

// The QML engine's warnings while it lives (script errors of the views).
struct QmlWarnings {
    QStringList lines;
    QMetaObject::Connection connection;
    explicit QmlWarnings(const RunningApp& app) {
        QQmlEngine* engine = qmlEngine(app.window().rootObject());
        if (engine)
            connection =
                QObject::connect(engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
                    for (const QQmlError& e : errors)
                        lines.append(e.toString());
                });
    }
    ~QmlWarnings() { QObject::disconnect(connection); }
    QmlWarnings(const QmlWarnings&) = delete;
    QmlWarnings& operator=(const QmlWarnings&) = delete;
    [[nodiscard]] QStringList errors() const { return lines.filter(u"Error"_s); }
};

// A store the test makes through the page after the steps it checks: its write to the file
// comes after every write those steps started, so what the file holds then is final.
bool storeAfterwards(const RunningApp& app, SettingsTabDriver& settings) {
    const bool hidden = storedPreference(app, u"hide_top_bar_on_scroll"_s).toBool(false);
    QMetaObject::invokeMethod(settings.controller(), "setSwitch", Q_ARG(QString, u"hideTopBarOnScroll"_s),
                              Q_ARG(bool, !hidden));
    return waitForPreference(app, u"hide_top_bar_on_scroll"_s, !hidden);
}

} // namespace

class TestSettingsTab : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void switchesAndTheThemeRowAndDeleteAllData() {
        RunningApp app;
        // A first start makes the profile and the library file; then two users' rows, a
        // staged snapshot, the collapsed prompts and the light theme are put in place.
        app.writePreferences({});
        QVERIFY(app.start());
        QVERIFY(app.waitForPage(u"homePage"_s));
        app.stop();
        const QString device = storedPreference(app, u"device_id"_s).toString();
        QVERIFY(!device.isEmpty());
        const QString t = u"2024-05-01T08:00:00.000Z"_s;
        for (const QString& user : {device, u"other-user"_s}) {
            const QString seeded = sql(
                app.databasePath(),
                uR"(INSERT INTO prompt_categories_local (id, user_id, origin_id, name, color, icon, created_at, updated_at, deleted_at, sort_order, last_modified_by)
                    VALUES ('c-%1', '%1', 'c-%1', 'Writing', 16007990, 983627, '%2', '%2', NULL, 1, '%1');
                    INSERT INTO prompt_entries_local (id, user_id, origin_id, title, prompt, category_id, created_at, updated_at, deleted_at, sort_order, last_modified_by)
                    VALUES ('p-%1', '%1', 'p-%1', 'A prompt', 'Text', 'c-%1', '%2', '%2', NULL, 1, '%1');)"_s
                    .arg(user, t));
            QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        }
        const QStringList snapshot{u"user_id"_s,
                                   u"categories"_s,
                                   u"prompts"_s,
                                   u"category_updated_ats"_s,
                                   u"prompt_updated_ats"_s,
                                   u"category_origin_ids"_s,
                                   u"prompt_origin_ids"_s};
        QJsonObject seeded{{u"collapsed_prompt_ids"_s, QJsonArray{u"p-x"_s}},
                           {u"theme_mode"_s, u"light"_s},
                           {u"remember_inputs"_s, true},
                           {u"new_on_top"_s, false}};
        for (const QString& key : snapshot)
            seeded.insert(u"local_staging_snapshot_"_s + key, u"{}"_s);
        seeded.insert(u"local_staging_snapshot_user_id"_s, u"account-1"_s);
        app.writePreferences(seeded);

        QVERIFY(app.start());
        SettingsTabDriver settings(app);
        QVERIFY(settings.open());

        // The switches show their state: "Remember inputs" is on, "New items at the top" off.
        // An on switch's handle stands at the end of its track, in the checked colour.
        QQuickItem* on = app.item(u"switch_rememberInputs"_s);
        QQuickItem* off = app.item(u"switch_newOnTop"_s);
        QVERIFY(on && off);
        QVERIFY(on->property("checked").toBool());
        QVERIFY(!off->property("checked").toBool());
        for (QQuickItem* control : {on, off}) {
            QQuickItem* handle = switchHandle(control);
            QVERIFY2(handle && handle->isVisible() && handle->opacity() > 0 && handle->width() > 0,
                     "the switch handle is not shown");
            const qreal end = control->property("checked").toBool()
                                  ? switchIndicator(control)->width() - handle->width()
                                  : 0.0;
            QTRY_COMPARE(handle->x(), end);
        }
        QVERIFY2(switchHandle(on)->property("color") != switchHandle(off)->property("color"),
                 "the on and off switches' handles have the same colour");

        // Three taps on the theme row, beside its buttons: light → system → dark → light.
        for (const QString& mode : {u"system"_s, u"dark"_s, u"light"_s}) {
            QVERIFY(settings.tapRow(u"theme"_s));
            QVERIFY2(waitForPreference(app, u"theme_mode"_s, mode),
                     qPrintable(u"the theme row stored "_s +
                                storedPreference(app, u"theme_mode"_s).toString() + u", not "_s + mode));
        }

        // "Delete all data", then OK. Without a backend there is no account to choose: the
        // confirmation comes at once, with no choice sheet before it.
        QVERIFY(settings.tapRow(u"deleteAllData"_s));
        QVERIFY2(waitForPopup(app, u"confirmDialog"_s), "no confirmation after \"Delete all data\"");
        QVERIFY2(!app.item(u"deleteDataOnly"_s), "without a backend the choice sheet was offered");
        app.click(app.item(u"confirmOk"_s));
        // The page goes to the prompts tab once the deletion is done.
        QVERIFY(waitUntil([&] { return homeValue(app.home(), "nav.tab").toInt() == 0; }));
        QVERIFY(waitUntil([&] {
            return !storedPreference(app, u"collapsed_prompt_ids"_s).isArray() &&
                   !app.preferences().contains(u"local_staging_snapshot_prompt_origin_ids"_s);
        }));
        app.stop();
        const QString db = app.databasePath();
        const auto count = [&](const QString& table, const QString& user) {
            return sql(db, u"SELECT count(*) FROM %1 WHERE user_id = '%2'"_s.arg(table, user));
        };
        QCOMPARE(count(u"prompt_entries_local"_s, device), u"0"_s);
        QCOMPARE(count(u"prompt_categories_local"_s, device), u"0"_s);
        QCOMPARE(count(u"prompt_entries_local"_s, u"other-user"_s), u"1"_s);
        QCOMPARE(count(u"prompt_categories_local"_s, u"other-user"_s), u"1"_s);
        const QJsonObject left = app.preferences();
        for (const QString& key : snapshot)
            QVERIFY2(!left.contains(u"local_staging_snapshot_"_s + key), qPrintable(key + u" is left"_s));
        QVERIFY2(!left.contains(u"collapsed_prompt_ids"_s), "the collapsed prompts are left");
        QCOMPARE(left.value(u"theme_mode"_s).toString(), u"light"_s);
    }

    void samplesSwitchesFarDownAndAbout() {
        RunningApp app;
        app.writePreferences({{u"theme_mode"_s, u"light"_s}, {u"slide_animation"_s, true}});
        QVERIFY(app.start());
        QmlWarnings warnings(app);
        SettingsTabDriver settings(app);
        QVERIFY(settings.open());

        // "Sample Prompts" → the sample library (its first categories come selected) →
        // "Add": back on the prompts tab, which lists the samples.
        QVERIFY(settings.tapRow(u"samplePrompts"_s));
        QVERIFY2(app.waitForPage(u"sampleLibraryPage"_s),
                 "the sample library did not open from the settings");
        QQuickItem* add = app.waitForItem(u"addSamplesButton"_s);
        QVERIFY(add);
        QVERIFY(waitUntil([&] { return add->property("actionEnabled").toBool(); }));
        app.click(add);
        QVERIFY2(app.waitForPage(u"homePage"_s, 20000),
                 "adding the samples did not come back to the main page");
        QVERIFY2(waitUntil([&] { return homeValue(app.home(), "nav.tab").toInt() == 0; }),
                 "the samples added from the settings did not land on the prompts tab");
        QVERIFY(waitUntil([&] { return homeValue(app.home(), "library.liveCount").toInt() > 0; }));
        QVERIFY2(warnings.errors().isEmpty(), qPrintable(warnings.errors().join(u'\n')));

        // A switch far down: "Animate sliding in/out" changes, the list stays where it was.
        QQuickItem* list = settings.open();
        QVERIFY(list);
        QVERIFY2(wheelToEnd(app, list, 10), "the wheel did not bring the list to its end");
        const qreal end = list->property("contentY").toReal();
        QQuickItem* slide = app.item(u"switch_slideAnimation"_s);
        QVERIFY(slide && slide->property("checked").toBool());
        const qreal rowY = slide->mapToScene(QPointF(0, 0)).y();
        app.click(slide);
        QVERIFY2(waitForPreference(app, u"slide_animation"_s, false),
                 qPrintable(u"the slide switch stored "_s +
                            storedPreference(app, u"slide_animation"_s).toString()));
        QTRY_VERIFY(!slide->property("checked").toBool());
        QVERIFY(waitForRest(list));
        QCOMPARE(list->property("contentY").toReal(), end);
        QCOMPARE(slide->mapToScene(QPointF(0, 0)).y(), rowY);

        // The About row stands wholly above the bottom bar; a tap on its lower part opens About,
        // and the list is where it was once About has closed.
        QQuickItem* about = app.item(u"row_about"_s);
        QQuickItem* bar = app.item(u"settingsTab"_s);
        QVERIFY(about && bar);
        QVERIFY2(about->mapToScene(QPointF(0, about->height())).y() <= bar->mapToScene(QPointF(0, 0)).y(),
                 "the About row ends under the bottom bar");
        app.click(about, QPointF(48, about->height() - 6));
        QVERIFY2(app.waitForPage(u"aboutPage"_s),
                 "a tap on the About row above the bottom bar did not open About");
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitForPage(u"homePage"_s));
        QVERIFY(waitForRest(list));
        QCOMPARE(app.item(u"settingsList"_s), list);
        QCOMPARE(list->property("contentY").toReal(), end);
        QVERIFY2(warnings.errors().isEmpty(), qPrintable(warnings.errors().join(u'\n')));
    }

    void hotkeyRecorderRefusesABareLetter() {
        RunningApp app;
        app.writePreferences({});
        QVERIFY(app.start());
        QVERIFY(waitUntil([&] { return app.hotKeys().registered.values().contains(kDefaultHotkey); }));
        SettingsTabDriver settings(app);
        QVERIFY(settings.open());

        // The recorder shows a bare "a", framed as refused; OK does nothing, Escape closes.
        QVERIFY(settings.tapRow(u"hotkey"_s));
        QQuickItem* recorder = app.waitForItem(u"hotkeyRecorderView"_s);
        QVERIFY(recorder);
        QVERIFY(waitUntil([&] { return recorder->hasActiveFocus(); }));
        app.key(Qt::Key_A);
        QVERIFY2(waitUntil([&] { return visibleTextsBelow(recorder).contains(u"A"_s); }),
                 qPrintable(u"the recorder shows "_s + visibleTextsBelow(recorder).join(u' ')));
        QQuickItem* ok = app.item(u"hotkeyOk"_s);
        QVERIFY(ok);
        QVERIFY2(!ok->isEnabled(), "OK is enabled for a bare letter");
        app.click(ok);
        app.key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !app.item(u"hotkeyRecorderView"_s); }));
        QVERIFY(storeAfterwards(app, settings));
        QVERIFY2(!app.preferences().contains(u"show_hide_hotkey"_s),
                 qPrintable(u"a bare \"a\" was stored: "_s +
                            storedPreference(app, u"show_hide_hotkey"_s).toString()));
        QCOMPARE(app.hotKeys().registered.values(), QStringList{kDefaultHotkey});
        QVERIFY2(app.hotKeys().log.filter(u"register 458756"_s).isEmpty(),
                 qPrintable(app.hotKeys().log.join(u", "_s)));

        // A bare "a" found in the preference file reads as the default: Super+Shift+P is
        // registered (and toggles the window), "a" is not taken from other programs.
        app.stop();
        app.writePreferences({{u"show_hide_hotkey"_s, u"{\"usageCode\":458756,\"modifiers\":[]}"_s}});
        app.hotKeys().log.clear();
        QVERIFY(app.start());
        QVERIFY(waitUntil([&] { return app.hotKeys().registered.values().contains(kDefaultHotkey); }));
        QVERIFY2(app.hotKeys().log.filter(u"register 458756"_s).isEmpty(),
                 qPrintable(app.hotKeys().log.join(u", "_s)));
        QVERIFY(app.window().isVisible());
        app.hotKeys().press(kDefaultHotkey);
        QVERIFY2(waitUntil([&] { return !app.window().isVisible(); }),
                 "the default hotkey did not hide the window");
        app.hotKeys().press(kDefaultHotkey);
        QVERIFY2(waitUntil([&] { return app.window().isVisible(); }),
                 "the default hotkey did not show the window");
    }

    void accentColorDialog() {
        RunningApp app;
        app.writePreferences({{u"theme_mode"_s, u"light"_s}});
        QVERIFY(app.start());
        SettingsTabDriver settings(app);
        QVERIFY(settings.open());
        QQuickItem* track = switchTrack(app.item(u"switch_rememberInputs"_s));
        QVERIFY(track);
        QVERIFY(!clearlyGreen(track->property("color").value<QColor>()));

        // Control+V after typing in the code field applies the colour on the clipboard.
        QVERIFY(settings.tapRow(u"accentColor"_s));
        QVERIFY(waitForPopup(app, u"accentColorDialog"_s));
        QQuickItem* code = app.waitForItem(u"accentCode"_s);
        QVERIFY(code);
        app.click(code);
        QVERIFY(waitUntil([&] { return code->hasActiveFocus(); }));
        app.type(u"12"_s);
        QGuiApplication::clipboard()->setText(u"#FF0000"_s);
        app.key(Qt::Key_V, Qt::ControlModifier);
        QVERIFY2(
            waitUntil([&] { return storedPreference(app, u"primary_color"_s).toInteger() == 0xFFFF0000; }),
            qPrintable(u"Control+V did not apply the pasted colour: "_s +
                       QString::number(storedPreference(app, u"primary_color"_s).toInteger())));

        // The "Custom" page, then the ring at hue 120° (the pasted red's full saturation and
        // value: green), stored at once; OK keeps it and the interface takes it on.
        app.click(app.item(u"accentCustomTab"_s));
        QQuickItem* wheel = app.waitForItem(u"accentWheel"_s);
        QVERIFY(wheel);
        QVERIFY(waitUntil([&] { return wheel->width() > 0 && wheel->opacity() == 1; }));
        const qreal radius = wheel->width() / 2 - lw::ColorWheelGeometry::kRingWidth / 2;
        const qreal hue = 120 * std::numbers::pi / 180;
        app.click(wheel, QPointF(wheel->width() / 2 + radius * std::cos(hue),
                                 wheel->height() / 2 - radius * std::sin(hue)));
        const auto green = [](qint64 argb) {
            const QColor c = QColor::fromRgba(quint32(argb));
            return c.green() > 230 && c.red() < 30 && c.blue() < 30;
        };
        QVERIFY2(
            waitUntil([&] { return green(storedPreference(app, u"primary_color"_s).toInteger()); }),
            qPrintable(
                u"a tap on the wheel's ring did not store its colour: "_s +
                QColor::fromRgba(quint32(storedPreference(app, u"primary_color"_s).toInteger())).name()));
        const qint64 picked = storedPreference(app, u"primary_color"_s).toInteger();
        app.click(app.item(u"accentOk"_s));
        QVERIFY(waitForPopupGone(app, u"accentColorDialog"_s));
        QVERIFY(storeAfterwards(app, settings));
        QCOMPARE(storedPreference(app, u"primary_color"_s).toInteger(), picked);
        QVERIFY2(waitUntil([&] { return clearlyGreen(track->property("color").value<QColor>()); }),
                 qPrintable(u"the picked accent colour is not applied: the switch's track is "_s +
                            track->property("color").value<QColor>().name()));
        QCOMPARE(app.item(u"accentSwatch"_s)->property("color").value<QColor>().rgba(), quint32(picked));

        // The keyboard: Escape closes the dialog and the row has the keys again (Space opens
        // it anew); Tab walks through the page switch, swatches, shades, code, copy,
        // "Dynamic color" and Cancel to OK, and Space on it closes the dialog, the colour kept.
        QVERIFY(settings.tapRow(u"accentColor"_s));
        QVERIFY(waitForPopup(app, u"accentColorDialog"_s));
        app.key(Qt::Key_Escape);
        QVERIFY2(waitForPopupGone(app, u"accentColorDialog"_s), "Escape did not close the accent dialog");
        QCOMPARE(app.focusName(), u"row_accentColor"_s);
        app.key(Qt::Key_Space);
        QVERIFY2(waitForPopup(app, u"accentColorDialog"_s),
                 "after Escape the settings row does not have the keys: Space did not open the dialog again");
        app.key(Qt::Key_Tab, Qt::NoModifier, 8);
        QCOMPARE(app.focusName(), u"accentOk"_s);
        app.key(Qt::Key_Space);
        QVERIFY2(waitForPopupGone(app, u"accentColorDialog"_s), "Tab eight times and Space did not press OK");
        QVERIFY(storeAfterwards(app, settings));
        QCOMPARE(storedPreference(app, u"primary_color"_s).toInteger(), picked);
    }

    void languageDialogScrollsToItsLastLanguage() {
        RunningApp app;
        app.writePreferences({});
        QVERIFY(app.start());
        SettingsTabDriver settings(app);
        QVERIFY(settings.open());
        QVERIFY(settings.tapRow(u"language"_s));
        QVERIFY(waitForPopup(app, u"languageDialog"_s));
        QQuickItem* list = app.waitForItem(u"languageList"_s);
        QVERIFY(list);
        QVERIFY2(wheelToEnd(app, list, 5), "the wheel did not bring the language list to its end");
        QQuickItem* last = app.item(u"language_zh-Hant"_s);
        QVERIFY(last);
        const qreal top = last->mapToItem(list, QPointF(0, 0)).y();
        QVERIFY2(top >= 0 && top + last->height() <= list->height() + 0.5,
                 "the last language is not wholly in sight");
        app.click(last);
        QVERIFY2(waitForPreference(app, u"locale"_s, u"zh-Hant"_s),
                 qPrintable(u"the last language was not chosen: locale "_s +
                            storedPreference(app, u"locale"_s).toString()));
        QVERIFY(waitForPopupGone(app, u"languageDialog"_s));
    }
};

QTEST_MAIN(TestSettingsTab)
#include "tst_settingstab.moc"
