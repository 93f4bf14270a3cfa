// SPDX-License-Identifier: MIT
#include "sync/backend/BackendSettings.h"

#include <QHostAddress>

namespace lw {

BackendSettings BackendSettings::fromBuild() {
    BackendSettings settings;
    settings.projectUrl = QStringLiteral(LW_BUILD_BACKEND_URL);
    settings.publishableKey = QStringLiteral(LW_BUILD_BACKEND_PUBLISHABLE_KEY);
    settings.syncEndpoint = QStringLiteral(LW_BUILD_SYNC_ENDPOINT);
    return settings;
}

bool isAcceptedEndpoint(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace lw
