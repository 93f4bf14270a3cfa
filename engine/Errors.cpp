// SPDX-License-Identifier: MIT
#include "engine/Errors.h"

namespace lw {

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
