// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace lw {

class BackendClient;

// Links handed to the application (a start with a lanternwise:// address, or one that a
// later start forwarded) are outside input. The only one taken is the callback of the
// OAuth sign-in this process started and still waits for:
//   lanternwise://login-callback?code=<code>
// Everything else is refused with a log line that names the reason but never the
// link's query, fragment or host (a forged link may carry a token anywhere).
class LoginCallbackHandler {
  public:
    LoginCallbackHandler() = delete;

    // Why `link` is refused, or none when it is the awaited callback. `signInPending`:
    // a verifier is waiting in the backend client.
    [[nodiscard]] static std::optional<QString> refusalReason(const QUrl& link, bool signInPending);

    // The arguments of a start that are links (scheme "://…" or "lanternwise:…").
    [[nodiscard]] static QStringList linksAmong(const QStringList& arguments);

    // Checks `link` and, when accepted, completes the sign-in through `client` (none:
    // no backend, refused). Never throws; true when the user is now signed in.
    static QCoro::Task<bool> handle(BackendClient* client, QString link);
};

} // namespace lw
