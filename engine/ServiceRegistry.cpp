// SPDX-License-Identifier: MIT
#include "engine/ServiceRegistry.h"

#include "engine/log/Logger.h"

#include <QCoreApplication>

namespace lw {

namespace {
// Keeps service pointers per scope object, keyed by type name, in a registry that hangs below the
// scope as a named direct child. Providing a service creates that child on first use; a lookup
// creates nothing and falls back from the given scope to the application object.
const QString kRegistryName = QStringLiteral("lw_service_registry");

ServiceRegistry* registryOf(const QObject* scope) {
    return scope ? scope->findChild<ServiceRegistry*>(kRegistryName, Qt::FindDirectChildrenOnly) : nullptr;
}
} // namespace

ServiceRegistry::ServiceRegistry(QObject& scope) : QObject(&scope) {
    setObjectName(kRegistryName);
}

ServiceRegistry& ServiceRegistry::of(QObject& scope) {
    if (ServiceRegistry* registry = registryOf(&scope))
        return *registry;
    return *new ServiceRegistry(scope); // owned by the scope
}

// A null scope, a scope without a registry and a registry without this type all move on to the
// application object's registry.
void* ServiceRegistry::lookup(const QObject* scope, const char* type) {
    for (const QObject* s : {scope, static_cast<const QObject*>(QCoreApplication::instance())}) {
        if (const ServiceRegistry* registry = registryOf(s))
            if (void* service = registry->m_services.value(QByteArray(type)))
                return service;
    }
    return nullptr;
}

void ServiceRegistry::reportMissing(const QString& user, const QString& service) {
    Logger(QStringLiteral("ServiceRegistry"))
        .warning(user + QStringLiteral(" was made without ") + service + QStringLiteral(": it does nothing"));
}

void ServiceRegistry::set(const char* type, void* service) {
    if (service)
        m_services.insert(QByteArray(type), service);
    else
        m_services.remove(QByteArray(type));
}

} // namespace lw
