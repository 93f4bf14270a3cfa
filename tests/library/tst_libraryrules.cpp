// SPDX-License-Identifier: MIT
// The rules of the library pages that need no page: highlighting, days in the trash,
// the category dialog, the keyed list models and the purge schedule.
#include "data/NowUtc.h"
#include "data/state/PromptListOrdering.h"
#include "library/CategoryAppearance.h"
#include "library/CategoryDialogController.h"
#include "library/PromptListModel.h"
#include "library/TrashPurgeScheduler.h"
#include "library/rules/CardText.h"
#include "library/rules/ListKeyNavigation.h"
#include "library/rules/PreparedPrompts.h"
#include "library/rules/PromptListRules.h"
#include "library/rules/PromptQuery.h"
#include "library/rules/TextHighlight.h"
#include "library/rules/TrashRules.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/EventLoopIdle.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;
using lw::test::idsOf;
using lw::test::LibraryFixture;
using lw::test::StateFixture;

namespace {

// Builds a prompt from the few fields a test cares about. The id fills the first two fields, and
// every entry carries the same fixed time, so no order seen in a test can come from that time. An
// entry is in the trash exactly when a deletion time is passed.
PromptEntry promptEntry(const QString& id, const QString& category, const QString& title,
                        const QString& text = u"Text"_s, std::optional<DateTime> deleted = std::nullopt) {
    return PromptEntry{id, id, title, text, category, StateFixture::at(u"2024-05-01T00:00:00Z"_s), deleted};
}

// The id fills the first two fields here too, and both number fields are 0, so categories built
// this way differ by id, name, deletion time and their place in the list.
PromptCategory category(const QString& id, const QString& name,
                        std::optional<DateTime> deleted = std::nullopt) {
    return PromptCategory{id, id, name, 0, 0, deleted};
}

// A library for the search: titles, texts and category names to find, a category in the
// trash, a prompt in the trash and one whose category is missing, texts that lower-case to
// Latin-1 beyond ASCII and texts that do not.
struct SearchLibrary {
    QList<PromptCategory> categories;
    QList<PromptEntry> prompts;
};

SearchLibrary searchLibrary() {
    // One time serves both the trashed category and the trashed prompt, so neither counts as
    // deleted before the other.
    const DateTime deleted = StateFixture::at(u"2024-06-01T00:00:00Z"_s);
    SearchLibrary library;
    library.categories = {category(u"A"_s, u"Writing"_s), category(u"B"_s, u"Coding"_s),
                          category(u"G"_s, u"Gone"_s, deleted)};
    // The prompt g1 is itself live although its category G is in the trash, and m1 names a
    // category M that the list above does not hold. The search has to treat both as the plain rule
    // does.
    library.prompts = {promptEntry(u"a1"_s, u"A"_s, u"Alpha1"_s, u"text with shared words"_s),
                       promptEntry(u"i1"_s, u"B"_s, u"İstanbul notes"_s),
                       promptEntry(u"g1"_s, u"G"_s, u"Orphan"_s),
                       promptEntry(u"t1"_s, u"A"_s, u"Trashed"_s, u"Text"_s, deleted),
                       promptEntry(u"m1"_s, u"M"_s, u"Missing category"_s, u"More shared words"_s),
                       promptEntry(u"l1"_s, u"A"_s, u"Café ÜBER alles"_s, u"Crème brûlée text"_s),
                       promptEntry(u"w1"_s, u"B"_s, u"ΣΊΣΥΦΟΣ and the text"_s, u"Über Straße"_s)};
    // Twelve more prompts make the list long enough to tell a scan from a prompt by prompt search.
    // Their numbers overlap on purpose of the queries: "beta 1" finds b1, b10 and b11.
    for (int i = 0; i < 12; ++i)
        library.prompts.append(
            promptEntry(u"b"_s + QString::number(i), u"B"_s, u"Beta "_s + QString::number(i)));
    return library;
}

// The cards' model over prepared prompts, checked by Qt's model tester, and its resets.
struct CheckedPromptModel {
    // The order of the members matters. The model is built on a reference to the prepared prompts,
    // and the tester and the spy on the model's address, so each must come after what it uses.
    // Destruction then runs the other way round.
    PreparedPrompts prepared;
    PromptListModel model{prepared, [] { return nowUtc(); }};
    // In QtTest mode a broken model contract, such as rows inserted without the matching signals,
    // fails the running test instead of just being logged.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QSignalSpy resets{&model, &QAbstractItemModel::modelReset};
};

// Reads the ids row by row through data() and a role, the way a view does, so a test that compares
// them also covers the path from row to key to prompt.
QStringList modelIds(const PromptListModel& model) {
    QStringList ids;
    for (int row = 0; row < model.count(); ++row)
        ids.append(model.data(model.index(row), PromptListModel::PromptIdRole).toString());
    return ids;
}

} // namespace

// Each private slot is a test, and a slot with the suffix _data fills the table its namesake runs
// over. The first tests call plain functions, the middle ones compare the prepared lists, the
// model and the query with the plain list rules, and the last three run against a LibraryFixture
// with stored rows.
class TestLibraryRules : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The keys of a long list, with 10 cards in view (20 to 29) of 50,000.
    void listKeysReachEveryCard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("target");
        // Key and modifier columns are declared as int, and QtTest refuses a value whose type
        // differs from its column's, hence the plain int here and the int() casts in the rows.
        const int none = Qt::NoModifier;
        // A current row of -1 stands for no current card. Both arrows then pick row 20, the first
        // in view, rather than jump to an end of the list the user is not looking at.
        QTest::newRow("Down without a card: the first in view")
            << int(Qt::Key_Down) << none << -1 << 50000 << 20;
        QTest::newRow("Up without a card: the first in view") << int(Qt::Key_Up) << none << -1 << 50000 << 20;
        QTest::newRow("Down") << int(Qt::Key_Down) << none << 25 << 50000 << 26;
        QTest::newRow("Up at the top stays") << int(Qt::Key_Up) << none << 0 << 50000 << 0;
        QTest::newRow("Down at the end stays") << int(Qt::Key_Down) << none << 49999 << 50000 << 49999;
        QTest::newRow("End") << int(Qt::Key_End) << none << -1 << 50000 << 49999;
        // Keys of the numeric pad arrive with KeypadModifier set, so that modifier must not count
        // as a key combination.
        QTest::newRow("End on the keypad")
            << int(Qt::Key_End) << int(Qt::KeypadModifier) << 3 << 50000 << 49999;
        QTest::newRow("Home") << int(Qt::Key_Home) << none << 40000 << 50000 << 0;
        // A page is the 10 cards in view less one, which keeps one card in sight across the jump:
        // 25 + 9 = 34.
        QTest::newRow("Page Down: the cards in view less one")
            << int(Qt::Key_PageDown) << none << 25 << 50000 << 34;
        // With no current card the step starts at the first in view: 20 + 9 = 29.
        QTest::newRow("Page Down without a card: from the first in view")
            << int(Qt::Key_PageDown) << none << -1 << 50000 << 29;
        // 49995 + 9 would be 50004, past the end, so the target is held at the last row, 49999.
        QTest::newRow("Page Down near the end: the last")
            << int(Qt::Key_PageDown) << none << 49995 << 50000 << 49999;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << 25 << 50000 << 16;
        // 5 - 9 would be -4, which is held at row 0. A negative result must not slip out here,
        // since -1 means that the key is not for the list.
        QTest::newRow("Page Up near the top: the first") << int(Qt::Key_PageUp) << none << 5 << 50000 << 0;
        // A result of -1 tells the caller that the list has no use for the key, so combinations
        // with Control stay free for others.
        QTest::newRow("Control+End is not a list key")
            << int(Qt::Key_End) << int(Qt::ControlModifier) << 3 << 50000 << -1;
        QTest::newRow("a letter is not a list key") << int(Qt::Key_A) << none << 3 << 50000 << -1;
        // With a count of 0 there is no row to go to, so even End gives -1.
        QTest::newRow("an empty list") << int(Qt::Key_End) << none << -1 << 0 << -1;
    }
    void listKeysReachEveryCard() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(int, target);
        // The last two arguments are the rows of the first and last card in view, the same for all
        // rows of the table.
        QCOMPARE(listKeyTarget(key, modifiers, current, count, 20, 29), target);
    }

    // The marks are exactly what the search filter matched (the query, trimmed and
    // lower-cased, in the lower-cased text), placed on the text as written.
    void matchesAreFoundInTheTextAsWritten_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        // start, length pairs in the text as written
        QTest::addColumn<QList<qsizetype>>("marks");
        // The marks are flattened into one list: {0, 2, 3, 2} is a mark at 0 of length 2 and one
        // at 3 of length 2.
        QTest::newRow("case kept, non-overlapping") << u"Abcab"_s << u"ab"_s << QList<qsizetype>{0, 2, 3, 2};
        QTest::newRow("query trimmed and lower-cased") << u"xABCx"_s << u"  ABC "_s << QList<qsizetype>{1, 3};
        QTest::newRow("one letter") << u"tone it"_s << u"t"_s << QList<qsizetype>{0, 1, 6, 1};
        QTest::newRow("two letters") << u"tone it"_s << u"to"_s << QList<qsizetype>{0, 2};
        QTest::newRow("the word") << u"tone it"_s << u"tone"_s << QList<qsizetype>{0, 4};
        QTest::newRow("capitals typed") << u"Quick, quick"_s << u"QUICK"_s << QList<qsizetype>{0, 5, 7, 5};
        // Lower-casing "İ" gives "i" and a combining dot: positions must still point into
        // the text as written, and a match covers the whole "İ".
        QTest::newRow("dotted capital I before the match")
            << u"İstanbul istanbul"_s << u"istanbul"_s << QList<qsizetype>{9, 8};
        // The lower-cased text is four units long, x, i, the combining dot and y, and the match
        // covers two of them. Mapped back, that is the single "İ" at position 1.
        QTest::newRow("dotted capital I searched") << u"xİy"_s << u"İ"_s << QList<qsizetype>{1, 1};
        // The query ends between the "i" and its combining dot in the lower-cased text. Half a
        // character cannot be marked, so the mark grows to the whole "İ": start 0, length 2.
        QTest::newRow("dotted capital I found by its i") << u"xİy"_s << u"xi"_s << QList<qsizetype>{0, 2};
        // In the lower-cased text the matches start at 0 and 2. In the text as written they start
        // at 0 and 1, so the shift must be worked out for each match and not once for all.
        QTest::newRow("dotted capital I twice") << u"İİ"_s << u"İ"_s << QList<qsizetype>{0, 1, 1, 1};
        QTest::newRow("dotted capital I and the rest")
            << u"aİb İb"_s << u"İb"_s << QList<qsizetype>{1, 2, 4, 2};
        // The dotless "ı" is a letter of its own and stays as it is when lower-cased, so the mark
        // falls on position 1 alone.
        QTest::newRow("plain i does not take a dotless one") << u"ıi"_s << u"i"_s << QList<qsizetype>{1, 1};
        // Positions count UTF-16 units. The "a" takes 0 and the first character outside the basic
        // plane takes 1 and 2, so the match starts at 3. It covers another surrogate pair and the
        // "b", which makes its length 3.
        QTest::newRow("outside the basic plane")
            << u"a\U0001D400\U00010400b"_s << u"\U00010428b"_s << QList<qsizetype>{3, 3};
        // The search goes on after the end of a match, so the occurrence at 1 is passed over and
        // the marks are 0 to 2 and 2 to 4.
        QTest::newRow("overlapping occurrences") << u"aaaa"_s << u"aa"_s << QList<qsizetype>{0, 2, 2, 2};
        // Trimming leaves an empty query, which would otherwise match at every position.
        QTest::newRow("blank query marks nothing") << u"abc"_s << u"   "_s << QList<qsizetype>{};
        QTest::newRow("no match") << u"abc"_s << u"x"_s << QList<qsizetype>{};
    }

    void matchesAreFoundInTheTextAsWritten() {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QList<qsizetype>, marks);
        QList<qsizetype> found;
        for (const TextRange& r : searchMatches(text, search))
            found << r.start << r.length;
        QCOMPARE(found, marks);
        // Marked when, and only when, the filter lists it.
        const QString query = searchQuery(search);
        // The check for an empty query is needed because contains() is true for an empty string,
        // while a blank query marks nothing.
        QCOMPARE(!found.isEmpty(), !query.isEmpty() && text.toLower().contains(query));
    }

    // Marking lower-cases one character at a time; that must lower-case every character
    // as the filter's lower-casing of the whole text does.
    void lowerCasingCharacterByCharacterAgreesWithTheFilter() {
        // Collects every character from U+0001 up into one string, so that the two ways of
        // lower-casing can be compared over all of them at once.
        QString all;
        for (char32_t c = 1; c <= 0x10FFFF; ++c) {
            // Surrogates are not characters by themselves. Appended in order, U+DBFF and U+DC00
            // would also stand side by side and be read as a pair that nobody added.
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            all.append(QString::fromUcs4(&c, 1));
        }
        QString byCharacter;
        // Steps by two units at a high surrogate, so a character outside the basic plane is
        // lower-cased whole. Its halves alone have no lower-case form.
        for (qsizetype i = 0; i < all.size(); i += all.at(i).isHighSurrogate() ? 2 : 1)
            byCharacter += all.mid(i, all.at(i).isHighSurrogate() ? 2 : 1).toLower();
        // Compared as a bool, because a failed comparison of the strings themselves would have to
        // print texts of more than two million units.
        QCOMPARE(byCharacter == all.toLower(), true);
        // Each character's marks cover it whole, searched by its own lower-case form.
        for (const QString& sample : {u"İ"_s, u"Σ"_s, u"ẞ"_s, u"\U00010400"_s}) {
            const QList<TextRange> marks = searchMatches(u"x"_s + sample + u"y"_s, sample);
            QCOMPARE(marks.size(), 1);
            // The size is 2 for U+10400 and 1 for the other samples. That includes "İ", whose
            // lower-case form is two units long but whose mark must still be one.
            QCOMPARE(marks[0], (TextRange{1, sample.size()}));
        }
    }

    void cardTextIsCutToWhatTheCardShows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("characters");
        QTest::addColumn<qsizetype>("lines");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << u"short"_s << qsizetype(10) << qsizetype(2) << u"short"_s;
        QTest::newRow("exactly the limit")
            << u"0123456789"_s << qsizetype(10) << qsizetype(2) << u"0123456789"_s;
        // The first ten characters are kept and the ellipsis is added to them, so a cut text is
        // one longer than the limit.
        QTest::newRow("too long") << u"0123456789ab"_s << qsizetype(10) << qsizetype(2) << u"0123456789…"_s;
        // Either limit can cut the text. Here 7 characters are far below 100, but the third line
        // is one too many, so the text ends before the second line break and the ellipsis takes
        // its place.
        QTest::newRow("too many lines") << u"a\nb\nc\nd"_s << qsizetype(100) << qsizetype(2) << u"a\nb…"_s;
        QTest::newRow("lines within the limit") << u"a\nb"_s << qsizetype(100) << qsizetype(2) << u"a\nb"_s;
        // The emoji is a surrogate pair, so the text has 11 units and a cut at 10 would split it.
        // The cut moves back to 9 and drops the character whole.
        QTest::newRow("never half a character")
            << u"012345678\U0001F600"_s << qsizetype(10) << qsizetype(2) << u"012345678…"_s;
        QTest::newRow("empty") << QString() << qsizetype(10) << qsizetype(2) << QString();
    }

    void cardTextIsCutToWhatTheCardShows() {
        QFETCH(QString, text);
        QFETCH(qsizetype, characters);
        QFETCH(qsizetype, lines);
        QFETCH(QString, shown);
        QCOMPARE(cutForCard(text, CardTextLimit{characters, lines}), shown);
    }

    // A megabyte prompt reaches the card as a few thousand characters; the character
    // count and the text for the editor and the send page stay whole.
    void aMegabytePromptReachesTheCardCut() {
        // 1 << 20 is 1,048,576 characters, far beyond both card limits.
        const QString huge = QString(1 << 20, u'x');
        // The title is left empty on purpose: the card then has to take its title from the text.
        const PromptEntry entry = promptEntry(u"p"_s, u"c"_s, QString(), huge);
        const PromptCardLook look;
        const QString title = promptCardValue(entry, look, PromptListModel::CardTitleRole).toString();
        const QString text = promptCardValue(entry, look, PromptListModel::CardTextRole).toString();
        // The entry has no title of its own, yet the card's title is full length. The text stands
        // in for it, cut to the title's limit, and the extra character is the ellipsis.
        QCOMPARE(title.size(), kCardTitleLimit.characters + 1);
        QCOMPARE(text.size(), kCardBodyLimit.characters + 1);
        QVERIFY(text.endsWith(u"…"_s));
        // PromptTextRole and CharacterCountRole must not go through the cut. An editor filled from
        // a cut text would lose the rest on saving.
        QCOMPARE(promptCardValue(entry, look, PromptListModel::PromptTextRole).toString().size(),
                 huge.size());
        QCOMPARE(promptCardValue(entry, look, PromptListModel::CharacterCountRole).toLongLong(),
                 qint64(huge.size()));
    }

    void highlightedTextEscapesAndKeepsLines() {
        // The query matches "Ab" at 3 and "ab" at 6 in the text as written. Those positions would
        // no longer fit if the whole text were escaped first, since "&lt;" is longer than "<".
        const QString html = highlightedRichText(u"<b>Ab\nab"_s, u"ab"_s, u"rgba(1,2,3,0.2)"_s);
        QVERIFY(html.contains(u"&lt;b&gt;"_s));
        // One background for each match. The "b" inside the tag is not part of one.
        QCOMPARE(html.count(u"background-color"_s), 2);
        QVERIFY(html.contains(u"<br>"_s));
    }

    void linkPartNeedsAClosedPairOfAsterisks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasLink");
        QTest::addColumn<QString>("anchorText");
        QTest::newRow("link") << u"Create one, or **add samples**"_s << true << u"add samples"_s;
        QTest::newRow("no marks") << u"No matching items"_s << false << QString();
        // A single pair of asterisks opens a link that never closes, so the text is shown as
        // written.
        QTest::newRow("one pair open") << u"Price **10"_s << false << QString();
        // Four asterisks in a row are an opening and a closing pair with nothing between them.
        // That counts as a link with an empty text.
        QTest::newRow("empty link") << u"a **** b"_s << true << QString();
        // The text of the link is escaped before it goes into the anchor, so markup typed there
        // shows up as characters.
        QTest::newRow("markup escaped") << u"**<b>x</b>**"_s << true << u"&lt;b&gt;x&lt;/b&gt;"_s;
    }
    void linkPartNeedsAClosedPairOfAsterisks() {
        QFETCH(QString, text);
        QFETCH(bool, hasLink);
        QFETCH(QString, anchorText);
        QCOMPARE(hasLinkPart(text), hasLink);
        // The text is rendered even where no link is expected, so hasLinkPart() and linkRichText()
        // are held to the same answer.
        const QString html = linkRichText(text, u"#112233"_s);
        QCOMPARE(html.contains(u"<a href=\"link\""_s), hasLink);
        // The expected piece runs from the end of the opening tag to the closing one, so extra
        // characters on either side of the link's text fail the test too.
        if (hasLink)
            QVERIFY2(html.contains(u"underline\">"_s + anchorText + u"</a>"_s), qPrintable(html));
    }

    void daysLeftInTheTrash_data() {
        QTest::addColumn<qint64>("ageMicros");
        QTest::addColumn<qint64>("daysLeft");
        QTest::addColumn<QString>("text");
        // One hour of the 30 days remains, and a day that has begun counts as a whole one. The
        // text must then use the singular.
        QTest::newRow("29 days 23 hours: one day")
            << (29 * kDayMicroseconds + 23 * 3'600'000'000LL) << qint64(1) << u"1 day left"_s;
        // The purge may not have run yet. 30 - 31 would be -1 day, which is held at 0.
        QTest::newRow("31 days, not purged yet") << 31 * kDayMicroseconds << qint64(0) << u"0 days left"_s;
        // A clock set back can leave a deletion time ahead of now. 30 + 2 would promise 32 days,
        // so the result is held at 30.
        QTest::newRow("deleted in the future") << -2 * kDayMicroseconds << qint64(30) << u"30 days left"_s;
        QTest::newRow("just now") << qint64(0) << qint64(30) << u"30 days left"_s;
    }

    void daysLeftInTheTrash() {
        QFETCH(qint64, ageMicros);
        QFETCH(qint64, daysLeft);
        QFETCH(QString, text);
        const DateTime now = StateFixture::at(u"2024-06-30T12:00:00Z"_s);
        PromptEntry p;
        // The deletion time is now less the age, so a negative age lies in the future.
        p.whenDeleted = DateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() - ageMicros);
        QCOMPARE(daysLeftInTrash(p, now), daysLeft);
        TranslationSettings translations;
        QCOMPARE(translations.currentTranslations()->plural(u"trashDaysLeft"_s, daysLeft), text);
    }

    void trashMessagesUseTheOneItemTextOnlyForOne() {
        TranslationSettings translations;
        const AppTranslations& t = *translations.currentTranslations();
        QCOMPARE(movedToTrashMessage(1, t), u"Moved to Trash"_s);
        // The plain text is for a count of exactly 1. Zero takes the form with the number, as 3
        // does below.
        QCOMPARE(movedToTrashMessage(0, t), u"(0) Moved to Trash"_s);
        QCOMPARE(deletedPermanentlyMessage(3, t), u"(3) Deleted permanently"_s);
        // With no prompts inside, the title leaves out that part instead of naming 0 prompts.
        QCOMPARE(deleteCategoryTitle(u"Work"_s, 0, t), u"Delete \"Work\"?"_s);
        QCOMPARE(deleteCategoryTitle(u"Work"_s, 1, t), u"Delete \"Work\" and 1 prompt inside?"_s);
        QCOMPARE(deleteCategoriesTitle(2, 1, t), u"Delete 2 categories and 1 prompt?"_s);
    }

    void categoryAppearance() {
        QCOMPARE(categoryPalette().size(), 19);
        QCOMPARE(categoryIcons().size(), 53);
        // There and back must give the same number, since the colour is stored as a number and
        // shown as a QColor.
        QCOMPARE(colorToRgb(colorFromRgb(16007990)), qint64(16007990));
        // 0xF44336 is the same number as 16007990 above. Its bytes are red, green and blue from
        // the highest down.
        QCOMPARE(colorFromRgb(0xF44336), QColor(0xF4, 0x43, 0x36));
        // A stored 0 is replaced by 983627, while a number of the icon set, as in the next line,
        // is kept.
        QCOMPARE(categoryIconData(0), qint64(983627));
        QCOMPARE(categoryIconData(984376), qint64(984376));
        // A number that is not in the set gets the same glyph as the default icon, so a category
        // is never drawn without one.
        QCOMPARE(categoryIconGlyph(12345), categoryIconGlyph(983627));
        // 400 px of body: 8 cells of 44 px.
        QCOMPARE(CategoryDialogController::gridWidth(400), 352);
        // A width below one cell of 44 px holds no cell, and the result is 0 rather than a
        // negative width.
        QCOMPARE(CategoryDialogController::gridWidth(10), 0);
    }

    void keyedModelMovesInsertsAndRemovesWithoutReset() {
        // Declared before the model, which keeps using it by reference and so has to be destroyed
        // first.
        PreparedPrompts prepared;
        PromptListModel model(prepared, [] { return nowUtc(); });
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        const QList<PromptCategory> categories{category(u"c"_s, u"C"_s)};
        // Each list is applied on top of the one before. The steps move one row from the top to
        // the end, mix removes, inserts and moves, turn the whole list round, empty it and fill it
        // again.
        const QList<QStringList> steps{
            {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s},
            {u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"a"_s},
            {u"e"_s, u"x"_s, u"b"_s, u"d"_s},
            {u"d"_s, u"b"_s, u"e"_s, u"y"_s, u"z"_s},
            {u"z"_s, u"y"_s, u"e"_s, u"b"_s, u"d"_s},
            {},
            {u"a"_s},
        };
        for (const QStringList& ids : steps) {
            QList<PromptEntry> prompts;
            for (const QString& id : ids)
                prompts.append(promptEntry(id, u"c"_s, u"T"_s));
            // The prepared prompts are updated first, because the model is given keys and looks up
            // what they stand for there.
            const PreparedPrompts::Update update = prepared.update(categories, prompts);
            model.apply(prepared.allPrompts(), update.changedKeys);
            QCOMPARE(modelIds(model), ids);
        }
        // A reset would make a view drop its scroll position and its delegates, so all these steps
        // must come as single row changes.
        QCOMPARE(resets.count(), 0);
        QVERIFY(moves.count() > 0);
        // The entries keep their content from step to step, so a move alone must not be reported
        // as changed data.
        QCOMPARE(changes.count(), 0);
        // A changed record: one data change, the same row.
        const PreparedPrompts::Update update =
            prepared.update(categories, {promptEntry(u"a"_s, u"c"_s, u"changed"_s)});
        // The list of keys is the same as before, so it shows no difference by itself. The changed
        // keys are what tells the model to refresh the row.
        model.apply(prepared.allPrompts(), update.changedKeys);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(model.data(model.index(0), PromptListModel::TitleRole).toString(), u"changed"_s);
    }

    // A change of thousands of scattered runs (a search over a large list) comes as one
    // new list; one of a few runs still as its removes and inserts.
    void keyedModelShowsAChangeOfManyRunsAsANewList() {
        // The tester inside also checks the reset and the removes below for consistency.
        CheckedPromptModel checked;
        QSignalSpy removes(&checked.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy counts(&checked.model, &PromptListModel::countChanged);
        QList<PromptEntry> prompts;
        for (int i = 0; i < 5000; ++i)
            prompts.append(promptEntry(u"p"_s + QString::number(i), u"c"_s, u"T"_s));
        checked.prepared.update({category(u"c"_s, u"C"_s)}, prompts);
        const QList<int> all = checked.prepared.allPrompts();
        // Filling the empty model is one run of inserted rows, so it causes no reset: the count of
        // 1 further down belongs to the next change.
        checked.model.apply(all);
        QCOMPARE(checked.model.count(), 5000);
        // Keeps 1667 of 5000 rows. The others form 1667 separate runs, mostly of two rows, and as
        // many remove signals would each cost the view an update.
        QList<int> everyThird;
        for (qsizetype i = 0; i < all.size(); i += 3)
            everyThird.append(all[i]);
        checked.model.apply(everyThird);
        QCOMPARE(checked.resets.count(), 1);
        QCOMPARE(removes.count(), 0);
        QCOMPARE(checked.model.keys(), everyThird);
        // One signal for 0 to 5000 and one for 5000 to 1667, so a reset reports the new count just
        // once.
        QCOMPARE(counts.count(), 2);
        // Keeps rows 10 to 109 of the 1667. What goes is one run before them and one after, few
        // enough to be shown as two removes.
        checked.model.apply(everyThird.mid(10, 100));
        QCOMPARE(checked.resets.count(), 1);
        QCOMPARE(removes.count(), 2);
        QCOMPARE(checked.model.keys(), everyThird.mid(10, 100));
    }

    // The prepared search (one scan over all texts for long lists, prompt by prompt for
    // short ones) finds what the plain rule finds.
    void preparedSearchAgreesWithTheListRule_data() {
        QTest::addColumn<int>("filter"); // -1 trash, 0 all, 1 category A
        QTest::addColumn<QString>("search");
        QTest::newRow("title") << 0 << u"ALPHA"_s;
        QTest::newRow("text") << 0 << u"shared words"_s;
        QTest::newRow("category name, the category in the trash") << 0 << u"gone"_s;
        // The title "Alpha1" and the text "text with shared words" would match if simply joined. A
        // scan over all texts at once has to keep the fields apart.
        QTest::newRow("no match across title and text") << 0 << u"alpha1text"_s;
        // If the fields were joined with a NUL between them, this query would match across that
        // border, so it needs an answer of its own.
        QTest::newRow("a query holding NUL") << 0 << QString(u"alpha1"_s + QChar(0) + u"text"_s);
        QTest::newRow("dotted capital I") << 0 << u"istanbul"_s;
        QTest::newRow("one category, one letter") << 1 << u"a"_s;
        QTest::newRow("trash") << -1 << u"text"_s;
        QTest::newRow("blank") << 0 << u"  "_s;
        QTest::newRow("Latin-1 letters beyond ASCII") << 0 << u"über"_s;
        QTest::newRow("Latin-1 letters in a text") << 0 << u"BRÛLÉE"_s;
        QTest::newRow("Greek") << 0 << u"σίσυφος"_s;
        // The word stands in texts that fit Latin-1 and in the title with Greek letters, so the
        // results of both kinds must come together in list order.
        QTest::newRow("found in texts of both kinds") << 0 << u"text"_s;
        QTest::newRow("sharp s") << 0 << u"straße"_s;
    }

    void preparedSearchAgreesWithTheListRule() {
        QFETCH(int, filter);
        QFETCH(QString, search);
        const auto [categories, prompts] = searchLibrary();
        PreparedPrompts prepared;
        prepared.update(categories, prompts);
        PromptFilter rule{filter == -1, filter == 1 ? std::optional<QString>(u"A"_s) : std::nullopt, search};
        // The expected ids come from the plain rule over the same data, so the table needs no
        // lists of results.
        const QStringList expected = idsOf(visiblePrompts(categories, prompts, rule));
        // The list before the search has the same view and category but no query. The prepared
        // search then narrows these keys.
        const QList<int> before = prepared.beforeSearch(PromptFilter{rule.trashView, rule.categoryId, {}});
        // The query is trimmed and lower-cased once by searchQuery(), and both ways of searching
        // get it in that form. They must agree on the ids and on their order.
        QCOMPARE(prepared.ids(prepared.matching(before, searchQuery(search))), expected);
        QCOMPARE(prepared.ids(prepared.matchingEach(before, searchQuery(search))), expected);

        // The page's query finds the same, on the GUI thread and on its worker.
        for (const qsizetype workerFrom : {qsizetype(1000000), qsizetype(0)}) {
            // A fresh library and query for each round, so nothing found on the GUI thread can be
            // reused by the worker's round.
            PreparedPrompts library;
            library.update(categories, prompts);
            PromptQuery query(library);
            // The limit is a number of prompts. One million keeps this small library on the GUI
            // thread, and 0 sends the search to the worker.
            query.setWorkerFrom(workerFrom);
            QSignalSpy found(&query, &PromptQuery::visibleChanged);
            query.refilter(PromptFilter{rule.trashView, rule.categoryId, {}});
            query.search(search);
            // On the GUI thread the result is there when search() returns. Waiting for a signal
            // then would run into the timeout, so the wait depends on pending().
            if (query.pending())
                QVERIFY(found.wait());
            QVERIFY(!query.pending());
            QCOMPARE(library.ids(query.visible()), expected);
        }
    }

    // An empty library has no index to search with: a search over it ends at once instead of
    // waiting for the worker for good.
    void searchOfAnEmptyLibraryEnds() {
        PreparedPrompts library;
        library.update({}, {});
        PromptQuery query(library);
        // With a limit of 0 even a list of no prompts would go to the worker, which is the case to
        // be tested.
        query.setWorkerFrom(0);
        query.refilter(PromptFilter{false, std::nullopt, {}});
        query.search(u"anything"_s);
        QVERIFY(!query.pending());
        QVERIFY(query.visible().isEmpty());
    }

    // Only the latest query's result is shown: queries typed while the worker searches, a
    // query erased back to the one shown, and a switch of the list all drop the searches
    // before them.
    void latestQueryWins() {
        const auto [categories, prompts] = searchLibrary();
        PreparedPrompts library;
        library.update(categories, prompts);
        PromptQuery query(library);
        // Sends each search to the worker, so it is still pending when the next call comes and
        // there is something to drop.
        query.setWorkerFrom(0);
        QSignalSpy found(&query, &PromptQuery::visibleChanged);
        // Puts the query into a copy of the filter and asks the plain rule, so the expected lists
        // are worked out apart from the query object.
        const auto expect = [&](const PromptFilter& filter, const QString& search) {
            PromptFilter rule = filter;
            rule.searchText = search;
            return idsOf(visiblePrompts(categories, prompts, rule));
        };
        const PromptFilter all{false, std::nullopt, {}};
        const PromptFilter coding{false, u"B"_s, {}};
        query.refilter(all);

        // Typed on before the worker answered: one result, the last query's.
        for (const QString& typed : {u"b"_s, u"be"_s, u"bet"_s, u"beta 1"_s})
            query.search(typed);
        // The worker's answer is delivered by the event loop, which does not run between these
        // calls. The search is therefore still pending however fast the worker is.
        QVERIFY(query.pending());
        QVERIFY(found.wait());
        // The spy has been listening since before refilter(), so the single signal also shows that
        // refilter() sends none itself. It reports a change by its return value.
        QCOMPARE(found.count(), 1);
        QVERIFY(!query.pending());
        QCOMPARE(library.ids(query.visible()), expect(all, u"beta 1"_s));

        // A query typed and erased again: the shown list stays, the search is dropped, and
        // the next result is the next query's alone.
        query.search(u"beta 1x"_s);
        QVERIFY(query.pending());
        // This is the query whose result is on show, so there is nothing to search for and the
        // pending search for "beta 1x" is dropped.
        query.search(u"beta 1"_s);
        QVERIFY(!query.pending());
        query.search(u"words"_s);
        QVERIFY(found.wait());
        // One more signal than before: neither the dropped search nor the return to the shown
        // query sent one.
        QCOMPARE(found.count(), 2);
        QCOMPARE(library.ids(query.visible()), expect(all, u"words"_s));

        // The list changes while a search runs: the result is over the new list.
        query.search(u"text"_s);
        QVERIFY(query.pending());
        // Switches the list from all prompts to category B while the search for "text" is on its
        // way. Its result would hold prompts of other categories.
        QVERIFY(query.refilter(coding));
        // Until then the list shows what of the last result the new list holds.
        QCOMPARE(library.ids(query.visible()), QStringList());
        query.search(u"text"_s);
        QVERIFY(found.wait());
        QCOMPARE(found.count(), 3);
        QCOMPARE(library.ids(query.visible()), expect(coding, u"text"_s));

        // Erasing the query shows the whole list at once.
        query.search(u"tex"_s);
        // Without a query the whole list is the answer, so it needs no worker and must also drop
        // the search for "tex".
        query.search(QString());
        QVERIFY(!query.pending());
        QCOMPARE(library.ids(query.visible()), expect(coding, {}));
    }

    // The page's trash, read from its prepared rows without looking prompts up by id, is
    // the rule's order: by deletion, then the category's deletion and place (the later of
    // two categories with one id), the prompt's place; an id listed twice takes the rule's
    // own reading.
    void preparedTrashAgreesWithTheListRule_data() {
        QTest::addColumn<bool>("repeatedId");
        QTest::newRow("each id once") << false;
        QTest::newRow("an id listed twice") << true;
    }

    void preparedTrashAgreesWithTheListRule() {
        QFETCH(bool, repeatedId);
        const auto at = [](const char* text) { return StateFixture::at(QString::fromLatin1(text)); };
        // The id A is listed twice, first in the trash and later live. The later one counts, so
        // prompts of A sort as those of a live category in the last place.
        const QList<PromptCategory> categories{category(u"A"_s, u"Writing"_s, at("2024-06-01T00:00:00Z")),
                                               category(u"G"_s, u"Gone"_s, at("2024-06-02T00:00:00Z")),
                                               category(u"H"_s, u"Gone too"_s, at("2024-06-03T00:00:00Z")),
                                               category(u"B"_s, u"Coding"_s),
                                               category(u"A"_s, u"Writing again"_s)};
        const DateTime early = at("2024-06-01T00:00:00Z");
        const DateTime late = at("2024-06-05T00:00:00Z");
        // Apart from b2 the trashed prompts share one deletion time, so their order has to come
        // from the category and the place in the list. The category of m1 does not exist.
        QList<PromptEntry> prompts{promptEntry(u"live"_s, u"A"_s, u"Live"_s),
                                   promptEntry(u"b1"_s, u"B"_s, u"B one"_s, {}, early),
                                   promptEntry(u"g1"_s, u"G"_s, u"G one"_s, {}, early),
                                   promptEntry(u"m1"_s, u"M"_s, u"Orphan"_s, {}, early),
                                   promptEntry(u"h1"_s, u"H"_s, u"H one"_s, {}, early),
                                   promptEntry(u"a1"_s, u"A"_s, u"A one"_s, {}, early),
                                   promptEntry(u"b2"_s, u"B"_s, u"B two"_s, {}, late),
                                   promptEntry(u"a2"_s, u"A"_s, u"A two"_s, {}, early)};
        // The repeated b1 has the same category and time but a later place, so the two listings
        // can sort apart.
        if (repeatedId)
            prompts.append(promptEntry(u"b1"_s, u"B"_s, u"B one again"_s, {}, early));
        // Each prompt once, where its first listing sorts.
        const auto ruleOrder = [&] {
            // removeDuplicates() keeps the first of equal ids, so the prompt stays where its first
            // listing sorted.
            QStringList ids = idsOf(trashedPromptsInOrder(categories, prompts));
            ids.removeDuplicates();
            return ids;
        };
        PreparedPrompts prepared;
        prepared.update(categories, prompts);
        QCOMPARE(prepared.ids(prepared.trash()), ruleOrder());
        // The same after a change of the list, as after a bulk trash.
        for (PromptEntry& p : prompts) {
            // Moves the one live prompt to the trash at the same time as b2, so the new entry has
            // to be sorted in among the old ones.
            if (p.id == u"live"_s)
                p.whenDeleted = late;
        }
        prepared.update(categories, prompts);
        QCOMPARE(prepared.ids(prepared.trash()), ruleOrder());
        // The comparison above would also hold if both sides left the prompt out, so its presence
        // is checked by itself.
        QVERIFY(prepared.ids(prepared.trash()).contains(u"live"_s));
    }

    // After an edit the search finds the new texts, not the old ones, and still finds the
    // prompts that did not change, by one scan over all and prompt by prompt.
    void preparedSearchFollowsEdits() {
        const QList<PromptCategory> categories{category(u"A"_s, u"Writing"_s), category(u"B"_s, u"Coding"_s)};
        QList<PromptEntry> prompts{promptEntry(u"a1"_s, u"A"_s, u"Alpha"_s, u"old words"_s),
                                   promptEntry(u"a2"_s, u"A"_s, u"Kept"_s, u"steady words"_s)};
        for (int i = 0; i < 12; ++i)
            prompts.append(promptEntry(u"b"_s + QString::number(i), u"B"_s, u"Beta "_s + QString::number(i)));
        PreparedPrompts prepared;
        prepared.update(categories, prompts);
        // The id stays while title and text change, so "alpha" and "old" must stop matching and
        // "new words" must start to.
        prompts[0] = promptEntry(u"a1"_s, u"A"_s, u"Renamed"_s, u"NEW words"_s);
        // Index 2 is b0, the first of the Beta prompts. Its removal shifts the place of all that
        // follow.
        prompts.removeAt(2);
        prompts.append(promptEntry(u"a3"_s, u"A"_s, u"Added"_s, u"fresh words"_s));
        // The second update on the same object is the point of the test: what was prepared for
        // unchanged prompts may be kept, but nothing of the old texts may be found.
        prepared.update(categories, prompts);
        for (const PromptFilter& before :
             {PromptFilter{false, std::nullopt, {}}, PromptFilter{false, u"A"_s, {}}}) {
            // Without a category these are 14 prompts, and in category A just 3, so a long and a
            // short list are both searched.
            const QList<int> keys = prepared.beforeSearch(before);
            for (const QString& search :
                 {u"new words"_s, u"old"_s, u"alpha"_s, u"steady"_s, u"fresh"_s, u"beta 1"_s}) {
                const PromptFilter rule{false, before.categoryId, search};
                QCOMPARE(prepared.ids(prepared.matching(keys, searchQuery(search))),
                         idsOf(visiblePrompts(categories, prompts, rule)));
            }
        }
    }

    // Prompts that went, moved or changed only their category leave the folded texts as
    // they are, until a text edit or enough unused texts fold them anew: at every step the
    // search finds what the plain rule finds, by one scan over all and prompt by prompt.
    void preparedSearchFollowsRemovalsAndMoves() {
        const QList<PromptCategory> categories{category(u"A"_s, u"Writing"_s), category(u"B"_s, u"Coding"_s)};
        QList<PromptEntry> prompts{promptEntry(u"a1"_s, u"A"_s, u"Alpha"_s, u"old words"_s),
                                   promptEntry(u"a2"_s, u"A"_s, u"Kept"_s, u"steady words"_s)};
        for (int i = 0; i < 14; ++i)
            prompts.append(promptEntry(u"b"_s + QString::number(i), u"B"_s, u"Beta "_s + QString::number(i),
                                       u"text "_s + QString::number(i)));
        const auto drop = [&prompts](const QStringList& ids) {
            prompts.removeIf([&ids](const PromptEntry& p) { return ids.contains(p.id); });
        };
        // Changes the prompt in the test's own list. The prepared prompts learn of it at the next
        // update().
        const auto edit = [&prompts](const QString& id, const auto& change) {
            for (PromptEntry& p : prompts) {
                if (p.id == id)
                    change(p);
            }
        };
        // The steps work on the same list one after the other, so their order is part of the test.
        // Each starts from what the earlier ones left, and "the Greek one" is b9 from the step
        // before.
        const QList<std::pair<const char*, std::function<void()>>> steps{
            {"two go",
             [&] {
                 drop({u"a1"_s, u"b3"_s});
             }},
            {"the order turns round", [&] { std::reverse(prompts.begin(), prompts.end()); }},
            {"one changes category", [&] { edit(u"b5"_s, [](PromptEntry& p) { p.categoryId = u"A"_s; }); }},
            {"many go",
             [&] {
                 // Leaves 8 of the 16 prompts the list began with, so unused texts pile up as they
                 // do after a bulk delete.
                 drop({u"b0"_s, u"b1"_s, u"b2"_s, u"b4"_s, u"b6"_s, u"b8"_s});
             }},
            {"a text changes", [&] { edit(u"b7"_s, [](PromptEntry& p) { p.prompt = u"NEW words"_s; }); }},
            {"a text turns Greek, another Latin-1",
             [&] {
                 // Greek letters do not fit Latin-1, so b9 changes from one kind of text to the
                 // other, while the edit of a2 goes beyond ASCII but stays within Latin-1.
                 edit(u"b9"_s, [](PromptEntry& p) { p.prompt = u"ΝΈΑ words"_s; });
                 edit(u"a2"_s, [](PromptEntry& p) { p.title = u"Kept Über"_s; });
             }},
            {"the Greek one moves",
             [&] { std::rotate(prompts.begin(), prompts.begin() + 3, prompts.end()); }},
            {"one comes, one goes",
             [&] {
                 // Removes the Greek prompt and puts a new one in front, so "νέα" must find
                 // nothing from here on.
                 drop({u"b9"_s});
                 prompts.prepend(promptEntry(u"a3"_s, u"A"_s, u"Added"_s, u"fresh words"_s));
             }},
        };
        PreparedPrompts prepared;
        prepared.update(categories, prompts);
        for (const auto& [name, step] : steps) {
            step();
            // The same object goes through all the steps. A new one each time would fold every
            // text afresh and never meet leftovers.
            prepared.update(categories, prompts);
            for (const PromptFilter& before :
                 {PromptFilter{false, std::nullopt, {}}, PromptFilter{false, u"A"_s, {}}}) {
                const QList<int> keys = prepared.beforeSearch(before);
                for (const QString& search :
                     {u"words"_s, u"new words"_s, u"old"_s, u"alpha"_s, u"steady"_s, u"fresh"_s, u"beta 1"_s,
                      u"text 1"_s, u"beta"_s, u"νέα"_s, u"über"_s}) {
                    const PromptFilter rule{false, before.categoryId, search};
                    // The message names the step and the query, as the loops would otherwise hide
                    // which of the many combinations failed.
                    QVERIFY2(prepared.ids(prepared.matching(keys, searchQuery(search))) ==
                                 idsOf(visiblePrompts(categories, prompts, rule)),
                             qPrintable(QString::fromLatin1(name) + u": "_s + search));
                }
            }
        }
    }

    void secondSaveWhileSavingWritesOneCategory() {
        LibraryFixture f;
        f.start();
        CategoryDialogController dialog(*f.context);
        // An empty id makes the dialog create a new category instead of editing one.
        dialog.setCategoryId({});
        dialog.setName(u"  Work  "_s);
        QSignalSpy saved(&dialog, &CategoryDialogController::saved);
        dialog.save();
        // Called before the event loop runs again, so the first save has not reported back yet.
        // The second call must not start another write.
        dialog.save();
        QTRY_COMPARE(saved.count(), 1);
        // The first signal may come before a second write would be done. Running the loop until it
        // is idle gives such a write the chance to show up in the checks below.
        test::processEventsUntilIdle();
        QCOMPARE(saved.count(), 1);
        const auto rows = f.state.rows<PromptCategoriesLocalTable>();
        QCOMPARE(rows.size(), 1);
        // The spaces around the name are trimmed before it is stored.
        QCOMPARE(rows.first().name, u"Work"_s);
        // No colour or icon was picked, so the stored row holds the defaults, the same numbers
        // that categoryAppearance() checks.
        QCOMPARE(rows.first().color, qint64(16007990));
        QCOMPARE(rows.first().icon, qint64(983627));
        // A category made by the user is its own origin, which sets it apart from one that came
        // from the samples.
        QCOMPARE(rows.first().originId, rows.first().id);
    }

    void editingASampleCategoryUnlinksOnlyWhenChanged() {
        LibraryFixture f;
        f.category(u"s"_s, 0, std::nullopt, u"sample:none"_s);
        f.start();
        CategoryDialogController dialog(*f.context);
        dialog.setCategoryId(u"s"_s);
        // Saving without a change must succeed and stay silent. Had it cut the link already, the
        // message would be among those counted in the next line.
        QVERIFY(awaitTask(dialog.saveTask()));
        QCOMPARE(f.messages.shown.size(), 0);
        // One changed field is enough to make the category the user's own, and the next save says
        // so.
        dialog.setSelectedColor(240116);
        QVERIFY(awaitTask(dialog.saveTask()));
        QCOMPARE(f.messages.lastText(), u"The edited category is no longer linked to the sample library"_s);
    }

    void purgeRunsOnceTheListsLoadAndDaily() {
        LibraryFixture f;
        // One microsecond past the retention time, so the prompt is just old enough to be purged.
        const DateTime old = DateTime::fromMicrosecondsSinceEpoch(f.now.microsecondsSinceEpoch() -
                                                                  kTrashRetentionMicroseconds - 1);
        f.prompt(u"old"_s, u"A"_s, 0, old);
        f.prompt(u"live"_s, u"A"_s, 1);
        f.start();
        TrashPurgeScheduler scheduler(*f.context);
        // The spy is attached after the scheduler is built. It still sees the first purge because
        // that runs from the event loop and not inside the constructor.
        QSignalSpy purged(&scheduler, &TrashPurgeScheduler::purged);
        QTRY_COMPARE(purged.count(), 1);
        // The prompt that was never deleted has to survive the purge.
        QCOMPARE(f.promptIdsInOrder(), QStringList{u"live"_s});
        // 24 × 60 × 60 × 1000 = 86,400,000 milliseconds. The daily repeat is checked by this
        // constant, as the test cannot wait for a day.
        QCOMPARE(TrashPurgeScheduler::kIntervalMs, 86'400'000);
    }
};

// Starts a QCoreApplication, which gives the worker, the timers and the tasks their event loop
// without needing a display. The include below is required because a class with Q_OBJECT is
// defined in a source file.
QTEST_GUILESS_MAIN(TestLibraryRules)
#include "tst_libraryrules.moc"
