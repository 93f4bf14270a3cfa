// SPDX-License-Identifier: MIT
#include "library/TextHighlight.h"

#include "library/PromptListRules.h"

namespace lw {

// Finds search matches in plain text and builds rich text with those matches, or a single link,
// marked up. searchMatches() returns its ranges in ascending order, which lets
// highlightedRichText() walk the text once, copying gap and match in turn; linkRichText() looks
// for its asterisks itself. Both escape the text piece by piece before adding tags, so a "<" in
// the text stays a character.
QList<TextRange> searchMatches(const QString& text, const QString& searchText) {
    QList<TextRange> ranges;
    const QString query = searchQuery(searchText);
    if (query.isEmpty() || text.isEmpty())
        return ranges;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype at = text.indexOf(query, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        ranges.append(TextRange{at, query.size()});
        // Continuing behind the match keeps ranges apart: "aa" in "aaaa" is found at 0 and 2, not
        // at 1.
        from = at + query.size();
    }
    return ranges;
}

QString highlightedRichText(const QString& text, const QString& searchText, const QString& highlightCss) {
    const QList<TextRange> ranges = searchMatches(text, searchText);
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    qsizetype at = 0;
    for (const TextRange& r : ranges) {
        html += text.mid(at, r.start - at).toHtmlEscaped();
        html += QStringLiteral("<span style=\"background-color: ") + highlightCss + QStringLiteral("\">") +
                text.mid(r.start, r.length).toHtmlEscaped() + QStringLiteral("</span>");
        at = r.start + r.length;
    }
    html += text.mid(at).toHtmlEscaped();
    // Done after the escaping, which would otherwise turn the tag into visible text.
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    html += QStringLiteral("</span>");
    return html;
}

QString linkRichText(const QString& text, const QString& linkCss) {
    const qsizetype open = text.indexOf(QStringLiteral("**"));
    const qsizetype close = open < 0 ? -1 : text.indexOf(QStringLiteral("**"), open + 2);
    QString html;
    // Without a closing pair the whole text is shown, asterisks included.
    if (close < 0) {
        html = text.toHtmlEscaped();
    } else {
        // For "a **b** c", open is 2 and close is 5: the link text is one character from 4, and
        // the rest starts at 7.
        html = text.left(open).toHtmlEscaped() + QStringLiteral("<a href=\"link\" style=\"color: ") + linkCss +
               QStringLiteral("; text-decoration: underline\">") + text.mid(open + 2, close - open - 2).toHtmlEscaped() +
               QStringLiteral("</a>") + text.mid(close + 2).toHtmlEscaped();
    }
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

} // namespace lw
