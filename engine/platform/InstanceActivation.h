// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QStringList>

namespace lw {

// Reports that the user started the application again while it runs: the new process
// handed its arguments (a deep link among them) to this one and quit. The app answers by
// bringing its window back; deep-link handling reads the arguments.
class InstanceActivation : public QObject {
    Q_OBJECT

  public:
    InstanceActivation() = default;
    InstanceActivation(const InstanceActivation&) = delete;
    InstanceActivation& operator=(const InstanceActivation&) = delete;
    ~InstanceActivation() override = default;

  Q_SIGNALS:
    // Arguments of the later start, without the program name.
    void activated(const QStringList& arguments);
};

} // namespace lw
