// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"

namespace lw {

// A map that does not decode into a record: a required key is missing or null, or a
// value has the wrong kind. Deliberately not a FormatError: the import reports it as a
// general failure, not as an invalid file.
class RecordMappingError : public AppError {
  public:
    using AppError::AppError;
};

} // namespace lw
