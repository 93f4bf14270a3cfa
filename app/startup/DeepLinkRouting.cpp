// SPDX-License-Identifier: MIT
#include "app/startup/DeepLinkRouting.h"

#include "engine/platform/InstanceActivation.h"
#include "sync/backend/LoginCallbackHandler.h"
#include "sync/backend/SupabaseService.h"

namespace lw {

DeepLinkRouting::DeepLinkRouting(InstanceActivation* activation, const QStringList& launchArguments,
                                 QObject* parent)
    : QObject(parent) {
    if (activation)
        connect(activation, &InstanceActivation::activated, this, &DeepLinkRouting::route);
    route(launchArguments);
}

void DeepLinkRouting::route(const QStringList& arguments) {
    // The backend client is read at each link: it exists only once start-up made it.
    for (const QString& link : LoginCallbackHandler::linksAmong(arguments))
        LoginCallbackHandler::handle(SupabaseService::client(), link);
}

} // namespace lw
