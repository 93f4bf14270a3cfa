// SPDX-License-Identifier: MIT
// The languages in the whole application, chosen as a user chooses them (the settings'
// language dialog) or found in the preference file at start:
//   - every shipped catalogue: the settings tab and the bottom bar show its texts, every
//     text there and in the language dialog fits its place (or is elided), the layout runs
//     right to left in Arabic only;
//   - German at start: Qt's own texts are German (the save panel of "Edit Translation" is
//     "Speichern unter"), the window is still shown once the panel has closed, and the
//     language dialog and the "Choose what to delete" sheet run left to right;
//   - Arabic at start: the same dialog and sheet mirrored (the chosen language's radio
//     button on the left, the account row's icon on the right).
#include "tests/app/settings/SettingsTabDriver.h"
#include "tests/support/RunningApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickView>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace lw::test;

namespace {

QJsonObject catalogue(const QString& tag) {
    QFile file(u":/assets/i18n/"_s + tag + u".json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The rows of the settings tab with the catalogue key of their title.
const QList<std::pair<QString, QString>> kRowTitles{
    {u"rememberInputs"_s, u"settingsRememberInputs"_s},
    {u"newOnTop"_s, u"settingsNewItemsAtTop"_s},
    {u"expandDef"_s, u"settingsExpandByDefault"_s},
    {u"samplePrompts"_s, u"sampleLibraryTitle"_s},
    {u"exportData"_s, u"settingsExportData"_s},
    {u"importData"_s, u"settingsImportData"_s},
    {u"language"_s, u"settingsUiLanguage"_s},
    {u"theme"_s, u"settingsTheme"_s},
    {u"accentColor"_s, u"settingsAccentColor"_s},
    {u"position"_s, u"settingsPosition"_s},
    {u"slideAnimation"_s, u"settingsAnimateSliding"_s},
    {u"edgeTrigger"_s, u"settingsShowAtScreenEdge"_s},
    {u"hideTopBarOnScroll"_s, u"settingsHideTopBar"_s},
    {u"hideBottomBarOnScroll"_s, u"settingsHideBottomBar"_s},
    {u"hotkey"_s, u"trayShowApp"_s},
    {u"autostart"_s, u"settingsStartAutomatically"_s},
    {u"sendFeedback"_s, u"settingsSendFeedback"_s},
    {u"homepage"_s, u"settingsHomepage"_s},
    {u"about"_s, u"settingsAbout"_s},
};
// The sections, each with its first row (shown together with it) and the catalogue key of
// its title.
const QList<std::tuple<QString, QString, QString>> kSectionTitles{
    {u"prompts"_s, u"rememberInputs"_s, u"libraryPrompts"_s},
    {u"backup"_s, u"exportData"_s, u"settingsSectionBackupRestore"_s},
    {u"colorsUi"_s, u"language"_s, u"settingsSectionColorsUi"_s},
    {u"appearance"_s, u"position"_s, u"settingsSectionAppearance"_s},
    {u"hotkeys"_s, u"hotkey"_s, u"settingsSectionHotkeys"_s},
    {u"application"_s, u"autostart"_s, u"settingsSectionApplication"_s},
};
const QList<std::pair<QString, QString>> kTabLabels{
    {u"promptsTab"_s, u"libraryPrompts"_s},
    {u"categoriesTab"_s, u"libraryCategories"_s},
    {u"settingsTab"_s, u"settingsTitle"_s},
};

QQuickItem* namedChild(QQuickItem* item, const QString& name) {
    if (!item)
        return nullptr;
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = namedChild(child, name))
            return found;
    }
    return nullptr;
}

// The nearest ancestor that clips what it holds, else the window's content item.
QQuickItem* clipOf(QQuickItem* item) {
    for (QQuickItem* it = item->parentItem(); it; it = it->parentItem())
        if (it->clip() || !it->parentItem())
            return it;
    return item;
}

// The texts below `item` that do not fit their place: a line wider than its box that is not
// elided, lines cut off beyond the most the text may have without an ellipsis, or a box that
// runs out of the area that clips it. Each as "text (what is wrong)".
QStringList misfits(QQuickItem* item) {
    QStringList out;
    if (!item || !item->isVisible() || item->opacity() == 0)
        return out;
    if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty() && item->width() > 0) {
        const QString text = item->property("text").toString();
        const bool elided = item->property("elide").toInt() != Qt::ElideNone;
        const qreal contentWidth = item->property("contentWidth").toReal();
        if (!elided && contentWidth > item->width() + 1)
            out.append(u"%1 (%2 wide in %3)"_s.arg(text).arg(contentWidth).arg(item->width()));
        else if (!elided && item->property("truncated").toBool())
            out.append(u"%1 (lines cut off)"_s.arg(text));
        QQuickItem* area = clipOf(item);
        const QRectF box = item->mapRectToItem(area, QRectF(0, 0, std::min(item->width(), contentWidth), 1));
        const qreal start =
            (item->width() - box.width()) *
            (item->property("effectiveHorizontalAlignment").toInt() == Qt::AlignRight     ? 1.0
             : item->property("effectiveHorizontalAlignment").toInt() == Qt::AlignHCenter ? 0.5
                                                                                          : 0.0);
        if (box.left() + start < -1 || box.left() + start + box.width() > area->width() + 1)
            out.append(u"%1 (out of its area: %2 to %3 of %4)"_s.arg(text)
                           .arg(box.left() + start)
                           .arg(box.left() + start + box.width())
                           .arg(area->width()));
    }
    for (QQuickItem* child : item->childItems())
        out.append(misfits(child));
    return out;
}

// Whether the item's layout runs right to left: its controls (`mirrored`) or its
// positioner (`effectiveLayoutDirection`) say so.
bool rightToLeft(QQuickItem* item) {
    if (item->metaObject()->indexOfProperty("mirrored") >= 0)
        return item->property("mirrored").toBool();
    return item->property("effectiveLayoutDirection").toInt() == Qt::RightToLeft;
}

qreal sceneX(QQuickItem* item) {
    return item->mapToScene(QPointF(0, 0)).x();
}

} // namespace

class TestLanguagesApp : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Every language chosen in the dialog, one after the other, in one running application.
    void everyLanguageInTheRunningApplication() {
        RunningApp app;
        app.writePreferences({});
        QVERIFY(app.start());
        SettingsTabDriver settings(app);
        QVERIFY(settings.open());
        const QJsonObject english = catalogue(u"en"_s);
        QStringList tags = QDir(u":/assets/i18n"_s).entryList({u"*.json"_s}, QDir::Files, QDir::Name);
        for (QString& tag : tags)
            tag.chop(5);
        QCOMPARE(tags.size(), 22);
        // English last: the page starts in it, and every switch is a change.
        tags.removeAll(u"en"_s);
        tags.append(u"en"_s);

        for (const QString& tag : tags) {
            const QJsonObject texts = catalogue(tag);
            QVERIFY2(!texts.isEmpty(), qPrintable(tag));
            const auto expected = [&](const QString& key) {
                return texts.value(key).isString() ? texts.value(key).toString()
                                                   : english.value(key).toString();
            };
            const bool arabic = tag == "ar"_L1;

            // The dialog: each language named in its own language, the current one checked.
            QVERIFY(settings.tapRow(u"language"_s));
            QVERIFY2(waitForPopup(app, u"languageDialog"_s), qPrintable(tag));
            QQuickItem* list = app.waitForItem(u"languageList"_s);
            QVERIFY(list);
            const QVariantList items = settings.controller()
                                           ->property("languageDialog")
                                           .value<QObject*>()
                                           ->property("languages")
                                           .toList();
            int index = -1;
            for (int i = 0; i < items.size(); ++i)
                if (items.at(i).toMap().value(u"tag"_s).toString() == tag)
                    index = i;
            QVERIFY2(index > 0, qPrintable(tag));
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 4));
            QQuickItem* entry = app.waitForItem(u"language_"_s + tag);
            QVERIFY2(entry, qPrintable(tag));
            QVERIFY(waitForRest(list));
            app.click(entry);
            QVERIFY2(waitForPreference(app, u"locale"_s, tag), qPrintable(tag));
            QVERIFY(waitForPopupGone(app, u"languageDialog"_s));

            // The page and the bottom bar in the new language.
            QTRY_COMPARE(
                app.item(u"row_language"_s, false)->property("row").toMap().value(u"title"_s).toString(),
                expected(u"settingsUiLanguage"_s));
            for (const auto& [name, key] : kTabLabels) {
                QQuickItem* tab = app.item(name);
                QVERIFY2(tab, qPrintable(name));
                QVERIFY2(visibleTextsBelow(tab).contains(expected(key)),
                         qPrintable(u"%1, %2: %3"_s.arg(tag, name, visibleTextsBelow(tab).join(u'|'))));
            }
            QStringList wrong = misfits(app.item(u"promptsTab"_s)->parentItem());
            QVERIFY2(wrong.isEmpty(), qPrintable(tag + u", the bottom bar: "_s + wrong.join(u"; "_s)));
            QVERIFY2((sceneX(app.item(u"settingsTab"_s)) < sceneX(app.item(u"promptsTab"_s))) == arabic,
                     qPrintable(tag + u": the bottom bar's tabs run the wrong way"_s));

            for (const auto& [key, textKey] : kRowTitles) {
                QQuickItem* row = settings.showRow(key);
                QVERIFY2(row, qPrintable(tag + u": no row "_s + key));
                QQuickItem* title = namedChild(row, u"rowTitle"_s);
                QVERIFY(title);
                QCOMPARE(title->property("text").toString(), expected(textKey));
                wrong = misfits(row);
                QVERIFY2(wrong.isEmpty(), qPrintable(u"%1, row %2: %3"_s.arg(tag, key, wrong.join(u"; "_s))));
                // The title stands at the reading direction's start, the controls at its end.
                QCOMPARE(title->property("effectiveHorizontalAlignment").toInt(),
                         int(arabic ? Qt::AlignRight : Qt::AlignLeft));
                if (QQuickItem* control = app.item(u"switch_"_s + key))
                    QVERIFY2((sceneX(control) < sceneX(title)) == arabic,
                             qPrintable(tag + u": the switch of "_s + key + u" is on the wrong side"_s));
            }
            for (const auto& [key, firstRow, textKey] : kSectionTitles) {
                QVERIFY(settings.showRow(firstRow));
                QQuickItem* title = app.item(u"sectionTitle_"_s + key);
                QVERIFY2(title, qPrintable(key));
                QCOMPARE(title->property("text").toString(), expected(textKey));
                QCOMPARE(title->property("effectiveHorizontalAlignment").toInt(),
                         int(arabic ? Qt::AlignRight : Qt::AlignLeft));
                wrong = misfits(title);
                QVERIFY2(wrong.isEmpty(),
                         qPrintable(u"%1, section %2: %3"_s.arg(tag, key, wrong.join(u"; "_s))));
            }
            QQuickItem* top = settings.list();
            top->setProperty("contentY",
                             top->property("originY").toReal() - top->property("topMargin").toReal());
        }
    }

    void popupsFollowTheLanguagesDirection_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("German") << u"de"_s << false;
        QTest::newRow("Arabic") << u"ar"_s << true;
    }
    void popupsFollowTheLanguagesDirection() {
        QFETCH(QString, tag);
        QFETCH(bool, mirrored);
        // The delete sheet offers the account only where a backend is configured; nothing
        // listens at this loopback port, which the sheet does not need.
        qputenv("LW_BACKEND_URL", "http://127.0.0.1:9");
        qputenv("LW_BACKEND_PUBLISHABLE_KEY", "test-publishable-key");
        RunningApp app;
        app.writePreferences({{u"locale"_s, tag}});
        const bool started = app.start();
        qunsetenv("LW_BACKEND_URL");
        qunsetenv("LW_BACKEND_PUBLISHABLE_KEY");
        QVERIFY(started);
        SettingsTabDriver settings(app);
        QVERIFY(settings.open());
        // The window's root item holds the pages and the overlay of the popups alike.
        QCOMPARE(QQmlProperty(app.window().contentItem(), u"LayoutMirroring.enabled"_s,
                              qmlContext(app.window().rootObject()))
                     .read()
                     .toBool(),
                 mirrored);

        // The language dialog: the chosen language's radio button at the end of its row.
        QVERIFY(settings.tapRow(u"language"_s));
        QVERIFY(waitForPopup(app, u"languageDialog"_s));
        QQuickItem* list = app.waitForItem(u"languageList"_s);
        QVERIFY(list);
        QVERIFY(rightToLeft(list) == mirrored);
        const QVariantList items = settings.controller()
                                       ->property("languageDialog")
                                       .value<QObject*>()
                                       ->property("languages")
                                       .toList();
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i).toMap().value(u"tag"_s).toString() == tag)
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 4));
        QQuickItem* chosen = app.waitForItem(u"language_"_s + tag);
        QVERIFY(chosen);
        QVERIFY(waitForRest(list));
        QVERIFY(chosen->property("checked").toBool());
        QCOMPARE(rightToLeft(chosen), mirrored);
        QQuickItem* radio = chosen->property("indicator").value<QQuickItem*>();
        QVERIFY(radio);
        // The name fills the row beside the button: the button's side is the row's half it
        // stands in.
        const qreal middle = sceneX(chosen) + chosen->width() / 2;
        QVERIFY2((sceneX(radio) + radio->width() / 2 < middle) == mirrored,
                 qPrintable(u"the radio button stands at %1 in a row from %2 to %3"_s.arg(sceneX(radio))
                                .arg(sceneX(chosen))
                                .arg(sceneX(chosen) + chosen->width())));
        QStringList wrong = misfits(list);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; "_s)));

        if (tag == "de"_L1) {
            // Qt's own catalogue follows the language: the save panel of "Edit Translation"
            // reads German. The panel is modal: it is read and closed while it runs.
            QString title;
            QStringList buttons;
            QTimer watch;
            watch.setInterval(20);
            connect(&watch, &QTimer::timeout, this, [&] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    auto* panel = qobject_cast<QFileDialog*>(widget);
                    if (!panel || !panel->isVisible())
                        continue;
                    title = panel->windowTitle();
                    for (QAbstractButton* button : panel->findChildren<QAbstractButton*>())
                        if (!button->text().isEmpty())
                            buttons.append(button->text());
                    panel->reject();
                    watch.stop();
                }
            });
            watch.start();
            app.click(app.item(u"editTranslationButton"_s));
            QVERIFY2(waitUntil([&] { return !title.isEmpty(); }), "no save panel");
            QCOMPARE(title, u"Speichern unter"_s);
            QVERIFY2(buttons.contains(u"Abbrechen"_s), qPrintable(buttons.join(u'|')));
            // The panel has closed: the window has the keys again, with the dialog on it (a
            // window left without them counts as left by the user, and hides).
            QVERIFY(waitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
            QVERIFY2(waitUntil([&] { return app.window().isActive(); }),
                     "the window did not get the keys back from the save panel");
            QVERIFY(app.window().isVisible());
            QVERIFY(openPopup(app, u"languageDialog"_s));
        }
        app.key(Qt::Key_Escape);
        QVERIFY(waitForPopupGone(app, u"languageDialog"_s));

        // "Choose what to delete": the account row's icon at the start of its row.
        QVERIFY(settings.tapRow(u"deleteAllData"_s));
        QVERIFY2(waitForPopup(app, u"deleteDataSheet"_s), "the delete sheet did not open");
        QQuickItem* account = app.waitForItem(u"deleteUserAccount"_s);
        QVERIFY(account);
        QQuickItem* choice = account->property("contentItem").value<QQuickItem*>();
        QVERIFY(choice && choice->childItems().size() == 2);
        QCOMPARE(rightToLeft(choice), mirrored);
        QQuickItem* icon = choice->childItems().at(0);
        QQuickItem* lines = choice->childItems().at(1);
        QVERIFY2(
            (sceneX(icon) > sceneX(lines)) == mirrored,
            qPrintable(u"the icon stands at %1, the texts at %2"_s.arg(sceneX(icon)).arg(sceneX(lines))));
        wrong = misfits(account->parentItem());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; "_s)));
        app.key(Qt::Key_Escape);
        QVERIFY(waitForPopupGone(app, u"deleteDataSheet"_s));
    }
};

QTEST_MAIN(TestLanguagesApp)
#include "tst_languages_app.moc"
