// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"

#include <QByteArray>
#include <QVariant>

namespace lw {

class CodecError : public AppError {
  public:
    using AppError::AppError;
};

// Binary codec of channel values: null, bool, 64-bit integer, double, string, list and
// string-keyed map. Anything else is refused with a CodecError rather than silently
// converted, so both sides of a channel see exactly the same value kinds.
class StandardMessageCodec {
  public:
    [[nodiscard]] static QByteArray encode(const QVariant& value);
    [[nodiscard]] static QVariant decode(const QByteArray& bytes);

    // Streaming forms for envelopes that hold several values in a row.
    static void writeValue(QByteArray& out, const QVariant& value);
    [[nodiscard]] static QVariant readValue(const QByteArray& in, qsizetype& pos);
};

} // namespace lw
