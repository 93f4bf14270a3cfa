// SPDX-License-Identifier: MIT
#include "templatepages/TemplateLayoutPlan.h"

#include <QTextBoundaryFinder>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

using Item = TemplateLayoutPlan::Item;
using ItemKind = TemplateLayoutPlan::ItemKind;
using Row = TemplateLayoutPlan::Row;
using RowKind = TemplateLayoutPlan::RowKind;

Item fieldItem(int field) {
    return Item{ItemKind::Field, {}, field, 0};
}

// Walks a literal run: calls `piece` for every non-empty text between line feeds and
// `breaks` with the length of every run of line feeds.
template <typename Piece, typename Breaks> void splitLines(const QString& text, Piece piece, Breaks breaks) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        qsizetype next = text.indexOf(u'\n', i);
        if (next < 0)
            next = n;
        if (next > i)
            piece(QStringView(text).mid(i, next - i));
        int feeds = 0;
        while (next < n && text.at(next) == u'\n') {
            ++feeds;
            ++next;
        }
        if (feeds > 0)
            breaks(feeds);
        i = next;
    }
}

// The single paragraph: line feeds stay line breaks inside it, and block fields stay inline.
QList<Row> paragraphRows(const TemplateSegments& segments) {
    Row row;
    int fieldIndex = 0;
    bool lineEmpty = true;
    for (const TemplateSegment& segment : segments) {
        if (segment.isField()) {
            row.items.append(fieldItem(fieldIndex++));
            lineEmpty = false;
            continue;
        }
        splitLines(
            segment.text(),
            [&](QStringView piece) {
                TemplateLayoutPlan::appendText(row.items, piece);
                lineEmpty = false;
            },
            [&](int feeds) {
                // An empty line before the break shows as an empty line of its own.
                row.items.append(Item{ItemKind::LineBreak, {}, -1, feeds - 1 + (lineEmpty ? 1 : 0)});
                lineEmpty = true;
            });
    }
    return {row};
}

// A row of a long paragraph ends at the first line break after this many characters; a
// longer run without one is cut after a space (or, lacking one, between two letters) so
// that no row holds more than kMaxRowChars. The view lays each row out and draws it as one
// text item, and makes only the rows near what shows: a body of a megabyte costs what a
// few screens of it cost.
constexpr qsizetype kRowChars = 2048;
constexpr qsizetype kMaxRowChars = 4096;

// Where to cut `text`, at most `limit` characters in: after its last space before the
// limit, or at the last letter boundary before it when `cutAnywhere`; 0 for nowhere.
qsizetype cutBefore(const QString& text, qsizetype limit, bool cutAnywhere) {
    if (limit <= 0)
        return 0;
    const qsizetype space = text.lastIndexOf(u' ', limit - 1);
    if (space >= 0)
        return space + 1;
    if (!cutAnywhere)
        return 0;
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
    letters.setPosition(limit);
    const qsizetype cut = letters.isAtBoundary() ? limit : letters.toPreviousBoundary();
    return cut > 0 ? cut : limit;
}

// The paragraph in rows of a few kilobytes: a row ends where a line ends (the breaks'
// blank lines become blank rows) or, in a very long line, at a word.
QList<Row> cutIntoRows(Row paragraph) {
    QList<Row> rows;
    Row row;
    qsizetype size = 0;
    const auto endRow = [&] {
        rows.append(std::move(row));
        row = {};
        size = 0;
    };
    for (Item& item : paragraph.items) {
        switch (item.kind) {
        case ItemKind::LineBreak:
            if (size >= kRowChars) {
                const int blank = item.blankLines;
                endRow();
                for (int i = 0; i < blank; ++i)
                    rows.append(Row{RowKind::BlankLine, {}, -1});
            } else {
                row.items.append(std::move(item));
            }
            break;
        case ItemKind::Field:
            row.items.append(std::move(item));
            size += 1;
            break;
        case ItemKind::Text: {
            QString text = std::move(item.text);
            while (size + text.size() > kMaxRowChars) {
                const qsizetype cut = cutBefore(text, kMaxRowChars - size, row.items.isEmpty());
                if (cut > 0) {
                    TemplateLayoutPlan::appendText(row.items, QStringView(text).left(cut));
                    text.remove(0, cut);
                }
                endRow();
            }
            TemplateLayoutPlan::appendText(row.items, text);
            size += text.size();
            break;
        }
        }
    }
    if (!row.items.isEmpty() || rows.isEmpty())
        rows.append(std::move(row));
    return rows;
}

class RowBuilder {
  public:
    QList<Row> rows;

    // A very long line comes in rows of a few kilobytes, as a long single paragraph does.
    void endLine() {
        if (m_line.isEmpty())
            return;
        rows.append(cutIntoRows(Row{RowKind::Paragraph, std::move(m_line), -1}));
        m_line = {};
        m_lineEnded = true;
    }
    void blankLines(int count) {
        for (int i = 0; i < count; ++i)
            rows.append(Row{RowKind::BlankLine, {}, -1});
    }
    void literal(const QString& text) {
        splitLines(
            text,
            [&](QStringView piece) {
                TemplateLayoutPlan::appendText(m_line, piece);
                m_lineEnded = false;
            },
            [&](int feeds) {
                endLine();
                // The first line feed only closes a line that a row already closed.
                if (m_lineEnded) {
                    m_lineEnded = false;
                    --feeds;
                }
                blankLines(feeds);
            });
    }
    void blockField(int field) {
        endLine();
        rows.append(Row{RowKind::BlockField, {}, field});
        m_lineEnded = true;
    }
    void inlineField(int field) {
        m_line.append(fieldItem(field));
        m_lineEnded = false;
    }
    // The control ends the line's last row.
    void trailingField(int field) {
        QList<Row> pieces = cutIntoRows(Row{RowKind::Paragraph, std::move(m_line), -1});
        Row last = pieces.takeLast();
        rows.append(std::move(pieces));
        rows.append(Row{RowKind::TrailingField, std::move(last.items), field});
        m_line = {};
        m_lineEnded = true;
    }

  private:
    QList<Item> m_line;
    bool m_lineEnded = false;
};

QString rowKindName(RowKind kind) {
    switch (kind) {
    case RowKind::Paragraph:
        return u"paragraph"_s;
    case RowKind::BlankLine:
        return u"blank"_s;
    case RowKind::BlockField:
        return u"block"_s;
    case RowKind::TrailingField:
        return u"trailing"_s;
    }
    return {};
}

} // namespace

void TemplateLayoutPlan::appendText(QList<Item>& items, QStringView text) {
    if (text.isEmpty())
        return;
    if (!items.isEmpty() && items.last().kind == ItemKind::Text)
        items.last().text += text;
    else
        items.append(Item{ItemKind::Text, text.toString(), -1, 0});
}

TemplateLayoutPlan TemplateLayoutPlan::build(const TemplateSegments& segments) {
    TemplateLayoutPlan plan;
    for (const TemplateSegment& segment : segments) {
        if (segment.isField() && segment.fieldPtr()->trailing && !segment.fieldPtr()->block) {
            plan.singleParagraph = false;
            break;
        }
    }
    if (plan.singleParagraph) {
        plan.rows = cutIntoRows(paragraphRows(segments).takeFirst());
        return plan;
    }
    RowBuilder builder;
    int fieldIndex = 0;
    for (const TemplateSegment& segment : segments) {
        if (!segment.isField()) {
            builder.literal(segment.text());
            continue;
        }
        const TemplateField& field = *segment.fieldPtr();
        const int index = fieldIndex++;
        if (field.block)
            builder.blockField(index);
        else if (field.trailing)
            builder.trailingField(index);
        else
            builder.inlineField(index);
    }
    builder.endLine();
    plan.rows = std::move(builder.rows);
    return plan;
}

QVariantList TemplateLayoutPlan::toVariant() const {
    QVariantList out;
    out.reserve(rows.size());
    for (const Row& row : rows) {
        // Compact items: a run of text is its text, a field its position, a line break the negative
        // number -1 - blankLines. One plain value per item keeps a large body cheap to hand over.
        QVariantList items;
        items.reserve(row.items.size());
        for (const Item& item : row.items) {
            switch (item.kind) {
            case ItemKind::Text:
                items.append(item.text);
                break;
            case ItemKind::Field:
                items.append(item.field);
                break;
            case ItemKind::LineBreak:
                items.append(-1 - item.blankLines);
                break;
            }
        }
        out.append(
            QVariantMap{{u"kind"_s, rowKindName(row.kind)}, {u"field"_s, row.field}, {u"items"_s, items}});
    }
    return out;
}

} // namespace lw
