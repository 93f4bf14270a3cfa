// SPDX-License-Identifier: MIT
#include "app/preferences/InitPreferences.h"
#include "app/preferences/PersistenceService.h"
#include "app/preferences/PreferenceKeys.h"
#include "app/preferences/SettingsEffects.h"
#include "app/preferences/SettingsNotifier.h"
#include "engine/Errors.h"
#include "tests/app/FakeLanguageControl.h"
#include "tests/support/AwaitTask.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lw;
using lw::test::awaitTask;

namespace {

// Takes the place of the system side of the settings. Each effect appends one line to `calls` and
// finishes without awaiting anything, so a test can compare which effects ran, with what arguments
// and in what order.
class RecordingEffects final : public SettingsEffects {
  public:
    // An entry is the effect's name and its arguments, joined by colons. Booleans come out as 1 or
    // 0: applyEdgeTrigger(true, false) gives "edge:1:0".
    QStringList calls;
    QCoro::Task<void> switchLanguage(std::optional<AppLocale> locale) override {
        // A missing locale is recorded as "device", which keeps it apart from a language tag.
        calls << QStringLiteral("language:") + (locale ? appLocaleTag(*locale) : QStringLiteral("device"));
        co_return;
    }
    QCoro::Task<void> applyWindowGeometry(bool animate) override {
        calls << QStringLiteral("geometry:%1").arg(animate);
        co_return;
    }
    QCoro::Task<void> applyEdgeTrigger(bool enabled, bool right) override {
        calls << QStringLiteral("edge:%1:%2").arg(enabled).arg(right);
        co_return;
    }
    // Refuses the combinations in `refusedHotkeys`, as a system where another program
    // holds them does.
    QCoro::Task<bool> applyHotkeySetting(QString text, std::function<bool()>) override {
        // Recorded before the refusal is decided, so a refused attempt shows in `calls` too.
        calls << QStringLiteral("hotkey:") + text;
        co_return !refusedHotkeys.contains(text);
    }
    // Entries are compared with the whole hotkey text, so they must be spelled exactly as the
    // notifier passes it, modifiers in sorted order.
    QStringList refusedHotkeys;
};

// A state with the optional colour and locale both set, so that a copy which loses one of them is
// noticed.
SettingsState sample() {
    SettingsState s;
    s.primaryColor = 0xFF123456u;
    s.locale = AppLocale::de;
    s.showHideHotkey = QStringLiteral("{}");
    s.aiEngines = {QStringLiteral("ChatGPT"), QStringLiteral("Perplexity")};
    return s;
}

} // namespace

// Runs SettingsNotifier over real preference files in a temporary folder, with only the language
// control and the effects replaced. Each notifier test makes its own notifier and checks up to
// four results of a setter: the `changed` signal, the state, the stored value and the recorded
// effects.
class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before m_persistence, which is made with it, and so destroyed after it.
    test::FakeLanguageControl m_language;
    std::unique_ptr<PersistenceService> m_persistence;
    RecordingEffects m_effects;

  private Q_SLOTS:
    // Qt Test calls this before each test function, so each one starts from a profile with no
    // stored files.
    void init() {
        // This removes the folder itself as well as its contents. The previous test's service is
        // still alive here and goes only when the new one is assigned.
        QDir(m_dir.path()).removeRecursively();
        m_persistence = awaitTask(initPreferences(
            m_language, {m_dir.filePath(QStringLiteral("p.json")), m_dir.filePath(QStringLiteral("id"))}));
        // The fixture object is shared by all test functions, so what an earlier one recorded or
        // refused has to be dropped.
        m_effects.calls.clear();
        m_effects.refusedHotkeys.clear();
    }

    void copyWith() {
        const SettingsState s = sample();
        QCOMPARE(settingsCopyWith(s, {}), s);

        // A separate list with equal contents must give an equal state, while the same names in
        // another order must not.
        SettingsChanges sameNames;
        sameNames.aiEngines = QStringList{QStringLiteral("ChatGPT"), QStringLiteral("Perplexity")};
        QCOMPARE(settingsCopyWith(s, sameNames), s);
        SettingsChanges reordered;
        reordered.aiEngines = QStringList{QStringLiteral("Perplexity"), QStringLiteral("ChatGPT")};
        QVERIFY(settingsCopyWith(s, reordered) != s);

        SettingsChanges clearColour;
        // An explicitly empty colour counts as a change, unlike a field left unset: here
        // 0xFF123456 becomes nullopt, while `other` below leaves it as it was.
        clearColour.primaryColor = std::optional<quint32>();
        QCOMPARE(settingsCopyWith(s, clearColour).primaryColor, std::nullopt);
        SettingsChanges other;
        other.keepOnTop = true;
        const SettingsState changed = settingsCopyWith(s, other);
        QCOMPARE(changed.primaryColor, s.primaryColor);
        QCOMPARE(changed.locale, s.locale);
        QVERIFY(changed.keepOnTop);
        QVERIFY(!s.keepOnTop);
        // States that compare equal must hash equal, or lookups in hashed containers would miss
        // them.
        QVERIFY(qHash(settingsCopyWith(s, sameNames)) == qHash(s));
    }

    void textAndMapForms() {
        const SettingsState s = sample();
        const QString text = s.toString();
        QVERIFY(text.startsWith(QStringLiteral("SettingsState(themeMode: ")));
        QVERIFY(text.endsWith(QStringLiteral("aiEngines: [ChatGPT, Perplexity])")));
        QCOMPARE(SettingsState::fromMap(s.toMap()), s);
        // A map lacking a key is rejected with FormatError, not filled up with a default.
        QVariantMap missing = s.toMap();
        missing.remove(QStringLiteral("aiEngines"));
        QVERIFY_THROWS_EXCEPTION(FormatError, SettingsState::fromMap(missing));
    }

    void setterWritesThenPublishesOnce() {
        SettingsNotifier notifier(*m_persistence, m_effects);
        QSignalSpy spy(&notifier, &SettingsNotifier::changed);
        bool storedWhenPublished = false;
        // The slot runs inside the emission, on the same thread, so the flag becomes true only if
        // the value was stored before the signal.
        connect(&notifier, &SettingsNotifier::changed, this,
                [&] { storedWhenPublished = m_persistence->store().getBool(prefkeys::keepOnTop) == true; });
        awaitTask(notifier.setKeepOnTop(true));
        QCOMPARE(spy.count(), 1);
        QVERIFY(storedWhenPublished);
        // Setting the value it already has publishes nothing, so the count stays at 1.
        awaitTask(notifier.setKeepOnTop(true));
        QCOMPARE(spy.count(), 1);
    }

    void windowSideUnchangedDoesNothing() {
        SettingsNotifier notifier(*m_persistence, m_effects);
        QSignalSpy spy(&notifier, &SettingsNotifier::changed);
        awaitTask(notifier.setWindowOnRight(notifier.state().windowOnRight));
        QCOMPARE(spy.count(), 0);
        // The unchanged value isn't written either: the key stays absent.
        QVERIFY(!m_persistence->store().contains(prefkeys::windowSide));
        QVERIFY(m_effects.calls.isEmpty());

        awaitTask(notifier.setWindowOnRight(false));
        QCOMPARE(spy.count(), 1);
        // Moving the side animates the window first and then places the edge trigger anew, here
        // switched off and on the left.
        QCOMPARE(m_effects.calls, (QStringList{QStringLiteral("geometry:1"), QStringLiteral("edge:0:0")}));
    }

    void edgeTriggerFollowUp() {
        SettingsNotifier notifier(*m_persistence, m_effects);
        // Leaves the default right side, so that the 0 in "edge:1:0" shows the trigger uses the
        // current side.
        awaitTask(notifier.setWindowOnRight(false));
        m_effects.calls.clear();
        awaitTask(notifier.setEdgeTrigger(true));
        QCOMPARE(m_effects.calls, QStringList{QStringLiteral("edge:1:0")});
    }

    void aiEngineSwitch() {
        SettingsNotifier notifier(*m_persistence, m_effects);
        QSignalSpy spy(&notifier, &SettingsNotifier::changed);
        awaitTask(notifier.setAiEngineEnabled(QStringLiteral("Grok"), true));
        const QStringList expected{QStringLiteral("ChatGPT"), QStringLiteral("Perplexity"),
                                   QStringLiteral("Grok")};
        QCOMPARE(notifier.state().aiEngines, expected);
        QCOMPARE(m_persistence->store().getStringList(prefkeys::aiEngines), expected);
        // Enabling an engine twice neither publishes again nor adds a second entry.
        awaitTask(notifier.setAiEngineEnabled(QStringLiteral("Grok"), true));
        QCOMPARE(spy.count(), 1);
    }

    void localeNoneFollowsDeviceAndRemovesKey() {
        SettingsNotifier notifier(*m_persistence, m_effects);
        awaitTask(notifier.changeLocaleSetting(AppLocale::uk));
        QCOMPARE(m_persistence->store().getString(prefkeys::locale), QStringLiteral("uk"));
        // No locale is stored as an absent key, and the effect still runs, with no locale.
        awaitTask(notifier.changeLocaleSetting(std::nullopt));
        QVERIFY(!m_persistence->store().contains(prefkeys::locale));
        QCOMPARE(notifier.state().locale, std::nullopt);
        QCOMPARE(m_effects.calls,
                 (QStringList{QStringLiteral("language:uk"), QStringLiteral("language:device")}));
    }

    void hotkeyModifiersAreSorted() {
        SettingsNotifier notifier(*m_persistence, m_effects);
        awaitTask(notifier.setShowHideHotkey(
            {458771, {QStringLiteral("shift"), QStringLiteral("meta")}, QStringLiteral("id")}));
        // The modifiers went in as shift, meta and come out sorted. Store and effect get the same
        // text, without the third field, "id".
        const QString expected = QStringLiteral(R"({"usageCode":458771,"modifiers":["meta","shift"]})");
        QCOMPARE(m_persistence->readShowHideHotkey(), expected);
        QCOMPARE(m_effects.calls, QStringList{QStringLiteral("hotkey:") + expected});
        m_effects.calls.clear();
        // A page that is gone by now still gets the hotkey it asked for.
        const QString altQ = QStringLiteral(R"({"usageCode":458772,"modifiers":["alt"]})");
        awaitTask(notifier.setShowHideHotkey({458772, {QStringLiteral("alt")}, {}}, [] { return false; }));
        QCOMPARE(m_effects.calls, QStringList{QStringLiteral("hotkey:") + altQ});
        QCOMPARE(m_persistence->readShowHideHotkey(), altQ);
    }

    // The new combination is tried before it is stored: a refused one changes nothing.
    void refusedHotkeyIsNotStored() {
        SettingsNotifier notifier(*m_persistence, m_effects);
        const QString before = notifier.state().showHideHotkey;
        const QString refused = QStringLiteral(R"({"usageCode":458814,"modifiers":["alt","control"]})");
        m_effects.refusedHotkeys = {refused};
        QSignalSpy spy(&notifier, &SettingsNotifier::changed);
        awaitTask(
            notifier.setShowHideHotkey({458814, {QStringLiteral("control"), QStringLiteral("alt")}, {}}));
        // A single entry: after a refusal the earlier hotkey isn't registered again.
        QCOMPARE(m_effects.calls, QStringList{QStringLiteral("hotkey:") + refused});
        QCOMPARE(spy.count(), 0);
        QCOMPARE(notifier.state().showHideHotkey, before);
        QCOMPARE(m_persistence->readShowHideHotkey(), before);
    }

    void dynamicColourToggle() {
        SettingsNotifier notifier(*m_persistence, m_effects);
        QCOMPARE(notifier.state().primaryColor, std::optional<quint32>(prefkeys::defaultAccentColor));
        awaitTask(notifier.toggleDynamicColor());
        QCOMPARE(notifier.state().primaryColor, std::nullopt);
        // Toggling goes between no colour and the default accent, so a second toggle ends where
        // the test began.
        awaitTask(notifier.toggleDynamicColor());
        QCOMPARE(notifier.state().primaryColor, std::optional<quint32>(prefkeys::defaultAccentColor));
    }

    void failedWriteLeavesStateAndSkipsFollowUp() {
        SettingsNotifier notifier(*m_persistence, m_effects);
        QSignalSpy spy(&notifier, &SettingsNotifier::changed);
        QFile::remove(m_dir.filePath(QStringLiteral("p.json")));
        // A folder in the file's place makes the write fail. The file has to go first, since
        // mkpath can't create a folder over it.
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("p.json"))));
        QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(notifier.setEdgeTrigger(true)));
        QCOMPARE(spy.count(), 0);
        QVERIFY(!notifier.state().edgeTrigger);
        // Effects follow a successful write, so a failed one leaves none.
        QVERIFY(m_effects.calls.isEmpty());
    }

    // The new hotkey was registered before the write failed: the stored one goes back.
    void failedHotkeyWriteRegistersTheStoredOneAgain() {
        SettingsNotifier notifier(*m_persistence, m_effects);
        const QString before = notifier.state().showHideHotkey;
        QSignalSpy spy(&notifier, &SettingsNotifier::changed);
        QFile::remove(m_dir.filePath(QStringLiteral("p.json")));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("p.json"))));
        QVERIFY_THROWS_EXCEPTION(
            StateError, awaitTask(notifier.setShowHideHotkey({458772, {QStringLiteral("alt")}, {}})));
        QCOMPARE(spy.count(), 0);
        // The order matters: the stored hotkey is registered last and so is the one left in force.
        QCOMPARE(m_effects.calls,
                 (QStringList{QStringLiteral(R"(hotkey:{"usageCode":458772,"modifiers":["alt"]})"),
                              QStringLiteral("hotkey:") + before}));
    }
};

// Creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
