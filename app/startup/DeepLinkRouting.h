// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QStringList>

namespace lw {

class BackendAccess;
class InstanceActivation;

// Hands the links among the application's arguments to the sign-in callback check: those
// of this start, and those a later start (xdg-open of a lanternwise:// link runs the
// executable again) forwarded to this instance, for `backend` to complete the sign-in.
// Lives for the whole process.
class DeepLinkRouting : public QObject {
    Q_OBJECT

  public:
    DeepLinkRouting(BackendAccess& backend, InstanceActivation* activation,
                    const QStringList& launchArguments, QObject* parent = nullptr);

  private:
    void route(const QStringList& arguments);

    BackendAccess& m_backend;
};

} // namespace lw
