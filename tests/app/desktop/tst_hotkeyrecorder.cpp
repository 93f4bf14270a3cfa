// SPDX-License-Identifier: MIT
#include "app/desktop/HotkeyRecorder.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lw;

namespace {

const QString kDefault = QStringLiteral(R"({"usageCode":458771,"modifiers":["meta","shift"]})");

#ifdef Q_OS_MACOS
// Qt on macOS names Command Control.
constexpr int kCommand = Qt::ControlModifier;
const QString kMetaCap = QStringLiteral("⌘");
const QString kShiftCap = QStringLiteral("⇧");
#else
constexpr int kCommand = Qt::MetaModifier;
const QString kMetaCap = QStringLiteral("Super");
const QString kShiftCap = QStringLiteral("Shift");
#endif

} // namespace

class TestHotkeyRecorder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each press starts from the default hotkey; "stored" is the recording afterwards.
    void keyPress_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("stored");
        const int shift = Qt::ShiftModifier;
        QTest::newRow("Escape alone cancels and keeps the recording")
            << int(Qt::Key_Escape) << 0 << int(HotkeyRecorder::Cancel) << kDefault;
        QTest::newRow("Escape on the keypad cancels too")
            << int(Qt::Key_Escape) << int(Qt::KeypadModifier) << int(HotkeyRecorder::Cancel) << kDefault;
        QTest::newRow("Control+Escape is a hotkey")
            << int(Qt::Key_Escape) << int(Qt::ControlModifier) << int(HotkeyRecorder::Recorded)
            << R"({"usageCode":458793,"modifiers":["control"]})";
        QTest::newRow("Shift alone is ignored") << int(Qt::Key_Shift) << shift << int(HotkeyRecorder::Ignored) << kDefault;
        QTest::newRow("Meta alone is ignored")
            << int(Qt::Key_Meta) << int(Qt::MetaModifier) << int(HotkeyRecorder::Ignored) << kDefault;
        QTest::newRow("a media key is ignored") << int(Qt::Key_MediaPlay) << 0 << int(HotkeyRecorder::Ignored) << kDefault;
        QTest::newRow("a plain key") << int(Qt::Key_F5) << 0 << int(HotkeyRecorder::Recorded)
                                     << R"({"usageCode":458814,"modifiers":[]})";
        QTest::newRow("a lower-case letter") << int('k') << int(Qt::AltModifier) << int(HotkeyRecorder::Recorded)
                                             << R"({"usageCode":458766,"modifiers":["alt"]})";
        // Shift changes what Qt reports, not the physical key.
        QTest::newRow("Shift+1 arrives as !") << int(Qt::Key_Exclam) << (shift | kCommand)
                                              << int(HotkeyRecorder::Recorded)
                                              << R"({"usageCode":458782,"modifiers":["meta","shift"]})";
        QTest::newRow("Shift+= arrives as +") << int(Qt::Key_Plus) << shift << int(HotkeyRecorder::Recorded)
                                              << R"({"usageCode":458798,"modifiers":["shift"]})";
        QTest::newRow("Shift+Tab arrives as Backtab") << int(Qt::Key_Backtab) << shift << int(HotkeyRecorder::Recorded)
                                                      << R"({"usageCode":458795,"modifiers":["shift"]})";
        QTest::newRow("a symbol without Shift is no key of the table")
            << int(Qt::Key_Exclam) << 0 << int(HotkeyRecorder::Ignored) << kDefault;
        QTest::newRow("Command+Shift+P") << int(Qt::Key_P) << (shift | kCommand) << int(HotkeyRecorder::Recorded)
                                         << kDefault;
    }
    void keyPress() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, result);
        QFETCH(QString, stored);
        HotkeyRecorder recorder;
        recorder.start(kDefault);
        QSignalSpy changed(&recorder, &HotkeyRecorder::recordedChanged);
        QCOMPARE(int(recorder.keyPressed(key, modifiers)), result);
        QCOMPARE(recorder.storedText(), stored);
        QCOMPARE(changed.count(), result == HotkeyRecorder::Recorded ? 1 : 0);
        QVERIFY(recorder.hasHotkey());
    }

    // OK is enabled exactly while there is a recording.
    void confirmNeedsARecording_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("not JSON") << "{nope" << false;
        QTest::newRow("usage code of no key") << R"({"usageCode":1})" << false;
        QTest::newRow("the current hotkey") << kDefault << true;
    }
    void confirmNeedsARecording() {
        QFETCH(QString, initial);
        QFETCH(bool, enabled);
        HotkeyRecorder recorder;
        recorder.start(initial);
        QCOMPARE(recorder.hasHotkey(), enabled);
        QCOMPARE(recorder.storedText(), enabled ? initial : QString());
        // Presses that record nothing do not enable it.
        recorder.keyPressed(Qt::Key_Control, Qt::ControlModifier);
        recorder.keyPressed(Qt::Key_Escape, 0);
        QCOMPARE(recorder.hasHotkey(), enabled);
        QVERIFY(recorder.keyPressed(Qt::Key_Space, Qt::ControlModifier) == HotkeyRecorder::Recorded);
        QVERIFY(recorder.hasHotkey());
    }

    void keyCaps_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("caps");
        QTest::newRow("the default") << kDefault << QStringList{kMetaCap, kShiftCap, "P"};
        QTest::newRow("unusable text shows the default") << "[]" << QStringList{kMetaCap, kShiftCap, "P"};
        QTest::newRow("modifiers in the stored order")
            << R"({"usageCode":458771,"modifiers":["shift","meta"]})" << QStringList{kShiftCap, kMetaCap, "P"};
        // A key whose label holds the separator of the text label stays one cap.
        QTest::newRow("symbol key") << R"({"usageCode":458798,"modifiers":["control"]})"
                                    << QStringList{QStringLiteral("Ctrl"), "="};
        QTest::newRow("arrow key") << R"({"usageCode":458831,"modifiers":[]})" << QStringList{QStringLiteral("→")};
    }
    void keyCaps() {
        QFETCH(QString, stored);
        QFETCH(QStringList, caps);
#ifdef Q_OS_MACOS
        if (caps.contains(QStringLiteral("Ctrl")))
            caps.replace(caps.indexOf(QStringLiteral("Ctrl")), QStringLiteral("⌃"));
#endif
        HotkeyRecorder recorder;
        QCOMPARE(recorder.settingKeyCaps(stored), caps);
        recorder.start(stored);
        if (recorder.hasHotkey())
            QCOMPARE(recorder.keyCaps(), caps);
    }
};

QTEST_GUILESS_MAIN(TestHotkeyRecorder)
#include "tst_hotkeyrecorder.moc"
