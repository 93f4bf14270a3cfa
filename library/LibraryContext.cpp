// SPDX-License-Identifier: MIT
#include "library/LibraryContext.h"

#include <stdexcept>

namespace lw {

namespace {
LibraryContext* gCurrent = nullptr;
} // namespace

void LibraryContext::setCurrent(LibraryContext* context) {
    gCurrent = context;
}

LibraryContext* LibraryContext::current() {
    return gCurrent;
}

LibraryContext& LibraryContext::require() {
    if (!gCurrent)
        throw std::logic_error("libraryContext not initialized");
    return *gCurrent;
}

} // namespace lw
