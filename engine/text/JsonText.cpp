// SPDX-License-Identifier: MIT
#include "engine/text/JsonText.h"

#include <algorithm>

namespace lw {

// Writes JSON string literals straight into a byte buffer. appendJsonString() only converts to
// UTF-8; appendJsonUtf8() does the escaping, for both.
bool isAsciiText(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x80; });
}

void appendJsonString(QByteArray& out, const QString& text) {
    appendJsonUtf8(out, QByteArrayView(text.toUtf8()));
}

void appendJsonUtf8(QByteArray& out, QByteArrayView utf8) {
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    // Start of the bytes not written yet; each escape flushes up to itself and moves this past it.
    const char* run = utf8.data();
    const char* const end = run + utf8.size();
    // Bytes that need no escape go in whole runs: a byte at a time is slow for texts
    // of megabytes.
    for (const char* p = run; p != end; ++p) {
        // Unsigned, because bytes of non-ASCII characters (0x80 and up) would be negative in a
        // signed char and be taken for control characters.
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default: {
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(escape, sizeof escape);
        }
        }
    }
    // The rest after the last escape; nothing when the text is empty or ends in an escape.
    out.append(run, end - run);
    out.append('"');
}

} // namespace lw
