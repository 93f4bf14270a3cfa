// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <typeinfo>

namespace lw {

// How an object that QML makes reaches a service: a QML singleton's create() and a page's
// controller in componentComplete() (in classBegin() when its properties and bindings need
// the service) ask the registry of their QML engine, where the application's composition
// root (AppServices) put the services it handed on. A test puts its
// fakes there, or into the application object's registry, which every engine falls back
// to. Nothing else looks a service up: C++ objects get theirs from whoever builds them.
// The registry holds no ownership; a provider takes its service out (provide(nullptr))
// before the service goes. Calls run on the UI thread.
class ServiceRegistry final : public QObject {
    Q_OBJECT

  public:
    // Makes `service` the T of `scope` (a QML engine, or the application object); null
    // takes it out.
    template <class T> static void provide(QObject& scope, T* service) {
        of(scope).set(typeid(T).name(), service);
    }

    // The T of `scope`, else that of the application object, else null.
    template <class T> [[nodiscard]] static T* find(const QObject* scope) {
        return static_cast<T*>(lookup(scope, typeid(T).name()));
    }

    // As find(); when there is none, logs a warning that `user` (what QML made) has no
    // `service` and so does nothing. What QML makes cannot throw (an exception would unwind
    // through the engine), so it stays inert instead, saying why.
    template <class T>
    [[nodiscard]] static T* findFor(const QObject* scope, const QString& user, const QString& service) {
        T* found = find<T>(scope);
        if (!found)
            reportMissing(user, service);
        return found;
    }

  private:
    explicit ServiceRegistry(QObject& scope);
    static ServiceRegistry& of(QObject& scope);
    static void* lookup(const QObject* scope, const char* type);
    static void reportMissing(const QString& user, const QString& service);
    void set(const char* type, void* service);

    QHash<QByteArray, void*> m_services;
};

} // namespace lw
