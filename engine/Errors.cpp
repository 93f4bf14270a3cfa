// SPDX-License-Identifier: MIT
#include "engine/Errors.h"

namespace lw {

QString currentErrorText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString exceptionText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return currentErrorText();
    }
}

QString currentStackTrace() {
    try {
        throw;
    } catch (const AppError& error) {
        if (!error.stackTrace().empty())
            return error.stackTrace().toString();
    } catch (...) {
    }
    // Skips this function's own frames: the trace starts at the handler.
    return StackTrace::capture(1).toString();
}

} // namespace lw
