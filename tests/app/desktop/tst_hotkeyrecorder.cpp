// SPDX-License-Identifier: MIT
#include "app/desktop/HotkeyHelper.h"
#include "app/desktop/HotkeyRecorder.h"
#include "tests/support/FakeKeyboard.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lw;

namespace {

// Written in the sorted form the recorder produces, so that it can be compared with storedText()
// as a plain string.
const QString kDefault = QStringLiteral(R"({"usageCode":458771,"modifiers":["meta","shift"]})");

#ifdef Q_OS_MACOS
// Qt on macOS names Command Control.
constexpr int kCommand = Qt::ControlModifier;
// Single caps use the symbols on macOS, whereas the joined text label spells the modifiers out.
const QString kMetaCap = QStringLiteral("⌘");
const QString kShiftCap = QStringLiteral("⇧");
#else
// The modifier bit that is stored as "meta". Rows that expect "meta" from a press use this
// constant so that they hold on both platforms.
constexpr int kCommand = Qt::MetaModifier;
const QString kMetaCap = QStringLiteral("Super");
const QString kShiftCap = QStringLiteral("Shift");
#endif

} // namespace

// Drives the recorder behind the hotkey dialog without any window: start() loads a setting text,
// keyPressed() takes a Qt key, a modifier mask and optionally a scan code, and the result says
// whether the press was recorded, ignored, unusable or a cancel. A recording can be shown without
// being fit to store, so hasHotkey() and acceptable() are separate answers, and storedText() is
// empty for an unfit one. Later tests put a fake keyboard underneath to control scan codes, layout
// names and combinations held by others.
class TestHotkeyRecorder : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Each press starts from the default hotkey; "stored" is the recording afterwards.
    void keyPress_data() {
        // Qt Test checks the type of each value against its column at run time, which is why the
        // enum values in the rows are cast to int.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("stored");
        const int shift = Qt::ShiftModifier;
        QTest::newRow("Escape alone cancels and keeps the recording")
            << int(Qt::Key_Escape) << 0 << int(HotkeyRecorder::Cancel) << kDefault;
        // Qt sets the keypad bit for keys of the number pad. It is no modifier a hotkey can have,
        // so the press still counts as Escape alone.
        QTest::newRow("Escape on the keypad cancels too")
            << int(Qt::Key_Escape) << int(Qt::KeypadModifier) << int(HotkeyRecorder::Cancel) << kDefault;
        // Any of the real modifiers takes away Escape's role as cancel, so it is recorded like
        // other keys.
        QTest::newRow("Control+Escape is a hotkey")
            << int(Qt::Key_Escape) << int(Qt::ControlModifier) << int(HotkeyRecorder::Recorded)
            << R"({"usageCode":458793,"modifiers":["control"]})";
        QTest::newRow("Shift alone is ignored")
            << int(Qt::Key_Shift) << shift << int(HotkeyRecorder::Ignored) << kDefault;
        QTest::newRow("Meta alone is ignored")
            << int(Qt::Key_Meta) << int(Qt::MetaModifier) << int(HotkeyRecorder::Ignored) << kDefault;
        // Unlike a bare letter, which is recorded as unusable, a key the recorder has no usage
        // code for leaves the earlier recording untouched.
        QTest::newRow("a media key is ignored")
            << int(Qt::Key_MediaPlay) << 0 << int(HotkeyRecorder::Ignored) << kDefault;
        QTest::newRow("a plain key") << int(Qt::Key_F5) << 0 << int(HotkeyRecorder::Recorded)
                                     << R"({"usageCode":458814,"modifiers":[]})";
        // Qt's key constants use the capital's code, so 'k' (0x6B) has to be folded to Key_K
        // (0x4B) before it is looked up. K lies ten places after A, and its usage code 458766 ten
        // after A's 458756.
        QTest::newRow("a lower-case letter")
            << int('k') << int(Qt::AltModifier) << int(HotkeyRecorder::Recorded)
            << R"({"usageCode":458766,"modifiers":["alt"]})";
        // Shift changes what Qt reports, not the physical key.
        QTest::newRow("Shift+1 arrives as !")
            << int(Qt::Key_Exclam) << (shift | kCommand) << int(HotkeyRecorder::Recorded)
            << R"({"usageCode":458782,"modifiers":["meta","shift"]})";
        // The shifted symbol is traced back to its key: + with Shift gives the = key, 458798, and
        // Shift stays among the modifiers.
        QTest::newRow("Control+Shift+= arrives as +")
            << int(Qt::Key_Plus) << (shift | int(Qt::ControlModifier)) << int(HotkeyRecorder::Recorded)
            << R"({"usageCode":458798,"modifiers":["control","shift"]})";
        // Qt reports Tab with Shift held as a key of its own. It must end up with Tab's usage
        // code, 458795, and keep its shift.
        QTest::newRow("Alt+Shift+Tab arrives as Backtab")
            << int(Qt::Key_Backtab) << (shift | int(Qt::AltModifier)) << int(HotkeyRecorder::Recorded)
            << R"({"usageCode":458795,"modifiers":["alt","shift"]})";
        // Shown, but nothing that OK could store.
        QTest::newRow("a bare letter is recorded as unusable")
            << int('a') << 0 << int(HotkeyRecorder::Unusable) << "";
        // The way back from ! to the 1 key is taken just while Shift is held. Without it there is
        // no telling which key was pressed, so the default stays.
        QTest::newRow("a symbol without Shift is no key of the table")
            << int(Qt::Key_Exclam) << 0 << int(HotkeyRecorder::Ignored) << kDefault;
        QTest::newRow("Command+Shift+P")
            << int(Qt::Key_P) << (shift | kCommand) << int(HotkeyRecorder::Recorded) << kDefault;
    }
    void keyPress() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, result);
        QFETCH(QString, stored);
        HotkeyRecorder recorder;
        recorder.start(kDefault);
        // Attached after start(), so that the count covers the press and nothing before it.
        QSignalSpy changed(&recorder, &HotkeyRecorder::recordedChanged);
        QCOMPARE(int(recorder.keyPressed(key, modifiers)), result);
        QCOMPARE(recorder.storedText(), stored);
        // One signal for a press that changes what is shown, even when it cannot be stored, and
        // none for Cancel or Ignored.
        QCOMPARE(changed.count(),
                 result == HotkeyRecorder::Recorded || result == HotkeyRecorder::Unusable ? 1 : 0);
        // Holds for an unusable press as well: the bare letter replaces the default on display,
        // although its stored text is empty.
        QVERIFY(recorder.hasHotkey());
    }

    // What a global hotkey may be made of: a function key, or any key with Control, Alt
    // or Super. Everything else would be taken from the typing of every application.
    void acceptedCombinations_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("accepted");
        const int shift = Qt::ShiftModifier;
        QTest::newRow("a") << int('a') << 0 << false;
        QTest::newRow("A") << int(Qt::Key_A) << 0 << false;
        QTest::newRow("digit 7") << int(Qt::Key_7) << 0 << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << false;
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << false;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << false;
        QTest::newRow("arrow") << int(Qt::Key_Left) << 0 << false;
        QTest::newRow("Shift+letter") << int(Qt::Key_A) << shift << false;
        // The symbol resolves to the 1 key with Shift, and Shift is not enough to make a digit a
        // hotkey.
        QTest::newRow("Shift+digit (as !)") << int(Qt::Key_Exclam) << shift << false;
        QTest::newRow("Shift+Space") << int(Qt::Key_Space) << shift << false;
        QTest::newRow("Ctrl+letter") << int(Qt::Key_K) << int(Qt::ControlModifier) << true;
        QTest::newRow("Alt+digit") << int(Qt::Key_3) << int(Qt::AltModifier) << true;
        QTest::newRow("Super+Shift+P") << int(Qt::Key_P) << (kCommand | shift) << true;
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << true;
        QTest::newRow("Shift+F5") << int(Qt::Key_F5) << shift << true;
        // The upper function keys, F13 to F24, are free of the modifier rule just as F5 is.
        QTest::newRow("F13") << int(Qt::Key_F13) << 0 << true;
        QTest::newRow("F24") << int(Qt::Key_F24) << 0 << true;
    }
    void acceptedCombinations() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, accepted);
        HotkeyRecorder recorder;
        // Starts with nothing recorded, so that what is found afterwards comes from this press.
        recorder.start(QString());
        QCOMPARE(int(recorder.keyPressed(key, modifiers)),
                 int(accepted ? HotkeyRecorder::Recorded : HotkeyRecorder::Unusable));
        // The combination is shown either way; only an acceptable one can be confirmed.
        QVERIFY(recorder.hasHotkey());
        QVERIFY(!recorder.keyCaps().isEmpty());
        QCOMPARE(recorder.acceptable(), accepted);
        QCOMPARE(recorder.storedText().isEmpty(), !accepted);
        // A refused combination in the settings reads as the default, as any unusable
        // text does; an accepted one reads back as itself.
        const QString stored = HotkeyHelper::encodeHotkey(*recorder.recorded());
        // The text was encoded from recorded(), because storedText() is empty for a refused press.
        // encodeHotkey does not judge the combination; parseHotkey does, and puts the default in
        // its place. A bare A is encoded as 458756 without modifiers and read back as the default.
        const HotKeyCombination read = HotkeyHelper::parseHotkey(stored, HotkeyHelper::defaultToggleHotkey());
        QCOMPARE(HotkeyHelper::encodeHotkey(read), accepted ? stored : kDefault);
        if (!accepted)
            QCOMPARE(recorder.settingKeyCaps(stored), (QStringList{kMetaCap, kShiftCap, "P"}));
        // Recording it again from a dialog opened on that text starts with nothing.
        recorder.start(stored);
        // A refused text is not replaced by the default here: start() leaves the recorder empty,
        // while settingKeyCaps() shows the default's caps for the same text.
        QCOMPARE(recorder.hasHotkey(), accepted);
    }

    // OK is enabled exactly while there is a recording.
    void confirmNeedsARecording_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("not JSON") << "{nope" << false;
        QTest::newRow("usage code of no key") << R"({"usageCode":1})" << false;
        // A real key, 458756, but without a modifier. Pressing it would show it as unusable;
        // loading it from a text records nothing.
        QTest::newRow("a bare letter") << R"({"usageCode":458756,"modifiers":[]})" << false;
        QTest::newRow("the current hotkey") << kDefault << true;
    }
    void confirmNeedsARecording() {
        QFETCH(QString, initial);
        QFETCH(bool, enabled);
        HotkeyRecorder recorder;
        recorder.start(initial);
        QCOMPARE(recorder.hasHotkey(), enabled);
        // The text comes back unchanged because the default is already in sorted form. Modifiers
        // in another order would come back sorted.
        QCOMPARE(recorder.storedText(), enabled ? initial : QString());
        // Presses that record nothing do not enable it.
        recorder.keyPressed(Qt::Key_Control, Qt::ControlModifier);
        // A cancel does not clear the recording, so the dialog's state is the same before and
        // after.
        recorder.keyPressed(Qt::Key_Escape, 0);
        QCOMPARE(recorder.hasHotkey(), enabled);
        // Works from both starting points: it fills an empty recorder and replaces the default in
        // the last row.
        QVERIFY(recorder.keyPressed(Qt::Key_Space, Qt::ControlModifier) == HotkeyRecorder::Recorded);
        QVERIFY(recorder.hasHotkey());
    }

    void keyCaps_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("caps");
        QTest::newRow("the default") << kDefault << QStringList{kMetaCap, kShiftCap, "P"};
        QTest::newRow("unusable text shows the default") << "[]" << QStringList{kMetaCap, kShiftCap, "P"};
        // Caps follow the order of the text and are not sorted, in contrast to what storedText()
        // writes.
        QTest::newRow("modifiers in the stored order")
            << R"({"usageCode":458771,"modifiers":["shift","meta"]})"
            << QStringList{kShiftCap, kMetaCap, "P"};
        // A key whose label holds the separator of the text label stays one cap.
        QTest::newRow("symbol key") << R"({"usageCode":458798,"modifiers":["control"]})"
                                    << QStringList{QStringLiteral("Ctrl"), "="};
        QTest::newRow("arrow key") << R"({"usageCode":458831,"modifiers":["control"]})"
                                   << QStringList{QStringLiteral("Ctrl"), QStringLiteral("→")};
    }
    void keyCaps() {
        QFETCH(QString, stored);
        QFETCH(QStringList, caps);
#ifdef Q_OS_MACOS
        // The rows write Control as "Ctrl" for every platform; on macOS the expected cap is
        // swapped for its symbol here.
        if (caps.contains(QStringLiteral("Ctrl")))
            caps.replace(caps.indexOf(QStringLiteral("Ctrl")), QStringLiteral("⌃"));
#endif
        HotkeyRecorder recorder;
        // Asked before start() on purpose: the caps of a setting are worked out from the text
        // alone and need no recording.
        QCOMPARE(recorder.settingKeyCaps(stored), caps);
        recorder.start(stored);
        // Text that cannot be used, such as "[]", records nothing, so there are no caps of a
        // recording to compare for that row.
        if (recorder.hasHotkey())
            QCOMPARE(recorder.keyCaps(), caps);
    }

    // The key comes from the scan code where the keyboard knows it, and is named as the
    // layout in effect names it: the key marked Y on a German keyboard (where a US one
    // has Z), a Cyrillic and an Arabic letter, which have no US key of their own.
    void keysOfTheLayoutInEffect_data() {
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<QString>("capOfUsage");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        // Scan code 52 is usage 0x7001D, which is 458781, the key where a US keyboard has Z. Going
        // by Qt's Key_Y would give 0x7001C, 458780, and with the names set in the test the label
        // would end in Z.
        QTest::newRow("German Y") << 52u << int(Qt::Key_Y) << QStringLiteral("y")
                                  << R"({"usageCode":458781,"modifiers":["alt","control"]})"
                                  << "Ctrl+Alt+Y";
        // Scan code 30 is usage 0x70018, or 458776. Qt reports the letter's Unicode value, 0x413,
        // as the key, which has no entry of its own to go by. The layout gives the small letter
        // and the label shows the capital.
        QTest::newRow("Russian Г") << 30u << 0x413 << QStringLiteral("г")
                                   << R"({"usageCode":458776,"modifiers":["alt","control"]})"
                                   << "Ctrl+Alt+Г";
        // Same physical key as the row above. The script has no capitals, so the label shows the
        // letter as the layout gives it.
        QTest::newRow("Arabic ع") << 30u << 0x639 << QStringLiteral("ع")
                                  << R"({"usageCode":458776,"modifiers":["alt","control"]})"
                                  << "Ctrl+Alt+ع";
    }
    void keysOfTheLayoutInEffect() {
        QFETCH(quint32, scanCode);
        QFETCH(int, qtKey);
        QFETCH(QString, capOfUsage);
        QFETCH(QString, stored);
        QFETCH(QString, label);
        test::FakeKeyboard keyboard;
        // First step of the lookup, scan code to usage code; the labels below are the second,
        // usage code to the layout's name for the key. The recorder is not handed this keyboard,
        // so the fake has to exist before the key is pressed.
        keyboard.usages = {{52u, 0x7001Du}, {30u, 0x70018u}};
        keyboard.labels = {
            {0x7001Du, QStringLiteral("y")}, {0x7001Cu, QStringLiteral("z")}, {0x70018u, capOfUsage}};
        HotkeyRecorder recorder;
        // No start() comes first: a new recorder takes presses as it is.
        QCOMPARE(recorder.keyPressed(qtKey, int(Qt::ControlModifier | Qt::AltModifier), scanCode),
                 HotkeyRecorder::Recorded);
        QCOMPARE(recorder.storedText(), stored);
        QCOMPARE(recorder.label(), label);
        // The part after the last + of the label is the key itself, and it must match the last
        // cap.
        QCOMPARE(recorder.keyCaps().last(), label.section(u'+', -1));
    }

    void labelsFollowALayoutSwitch() {
        test::FakeKeyboard keyboard;
        keyboard.labels = {{0x7001Du, QStringLiteral("y")}};
        HotkeyRecorder recorder;
        recorder.start(QStringLiteral(R"({"usageCode":458781,"modifiers":["control"]})"));
        QCOMPARE(recorder.label(), QStringLiteral("Ctrl+Y"));
        QSignalSpy changed(&recorder, &HotkeyRecorder::recordedChanged);
        // The usage code stays the same and just its name changes from y to z. The recorder has to
        // signal this on its own, as no key was pressed, or the dialog would go on showing the old
        // name.
        keyboard.switchLayout({{0x7001Du, QStringLiteral("z")}});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(recorder.label(), QStringLiteral("Ctrl+Z"));
        // A key the layout types nothing printable on keeps its US cap.
        keyboard.switchLayout({});
        QCOMPARE(recorder.label(), QStringLiteral("Ctrl+Z"));
    }

    // Another program holds the combination: shown, but refused like a bare letter.
    void aCombinationHeldElsewhereIsRefused() {
        test::FakeKeyboard keyboard;
        // Written as usage code and sorted modifiers, so it matches the press of J with Control
        // and Alt below whatever order the mask is read in.
        keyboard.held = {QStringLiteral("458765 alt,control")};
        HotkeyRecorder recorder;
        QCOMPARE(recorder.keyPressed(Qt::Key_J, int(Qt::ControlModifier | Qt::AltModifier)),
                 HotkeyRecorder::Unusable);
        QVERIFY(recorder.hasHotkey());
        // Tells this refusal from that of a bare letter, which gives the same Unusable result.
        QVERIFY(recorder.heldElsewhere());
        QVERIFY(!recorder.acceptable());
        QCOMPARE(recorder.storedText(), QString());
        // K with the same modifiers is not held. The flag belongs to the latest press and has to
        // be cleared by it, without a new start().
        QCOMPARE(recorder.keyPressed(Qt::Key_K, int(Qt::ControlModifier | Qt::AltModifier)),
                 HotkeyRecorder::Recorded);
        QVERIFY(!recorder.heldElsewhere());
    }
};

// The recorder is fed key codes directly, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TestHotkeyRecorder)
#include "tst_hotkeyrecorder.moc"
