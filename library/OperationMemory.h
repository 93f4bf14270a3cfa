// SPDX-License-Identifier: MIT
#pragma once

namespace lw {

class PromptsProvider;

// What a big operation over the library took (an import or export, a bulk trash or
// restore of tens of thousands of prompts: the lists it read, the rows, the lists the
// views took up) goes back to the system once it has ended. The allocator keeps freed
// memory for the process otherwise, and the library's resident size grew with each such
// operation. Called on the window's thread when the operation has ended; the memory is
// given back a second later, when the views and the holders have let go of the lists the
// operation replaced.
void giveBackOperationMemory();
// Once more when `prompts` next publishes, or after ten seconds: an import commits before
// the holder reads the rows back and lets its old list go, which on a busy machine comes
// later than the first give-back (and not at all when the list did not change).
void giveBackOperationMemoryOnceListed(PromptsProvider& prompts);

} // namespace lw
