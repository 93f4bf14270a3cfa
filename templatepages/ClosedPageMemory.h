// SPDX-License-Identifier: MIT
#pragma once

class QObject;
class QQmlEngine;

namespace lw {

// The memory of the pages that hold a prompt's whole text (the send page, the editor) goes
// back to the system after they close. A large page leaves the allocator's heap full of
// free pieces that it keeps for the process: once the page's items are gone (they go with
// the page, after its controller) the memory goes back, and once more when the application
// has settled after the close: until then the script objects of the page's last moments
// stay alive, and the few megabytes they hold, spread over the whole heap the page took,
// keep tens of megabytes of it in memory. Called by the pages' controllers on the GUI thread.
class ClosedPageMemory {
  public:
    static void pageOpened();
    // `engine`: the page's, whose script objects are collected first (may be null).
    static void pageClosed(QQmlEngine* engine);

    // The same for a page whose owner says when it closes: `page` (its controller) counts
    // as open until it is destroyed, and closeWhenGone(), called by the page's close step,
    // gives the memory back once `page` is gone. Nothing of this runs in a destructor.
    static void pageOpened(QObject* page);
    static void closeWhenGone(QObject* page, QQmlEngine* engine);
};

} // namespace lw
