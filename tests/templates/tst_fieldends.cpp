// SPDX-License-Identifier: MIT
// The one-pass field ends against the single scan, the work they take on texts with many "[" that
// close nowhere, and the parser on such a text far too large for a scan per "[".
#include "templates/FieldEnds.h"
#include "templates/TemplateParser.h"

#include <QRandomGenerator>
#include <QTest>

using namespace lw;

namespace {

QString repeated(const QString& piece, qsizetype length) {
    QString text;
    text.reserve(length + piece.size());
    while (text.size() < length)
        text += piece;
    return text;
}

} // namespace

class TestFieldEnds : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Texts made only of the characters the scan looks at, where groups of scans form, split,
    // enter quotes and merge in every order.
    void agreesWithTheSingleScan_data() {
        QTest::addColumn<QString>("alphabet");
        QTest::newRow("brackets") << QStringLiteral("[[]a");
        QTest::newRow("brackets and parentheses") << QStringLiteral("[[]](()a");
        QTest::newRow("everything") << QStringLiteral("[[[]]](()\"\"''\\ab :|");
        QTest::newRow("in-word apostrophes") << QStringLiteral("[](\"x'y'");
    }

    void agreesWithTheSingleScan() {
        QFETCH(QString, alphabet);
        QRandomGenerator rng(20261216);
        for (int round = 0; round < 20000; ++round) {
            QString text;
            const int length = rng.bounded(1, 48);
            for (int i = 0; i < length; ++i)
                text += alphabet[rng.bounded(int(alphabet.size()))];
            const FieldEnds ends(text);
            for (qsizetype open = 0; open < text.size(); ++open) {
                if (TemplateParser::findFieldStart(text, open) != open)
                    continue;
                const auto expected = TemplateParser::findFieldEnd(text, open);
                const auto actual = ends.at(open);
                QVERIFY2(expected.has_value() == actual.has_value(),
                         qPrintable(text + QStringLiteral(" @") + QString::number(open)));
                if (expected) {
                    QCOMPARE(actual->close, expected->close);
                    QCOMPARE(actual->nested, expected->nested);
                }
            }
        }
    }

    // Each scan takes the storage the last one gave back; two alive at once must still keep
    // their own answers, and a scan after a longer text must not see that text's leftovers.
    void scansAliveAtOnceKeepTheirOwnAnswers() {
        const QString longer = repeated(QStringLiteral("[a]"), 1000);
        {
            const FieldEnds warm(longer);
            QVERIFY(warm.at(0));
        }
        const QString first = QStringLiteral("[x] [y");
        const QString second = QStringLiteral("(a) [[b]]");
        const FieldEnds a(first);
        const FieldEnds b(second);
        QCOMPARE(a.at(0)->close, 2);
        QVERIFY(!a.at(4));
        QCOMPARE(b.at(4)->close, 8);
        QVERIFY(b.at(4)->nested);
        QVERIFY(!b.at(0));
        QCOMPARE(a.at(0)->close, 2);
    }

    // Counted work, not time: quadrupling the text at most quadruples the steps (plus a little for
    // the merges), and it stays a small multiple of the length.
    void workGrowsWithTheLength_data() {
        QTest::addColumn<QString>("piece");
        QTest::newRow("every second character an unmatched [") << QStringLiteral("[a");
        QTest::newRow("opening brackets only") << QStringLiteral("[");
        QTest::newRow("bracket and parenthesis") << QStringLiteral("[(");
        QTest::newRow("bracket, parenthesis, quote") << QStringLiteral("[(\"[");
        QTest::newRow("parentheses closing") << QStringLiteral("[(x)[");
        QTest::newRow("quotes inside parentheses") << QStringLiteral("[(\"[)\"])'[(");
        QTest::newRow("code") << QStringLiteral("if (a[i] == \"[\") { f(b[j], 'x'); [");
    }

    void workGrowsWithTheLength() {
        QFETCH(QString, piece);
        const QString small = repeated(piece, 25'000);
        const QString large = repeated(piece, 100'000);
        const qsizetype smallSteps = FieldEnds(small).steps();
        const qsizetype largeSteps = FieldEnds(large).steps();
        QVERIFY2(largeSteps <= 4 * smallSteps * 5 / 4,
                 qPrintable(QStringLiteral("%1 -> %2").arg(smallSteps).arg(largeSteps)));
        QVERIFY2(largeSteps <= 4 * large.size(), qPrintable(QString::number(largeSteps)));
    }

    // 2 M characters with a million "[" that close nowhere: a scan per "[" would read about
    // 10^12 characters and not finish within the test's time limit.
    void parsesAHugeTextOfUnmatchedBrackets() {
        const QString text = repeated(QStringLiteral("[a"), 2'000'000);
        const TemplateSegments segments = TemplateParser::parseTemplate(text);
        QCOMPARE(segments.size(), 1);
        QVERIFY(TemplateParser::templateFields(segments).isEmpty());

        const QString withField = text + QStringLiteral("[Topic]");
        QCOMPARE(TemplateParser::templateFields(TemplateParser::parseTemplate(withField)).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestFieldEnds)
#include "tst_fieldends.moc"
