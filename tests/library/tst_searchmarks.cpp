// SPDX-License-Identifier: MIT
// The search marks of a card's plain text: they fall on the lines a Text item with the
// same text, font, width and line limit lays out, and on exactly what the filter matched.
#include "library/SearchMarks.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

QFont markFont() {
    QFont font;
    font.setPixelSize(14);
    return font;
}

} // namespace

class TestSearchMarks : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void marksFallOnTheTextItemsLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("maximumLineCount");
        // Per mark: the line it is on (-1: any line); a single -2: at least one mark.
        QTest::addColumn<QList<int>>("markLines");
        const QString words =
            u"tone of voice, tone of the reply, a tone that fits the reader and the tone "_s.repeated(6);
        QTest::newRow("one line") << u"Keep the tone"_s << u"tone"_s << 400 << 0 << QList<int>{0};
        QTest::newRow("wrapped, every occurrence") << words << u"tone"_s << 200 << 0 << QList<int>(24, -1);
        QTest::newRow("line breaks kept")
            << u"first\nsecond tone\n\nfourth tone"_s << u"TONE"_s << 400 << 0 << QList<int>{1, 3};
        QTest::newRow("two lines at most") << words << u"tone"_s << 200 << 2 << QList<int>{-2};
        QTest::newRow("a word longer than the width")
            << u"x"_s.repeated(200) + u"tone"_s << u"tone"_s << 150 << 0 << QList<int>{-1};
        QTest::newRow("dotted capital I") << u"xİy"_s << u"İ"_s << 300 << 0 << QList<int>{0};
        QTest::newRow("right to left") << u"שלום עולם tone"_s << u"tone"_s << 300 << 0 << QList<int>{0};
        QTest::newRow("no search") << words << u"  "_s << 200 << 0 << QList<int>{};
        QTest::newRow("no match") << words << u"xyz"_s << 200 << 0 << QList<int>{};
    }

    void marksFallOnTheTextItemsLines() {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(int, width);
        QFETCH(int, maximumLineCount);
        QFETCH(QList<int>, markLines);

        // The Text item as the card has it.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nText { wrapMode: Text.Wrap; elide: Text.ElideRight; textFormat: "
                          "Text.PlainText }",
                          QUrl());
        std::unique_ptr<QObject> item(component.create());
        QVERIFY2(item, qPrintable(component.errorString()));
        item->setProperty("font", markFont());
        item->setProperty("width", width);
        if (maximumLineCount > 0)
            item->setProperty("maximumLineCount", maximumLineCount);
        item->setProperty("text", text);

        SearchMarks marks;
        marks.setFont(markFont());
        marks.setWidth(width);
        marks.setMaximumLineCount(maximumLineCount);
        marks.setText(text);
        marks.setSearchText(search);
        const QList<QRectF> rects = marks.marks();
        if (markLines == QList<int>{-2})
            QVERIFY(!rects.isEmpty());
        else
            QCOMPARE(rects.size(), markLines.size());
        if (rects.isEmpty())
            return;

        // The same lines, of the same height, as the text item's.
        const int lines = item->property("lineCount").toInt();
        QCOMPARE(marks.lineCount(), lines);
        const qreal lineHeight = item->property("implicitHeight").toReal() / lines;
        for (qsizetype i = 0; i < rects.size(); ++i) {
            const QRectF& r = rects[i];
            QVERIFY2(r.left() >= 0 && r.right() <= width + 0.5,
                     qPrintable(u"mark %1 beyond the width"_s.arg(i)));
            QVERIFY(r.width() > 4);
            QCOMPARE(r.height(), lineHeight);
            const int line = qRound(r.top() / lineHeight);
            QVERIFY(line < lines);
            if (i < markLines.size() && markLines[i] >= 0)
                QCOMPARE(line, markLines[i]);
        }
        // A right-to-left line stands at the right edge (its Latin word at its left end).
        if (text.isRightToLeft())
            QVERIFY(rects[0].left() > width / 2.0);
    }

    // Typing moves the marks over the kept layout; each step marks more of the title.
    void marksFollowTheSearch() {
        SearchMarks marks;
        marks.setFont(markFont());
        marks.setWidth(300);
        marks.setText(u"tone"_s);
        qreal last = 0;
        for (const QString& search : {u"t"_s, u"to"_s, u"ton"_s, u"tone"_s}) {
            marks.setSearchText(search);
            const QList<QRectF> rects = marks.marks();
            QCOMPARE(rects.size(), 1);
            QVERIFY2(rects[0].width() > last, qPrintable(search));
            last = rects[0].width();
        }
        marks.setSearchText(u"tones"_s);
        QCOMPARE(marks.count(), 0);
        // A hidden text (a collapsed card's) has none until it shows.
        marks.setSearchText(u"t"_s);
        marks.setVisible(false);
        QCOMPARE(marks.count(), 0);
        marks.setVisible(true);
        QCOMPARE(marks.count(), 1);
    }
};

QTEST_MAIN(TestSearchMarks)
#include "tst_searchmarks.moc"
