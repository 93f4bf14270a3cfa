// SPDX-License-Identifier: MIT
#pragma once

namespace lw {

// Where a key moves the keyboard's item in a list of `count` items: Up and Down by one,
// Page Up and Page Down by the items in view, Home and End to the first and the last.
// `current` is the keyboard's item, or -1 while it has none: then Up and Down land on the
// first item in view and the page keys start from it. `firstInView` and `lastInView` are
// the items at the top and the bottom of the view (-1 where there is none, as at the
// ends). -1: the key does not move the item; the page keys, Home and End with a modifier
// (other than the keypad's) do not either.
[[nodiscard]] int listKeyTarget(int key, int modifiers, int current, int count, int firstInView,
                                int lastInView);

} // namespace lw
