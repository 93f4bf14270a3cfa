// SPDX-License-Identifier: MIT
#include "sync/backend/BackendSettings.h"

#include <QHostAddress>

namespace lw {

BackendSettings BackendSettings::fromBuild() {
    BackendSettings settings;
    settings.projectUrl = QStringLiteral(LW_BUILD_BACKEND_URL);
    settings.publishableKey = QStringLiteral(LW_BUILD_BACKEND_PUBLISHABLE_KEY);
    settings.syncEndpoint = QStringLiteral(LW_BUILD_SYNC_ENDPOINT);
    // The same three settings given to one run (a local backend, a staging project)
    // take the place of the build's. Never read from the preference store.
    const auto take = [](const char* name, QString& value) {
        const QString given = qEnvironmentVariable(name);
        if (!given.isEmpty())
            value = given;
    };
    take("LW_BACKEND_URL", settings.projectUrl);
    take("LW_BACKEND_PUBLISHABLE_KEY", settings.publishableKey);
    take("LW_SYNC_ENDPOINT", settings.syncEndpoint);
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
