// SPDX-License-Identifier: MIT
#include "library/rules/TextHighlight.h"

#include "library/rules/PromptListRules.h"

#include <algorithm>
#include <vector>

namespace lw {

namespace {

// The text lower-cased as the search filter lower-cases it, with, for every code unit
// of the result, the stretch of the text as written that it came from. Lower-casing
// one code point at a time gives the same result as lower-casing the whole text (no
// mapping looks at its neighbours), but it can give a different number of code units
// ("İ" becomes "i" and a combining dot).
struct FoldedText {
    QString text;
    std::vector<TextRange> source;
};

FoldedText foldWithSources(const QString& text) {
    FoldedText folded;
    folded.text.reserve(text.size());
    folded.source.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            folded.text.append(c.toLower());
            folded.source.push_back(TextRange{i, 1});
            ++i;
            continue;
        }
        const qsizetype length =
            c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString lowered = text.mid(i, length).toLower();
        folded.text.append(lowered);
        for (qsizetype k = 0; k < lowered.size(); ++k)
            folded.source.push_back(TextRange{i, length});
        i += length;
    }
    return folded;
}

} // namespace

QList<TextRange> searchMatches(const QString& text, const QString& searchText) {
    QList<TextRange> ranges;
    const QString query = searchQuery(searchText);
    if (query.isEmpty() || text.isEmpty())
        return ranges;
    const FoldedText folded = foldWithSources(text);
    qsizetype from = 0;
    while (from < folded.text.size()) {
        const qsizetype at = folded.text.indexOf(query, from);
        if (at < 0)
            break;
        from = at + query.size();
        const TextRange& first = folded.source[size_t(at)];
        const TextRange& last = folded.source[size_t(from - 1)];
        qsizetype start = first.start;
        const qsizetype end = last.start + last.length;
        // Two matches can share a character only where one character lowers to several.
        if (!ranges.isEmpty())
            start = std::max(start, ranges.last().start + ranges.last().length);
        if (end > start)
            ranges.append(TextRange{start, end - start});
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
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    html += QStringLiteral("</span>");
    return html;
}

namespace {
// Where the link part's opening and closing pair of asterisks stand; close is -1 without one.
std::pair<qsizetype, qsizetype> linkMarks(const QString& text) {
    const qsizetype open = text.indexOf(QStringLiteral("**"));
    return {open, open < 0 ? -1 : text.indexOf(QStringLiteral("**"), open + 2)};
}
} // namespace

bool hasLinkPart(const QString& text) {
    return linkMarks(text).second >= 0;
}

QString linkRichText(const QString& text, const QString& linkCss) {
    const auto [open, close] = linkMarks(text);
    QString html;
    if (close < 0) {
        html = text.toHtmlEscaped();
    } else {
        html = text.left(open).toHtmlEscaped() + QStringLiteral("<a href=\"link\" style=\"color: ") +
               linkCss + QStringLiteral("; text-decoration: underline\">") +
               text.mid(open + 2, close - open - 2).toHtmlEscaped() + QStringLiteral("</a>") +
               text.mid(close + 2).toHtmlEscaped();
    }
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

} // namespace lw
