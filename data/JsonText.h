// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace lw {

// Appends TEXT as a JSON string literal, escaped as common encoders (JSON.stringify among
// them) write it: quotes, backslashes and control characters escaped, everything else
// (non-ASCII included) as UTF-8. The export file and the row fingerprints both depend on
// this exact form, so it lives in one place.
void appendJsonString(QByteArray& out, const QString& text);

} // namespace lw
