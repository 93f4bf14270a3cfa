// SPDX-License-Identifier: MIT
#include "library/SearchMarks.h"

#include "library/rules/PromptListRules.h"
#include "library/rules/TextHighlight.h"

#include <QGlyphRun>
#include <QQuickWindow>
#include <QSGRectangleNode>
#include <QTextLayout>

#include <algorithm>

namespace lw {

// Places filled rectangles behind the stretches of a plain text that a search matches. A change of
// text, search, font, line limit, metrics, width or visibility clears a validity flag and asks for
// a polish; updatePolish() then recomputes the rectangles, and updatePaintNode() copies them into
// scene graph nodes. Two flags split the work: the text layout outlives a new search text, while
// the marks are placed again. The getters for marks and counts run the same placement on demand,
// so they need not wait for the polish.
SearchMarks::SearchMarks(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

// Defaulted here because the header only forward-declares QTextLayout, and the unique_ptr needs
// the complete type to delete it.
SearchMarks::~SearchMarks() = default;

void SearchMarks::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    layoutChanged();
    Q_EMIT textChanged();
}

void SearchMarks::setSearchText(const QString& searchText) {
    if (searchText == m_searchText)
        return;
    m_searchText = searchText;
    searchChanged();
    Q_EMIT searchTextChanged();
}

void SearchMarks::setFont(const QFont& font) {
    if (font == m_font)
        return;
    m_font = font;
    layoutChanged();
    Q_EMIT fontChanged();
}

void SearchMarks::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    // The colour moves no rectangle, so a repaint is enough: updatePaintNode() sets the colour on
    // every node it keeps.
    update();
    Q_EMIT colorChanged();
}

void SearchMarks::setMaximumLineCount(int count) {
    if (count == m_maximumLineCount)
        return;
    m_maximumLineCount = count;
    layoutChanged();
    Q_EMIT maximumLineCountChanged();
}

void SearchMarks::setDesignMetrics(bool design) {
    if (design == m_designMetrics)
        return;
    m_designMetrics = design;
    layoutChanged();
    Q_EMIT designMetricsChanged();
}

void SearchMarks::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Lines wrap by width alone, so a change of height or position keeps the layout and the marks.
    if (newGeometry.width() != oldGeometry.width())
        layoutChanged();
}

void SearchMarks::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    // A hidden item (a collapsed card's text) places no marks until it shows.
    if (change == ItemVisibleHasChanged)
        searchChanged();
}

void SearchMarks::layoutChanged() {
    // Marks are measured on the layout, so a stale layout makes them stale too; the reverse does
    // not hold, which is why searchChanged() leaves this flag alone.
    m_layoutValid = false;
    searchChanged();
}

void SearchMarks::searchChanged() {
    m_marksValid = false;
    polish();
}

void SearchMarks::updatePolish() {
    const qsizetype before = m_marks.size();
    const bool hadMarks = before > 0;
    placeMarks();
    if (hadMarks || !m_marks.isEmpty())
        update();
    // Sent after every polish, even when the rectangles came out the same; it also announces count
    // and lineCount.
    Q_EMIT marksChanged();
}

void SearchMarks::layOut() {
    m_layoutValid = true;
    // As a Text item lays out plain text: line breaks as line separators, wrapped at word
    // boundaries or anywhere, lines stacked by their height, right-aligned when the text
    // reads right to left.
    QString shown = m_text;
    // One character replaces one character, so ranges found in m_text are valid positions in the
    // layout's text as well.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout = std::make_unique<QTextLayout>(shown, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(m_designMetrics);
    option.setAlignment(m_text.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);
    m_layout->beginLayout();
    qreal y = 0;
    const qreal lineWidth = std::max<qreal>(0, width());
    // A limit of 0 or less means none; the loop then ends when createLine() has no text left and
    // returns an invalid line.
    while (m_maximumLineCount <= 0 || m_layout->lineCount() < m_maximumLineCount) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout->endLayout();
}

void SearchMarks::placeMarks() {
    if (m_marksValid)
        return;
    // Set before the early returns below, so an empty result counts as valid and is not computed
    // again until searchChanged() clears the flag.
    m_marksValid = true;
    m_marks.clear();
    if (searchQuery(m_searchText).isEmpty() || m_text.isEmpty()) {
        // Kept only while searching: most of the time no text has marks.
        m_layout.reset();
        m_layoutValid = false;
        return;
    }
    // The empty result stays valid while the item is hidden; itemChange() clears the flag when it
    // shows.
    if (!isVisible())
        return;
    // Searched before the layout is made, so a text without a match costs no layout here.
    const QList<TextRange> ranges = searchMatches(m_text, m_searchText);
    if (ranges.isEmpty())
        return;
    if (!m_layoutValid)
        layOut();
    const qreal right = std::max<qreal>(0, width());
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        const qsizetype lineStart = line.textStart();
        const qsizetype lineEnd = lineStart + line.textLength();
        // A match that wraps gets one mark per line: with lines covering 0 to 10 and 10 to 20, a
        // match at 8 of length 5 gives 8 to 10 and 10 to 13 (ends exclusive).
        for (const TextRange& range : ranges) {
            const qsizetype start = std::max(range.start, lineStart);
            const qsizetype end = std::min(range.start + range.length, lineEnd);
            if (start >= end)
                continue;
            // Where the glyphs of the stretch stand (a cursor position is ambiguous where
            // the direction changes).
            qreal a = right;
            // Starting with a at the right edge and b at 0 means a stretch without glyph runs ends
            // with edge no greater than left, and adds no mark.
            qreal b = 0;
            for (const QGlyphRun& run : line.glyphRuns(int(start), int(end - start))) {
                const QRectF bounds = run.boundingRect();
                a = std::min(a, bounds.left());
                b = std::max(b, bounds.right());
            }
            // The last line of a limited text is elided at the width: no mark beyond it.
            const qreal left = std::clamp(a, 0.0, right);
            const qreal edge = std::clamp(b, 0.0, right);
            if (edge > left)
                m_marks.append(QRectF(left, line.y(), edge - left, line.height()));
        }
    }
}

QList<QRectF> SearchMarks::marks() {
    placeMarks();
    return m_marks;
}

int SearchMarks::count() {
    return int(marks().size());
}

int SearchMarks::lineCount() {
    placeMarks();
    // Without a search placeMarks() drops the layout, so it is made here for the count alone; an
    // empty text gives 0.
    if (!m_layoutValid && !m_text.isEmpty())
        layOut();
    return m_layout ? m_layout->lineCount() : 0;
}

// With the threaded render loop Qt calls this on the render thread while the GUI thread is
// blocked, so m_marks and m_color cannot change during the copy.
QSGNode* SearchMarks::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    if (m_marks.isEmpty() || !window()) {
        // The item owns the old node once it returns null; deleting the root also deletes the
        // rectangle nodes under it.
        delete old;
        return nullptr;
    }
    QSGNode* root = old ? old : new QSGNode;
    // One rectangle node per mark, kept between updates.
    int have = root->childCount();
    while (have < m_marks.size()) {
        root->appendChildNode(window()->createRectangleNode());
        ++have;
    }
    while (have > m_marks.size()) {
        QSGNode* last = root->lastChild();
        // Removing only detaches the node, so it has to be deleted separately.
        root->removeChildNode(last);
        delete last;
        --have;
    }
    QSGNode* child = root->firstChild();
    // The loops above made the child count equal to the mark count, so child is not null inside
    // the loop. The cast holds because only rectangle nodes are ever appended to the root.
    for (const QRectF& mark : std::as_const(m_marks)) {
        auto* rect = static_cast<QSGRectangleNode*>(child);
        rect->setRect(mark);
        rect->setColor(m_color);
        child = child->nextSibling();
    }
    return root;
}

} // namespace lw
