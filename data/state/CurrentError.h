// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"

#include <exception>

namespace lw {

// The text of the exception being handled, for warning logs; call only inside a catch.
[[nodiscard]] inline QString currentErrorText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The text of a stored exception.
[[nodiscard]] inline QString exceptionText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return currentErrorText();
    }
}

} // namespace lw
