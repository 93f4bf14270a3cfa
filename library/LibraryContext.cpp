// SPDX-License-Identifier: MIT
#include "library/LibraryContext.h"

namespace lw {

namespace {
LibraryContext* gCurrent = nullptr;
} // namespace

void LibraryContext::setCurrent(LibraryContext* context) { gCurrent = context; }

LibraryContext* LibraryContext::current() { return gCurrent; }

} // namespace lw
