// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

namespace lw {

// Where the hosted backend and the sync service are. Fixed when the application is
// built (CMake cache LW_BACKEND_URL, LW_BACKEND_PUBLISHABLE_KEY, LW_SYNC_ENDPOINT); an
// environment variable of the same name overrides one for a run. Never read from the
// preference store.
struct BackendSettings {
    QString projectUrl;
    QString publishableKey;
    QString syncEndpoint;
    QString authRedirectUrl = QStringLiteral("lanternwise://login-callback");

    // The settings this build was configured with, overridden by the environment.
    [[nodiscard]] static BackendSettings fromBuild();
    // Both backend settings are given.
    [[nodiscard]] bool isConfigured() const { return !projectUrl.isEmpty() && !publishableKey.isEmpty(); }
};

// An endpoint the client may talk to: https with a host, or plain http only to a
// loopback address (127.0.0.0/8, ::1, localhost) so that tokens never cross a network
// in the clear.
[[nodiscard]] bool isAcceptedEndpoint(const QUrl& url);

} // namespace lw
