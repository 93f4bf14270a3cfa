// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace lw {

// Appends TEXT as a JSON string literal, escaped as common encoders (JSON.stringify among
// them) write it: quotes, backslashes and control characters escaped, everything else
// (non-ASCII included) as UTF-8. The export file and the row fingerprints both depend on
// this exact form, so it lives in one place.
void appendJsonString(QByteArray& out, const QString& text);
// Whether every character is below U+0080. Such text is written alike by
// appendJsonString and by QJsonDocument (which write other text alike too, lone
// surrogates apart), so a member of a document can be written here without a
// QJsonDocument of its own.
[[nodiscard]] bool isAsciiText(QStringView text);
// The same for text that is UTF-8 already.
void appendJsonUtf8(QByteArray& out, QByteArrayView utf8);

} // namespace lw
