// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>

namespace lw {

class BackendAccess;

// "Sign out" of the account screens (the settings page's account row, the home page's
// account button): ends this device's session of `backend` when it is initialised,
// nothing otherwise. The sync service's account switch (staging the leaving account's
// rows) follows the backend client's signed-out event; the caller first gives unsent
// edits a bounded chance to upload while the session still exists.
QCoro::Task<> signOutOfThisDevice(BackendAccess& backend);

} // namespace lw
