// SPDX-License-Identifier: MIT
#pragma once

namespace lw::bench {

// The dev backend with 10 accounts of 10,000 prompts each, timed as devices use it: a
// one-row upload transaction, a one-row read while another account uploads, and 5,000
// one-row upload transactions one after another (a device's queue after a long time
// offline). Prints one line per target with "met" or "NOT MET"; returns false when the
// backend could not be started.
bool runBackendLoad();

} // namespace lw::bench
