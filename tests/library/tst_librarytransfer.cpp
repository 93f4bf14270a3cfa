// SPDX-License-Identifier: MIT
// The JSON export and import over a real library file: the file format against a
// golden file, the import's checks and messages, the drop rules, and what the import
// leaves behind when it fails.
#include "data/state/ImportProgress.h"
#include "engine/Errors.h"
#include "library/LibraryFiles.h"
#include "library/LibraryTransfer.h"
#include "library/rules/ExportFormat.h"
#include "library/rules/ImportParser.h"
#include "tests/library/LibraryFixture.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using namespace lw::test;

namespace {

// The directory is compiled in, and the literals join into one path at compile time.
const QString kGolden = QStringLiteral(LW_TEST_DATA_DIR "/export-golden.json");

// A file that cannot be opened reads as empty, so its absence shows up as a failed comparison with
// the bytes expected.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Truncates, so a shorter text leaves no tail of an earlier one. A failed check here marks the
// test as failed but returns only from this helper; the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The import of one category and one prompt with the given replacements of their JSON.
QByteArray fileWith(const QString& category, const QString& prompt) {
    return (u"{\"categories\": ["_s + category + u"], \"prompts\": ["_s + prompt + u"]}"_s).toUtf8();
}

// The error rows below edit this text by exact replacement, so its spacing, key order and commas
// matter: a replacement that finds nothing would leave the JSON valid and the row would test
// nothing.
const QString kCategory =
    u"{\"id\": \"c1\", \"originId\": \"c1\", \"name\": \"One\", \"color\": 1, \"icon\": 2}"_s;
// Replacing p1 changes id and originId together, which is how the tests below make many prompts
// with distinct ids.
const QString kPrompt =
    u"{\"id\": \"p1\", \"originId\": \"p1\", \"title\": \"T\", \"prompt\": \"P\", \"categoryId\": \"c1\", "
    "\"timestamp\": \"2024-01-01T00:00:00Z\"}"_s;

// Records of a library with every kind of row: a linked sample category and prompt,
// texts that need escaping, and trashed rows with milli- and microseconds.
struct FixtureRows {
    // Writes straight to the database, past the holders, so it has to run before they load their
    // rows.
    static void insert(StateFixture& s) {
        const QString d = LibraryFixture::device;
        PromptCategoriesLocalCompanion mine;
        mine.id = u"c-mine"_s;
        mine.userId = d;
        // A row of the user's own has its id as origin; the sample rows below carry a "sample:"
        // key there instead.
        mine.originId = u"c-mine"_s;
        mine.name = u"Mine \"quoted\" é"_s;
        mine.color = 0x112233;
        mine.icon = 983627;
        mine.createdAt = StateFixture::at(u"2024-03-01T08:00:00Z"_s);
        mine.updatedAt = mine.createdAt;
        mine.sortOrder = 0;
        awaitTask(s.db->insert(mine));
        // Linked to the catalogue by its origin, so the name shown follows the current language.
        s.insertCategory<PromptCategoriesLocalCompanion>(u"c-writing"_s, d, 1, std::nullopt,
                                                         u"sample:writing"_s);
        // Trashed at half a second past the minute, so the fraction has to come through the export
        // and the import.
        s.insertCategory<PromptCategoriesLocalCompanion>(u"c-old"_s, d, 2,
                                                         StateFixture::at(u"2024-05-02T10:00:00.5Z"_s));

        PromptEntriesLocalCompanion p1;
        p1.id = u"p1"_s;
        p1.userId = d;
        p1.originId = u"p1"_s;
        p1.categoryId = u"c-mine"_s;
        // Tab and backslash must be escaped in JSON while the slash need not be; the golden file
        // fixes the form chosen for each.
        p1.title = u"Tabs\tand \\ slashes /"_s;
        // Line break, quotes, text outside ASCII and the control character U+0001, which JSON
        // allows only as an escape.
        p1.prompt = u"Line one\nLine \"two\" 日本 \u0001"_s;
        // Given with an offset: 09:10:11.123 at +02:00 is 07:10:11.123 UTC, the value the
        // re-import test looks for.
        p1.createdAt = StateFixture::at(u"2024-03-05T09:10:11.123+02:00"_s);
        p1.updatedAt = p1.createdAt;
        p1.sortOrder = 0;
        awaitTask(s.db->insert(p1));
        s.insertPrompt<PromptEntriesLocalCompanion>(u"p2"_s, d, 1, std::nullopt,
                                                    u"sample:writing.quick_proofread"_s, u"c-writing"_s);
        // A single microsecond in the trash time, which a path that keeps only milliseconds would
        // lose. The prompt lies in the trashed category, so both must survive together.
        s.insertPrompt<PromptEntriesLocalCompanion>(
            u"p3"_s, d, 2, StateFixture::at(u"2024-06-01T00:00:00.000001Z"_s), {}, u"c-old"_s);
    }
};

} // namespace

// Each test function, and each data row of one, starts with a new library holding the three
// categories and three prompts of FixtureRows. The tests act through the export and import
// functions with a fake panel, navigator and message box, then compare what those recorded, what
// the holders show and what the tables hold.
class TestLibraryTransfer : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<LibraryFixture> f;
    // Lives as long as the test object, not the fixture, so files written by earlier tests are
    // still there. The tests write their files before they read them.
    QTemporaryDir files;

    // The library's rows in order as "id origin deleted" lines.
    QStringList libraryLines() {
        QStringList lines;
        // Read from the holders and not from the tables, so linked rows appear with the
        // catalogue's text and the order is the one the pages see. A dash stands for a row outside
        // the trash.
        for (const auto& c : f->categories->state().categories)
            lines.append(u"c %1 %2 %3 %4"_s.arg(c.id, c.originId, c.name,
                                                c.whenDeleted ? c.whenDeleted->toString() : u"-"_s));
        for (const auto& p : f->prompts->state().prompts)
            lines.append(u"p %1 %2 %3 %4 %5"_s.arg(p.id, p.originId, p.categoryId, p.title,
                                                   p.whenDeleted ? p.whenDeleted->toString() : u"-"_s));
        return lines;
    }

    // The settings log's warning `message` carries its error and a stack trace that names
    // `raisedIn`, the function that raised the error.
    void verifyStackTrace(const QString& message, const QString& raisedIn,
                          const QString& logger = u"SettingsSliverList"_s) {
        const auto& logs = f->state.logs;
        // Searched from the newest record back, so when a message was logged twice the latest one
        // is judged.
        const auto record = std::find_if(logs.rbegin(), logs.rend(), [&](const LogRecord& r) {
            return r.loggerName == logger && r.message == message;
        });
        // Leaves the helper when nothing was found, before the iterator is used.
        QVERIFY(record != logs.rend());
        QCOMPARE(record->level, LogLevel::Warning);
        QVERIFY(record->error && !record->error->isEmpty());
        QVERIFY(record->stackTrace);
        QVERIFY2(record->stackTrace->contains(raisedIn), qPrintable(*record->stackTrace));
        QVERIFY2(formatLogRecord(*record).contains(raisedIn), "the printed record holds the trace");
    }

    // Drops one file with `bytes` and confirms the replacement.
    void dropFile(const QByteArray& bytes, const QString& name = u"library.json"_s) {
        // The name serves both as the name the drop reports and as the file's name in the
        // temporary directory.
        const QString path = files.filePath(name);
        writeFile(path, bytes);
        // Returns when the import has ended, so the messages can be read at once. The holders may
        // publish the new rows a little later, which is why callers poll for those.
        awaitTask(
            importDroppedFiles(*f->context, f->navigator, {DroppedFile{name, path}}, [] { return true; }));
    }

  private Q_SLOTS:
    // The rows go in before start(), so that they are part of the first data the holders load.
    void init() {
        f = std::make_unique<LibraryFixture>();
        FixtureRows::insert(f->state);
        f->start();
    }
    // Qt Test calls this after a failed test as well, so no library is carried into the next one.
    void cleanup() { f.reset(); }

    // The export of the fixture library is the golden file, byte for byte.
    void exportMatchesTheGoldenFile() {
        // The fake panel answers with this path, as if the user had chosen it.
        f->environment.panelPath = files.filePath(u"out.json"_s);
        awaitTask(exportData(*f->context, [] { return true; }));
        const QByteArray written = readFile(files.filePath(u"out.json"_s));
        // With the variable set, the output just made becomes the golden file and the comparison
        // below then holds by itself. The changed file must be read through before it is kept.
        if (qEnvironmentVariableIsSet("LW_UPDATE_GOLDEN"))
            writeFile(kGolden, written);
        QCOMPARE(written, readFile(kGolden));
        QCOMPARE(f->environment.panels.size(), 1);
        // The time in the suggested name is fixed at 12:00:00 on 30 June 2024, so it comes from
        // the fixture and not from the machine's clock.
        QCOMPARE(f->environment.panels[0], qMakePair(u"Export"_s, u"LanternWise_20240630_120000.json"_s));
        // Trashed rows count too: p3 is among the three prompts and c-old among the three
        // categories.
        QCOMPARE(f->messages.lastText(), u"Exported 3 prompts and 3 categories"_s);
    }

    // The first two rows lie one millisecond apart on either side of midnight UTC, so the date
    // must change between them and the milliseconds must be cut, not rounded. In the third, 01:30
    // at +02:00 is 23:30 UTC of the day before. The last needs a year padded to four digits.
    void exportFileNameIsUtc_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("name");
        QTest::newRow("before midnight UTC")
            << u"2025-03-01T23:59:59.999Z"_s << u"LanternWise_20250301_235959.json"_s;
        QTest::newRow("after midnight UTC")
            << u"2025-03-02T00:00:00Z"_s << u"LanternWise_20250302_000000.json"_s;
        QTest::newRow("local time east of UTC")
            << u"2025-03-02T01:30:00+02:00"_s << u"LanternWise_20250301_233000.json"_s;
        QTest::newRow("year below 1000")
            << u"0999-01-02T03:04:05Z"_s << u"LanternWise_09990102_030405.json"_s;
    }
    void exportFileNameIsUtc() {
        QFETCH(QString, time);
        QFETCH(QString, name);
        // The time is handed over as local time, so outside UTC the name comes out right only when
        // the function converts it back.
        QCOMPARE(exportFileName(u"LanternWise"_s, StateFixture::at(time).toLocal()), name);
    }

    void emptyLibraryExportsEmptyLists() {
        // Fixes the exact bytes: two spaces of indent, empty lists on one line, milliseconds in
        // the time and no line break at the end.
        const QByteArray json = exportJson({}, {}, StateFixture::at(u"2025-03-01T08:15:30.123Z"_s));
        QCOMPARE(json, QByteArray("{\n  \"type\": \"lantern_wise_data\",\n  \"version\": 1,\n  "
                                  "\"exportedAt\": \"2025-03-01T08:15:30.123Z\",\n"
                                  "  \"categories\": [],\n  \"prompts\": []\n}"));
    }

    // Importing the export reproduces ids, order, trash state and sample links; linked
    // rows show the catalogue's texts of the language current after the import.
    void exportedFileImportsBackUnchanged() {
        // Taken while the catalogue is still English, before the export.
        const QStringList before = libraryLines();
        f->environment.panelPath = files.filePath(u"out.json"_s);
        awaitTask(exportData(*f->context, [] { return true; }));
        // Switched between export and import: German names can only come from the link to the
        // catalogue, since the file was written in English.
        f->state.catalog.german = true;
        dropFile(readFile(files.filePath(u"out.json"_s)));
        QCOMPARE(f->messages.lastText(), u"Imported 3 prompts and 3 categories"_s);
        // The library held three prompts before the import as well, so it is the polled comparison
        // of the lines below that waits for the new rows.
        QTRY_COMPARE(f->prompts->state().prompts.size(), 3);
        QStringList expected = before;
        // The replacement heeds case: it changes the shown "Writing" and leaves ids and origins
        // such as c-writing and sample:writing alone.
        expected.replaceInStrings(u"Writing"_s, u"Schreiben"_s)
            .replaceInStrings(u"Proofread"_s, u"Korrektur"_s);
        QTRY_COMPARE(libraryLines(), expected);
        const auto stored = f->state.rows<PromptCategoriesLocalTable>();
        QCOMPARE(stored[1].name, QString()); // linked: stores no text of its own
        // The same instant as the fixture's 09:10:11.123 at +02:00, with its milliseconds kept.
        QCOMPARE(f->state.rows<PromptEntriesLocalTable>()[0].createdAt,
                 StateFixture::at(u"2024-03-05T07:10:11.123Z"_s));
    }

    // A library whose export is over 64 MiB (12,000 prompts of 6 KB, trashed ones
    // among them) comes back whole from that export: every row, in its order, with its texts.
    void anExportOverSixtyFourMebibytesImportsBackWhole() {
        QList<PromptCategory> categories;
        for (int c = 0; c < 40; ++c)
            categories.append(PromptCategory{u"c%1"_s.arg(c), u"c%1"_s.arg(c), u"Category %1"_s.arg(c),
                                             0x2196F3, 984042, std::nullopt});
        // Quotes, a tab, a line break and letters of two and three UTF-8 bytes, so the file grows
        // beyond the count of characters.
        const QString paragraph = u"Summarise the notes below for [Reader] in plain words, \"quoted\" "
                                  "where they quote, with every figure kept: ü, 日本, tabs\tand all.\n"_s;
        QList<PromptEntry> prompts;
        const DateTime created = StateFixture::at(u"2024-03-05T09:10:11.123Z"_s);
        // The paragraph has 127 characters and 6144 / 127 is 48 in whole numbers, so each prompt
        // holds 6096 characters and its number. 12,000 of them make about 73.2 million characters,
        // above the 67,108,864 bytes of 64 MiB even before escapes. Every category gets 300
        // prompts, and the remainder 7 puts 120 prompts into the trash.
        for (int i = 0; i < 12000; ++i) {
            const QString id = u"p%1"_s.arg(i);
            prompts.append(PromptEntry{id, id, u"Prompt %1"_s.arg(i),
                                       u"%1: "_s.arg(i) + paragraph.repeated(6 * 1024 / paragraph.size()),
                                       u"c%1"_s.arg(i % 40), created,
                                       i % 100 == 7 ? std::optional<DateTime>(created) : std::nullopt});
        }
        // The library is filled by importing a seed file, so that the backup further down is made
        // by the export action from stored rows.
        const QString seed = files.filePath(u"seed.json"_s);
        writeFile(seed, exportJson(categories, prompts, created));
        // Guards the premise: with a shorter text the test would pass without ever crossing the
        // size it is about.
        QVERIFY(QFileInfo(seed).size() > qint64(64) * 1024 * 1024);
        f->environment.panelPath = seed;
        awaitTask(importDataFromFile(*f->context, f->navigator, [] { return true; }));
        QCOMPARE(f->messages.lastText(), u"Imported 12000 prompts and 40 categories"_s);
        // Both lists must have arrived before the snapshots are taken, or they would record the
        // old library.
        QTRY_COMPARE(f->prompts->state().prompts.size(), 12000);
        QTRY_COMPARE(f->categories->state().categories.size(), 40);
        const QStringList before = libraryLines();
        // libraryLines() leaves out the prompts' bodies, so these are gathered separately.
        const auto texts = [this] {
            QStringList all;
            for (const PromptEntry& p : f->prompts->state().prompts)
                all.append(p.prompt);
            return all;
        };
        const QStringList textsBefore = texts();

        // A name of its own, so the second import cannot read the seed by mistake.
        const QString exported = files.filePath(u"backup.json"_s);
        f->environment.panelPath = exported;
        awaitTask(exportData(*f->context, [] { return true; }));
        QCOMPARE(f->messages.lastText(), u"Exported 12000 prompts and 40 categories"_s);
        QVERIFY(QFileInfo(exported).size() > qint64(64) * 1024 * 1024);
        f->environment.panelPath = exported;
        awaitTask(importDataFromFile(*f->context, f->navigator, [] { return true; }));
        QCOMPARE(f->messages.lastText(), u"Imported 12000 prompts and 40 categories"_s);
        // The holders publish the rows written anew.
        QTRY_VERIFY(f->prompts->state().prompts.size() == 12000 && texts() == textsBefore);
        // Covers what the texts do not: ids, categories, titles, trash times and the order of both
        // lists.
        QCOMPARE(libraryLines(), before);
    }

    // Every check of the file, with what the user sees; the library stays as it was.
    void importErrors_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("shown");
        // Passed as int, which Qt Test can store in a column without registering the enum as a
        // type.
        const int format = int(ImportParseOutcome::Failure::Format);
        const int other = int(ImportParseOutcome::Failure::Other);
        const QString invalid = u"Invalid import file"_s;
        const QString failed = u"Import failed"_s;
        // The headline shown follows from the kind of failure: Format gives "Invalid import file"
        // and Other gives "Import failed". The detail is what the parser itself reports.
        auto row = [&](const char* name, const QByteArray& file, int failure, const QString& detail) {
            QTest::newRow(name) << file << failure << detail << (failure == format ? invalid : failed);
        };
        row("not JSON", "{\"categories\": [", format, u"Invalid JSON file."_s);
        row("empty file", "", format, u"Invalid JSON file."_s);
        // Two complete values: a parser that stopped after the first would report a wrong shape
        // instead of invalid JSON.
        row("two values", "{} {}", format, u"Invalid JSON file."_s);
        // Valid JSON without content, which is told apart from values of the wrong type such as
        // the array and the number below.
        row("JSON null", " null ", other, u"The file holds no data"_s);
        // The byte 0xFF never occurs in UTF-8. Both lists are present and the structure is valid,
        // so nothing but the encoding is left to refuse.
        row("not UTF-8", "{\"categories\": [], \"prompts\": [], \"x\": \"\xff\"}", other,
            u"The file is not UTF-8 text"_s);
        row("an array", "[]", format, u"Invalid file format."_s);
        row("a number", "42", format, u"Invalid file format."_s);
        row("no prompts list", "{\"categories\": []}", format,
            u"File must include categories and prompts lists."_s);
        row("categories not a list", "{\"categories\": {}, \"prompts\": []}", format,
            u"File must include categories and prompts lists."_s);
        // Indexes count from zero: the valid category is 0 and the number 7 after it is 1.
        row("category not an object", fileWith(kCategory + u", 7"_s, kPrompt), format,
            u"Invalid category at index 1."_s);
        // The empty second argument leaves the prompts list empty, so nothing but the category can
        // fail.
        row("category without originId",
            fileWith(u"{\"id\": \"c1\", \"name\": \"A\", \"color\": 1, \"icon\": 2}"_s, {}), format,
            u"Category at index 0 is missing originId."_s);
        // The doubled backslash reaches the file as a JSON escape, so the value is a space, a line
        // break and a space. It counts as missing once trimmed.
        row("category originId of spaces",
            fileWith(QString(kCategory).replace(u"\"originId\": \"c1\""_s, u"\"originId\": \" \\n \""_s), {}),
            format, u"Category at index 0 is missing originId."_s);
        row("category originId a number",
            fileWith(QString(kCategory).replace(u"\"originId\": \"c1\""_s, u"\"originId\": 5"_s), {}), format,
            u"Category at index 0 is missing originId."_s);
        // The quote before id keeps this replacement away from originId, which has the same value.
        row("category with empty id",
            fileWith(QString(kCategory).replace(u"\"id\": \"c1\""_s, u"\"id\": \"  \""_s), {}), format,
            u"Category at index 0 has an empty id."_s);
        // A field of the wrong type counts as Other, unlike a bad id or origin, which counts as
        // Format. The user sees the general message and the log keeps the detail.
        row("category colour as text",
            fileWith(QString(kCategory).replace(u"\"color\": 1"_s, u"\"color\": \"red\""_s), {}), other,
            u"Value of \"color\" is not an integer"_s);
        // The comma and space go out with the pair, so the text stays valid JSON and only the name
        // is missing.
        row("category without name",
            fileWith(QString(kCategory).replace(u"\"name\": \"One\", "_s, QString()), {}), other,
            u"Missing value for \"name\""_s);
        row("prompt not an object", fileWith(kCategory, kPrompt + u", \"x\""_s), format,
            u"Invalid prompt at index 1."_s);
        row("prompt without originId",
            fileWith(kCategory, QString(kPrompt).replace(u"\"originId\": \"p1\", "_s, QString())), format,
            u"Prompt at index 0 is missing originId."_s);
        // Only the time is replaced, so the prompt passes the checks of its id and origin first.
        row("prompt with a bad timestamp",
            fileWith(kCategory, QString(kPrompt).replace(u"2024-01-01T00:00:00Z"_s, u"soon"_s)), other,
            u"Value of \"timestamp\" is not a time"_s);
        // Categories are checked before any prompt.
        row("bad category after a bad prompt", u"{\"prompts\": [1], \"categories\": [2]}"_s.toUtf8(), format,
            u"Invalid category at index 0."_s);
    }
    void importErrors() {
        QFETCH(QByteArray, file);
        QFETCH(int, failure);
        QFETCH(QString, detail);
        QFETCH(QString, shown);
        // The parser is asked directly first, for the kind and the exact detail; the same bytes
        // then go through the drop, where the user sees only the headline.
        const ImportParseOutcome outcome = parseImportBytes(file);
        QCOMPARE(int(outcome.failure), failure);
        QCOMPARE(outcome.message, detail);
        QVERIFY(!outcome.data);

        const QStringList before = libraryLines();
        dropFile(file);
        QCOMPARE(f->messages.shown.size(), 1);
        QCOMPARE(f->messages.shown.last().text, shown);
        QVERIFY(f->messages.shown.last().error);
        // The question was asked although the file is refused: it comes before the contents are
        // checked.
        QCOMPARE(f->navigator.confirmations.size(), 1);
        QCOMPARE(f->navigator.confirmations[0].first, u"Replace prompts and categories?"_s);
        // A refusal that is not the file's shape (not UTF-8, say) says why in the log.
        const auto& logs = f->state.logs;
        // Looks for the detail inside the logged error, which may hold more text around it.
        const bool logged = std::any_of(logs.begin(), logs.end(), [&](const LogRecord& r) {
            return r.loggerName == u"LibraryImport"_s && r.message == u"Import data failed."_s && r.error &&
                   r.error->contains(detail);
        });
        QCOMPARE(logged, failure != int(ImportParseOutcome::Failure::Format));
        // Lets the event loop run for a moment, so that a late change in the holders would show up
        // in the comparison.
        QTest::qWait(20);
        QCOMPARE(libraryLines(), before);
    }

    // What a valid file may hold besides the lists, and how repeated ids fall.
    void importKeepsFirstPositionsAndSkipsOrphans() {
        // The id a comes twice, the second time renamed and trashed. Of the five prompts, q names
        // an unknown category, r has a blank id, s has a blank category and p comes twice.
        const QByteArray file = R"({"type": "something else",
            "categories": [
              {"id": "a", "originId": "a", "name": "A", "color": 1, "icon": 2},
              {"id": "b", "originId": "b", "name": "B", "color": 1, "icon": 2, "whenDeleted": null},
              {"id": "a", "originId": "a", "name": "A2", "color": 1, "icon": 2, "whenDeleted": "2024-02-01T10:00:00+01:00"}],
            "prompts": [
              {"id": "p", "originId": "p", "title": "1", "prompt": "", "categoryId": "b", "timestamp": "2024-01-01T00:00:00Z"},
              {"id": "q", "originId": "q", "title": "orphan", "prompt": "", "categoryId": "zzz", "timestamp": "2024-01-01T00:00:00Z"},
              {"id": " ", "originId": "r", "title": "no id", "prompt": "", "categoryId": "a", "timestamp": "2024-01-01T00:00:00Z"},
              {"id": "s", "originId": "s", "title": "no category", "prompt": "", "categoryId": " ", "timestamp": "2024-01-01T00:00:00Z"},
              {"id": "p", "originId": "p", "title": "2", "prompt": "", "categoryId": "a", "timestamp": "2024-01-01T00:00:00Z"}]})";
        // A repeated id keeps its first position and takes the later contents: a stays at index 0
        // but is now A2, and p becomes title 2 in category a. With q, r and s skipped, five
        // prompts come down to one.
        const ImportData data = parseImportData(file);
        QCOMPARE(data.categories.size(), 2);
        QCOMPARE(data.categories[0].name, u"A2"_s);
        // Compared as instants, since the file gives 10:00 at +01:00 and the expectation 09:00
        // UTC.
        QCOMPARE(data.categories[0].whenDeleted->instant(),
                 StateFixture::at(u"2024-02-01T09:00:00Z"_s).instant());
        QCOMPARE(data.categories[1].id, u"b"_s);
        QCOMPARE(data.prompts.size(), 1);
        QCOMPARE(data.prompts[0].title, u"2"_s);

        dropFile(file);
        // The counts are those left after skipping and merging, with the singular for the one
        // prompt.
        QCOMPARE(f->messages.lastText(), u"Imported 1 prompt and 2 categories"_s);
        QTRY_COMPARE(libraryLines(),
                     QStringList({u"c a a A2 2024-02-01 09:00:00.000Z"_s, u"c b b B -"_s, u"p p p a 2 -"_s}));
    }

    void emptyListsEmptyTheLibrary() {
        // Empty lists are a valid file and not a missing one, so the replacement goes ahead and
        // removes every row, trashed ones included.
        dropFile("{\"categories\": [], \"prompts\": []}");
        QCOMPARE(f->messages.lastText(), u"Imported 0 prompts and 0 categories"_s);
        QTRY_VERIFY(f->categories->state().categories.isEmpty() && f->prompts->state().prompts.isEmpty());
    }

    void declinedReplacementChangesNothing() {
        // Queued as the answer to the next confirmation.
        f->navigator.confirmAnswers.push_back(false);
        const QStringList before = libraryLines();
        dropFile(fileWith(kCategory, kPrompt));
        // Declining is no failure, so nothing is shown, not even an error.
        QVERIFY(f->messages.shown.isEmpty());
        QTest::qWait(20);
        QCOMPARE(libraryLines(), before);
    }

    // The replacement is one transaction: a failure at the last row leaves every row,
    // the holders and the prompt preferences as they were.
    void failureAtTheLastRowChangesNothing() {
        // The last prompt's id is taken by another user's row, so its insert fails.
        f->state.insertPrompt<PromptEntriesLocalCompanion>(u"taken"_s, u"someone-else"_s, 0);
        // A stored preference that a successful import would clear; it must outlast the failure.
        f->state.preferences.values.insert(u"collapsed_prompt_ids"_s, QStringList{u"p1"_s});
        // Both snapshots come after the other user's row was added, so that row is part of what
        // must stay the same.
        const auto rowsBefore = f->state.rows<PromptEntriesLocalTable>();
        const auto categoriesBefore = f->state.rows<PromptCategoriesLocalTable>();
        const QStringList before = libraryLines();
        QString prompts = kPrompt;
        // Makes p2 to p50 beside the first p1. With the taken id added last, fifty prompts can be
        // written before the one that fails.
        for (int i = 2; i <= 50; ++i)
            prompts += u", "_s + QString(kPrompt).replace(u"\"p1\""_s, u"\"p%1\""_s.arg(i));
        prompts += u", "_s + QString(kPrompt).replace(u"\"p1\""_s, u"\"taken\""_s);
        dropFile(fileWith(kCategory, prompts));
        QCOMPARE(f->messages.lastText(), u"Import failed"_s);
        QTest::qWait(20);
        // Checked in the tables as well as the holders: the holders could still show the old rows
        // after a half-written import.
        QCOMPARE(f->state.rows<PromptEntriesLocalTable>(), rowsBefore);
        QCOMPARE(f->state.rows<PromptCategoriesLocalTable>(), categoriesBefore);
        QCOMPARE(libraryLines(), before);
        QCOMPARE(f->state.preferences.values.value(u"collapsed_prompt_ids"_s).toStringList(),
                 QStringList{u"p1"_s});
    }

    // Once the rows are committed the import has succeeded, even when clearing the
    // prompt preferences afterwards fails.
    void cleanupFailureAfterTheCommitStillSucceeds() {
        // Gives the clearing something to remove, so that the failure set up next really happens.
        f->state.preferences.values.insert(u"collapsed_prompt_ids"_s, QStringList{u"p1"_s});
        f->state.preferences.failRemovals = true;
        dropFile(fileWith(kCategory, kPrompt));
        QCOMPARE(f->messages.lastText(), u"Imported 1 prompt and 1 category"_s);
        QVERIFY(!f->messages.shown.last().error);
        QTRY_COMPARE(libraryLines(), QStringList({u"c c1 c1 One -"_s, u"p p1 p1 c1 T -"_s}));
        // The failed clearing leaves one record in the log although the user is told of a success.
        QCOMPARE(f->state.messages(u"LibraryImport"_s).size(), 1);
    }

    // The settings action: the open panel, the file read before the confirmation, and
    // no file chosen.
    void settingsImportReadsTheChosenFile() {
        const QString path = files.filePath(u"chosen.json"_s);
        writeFile(path, fileWith(kCategory, kPrompt));
        f->environment.panelPath = path;
        awaitTask(importDataFromFile(*f->context, f->navigator, [] { return true; }));
        QCOMPARE(f->environment.panels[0].first, u"Import"_s);
        QCOMPARE(f->messages.lastText(), u"Imported 1 prompt and 1 category"_s);

        // An empty path is what the panel returns when the user chooses nothing.
        f->environment.panelPath.reset();
        awaitTask(importDataFromFile(*f->context, f->navigator, [] { return true; }));
        // Still one question and one message, both from the first import: a closed panel ends the
        // action silently.
        QCOMPARE(f->navigator.confirmations.size(), 1);
        QCOMPARE(f->messages.shown.size(), 1);
    }

    // Picked or dropped, a file over the limit is refused before the question; the log
    // and the message say why.
    void oversizedFileIsRefusedBeforeReading_data() {
        // The logger column differs because each way of importing logs under its own name.
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("logger");
        QTest::newRow("picked") << false << u"SettingsSliverList"_s;
        QTest::newRow("dropped") << true << u"LibraryImport"_s;
    }
    void oversizedFileIsRefusedBeforeReading() {
        QFETCH(bool, dropped);
        QFETCH(QString, logger);
        // Taken from the function and not written out, as the test accepts a limit anywhere from
        // 256 MiB to 1 GiB.
        const qint64 limit = maxImportFileBytes();
        QVERIFY(limit >= qint64(256) * 1024 * 1024 && limit <= qint64(1024) * 1024 * 1024);
        const QString path = files.filePath(u"huge.json"_s);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Sparse: no disk space is used.
            QVERIFY(file.resize(limit + 1));
        }
        const QStringList before = libraryLines();
        if (dropped) {
            awaitTask(importDroppedFiles(*f->context, f->navigator, {DroppedFile{u"huge.json"_s, path}},
                                         [] { return true; }));
        } else {
            f->environment.panelPath = path;
            awaitTask(importDataFromFile(*f->context, f->navigator, [] { return true; }));
        }
        // The shift by 20 divides by 1,048,576, so a limit of 256 MiB would read as 256 MB.
        QCOMPARE(f->messages.lastText(), u"File too large to import (over %1 MB)"_s.arg(limit >> 20));
        QVERIFY(f->messages.shown.last().error);
        // No question was asked, so the size was checked ahead of it, unlike the contents in
        // importErrors.
        QVERIFY(f->navigator.confirmations.isEmpty());
        verifyStackTrace(u"Import data failed."_s, u"checkImportFile"_s, logger);
        QCOMPARE(libraryLines(), before);
        // The direct calls below do not depend on how the file was chosen, so one of the two rows
        // is enough for them.
        if (dropped)
            return;
        // At the limit the file is read (and then found not to be JSON).
        const qint64 size = qint64(65) * 1024 * 1024;
        // Shrinks the sparse file to 65 MiB, so the read that succeeds below stays small.
        QVERIFY(QFile::resize(path, size));
        // The second argument is the limit in bytes. 65 MiB against 10 must throw, while the next
        // line passes a limit equal to the size, which is still allowed.
        QVERIFY_THROWS_EXCEPTION(ImportFileTooLarge, readImportFile(path, 10));
        QCOMPARE(readImportFile(path, size).size(), size);
    }

    // The file is read while the window's thread goes on: a read that waits for the
    // window's thread (here: for the "Importing…" notice it shows after a second) still
    // finishes, and the notice comes before the result. A read on the window's own thread
    // would wait for nothing that can come and give up.
    void theFileIsReadWhileTheWindowGoesOn() {
        // Starts at zero, so the reader blocks until the timer has seen the notice.
        QSemaphore noticed;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Fires on the thread that awaits the import, every 10 ms. The check for zero keeps
            // releases from piling up while the reader has not yet taken the first.
            if (f->messages.lastText() == u"Importing…"_s && f->messages.shown.last().progress >= 0 &&
                noticed.available() == 0)
                noticed.release();
        });
        watch.start(10);
        const QByteArray file = fileWith(kCategory, kPrompt);
        // Holds the semaphore by reference, which is sound because the task is awaited before the
        // function returns. After 20 seconds it throws, so a blocked window thread fails the test
        // instead of hanging it.
        std::function<QByteArray()> slowRead = [&noticed, file]() -> QByteArray {
            if (!noticed.tryAcquire(1, 20000))
                throw AppError(u"the notice never came"_s);
            return file;
        };
        awaitTask(
            importDataText(*f->context, f->navigator, std::move(slowRead), nullptr, [] { return true; }));
        // The notice moves on (or is renewed on a slow machine) until the result; its bar
        // never goes back.
        QVERIFY(f->messages.shown.size() >= 2);
        double bar = 0;
        // Leaves out the last message, which is the result and not a notice. Equal values are
        // allowed, since a renewed notice may repeat its progress.
        for (qsizetype i = 0; i + 1 < f->messages.shown.size(); ++i) {
            QCOMPARE(f->messages.shown[i].text, u"Importing…"_s);
            QVERIFY(f->messages.shown[i].progress >= bar);
            bar = f->messages.shown[i].progress;
        }
        // A full bar would claim the end before the result is shown.
        QVERIFY(bar < 1);
        QCOMPARE(f->messages.lastText(), u"Imported 1 prompt and 1 category"_s);
        // Minus one marks a message without a bar, which is why the watch above asks for a
        // progress of zero or more.
        QCOMPARE(f->messages.shown.last().progress, -1.0);
    }

    // The bar's steps in the order they run: the checks end where the writing starts,
    // and a finished transaction leaves only the lists' share.
    void progressFollowsTheChecksAndTheWrite() {
        QString prompts;
        // Gives the ids p0 to p299, with a comma before each prompt but the first.
        for (int i = 0; i < 300; ++i)
            prompts += (i ? u","_s : QString()) + QString(kPrompt).replace(u"p1"_s, u"p%1"_s.arg(i));
        const QByteArray file = fileWith(kCategory, prompts);

        // Runs the checks alone on a progress of its own, so the value they end at can be read
        // before any writing.
        ImportProgress checked;
        const ImportData data = parseImportData(file, &checked);
        QCOMPARE(data.prompts.size(), 300);
        ImportProgress writing;
        writing.begin(ImportProgress::Step::Writing, 1);
        // Exact equality: a gap would make the bar jump, and an overlap would send it back, when
        // the writing begins.
        QCOMPARE(checked.fraction(), writing.fraction());

        // Shared with the import, so the test can read the final value after the task has ended.
        auto progress = std::make_shared<ImportProgress>();
        const ImportCounts counts = awaitTask(importAndCount(*f->context, file, progress));
        QCOMPARE(counts.prompts, 300);
        ImportProgress written;
        written.begin(ImportProgress::Step::Written);
        QCOMPARE(progress->fraction(), written.fraction());
        // Written lies past the start of the writing and short of the end, which leaves room for
        // the lists to be published.
        QVERIFY(written.fraction() > writing.fraction() && written.fraction() < 1);
    }

    // Names and paths are paired by index, and the paths are relative to the temporary directory.
    // The ending decides what counts as a JSON file, in any case of letters, and exactly one such
    // file must be among those dropped.
    void dropRules_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("shown");
        const QString imported = u"Imported 1 prompt and 1 category"_s;
        QTest::newRow("one JSON file") << QStringList{u"a.json"_s} << QStringList{u"a.json"_s} << imported;
        QTest::newRow("capital letters")
            << QStringList{u"EXPORT.JSON"_s} << QStringList{u"EXPORT.JSON"_s} << imported;
        // With an empty name the last part of the path, x.Json, is judged instead.
        QTest::newRow("name from the path")
            << QStringList{QString()} << QStringList{u"dir/x.Json"_s} << imported;
        QTest::newRow("a text file beside it") << QStringList{u"notes.txt"_s, u"a.json"_s}
                                               << QStringList{u"notes.txt"_s, u"a.json"_s} << imported;
        QTest::newRow("no JSON file") << QStringList{u"notes.txt"_s} << QStringList{u"notes.txt"_s}
                                      << u"Only JSON files can be imported"_s;
        // The ending alone is enough: ".json" has exactly five characters. The row after it has
        // four and no dot.
        QTest::newRow("bare extension") << QStringList{u".json"_s} << QStringList{u"d/.json"_s} << imported;
        QTest::newRow("shorter than five")
            << QStringList{u"json"_s} << QStringList{u"d/json"_s} << u"Only JSON files can be imported"_s;
        QTest::newRow("json inside the name") << QStringList{u"a.json.txt"_s} << QStringList{u"a.json.txt"_s}
                                              << u"Only JSON files can be imported"_s;
        QTest::newRow("two JSON files")
            << QStringList{u"a.json"_s, u"b.json"_s} << QStringList{u"a.json"_s, u"b.json"_s}
            << u"Only one JSON file can be imported at a time"_s;
        // Passes the rules by its name and fails on reading, so it gets the general error and not
        // a message about the drop.
        QTest::newRow("unreadable file")
            << QStringList{u"gone.json"_s} << QStringList{u"missing/gone.json"_s} << u"Import failed"_s;
    }
    void dropRules() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, paths);
        QFETCH(QString, shown);
        QList<DroppedFile> dropped;
        // The directories for the rows with a path in them; the one called missing is left out on
        // purpose.
        QDir().mkpath(files.filePath(u"dir"_s));
        QDir().mkpath(files.filePath(u"d"_s));
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString path = files.filePath(paths[i]);
            // Text files get the same valid contents, so that only the name can be the reason for
            // a refusal.
            if (!paths[i].startsWith(u"missing"_s))
                writeFile(path, fileWith(kCategory, kPrompt));
            dropped.append(DroppedFile{names[i], path});
        }
        awaitTask(importDroppedFiles(*f->context, f->navigator, dropped, [] { return true; }));
        QCOMPARE(f->messages.lastText(), shown);
    }

    void dropWhileLoadingOnlyTellsSo() {
        // A new holder that is never started, so it stays without data for the whole test.
        f->categories = std::make_unique<CategoriesProvider>(f->state.preferences, *f->state.db,
                                                             *f->state.service, f->state.catalog);
        // The context is bound to its holders when it is built, so replacing the categories holder
        // calls for a new context as well.
        f->context.reset(new LibraryContext{
            *f->categories, *f->prompts, *f->state.db, *f->state.service, f->state.preferences,
            f->environment, f->messages,
            [this]() -> const AppTranslations& { return *f->translations.currentTranslations(); }});
        QVERIFY(!f->categories->state().loaded);
        // No a.json is written for this test; the answer must come from the loading state before
        // the file matters.
        awaitTask(importDroppedFiles(*f->context, f->navigator, {DroppedFile{u"a.json"_s, u"a.json"_s}},
                                     [] { return true; }));
        QCOMPARE(f->messages.lastText(), u"Data is still loading. Try again in a moment."_s);
        awaitTask(exportData(*f->context, [] { return true; }));
        // One message for the drop and one for the export, which also gives up before it opens a
        // panel.
        QCOMPARE(f->messages.shown.size(), 2);
        QVERIFY(f->environment.panels.isEmpty());
    }

    // The export goes through a temporary file: a write that fails half-way leaves the
    // file that was there untouched.
    void failedExportLeavesTheOldFile() {
        const QString path = files.filePath(u"old.json"_s);
        writeFile(path, "previous export");
        f->environment.panelPath = path;
        // Writes past 64 bytes fail (EFBIG) while the limit holds.
        std::signal(SIGXFSZ, SIG_IGN);
        // With the signal ignored above, a write past the limit returns an error; by default it
        // would end the test process.
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        // Only the soft limit is lowered. The hard one stays, so the old value can be set again
        // without privileges.
        rlimit small = previous;
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
        awaitTask(exportData(*f->context, [] { return true; }));
        // Restored before any check, because the limit holds for the whole process and would also
        // cut off the second export and test output sent to a file.
        setrlimit(RLIMIT_FSIZE, &previous);
        QCOMPARE(readFile(path), QByteArray("previous export"));
        QCOMPARE(f->messages.lastText(), u"Unable to export data"_s);
        QVERIFY(f->state.messages(u"SettingsSliverList"_s).contains(u"Export data failed."_s));
        verifyStackTrace(u"Export data failed."_s, u"writeExportFile"_s);
        // The pattern and the hidden flag would also find a temporary file left beside the target.
        QCOMPARE(QDir(files.path()).entryList({u"old.json*"_s}, QDir::Files | QDir::Hidden),
                 QStringList{u"old.json"_s});

        // The same export to the same path, now without the limit, shows that the failure left
        // nothing that blocks a later one and that the old file does get replaced.
        awaitTask(exportData(*f->context, [] { return true; }));
        QCOMPARE(f->messages.lastText(), u"Exported 3 prompts and 3 categories"_s);
        QCOMPARE(readFile(path), readFile(kGolden));
    }
};

// A core application without a GUI is enough: the tests need an event loop for tasks and timers,
// but no display.
QTEST_GUILESS_MAIN(TestLibraryTransfer)
#include "tst_librarytransfer.moc"
