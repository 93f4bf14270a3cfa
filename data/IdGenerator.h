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

} // namespace lw
