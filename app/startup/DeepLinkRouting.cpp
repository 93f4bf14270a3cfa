// SPDX-License-Identifier: MIT
#include "app/startup/DeepLinkRouting.h"

#include "engine/platform/InstanceActivation.h"
#include "sync/backend/BackendAccess.h"
#include "sync/backend/LoginCallbackHandler.h"

namespace lw {

DeepLinkRouting::DeepLinkRouting(BackendAccess& backend, InstanceActivation* activation,
                                 const QStringList& launchArguments, QObject* parent)
    : QObject(parent), m_backend(backend) {
    if (activation)
        connect(activation, &InstanceActivation::activated, this, &DeepLinkRouting::route);
    route(launchArguments);
}

void DeepLinkRouting::route(const QStringList& arguments) {
    // The backend client is read at each link: it exists only once the backend is initialised.
    for (const QString& link : LoginCallbackHandler::linksAmong(arguments))
        LoginCallbackHandler::handle(m_backend.client(), link);
}

} // namespace lw
