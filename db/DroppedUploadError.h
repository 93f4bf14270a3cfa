// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"

namespace lw {

// A connector's upload that the backend refused for good: the transaction has left the
// queue and its change is undone on the device. The sync status keeps it as the upload
// error, across reconnections, until a later upload goes through, so that the user can
// see that something was lost.
class DroppedUploadError : public AppError {
  public:
    using AppError::AppError;
};

} // namespace lw
