// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"

namespace lw {

// An upload the backend refused for good: the transaction has left the queue, and the
// refusal is what the sync status reports as its upload error.
class UploadDiscardedError : public AppError {
public:
    using AppError::AppError;
};

} // namespace lw
