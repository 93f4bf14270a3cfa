// SPDX-License-Identifier: MIT
#include "i18n/plural/MessageFormat.h"

namespace lw {

namespace {

// Tested by ranges because QChar::isLetterOrNumber() would also accept letters such as "é". An
// underscore fails too, so "{user_name}" is no placeholder.
bool isNameChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Length of the placeholder name starting at `from`, when "{name}" closes there.
qsizetype nameLength(QStringView pattern, qsizetype from) {
    qsizetype end = from;
    while (end < pattern.size() && isNameChar(pattern.at(end))) {
        ++end;
    }
    // Zero stands for "no placeholder here": an empty name as in "{}", a pattern that ends first
    // as in "{name", or another character before the brace as in "{first name}". The size test
    // must come before at(), which may not be called at the end.
    if (end == from || end >= pattern.size() || pattern.at(end) != u'}') {
        return 0;
    }
    return end - from;
}

} // namespace

QString formatMessage(QStringView pattern, const MessageArguments& arguments) {
    QString result;
    result.reserve(pattern.size() + 16);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == u'{') {
            const qsizetype length = nameLength(pattern, i + 1);
            if (length > 0) {
                const auto found = arguments.constFind(pattern.mid(i + 1, length).toString());
                if (found != arguments.constEnd()) {
                    result += *found;
                    // Skips the name and both braces: in "Hi {name}!" the brace is at 3 and the
                    // length is 4, so i becomes 9, the "!".
                    i += length + 2;
                    continue;
                }
            }
        }
        // A brace that opens no known placeholder is copied alone and the scan resumes right
        // behind it, so "{{name}" still has its inner part replaced.
        result += c;
        ++i;
    }
    return result;
}

QStringList messagePlaceholders(QStringView pattern) {
    QStringList names;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) != u'{') {
            continue;
        }
        const qsizetype length = nameLength(pattern, i + 1);
        if (length > 0) {
            const QString name = pattern.mid(i + 1, length).toString();
            if (!names.contains(name)) {
                names.append(name);
            }
            // One less than formatMessage() adds, because the loop's own ++i steps over the
            // closing brace.
            i += length + 1;
        }
    }
    return names;
}

QString countText(qint64 count) {
    // QString::number never localises: always ASCII digits, no separators.
    return QString::number(count);
}

} // namespace lw
