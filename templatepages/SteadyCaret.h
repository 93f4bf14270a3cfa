// SPDX-License-Identifier: MIT
#pragma once

namespace lw {

// While a page that shows a prompt's whole text is open (the send page, the editor), text
// carets do not blink. Every blink draws the window again, and with a long text in it (a
// body of a megabyte, a text area holding 200 KB) that costs a steady share of a core while
// the user only reads. The blink comes back, as the desktop sets it, when the last of these
// pages has closed. Called by the pages' controllers on the GUI thread.
class SteadyCaret {
  public:
    static void pageOpened();
    static void pageClosed();
};

} // namespace lw
