// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ServiceRegistry.h"
#include "engine/platform/Keyboard.h"

#include <QCoreApplication>

#include <QHash>
#include <QSet>

namespace lw::test {

// A keyboard whose layout the test writes: which usage each scan code is, what each
// usage's cap shows, and which chords (as "458781 alt,control") another program holds.
// The application object's keyboard (ServiceRegistry) for its lifetime. switchLayout() replaces the labels
// and announces the change.
// No Q_OBJECT: it adds no signals.
class FakeKeyboard final : public Keyboard {
  public:
    QHash<quint32, quint32> usages;
    QHash<quint32, QString> labels;
    QSet<QString> held;

    FakeKeyboard() { ServiceRegistry::provide<Keyboard>(*QCoreApplication::instance(), this); }
    ~FakeKeyboard() override {
        if (QCoreApplication::instance())
            ServiceRegistry::provide<Keyboard>(*QCoreApplication::instance(), nullptr);
    }

    [[nodiscard]] std::optional<quint32> usageOfScanCode(quint32 scanCode) const override {
        if (!usages.contains(scanCode))
            return std::nullopt;
        return usages.value(scanCode);
    }
    [[nodiscard]] QString keyLabel(quint32 usageCode) const override { return labels.value(usageCode); }
    [[nodiscard]] bool isHeldElsewhere(const GlobalKeyChord& chord) const override {
        QStringList modifiers = chord.modifiers;
        modifiers.sort();
        return held.contains(QStringLiteral("%1 %2").arg(chord.usageCode).arg(modifiers.join(u',')));
    }

    void switchLayout(QHash<quint32, QString> newLabels) {
        labels = std::move(newLabels);
        Q_EMIT layoutChanged();
    }
};

} // namespace lw::test
