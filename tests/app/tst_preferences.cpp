// SPDX-License-Identifier: MIT
#include "app/core/ProcessFlags.h"
#include "app/preferences/InitPreferences.h"
#include "app/preferences/PersistenceService.h"
#include "app/preferences/PersistenceStatePreferences.h"
#include "app/preferences/PreferenceKeys.h"
#include "data/state/PromptUiPreferences.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "tests/app/FakeLanguageControl.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/EventLoopIdle.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

using namespace lw;
using lw::test::awaitTask;

namespace {

// Exercises the preference start-up, the service it returns and the store beneath it, using real
// files in a temporary directory. A test plants a file with serviceWith() or begins with none
// through start(), then looks at the typed readers, the log and the JSON on disk. Changes show in
// memory at once but reach the file later as a batch, so a test awaits the task, lets the event
// loop run or destroys the service before it reads the file. init() empties the directory and
// resets the fake language control between tests and data rows.
const QRegularExpression
    kUuidV4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

// A file that cannot be opened and text that is not a JSON object both give an empty object. A
// failed read therefore shows up as missing keys in the caller's comparisons.
QJsonObject readJson(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Creates the parent directory first, since init() leaves the temporary directory empty. A failed
// open returns from this helper only, with the test marked as failed.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Counts how often a file is written or replaced, as the file system reports it: an atomic
// rewrite renames a new file over the old one.
class FileWrites {
  public:
    // Watches the directory and not the file: a rename puts a new inode under the old name, and a
    // watch on the file itself would stay with the replaced one. The directory must exist by now,
    // and only writes after this point are counted.
    explicit FileWrites(const QString& path) : m_name(QFileInfo(path).fileName().toLocal8Bit()) {
        // Non-blocking, so that the read in count() fails once the queue is empty instead of
        // waiting for another event.
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // IN_MOVED_TO reports the rename of an atomic rewrite, IN_CLOSE_WRITE a write made
        // directly to the file.
        inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    // A copy would share the descriptor and close it a second time.
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;
    ~FileWrites() { ::close(m_fd); }

    // Drains the queued events and returns the total since construction, not since the last call.
    // A test that saw 1 and then causes one more write gets 2.
    int count() {
        // The bytes are read through an inotify_event pointer, so the buffer needs that type's
        // alignment. One read can return several whole events.
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return m_count;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events without a name have len 0. The name comparison leaves out other files in
                // the directory, such as a temporary file before its rename; it stops at the first
                // zero byte, so padding does not matter.
                if (event->len > 0 && m_name == event->name)
                    ++m_count;
                // Events vary in size: len counts the name with its zero padding. A 16-byte header
                // with a name padded to 32 bytes gives a step of 48.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

  private:
    QByteArray m_name;
    int m_fd = -1;
    int m_count = 0;
};

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Records the calls made to it and answers for the writing direction. As a member it outlives
    // the services, which matters because readWindowSide() still depends on it after start-up.
    test::FakeLanguageControl m_language;

    // The store and the device id backup lie in separate directories, so breaking the first leaves
    // the second untouched.
    [[nodiscard]] PreferencePaths paths() const {
        return {m_dir.filePath(QStringLiteral("config/preferences.json")),
                m_dir.filePath(QStringLiteral("data/device_id"))};
    }

    // Clears the first-run flag beforehand, because it outlives a single start; if it is true
    // afterwards, this start set it.
    std::unique_ptr<PersistenceService> start() {
        processFlags().isFirstRun = false;
        return awaitTask(initPreferences(m_language, paths()));
    }

    // Only the store file is planted. The device id backup is absent unless an earlier start in
    // the same test made it.
    std::unique_ptr<PersistenceService> serviceWith(const QByteArray& json) {
        writeFile(paths().storeFile, json);
        return start();
    }

  private Q_SLOTS:
    void init() {
        QVERIFY(m_dir.isValid());
        // This removes the directory itself as well, so it has to be made again before use.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        // The fake lives as long as the test object, so calls and direction from the previous test
        // would otherwise leak into this one.
        m_language.calls.clear();
        m_language.leftToRight = true;
    }

    void firstRunWritesVersionColourAndDeviceId() {
        auto service = start();
        QVERIFY(processFlags().isFirstRun);
        const QJsonObject file = readJson(paths().storeFile);
        QCOMPARE(file.value(QStringLiteral("version")).toInteger(), 1);
        // The value is above 2147483647 and does not fit a signed 32-bit integer, hence
        // toInteger() and the long long literal.
        QCOMPARE(file.value(QStringLiteral("primary_color")).toInteger(), 4278228903ll);
        const QString id = file.value(QStringLiteral("device_id")).toString();
        QVERIFY2(kUuidV4.match(id).hasMatch(), qPrintable(id));
        // Three keys and no more: other defaults come from the readers and are not written to the
        // file.
        QCOMPARE(file.keys().size(), 3);
        // Without a stored locale the device's language is used; storedLocaleIsApplied shows the
        // other case.
        QCOMPARE(m_language.calls, QStringList{QStringLiteral("device")});

        auto again = start();
        QVERIFY(!processFlags().isFirstRun);
        QCOMPARE(again->getOrCreateDeviceId(), id);

        // The device id and the staging fingerprints are nobody else's business: no group or
        // other bits on the files or the preference folder.
        const auto groupOrOther = QFileDevice::Permissions::fromInt(0x0077);
        // In Qt's permission flags the mask 0x0077 covers the group bits (0x0070) and the bits for
        // others (0x0007); the owner's bits are not looked at.
        for (const QString& path :
             {paths().storeFile, paths().deviceIdBackup, QFileInfo(paths().storeFile).absolutePath()})
            QVERIFY2(!(QFileInfo(path).permissions() & groupOrOther), qPrintable(path));
    }

    void storedLocaleIsApplied() {
        serviceWith(R"({"version":1,"locale":"de","device_id":"x"})");
        // The list holds exactly one call, so the device language is not applied first and then
        // replaced.
        QCOMPARE(m_language.calls, QStringList{QStringLiteral("tag:de")});
    }

    void corruptFileIsMovedAsideAndTheDeviceIdSurvives_data() {
        QTest::addColumn<QByteArray>("broken");
        QTest::newRow("truncated json") << QByteArray("{\"version\":1,\"device_id\":\"abc");
        // Valid JSON, but a list at the top level counts as corrupt just like unreadable text.
        QTest::newRow("not an object") << QByteArray("[1,2]");
        // The length is given because the data begins with a zero byte, where a plain C string
        // would end. The 12 bytes include the literal's closing zero.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe garbage", 12);
    }

    void corruptFileIsMovedAsideAndTheDeviceIdSurvives() {
        QFETCH(QByteArray, broken);
        // The service is a temporary and is destroyed at the end of this statement, so it cannot
        // write over the broken file planted next.
        const QString id = start()->getOrCreateDeviceId();
        writeFile(paths().storeFile, broken);

        QList<LogRecord> records;
        LogRoot::setSink([&](const LogRecord& r) { records << r; });
        auto service = start();
        // The lambda refers to the local list, so the sink is cleared before the checks below,
        // which may return early.
        LogRoot::setSink({});

        // The id can only come from the backup. Even the truncated row holds just the start of a
        // different one, "abc".
        QCOMPARE(service->getOrCreateDeviceId(), id);
        QCOMPARE(readJson(paths().storeFile).value(QStringLiteral("device_id")).toString(), id);
        const QStringList aside = QDir(QFileInfo(paths().storeFile).absolutePath())
                                      .entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(QFileInfo(paths().storeFile).absolutePath() + QLatin1Char('/') + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The copy must match byte for byte, so what the user had can still be recovered by hand.
        QCOMPARE(kept.readAll(), broken);
        QVERIFY(std::any_of(records.cbegin(), records.cend(),
                            [](const LogRecord& r) { return r.level == LogLevel::Warning; }));
    }

    void oneValueOfAnUnexpectedKindDropsOnlyThatKey_data() {
        // The store knows booleans, integers, texts, lists of texts and an object of the form
        // {"double": number}. Each row comes close to one of these or is none of them.
        QTest::addColumn<QByteArray>("odd");
        QTest::newRow("object") << QByteArray(R"({"what":1})");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("list with a number") << QByteArray(R"(["a",2])");
        QTest::newRow("double of a text") << QByteArray(R"({"double":"x"})");
    }

    void oneValueOfAnUnexpectedKindDropsOnlyThatKey() {
        QFETCH(QByteArray, odd);
        // The odd value stands between good keys, so the test shows that reading goes on after it.
        // The null row gives "window_width":null,"keep_on_top":true.
        const QByteArray original =
            R"({"version":1,"device_id":"dev-1","theme_mode":"dark","window_width":)" + odd +
            R"(,"keep_on_top":true})";
        writeFile(paths().storeFile, original);

        QList<LogRecord> records;
        LogRoot::setSink([&](const LogRecord& r) { records << r; });
        {
            // The inner block destroys the service while the sink is still set, so anything logged
            // on closing is collected and the file is final before it is read.
            auto service = start();
            QVERIFY(!processFlags().isFirstRun);
            QCOMPARE(service->getOrCreateDeviceId(), QStringLiteral("dev-1"));
            QCOMPARE(service->readThemeMode(), ThemeMode::Dark);
            QCOMPARE(service->readKeepOnTop(), true);
            QCOMPARE(service->readWindowWidth(), std::nullopt);
        }
        LogRoot::setSink({});

        const auto warnings = std::count_if(records.cbegin(), records.cend(), [](const LogRecord& r) {
            return r.level == LogLevel::Warning && r.message.contains(QStringLiteral("\"window_width\""));
        });
        // QCOMPARE needs both sides to have the same type, and count_if on a QList yields
        // qsizetype.
        QCOMPARE(warnings, qsizetype{1});
        // The file as it was is kept beside the store; the store's file lost only that key.
        const QDir dir = QFileInfo(paths().storeFile).absoluteDir();
        const QStringList aside = dir.entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), original);
        const QJsonObject file = readJson(paths().storeFile);
        // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in
        // file order.
        QCOMPARE(file.keys(), (QStringList{"device_id", "keep_on_top", "theme_mode", "version"}));

        // Read again: nothing left to drop, no second copy.
        records.clear();
        LogRoot::setSink([&](const LogRecord& r) { records << r; });
        // The first start already rewrote the store without the odd key, so this one must find
        // nothing to complain about.
        auto again = start();
        LogRoot::setSink({});
        QVERIFY(std::none_of(records.cbegin(), records.cend(),
                             [](const LogRecord& r) { return r.level >= LogLevel::Warning; }));
        QCOMPARE(dir.entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files).size(), 1);
    }

    void removingManyKeysAtOnceWritesTheFileOnce() {
        auto service = serviceWith(R"({"version":1,"device_id":"dev-1"})");
        for (int i = 0; i < 500; ++i)
            service->store().setNow(QStringLiteral("prompt_inputs_p%1").arg(i), QStringLiteral("{}"));
        // Awaiting this last change also brings the 500 queued before it to disk, so the watch
        // below starts on a settled file.
        awaitTask(service->store().set(QStringLiteral("prompt_inputs_live"), QStringLiteral("{}")));

        FileWrites writes(paths().storeFile);
        PersistenceStatePreferences preferences(*service);
        // Only the prompt "live" is still known, so the keys for p0 to p499 go and
        // prompt_inputs_live stays.
        awaitTask(promptui::pruneRememberedInputs(preferences, {QStringLiteral("live")}));
        // The 500 removals must share one rewrite; writing per key would show up as a count in the
        // hundreds.
        QCOMPARE(writes.count(), 1);
        QCOMPARE(readJson(paths().storeFile).keys(),
                 (QStringList{"device_id", "prompt_inputs_live", "version"}));
        QCOMPARE(service->store().keys(), (QStringList{"device_id", "prompt_inputs_live", "version"}));
    }

    void changesAreReadAtOnceAndWrittenOncePerBatch() {
        auto service = serviceWith(R"({"version":1,"device_id":"dev-1"})");
        // Created after the start-up, so that whatever start-up writes is not counted.
        FileWrites writes(paths().storeFile);
        PreferenceStore& store = service->store();
        // These three changes are made without returning to the event loop, which is what lets
        // them fall into one batch.
        store.setNow(prefkeys::keepOnTop, true);
        store.setNow(prefkeys::windowWidth, 520.0);
        store.removeNow(prefkeys::version);
        // The readers answer from memory; the file has not been rewritten at this point.
        QCOMPARE(service->readKeepOnTop(), true);
        QCOMPARE(service->readWindowWidth(), std::optional<double>(520.0));
        QVERIFY(!store.contains(prefkeys::version));
        // QTRY_COMPARE runs the event loop while it waits, and that gives the deferred write its
        // chance. A double is stored wrapped, as {"double":520}.
        QTRY_COMPARE(readJson(paths().storeFile)
                         .value(QStringLiteral("window_width"))
                         .toObject()
                         .value("double")
                         .toDouble(),
                     520.0);
        // Lets any further queued write happen first; otherwise a surplus one could arrive after
        // the count was taken.
        test::processEventsUntilIdle();
        QCOMPARE(writes.count(), 1);
        QCOMPARE(readJson(paths().storeFile).keys(),
                 (QStringList{"device_id", "keep_on_top", "window_width"}));

        // An awaited change completes with the file holding it.
        awaitTask(store.set(prefkeys::edgeTrigger, true));
        QCOMPARE(readJson(paths().storeFile).value(QStringLiteral("edge_trigger")).toBool(), true);
        // The count is cumulative: one write for the batch and one for the awaited change.
        QCOMPARE(writes.count(), 2);
    }

    void pendingChangesAreWrittenWhenTheStoreCloses() {
        {
            auto service = serviceWith(R"({"version":1,"device_id":"dev-1"})");
            // No event loop runs between the change and the end of the store, as at quit.
            service->store().setNow(prefkeys::windowWidth, 544.0);
            // A removal is pending as well as a set, so closing has to flush both kinds of change.
            service->store().removeNow(prefkeys::version);
        }
        const QJsonObject file = readJson(paths().storeFile);
        QCOMPARE(file.value(QStringLiteral("window_width")).toObject().value("double").toDouble(), 544.0);
        QVERIFY(!file.contains(QStringLiteral("version")));
    }

    void valueKindsSurviveTheFile() {
        {
            auto service = start();
            PreferenceStore& store = service->store();
            // 480.0 and 480 look the same as plain JSON numbers. The double wrapper keeps them
            // apart, so "d" and "i" must come back as different types.
            awaitTask(store.set(QStringLiteral("d"), 480.0));
            awaitTask(store.set(QStringLiteral("i"), qint64{480}));
            // This is 2^53 + 1, which a double cannot hold; passing through one would give
            // 9007199254740992.
            awaitTask(store.set(QStringLiteral("big"), qint64{9007199254740993}));
            // An empty list has to stay distinct from an absent key, since some readers give a
            // default only for the latter.
            awaitTask(store.set(QStringLiteral("empty"), QStringList{}));
            awaitTask(store.set(QStringLiteral("b"), false));
            awaitTask(store.set(QStringLiteral("s"), QStringLiteral("ü")));
        }
        auto service = start();
        const PreferenceStore& store = service->store();
        QVERIFY(std::holds_alternative<double>(*store.value(QStringLiteral("d"))));
        QVERIFY(std::holds_alternative<qint64>(*store.value(QStringLiteral("i"))));
        QCOMPARE(store.getInt(QStringLiteral("big")), qint64{9007199254740993});
        QCOMPARE(store.getStringList(QStringLiteral("empty")), QStringList{});
        QCOMPARE(store.getBool(QStringLiteral("b")), false);
        QCOMPARE(store.getString(QStringLiteral("s")), QStringLiteral("ü"));
    }

    // The file is written member by member (each one once after it changed), in the very
    // form a QJsonDocument of the whole object takes.
    void fileTextIsWhatTheJsonWriterGives() {
        PreferenceStore store(m_dir.filePath(QStringLiteral("form.json")));
        // The empty store is a case of its own, with no members to join.
        QCOMPARE(store.toJson(), QJsonDocument(QJsonObject()).toJson(QJsonDocument::Indented));
        // Combines non-ASCII text, a quote and a lone high surrogate, which is not valid UTF-16.
        // It serves as key and as value, so both paths must encode it as Qt does.
        const QString wide = QStringLiteral("Grüße ✓ \"") + QChar(0xD800);
        // The keys are set out of order on purpose: the text must follow the sorted order that
        // QJsonObject gives.
        store.setNow(QStringLiteral("d"), 480.0);
        store.setNow(QStringLiteral("i"), qint64{-7});
        store.setNow(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("\"q\"")});
        store.setNow(QStringLiteral("empty"), QStringList{});
        store.setNow(QStringLiteral("b"), true);
        // Has characters that JSON must escape: quotes, a backslash, a tab and a control
        // character.
        store.setNow(QStringLiteral("ascii"), QStringLiteral("{\"p1\":\"x\\y\tz\u0001\"}"));
        store.setNow(wide, wide);
        QJsonObject expected{
            {QStringLiteral("d"), QJsonObject{{QStringLiteral("double"), 480.0}}},
            {QStringLiteral("i"), qint64{-7}},
            {QStringLiteral("list"), QJsonArray{QStringLiteral("a"), QStringLiteral("\"q\"")}},
            {QStringLiteral("empty"), QJsonArray{}},
            {QStringLiteral("b"), true},
            {QStringLiteral("ascii"), QStringLiteral("{\"p1\":\"x\\y\tz\u0001\"}")},
            {wide, wide}};
        QCOMPARE(store.toJson(), QJsonDocument(expected).toJson(QJsonDocument::Indented));
        // Everything has been turned into text once by now. Changing one member and removing
        // another shows that no earlier text for them is reused.
        store.setNow(QStringLiteral("ascii"), QStringLiteral("changed"));
        store.removeNow(QStringLiteral("b"));
        expected.insert(QStringLiteral("ascii"), QStringLiteral("changed"));
        expected.remove(QStringLiteral("b"));
        QCOMPARE(store.toJson(), QJsonDocument(expected).toJson(QJsonDocument::Indented));
    }

    void readersGiveDefaultsWhenAbsent() {
        // The file has just the two keys that no reader below asks for, so each value comes from a
        // default.
        auto s = serviceWith(R"({"version":1,"device_id":"x"})");
        QCOMPARE(s->readThemeMode(), ThemeMode::System);
        // The colour is written by a first run only; an existing file without it reads as none.
        QCOMPARE(s->readPrimaryColor(), std::nullopt);
        QCOMPARE(s->readLocale(), std::nullopt);
        QCOMPARE(s->readAutostart(), false);
        QCOMPARE(s->readKeepOnTop(), false);
        // True because init() set the fake to left-to-right; windowSideFollowsWritingDirection
        // covers the opposite.
        QCOMPARE(s->readWindowSide(), true);
        QCOMPARE(s->readEdgeTrigger(), false);
        QCOMPARE(s->readSlideAnimation(), true);
        QCOMPARE(s->readShowHideHotkey(),
                 QStringLiteral(R"({"usageCode":458771,"modifiers":["meta","shift"]})"));
        QCOMPARE(s->readNewOnTop(), true);
        QCOMPARE(s->readExpandDef(), true);
        QCOMPARE(s->readRememberInputs(), true);
        QCOMPARE(s->readHideTopBarOnScroll(), false);
        QCOMPARE(s->readHideBottomBarOnScroll(), true);
        QCOMPARE(s->aiServiceNames(), (QStringList{QStringLiteral("ChatGPT"), QStringLiteral("Perplexity")}));
        QCOMPARE(s->readWindowWidth(), std::nullopt);
    }

    void storedValuesAreRead_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("expected");
        // "Bard" is not among the known names and the second "Claude" is a repeat. Both go, and
        // the rest keep their stored order.
        QTest::newRow("ai names filtered and de-duplicated")
            << QByteArray(R"({"ai_engines":["Claude","Bard","Claude","ChatGPT"]})") << "ai"
            << "Claude,ChatGPT";
        // Only an absent key gives ChatGPT and Perplexity; a user who switched everything off
        // keeps an empty list.
        QTest::newRow("stored empty ai list stays empty") << QByteArray(R"({"ai_engines":[]})") << "ai"
                                                          << "";
        QTest::newRow("locale zh-Hant") << QByteArray(R"({"locale":"zh-Hant"})") << "locale"
                                        << "zh-Hant";
        QTest::newRow("locale pt-BR is none") << QByteArray(R"({"locale":"pt-BR"})") << "locale"
                                              << "none";
        // The tag must match a supported one exactly: "zh" is not widened to a variant such as
        // zh-Hant.
        QTest::newRow("locale zh is none") << QByteArray(R"({"locale":"zh"})") << "locale"
                                           << "none";
        QTest::newRow("locale hostile path is none") << QByteArray(R"({"locale":"../x"})") << "locale"
                                                     << "none";
        QTest::newRow("theme dark") << QByteArray(R"({"theme_mode":"dark"})") << "theme"
                                    << "dark";
        // Names are compared with case, and an unknown one falls back to the system theme.
        QTest::newRow("theme Dark reads as system") << QByteArray(R"({"theme_mode":"Dark"})") << "theme"
                                                    << "system";
        QTest::newRow("colour channels") << QByteArray(R"({"primary_color":4278228903})") << "color"
                                         << "ff0097a7";
        // 4294967296 is 2^32, one more than the largest 32-bit colour value, ffffffff.
        QTest::newRow("colour out of range")
            << QByteArray(R"({"version":1,"primary_color":4294967296})") << "color"
            << "none";
        QTest::newRow("width as double") << QByteArray(R"({"window_width":{"double":512.5}})") << "width"
                                         << "512.5";
    }

    void storedValuesAreRead() {
        QFETCH(QByteArray, json);
        QFETCH(QString, reader);
        QFETCH(QString, expected);
        auto s = serviceWith(json);
        // Each branch turns its reader's result into text, so one column can hold all expected
        // values. A new row must use one of the five reader names, or this stays empty; for width,
        // an absent value would read as -1.
        QString actual;
        if (reader == QStringLiteral("ai"))
            actual = s->aiServiceNames().join(QLatin1Char(','));
        else if (reader == QStringLiteral("locale"))
            actual = s->readLocale() ? appLocaleTag(*s->readLocale()) : QStringLiteral("none");
        else if (reader == QStringLiteral("theme"))
            actual = themeModeName(s->readThemeMode());
        else if (reader == QStringLiteral("color"))
            actual =
                s->readPrimaryColor() ? QString::number(*s->readPrimaryColor(), 16) : QStringLiteral("none");
        else if (reader == QStringLiteral("width"))
            actual = QString::number(s->readWindowWidth().value_or(-1));
        QCOMPARE(actual, expected);
    }

    void windowSideFollowsWritingDirection() {
        m_language.leftToRight = false;
        auto s = serviceWith(R"({"version":1})");
        QCOMPARE(s->readWindowSide(), false);
        // Switched after start-up on purpose: the default is worked out at each read, not fixed
        // when the service is made.
        m_language.leftToRight = true;
        QCOMPARE(s->readWindowSide(), true);
        // A stored value wins over the direction, which would give true here.
        awaitTask(s->writeBool(prefkeys::windowSide, false));
        QCOMPARE(s->readWindowSide(), false);
    }

    void aiServiceSwitches() {
        auto s = serviceWith(R"({"version":1})");
        // The key is absent, so the switch starts from the default pair and appends to it, rather
        // than storing Grok alone.
        awaitTask(s->writeAiServiceEnabled(QStringLiteral("Grok"), true));
        QCOMPARE(s->aiServiceNames(), (QStringList{QStringLiteral("ChatGPT"), QStringLiteral("Perplexity"),
                                                   QStringLiteral("Grok")}));
        awaitTask(s->writeAiServiceEnabled(QStringLiteral("ChatGPT"), false));
        // Read from the store directly, to show that the shortened list itself was saved.
        QCOMPARE(s->store().getStringList(prefkeys::aiEngines),
                 (QStringList{QStringLiteral("Perplexity"), QStringLiteral("Grok")}));
    }

    void emptyDeviceIdIsReplacedOnceAndKept() {
        auto s = serviceWith(R"({"version":1,"device_id":""})");
        // An empty id counts as missing. The second call must return the same new id, so it has to
        // be stored and not made afresh each time.
        const QString first = s->getOrCreateDeviceId();
        QVERIFY(kUuidV4.match(first).hasMatch());
        QCOMPARE(s->getOrCreateDeviceId(), first);
        QCOMPARE(s->getOrCreateActiveUserId(), first);
        // The active user id starts out as the device id and is then saved under its own key.
        QCOMPARE(s->store().getString(prefkeys::activeUserId), first);
    }

    void primaryColorNoneRemovesTheKey() {
        auto s = serviceWith(R"({"version":1,"primary_color":4278228903})");
        // No colour is expressed by removing the key, not by storing a null, which the store would
        // drop as an unexpected kind.
        awaitTask(s->writePrimaryColor(std::nullopt));
        QVERIFY(!readJson(paths().storeFile).contains(QStringLiteral("primary_color")));
        // The next start must not put the first-run colour back, since the file already exists.
        QCOMPARE(start()->readPrimaryColor(), std::nullopt);
    }

    void unwritableStoreFailsTheWriteButKeepsMemory() {
        auto s = serviceWith(R"({"version":1})");
        // A directory where the file should be: the atomic write cannot commit.
        QFile::remove(paths().storeFile);
        // mkpath makes the store file's own path a directory. The next init() clears it away with
        // everything else.
        QVERIFY(QDir().mkpath(paths().storeFile));
        QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(s->writeBool(prefkeys::autostart, true)));
        // The failed write is reported through the awaited task, but the new value is not rolled
        // back in memory.
        QCOMPARE(s->readAutostart(), true);
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
