// SPDX-License-Identifier: MIT
#pragma once

#include "templates/TemplateSegment.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace lw {

// How the send page lays out a template body: paragraphs that flow words and inline
// controls, rows of their own for block fields, rows that end with a trailing control, and
// blank rows. Qt Quick text cannot hold items, so the view flows one item per word and per
// control along this plan.
struct TemplateLayoutPlan {
    enum class ItemKind { Text, Field, LineBreak };
    struct Item {
        ItemKind kind = ItemKind::Text;
        // A word with the spaces that follow it (Text).
        QString text;
        // Position in the template's field list (Field).
        int field = -1;
        // Empty lines a line break leaves below the line it ends (LineBreak).
        int blankLines = 0;
    };

    enum class RowKind {
        Paragraph,     // items flow and wrap
        BlankLine,     // an empty row of one line height
        BlockField,    // `field` alone at full width
        TrailingField, // the items as a paragraph, then `field` at the end of the row
    };
    struct Row {
        RowKind kind = RowKind::Paragraph;
        QList<Item> items;
        int field = -1;
    };

    // True when the whole body is one paragraph (no trailing field that is not a block).
    bool singleParagraph = true;
    QList<Row> rows;

    [[nodiscard]] static TemplateLayoutPlan build(const TemplateSegments& segments);

    // The rows for the view: {kind, field, items}, kind one of "paragraph", "blank", "block"
    // and "trailing"; an item is a word (text), a field position (0 or more) or a line break
    // (-1 - the blank lines below it).
    [[nodiscard]] QVariantList toVariant() const;

    // Splits a literal run (without line feeds) into words that keep their following spaces;
    // leading spaces form a word of their own.
    static void appendWords(QList<Item>& items, QStringView text);
};

} // namespace lw
