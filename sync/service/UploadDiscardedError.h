// SPDX-License-Identifier: MIT
#pragma once

#include "db/DroppedUploadError.h"

namespace lw {

// An upload the backend refused for good: the transaction has left the queue, and the
// refusal is what the sync status reports as its upload error.
class UploadDiscardedError : public DroppedUploadError {
  public:
    using DroppedUploadError::DroppedUploadError;
};

} // namespace lw
