// SPDX-License-Identifier: MIT
#pragma once

namespace lw {

// What a big operation over the library took (an import or export, a bulk trash or
// restore of tens of thousands of prompts: the lists it read, the rows, the lists the
// views took up) goes back to the system once it has ended. The allocator keeps freed
// memory for the process otherwise, and the library's resident size grew with each such
// operation. Called on the window's thread when the operation has ended; the memory is
// given back a second later, when the views and the holders have let go of the lists the
// operation replaced.
void giveBackOperationMemory();

} // namespace lw
