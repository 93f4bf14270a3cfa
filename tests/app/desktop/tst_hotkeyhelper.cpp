// SPDX-License-Identifier: MIT
#include "app/desktop/HotkeyHelper.h"
#include "app/desktop/HotkeyRecorder.h"
#include "engine/platform/NullHotKeys.h"

#include "engine/Errors.h"
#include "engine/platform/HotKeys.h"
#include "i18n/locale/TranslationSettings.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/FakeHotKeys.h"

#include <QtTest>

using namespace lw;

using test::FakeHotKeys;

namespace {

#ifdef Q_OS_MACOS
// Apple's keyboards mark these two modifiers differently, so expected labels are put together from
// the constants. The stored names, "meta" and "alt", are the same on both platforms.
const QString kSuper = QStringLiteral("Cmd");
const QString kAlt = QStringLiteral("Option");
#else
// The names of the PC keyboard's caps, as the settings tile shows them.
const QString kSuper = QStringLiteral("Super");
const QString kAlt = QStringLiteral("Alt");
#endif
// What a parse that falls back to the default must show: Cmd+Shift+P on macOS, Super+Shift+P
// elsewhere.
const QString kDefaultLabel = kSuper + QStringLiteral("+Shift+P");

} // namespace

// Follows the toggle hotkey from its setting text to its registration. A JSON text is parsed into
// a combination, with the default standing in for unusable input; the helper registers that
// through the facility the test hands it, and a refusal goes to the error sink. The recorder,
// which produces such texts, is checked at the end for writing the same form. Applying a setting
// is a task, so its result has to be awaited before the facility, the errors or the toggle count
// are looked at.
class TestHotkeyHelper : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("stored");
        // Modifiers stand in alphabetical order here, the form encodeHotkey writes. Rows whose
        // text is rejected expect this exact string, so it has to change together with the default
        // hotkey.
        const QString def = QStringLiteral(R"({"usageCode":458771,"modifiers":["meta","shift"]})");
        QTest::newRow("empty") << "" << kDefaultLabel << def;
        QTest::newRow("not JSON") << "{nope" << kDefaultLabel << def;
        QTest::newRow("array") << "[1,2]" << kDefaultLabel << def;
        QTest::newRow("usage code as text") << R"({"usageCode":"458771"})" << kDefaultLabel << def;
        QTest::newRow("usage code of no key") << R"({"usageCode":1})" << kDefaultLabel << def;
        QTest::newRow("fractional usage code") << R"({"usageCode":458771.5})" << kDefaultLabel << def;
        // A combination no global hotkey may use is as unusable as a broken text.
        QTest::newRow("no modifiers") << R"({"usageCode":458771})" << kDefaultLabel << def;
        QTest::newRow("Shift alone with a letter")
            << R"({"usageCode":458771,"modifiers":["shift"]})" << kDefaultLabel << def;
        // The unknown name is dropped first, which leaves a letter without modifiers, and that is
        // refused as in the rows above.
        QTest::newRow("only names that are none of the six")
            << R"({"usageCode":458771,"modifiers":["hyper"]})" << kDefaultLabel << def;
        // The label keeps the order of the text while the encoding sorts: shift, hyper, 7, meta is
        // read as shift, meta, shown as Shift+Super+P and stored as meta, shift.
        QTest::newRow("junk modifiers skipped")
            << R"({"usageCode":458771,"modifiers":["shift","hyper",7,"meta"]})"
            << "Shift+" + kSuper + "+P" << def;
        QTest::newRow("the default") << def << kDefaultLabel << def;
        // The two orders differ here too: shown as Ctrl+Alt+F5, stored as alt, control.
        QTest::newRow("control alt F5") << R"({"usageCode":458814,"modifiers":["control","alt"]})"
                                        << "Ctrl+" + kAlt + "+F5"
                                        << R"({"usageCode":458814,"modifiers":["alt","control"]})";
        // A function key needs no modifier, and the empty list is written out rather than left
        // off.
        QTest::newRow("a function key alone") << R"({"usageCode":458814,"modifiers":[]})"
                                              << "F5"
                                              << R"({"usageCode":458814,"modifiers":[]})";
        QTest::newRow("Shift and a function key") << R"({"usageCode":458814,"modifiers":["shift"]})"
                                                  << "Shift+F5"
                                                  << R"({"usageCode":458814,"modifiers":["shift"]})";
        QTest::newRow("F24 alone") << R"({"usageCode":458867,"modifiers":[]})"
                                   << "F24"
                                   << R"({"usageCode":458867,"modifiers":[]})";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(QString, stored);
        const HotKeyCombination hotkey = HotkeyHelper::parseHotkey(text, HotkeyHelper::defaultToggleHotkey());
        QCOMPARE(HotkeyHelper::hotkeyLabel(hotkey), label);
        QCOMPARE(HotkeyHelper::encodeHotkey(hotkey), stored);
        // The fallback has to carry an identifier as well, since its rows pass through here too.
        QVERIFY(!hotkey.identifier.isEmpty());
    }

    void sameTextRegistersOnceAndKeyDownToggles() {
        FakeHotKeys keys;
        HotkeyHelper helper(keys, TranslationSettings::instance());
        int toggles = 0;
        helper.setToggleAction([&toggles] { ++toggles; });
        QVERIFY(test::awaitTask(helper.applyHotkeySetting(QString())));
        // Names the default again with its modifiers swapped. Combinations are compared, not
        // texts, so this succeeds without a second registration and the log below holds a single
        // register call.
        QVERIFY(test::awaitTask(helper.applyHotkeySetting(
            QStringLiteral(R"({"usageCode":458771,"modifiers":["shift","meta"]})"))));
        // The first setting applied clears whatever was registered before; later changes remove
        // just the hotkey they replace.
        QCOMPARE(keys.log, (QStringList{"unregisterAll", "register 458771 meta,shift"}));
        // What a desktop that lists the shortcut shows of it.
        QCOMPARE(keys.purposes.values(), QStringList{"show-hide Show LanternWise"});
        keys.press();
        QCOMPARE(toggles, 1);
        // The new one is registered before the old one goes.
        QVERIFY(test::awaitTask(
            helper.applyHotkeySetting(QStringLiteral(R"({"usageCode":458772,"modifiers":["control"]})"))));
        // Skips the two entries checked above. With the opposite order, a refusal of the new
        // combination would leave the user with no hotkey.
        QCOMPARE(keys.log.mid(2), (QStringList{"register 458772 control", "unregister"}));
        QCOMPARE(keys.registered.values(), QStringList{"458772 control"});
    }

    // Another program holds the new combination: the old one stays registered and
    // keeps toggling, and the refusal names the new one in the keyboard's own names.
    void refusedChangeKeepsThePreviousHotkey() {
        FakeHotKeys keys;
        HotkeyHelper helper(keys, TranslationSettings::instance());
        int toggles = 0;
        helper.setToggleAction([&toggles] { ++toggles; });
        QStringList errors;
        helper.setErrorSink([&errors](const QString& text) { errors.append(text); });
        QVERIFY(test::awaitTask(helper.applyHotkeySetting(QString())));
        // The fake matches on usage code and sorted modifiers, so the entry must be written as
        // "alt,control" to hit the request below.
        keys.taken = {QStringLiteral("458814 alt,control")};
        QVERIFY(!test::awaitTask(helper.applyHotkeySetting(
            QStringLiteral(R"({"usageCode":458814,"modifiers":["alt","control"]})"))));
        // The message keeps the order of the setting text, alt before control, hence Alt+Ctrl+F5
        // and not Ctrl+Alt+F5.
        QCOMPARE(errors, QStringList{"Failed to register " + kAlt + "+Ctrl+F5"});
        QCOMPARE(keys.registered.values(), QStringList{"458771 meta,shift"});
        QVERIFY(helper.registeredToggleHotkey());
        QCOMPARE(HotkeyHelper::hotkeyLabel(*helper.registeredToggleHotkey()), kDefaultLabel);
        // Names the combination to press, which shows that the old registration still leads to the
        // toggle action after the refusal.
        keys.press(QStringLiteral("458771 meta,shift"));
        QCOMPARE(toggles, 1);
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
        // The second argument tells whether whoever asked is still there to see an error. The
        // refusal stands either way and nothing ends up registered; just the message depends on
        // it.
        test::awaitTask(helper.applyHotkeySetting(QString(), [mounted] { return mounted; }));
        QCOMPARE(errors, mounted ? QStringList{"Failed to register " + kDefaultLabel} : QStringList{});
        QVERIFY(!helper.registeredToggleHotkey());
    }

    // A desktop without global hotkeys refuses nothing the user chose: no error message,
    // at start or after a change.
    void noHotkeyFacilityShowsNoError() {
        // Unlike a fake that refuses, this facility offers no hotkeys at all. The task still
        // yields false, so a caller cannot take a missing error for success.
        NullHotKeys keys;
        HotkeyHelper helper(keys, TranslationSettings::instance());
        QStringList errors;
        helper.setErrorSink([&errors](const QString& text) { errors.append(text); });
        QVERIFY(!test::awaitTask(helper.applyHotkeySetting(QString())));
        QVERIFY(!test::awaitTask(helper.applyHotkeySetting(
            QStringLiteral(R"({"usageCode":458780,"modifiers":["alt","control"]})"))));
        QCOMPARE(errors, QStringList{});
        QVERIFY(!helper.registeredToggleHotkey());
    }

    void recorderKeepsModifiersSorted() {
        HotkeyRecorder recorder;
        recorder.start(QString());
        QVERIFY(!recorder.hasHotkey());
        QVERIFY(!recorder.recordKey(Qt::Key_Shift, Qt::ShiftModifier));
        // The earlier press of Shift by itself left nothing behind; this one carries both
        // modifiers in its mask.
        QVERIFY(recorder.recordKey(Qt::Key_P, int(Qt::ShiftModifier | Qt::MetaModifier)));
        QCOMPARE(recorder.storedText(),
                 QStringLiteral(R"({"usageCode":458771,"modifiers":["meta","shift"]})"));
        // A fresh recording shows Shift first although its stored text has meta first. Reopening
        // from that text below turns the label round to the default's order.
        QCOMPARE(recorder.label(), "Shift+" + kSuper + "+P");
        recorder.start(QStringLiteral(R"({"usageCode":458771,"modifiers":["meta","shift"]})"));
        QCOMPARE(recorder.label(), kDefaultLabel);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestHotkeyHelper)
#include "tst_hotkeyhelper.moc"
