// SPDX-License-Identifier: MIT
#pragma once

#include "templates/TemplateSegment.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace lw {

// How the send page lays out a template body: paragraphs that flow words and inline
// controls, rows of their own for block fields, rows that end with a trailing control, and
// blank rows. The view lays each paragraph's text out as one piece with the controls inside
// its lines.
struct TemplateLayoutPlan {
    enum class ItemKind { Text, Field, LineBreak };
    struct Item {
        ItemKind kind = ItemKind::Text;
        // A run of text without line feeds (Text).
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

    // True when the whole body is one paragraph (no trailing field that is not a block). A
    // long one comes in rows of a few kilobytes, cut where a line or a word ends.
    bool singleParagraph = true;
    QList<Row> rows;

    [[nodiscard]] static TemplateLayoutPlan build(const TemplateSegments& segments);

    // The rows for the view: {kind, field, items}, kind one of "paragraph", "blank", "block"
    // and "trailing"; an item is a run of text, a field position (0 or more) or a line break
    // (-1 - the blank lines below it).
    [[nodiscard]] QVariantList toVariant() const;

    // Adds a literal run (without line feeds), joined to a run of text just before it.
    static void appendText(QList<Item>& items, QStringView text);
};

} // namespace lw
