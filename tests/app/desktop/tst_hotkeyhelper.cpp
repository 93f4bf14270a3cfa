// SPDX-License-Identifier: MIT
#include "app/desktop/HotkeyHelper.h"
#include "app/desktop/HotkeyRecorder.h"

#include "engine/Errors.h"
#include "engine/platform/HotKeys.h"
#include "i18n/locale/TranslationSettings.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/FakeHotKeys.h"

#include <QtTest>

using namespace lw;

using test::FakeHotKeys;

class TestHotkeyHelper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("stored");
        const QString def = QStringLiteral(R"({"usageCode":458771,"modifiers":["meta","shift"]})");
        QTest::newRow("empty") << "" << "Cmd+Shift+P" << def;
        QTest::newRow("not JSON") << "{nope" << "Cmd+Shift+P" << def;
        QTest::newRow("array") << "[1,2]" << "Cmd+Shift+P" << def;
        QTest::newRow("usage code as text") << R"({"usageCode":"458771"})" << "Cmd+Shift+P" << def;
        QTest::newRow("usage code of no key") << R"({"usageCode":1})" << "Cmd+Shift+P" << def;
        QTest::newRow("fractional usage code") << R"({"usageCode":458771.5})" << "Cmd+Shift+P" << def;
        QTest::newRow("no modifiers") << R"({"usageCode":458771})" << "P" << R"({"usageCode":458771,"modifiers":[]})";
        QTest::newRow("junk modifiers skipped") << R"({"usageCode":458771,"modifiers":["shift","hyper",7,"meta"]})"
                                                << "Shift+Cmd+P" << def;
        QTest::newRow("the default") << def << "Cmd+Shift+P" << def;
        QTest::newRow("control alt F5") << R"({"usageCode":458814,"modifiers":["control","alt"]})" << "Ctrl+Option+F5"
                                        << R"({"usageCode":458814,"modifiers":["alt","control"]})";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(QString, stored);
        const HotKeyCombination hotkey = HotkeyHelper::parseHotkey(text, HotkeyHelper::defaultToggleHotkey());
        QCOMPARE(HotkeyHelper::hotkeyLabel(hotkey), label);
        QCOMPARE(HotkeyHelper::encodeHotkey(hotkey), stored);
        QVERIFY(!hotkey.identifier.isEmpty());
    }

    void sameTextRegistersOnceAndKeyDownToggles() {
        FakeHotKeys keys;
        HotkeyHelper helper(keys, TranslationSettings::instance());
        int toggles = 0;
        helper.setToggleAction([&toggles] { ++toggles; });
        test::awaitTask(helper.applyHotkeySetting(QString()));
        test::awaitTask(helper.applyHotkeySetting(QStringLiteral(R"({"usageCode":458771,"modifiers":["shift","meta"]})")));
        QCOMPARE(keys.log, (QStringList{"unregisterAll", "register 458771 meta,shift"}));
        keys.press();
        QCOMPARE(toggles, 1);
        test::awaitTask(helper.applyHotkeySetting(QStringLiteral(R"({"usageCode":458772,"modifiers":["control"]})")));
        QCOMPARE(keys.log.mid(2), (QStringList{"unregister", "register 458772 control"}));
    }

    void refusalShowsTheErrorWhileMounted_data() {
        QTest::addColumn<bool>("mounted");
        QTest::newRow("mounted") << true;
        QTest::newRow("not mounted") << false;
    }
    void refusalShowsTheErrorWhileMounted() {
        QFETCH(bool, mounted);
        FakeHotKeys keys;
        keys.refuse = true;
        HotkeyHelper helper(keys, TranslationSettings::instance());
        QStringList errors;
        helper.setErrorSink([&errors](const QString& text) { errors.append(text); });
        test::awaitTask(helper.applyHotkeySetting(QString(), [mounted] { return mounted; }));
        QCOMPARE(errors, mounted ? QStringList{"Failed to register Cmd+Shift+P"} : QStringList{});
        QVERIFY(!helper.registeredToggleHotkey());
    }

    void recorderKeepsModifiersSorted() {
        HotkeyRecorder recorder;
        recorder.start(QString());
        QVERIFY(!recorder.hasHotkey());
        QVERIFY(!recorder.recordKey(Qt::Key_Shift, Qt::ShiftModifier));
        QVERIFY(recorder.recordKey(Qt::Key_P, int(Qt::ShiftModifier | Qt::MetaModifier)));
        QCOMPARE(recorder.storedText(), QStringLiteral(R"({"usageCode":458771,"modifiers":["meta","shift"]})"));
        QCOMPARE(recorder.keyCaps(), (QStringList{"Shift", "Super", "P"}));
        recorder.start(QStringLiteral(R"({"usageCode":458771,"modifiers":["meta","shift"]})"));
        QCOMPARE(recorder.label(), QStringLiteral("Cmd+Shift+P"));
    }
};

QTEST_GUILESS_MAIN(TestHotkeyHelper)
#include "tst_hotkeyhelper.moc"
