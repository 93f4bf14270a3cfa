// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

// Random RFC 4122 version-4 UUIDs as 36 lower-case characters with hyphens.
class IdGenerator {
  public:
    [[nodiscard]] QString v4() const;
};

// The application-wide generator; the default id of new rows comes from it.
[[nodiscard]] const IdGenerator& idGenerator();

// The origin a sample copy takes when an edit breaks its link to the catalogue: every
// device derives the same one for the same row, so a sign-in can still tell which
// sample an edited copy came from and put it in place of that sample's copy.
[[nodiscard]] QString detachedSampleOrigin(const QString& sampleOrigin, const QString& rowId);

} // namespace lw
