// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"
#include "engine/platform/HotKeys.h"

#include <QHash>
#include <QStringList>

namespace lw::test {

// Records registrations as lines ("register 458771 meta,shift", "unregister",
// "unregisterAll"); refuses them while `refuse` is set, as when another program holds
// the combination. press() reports the last registered hotkey going down;
// reportDesktopTrigger() a trigger the desktop chose for it (or for `id`).
// No Q_OBJECT: it adds no signals.
class FakeHotKeys final : public HotKeys {
public:
    QStringList log;
    bool refuse = false;

    [[nodiscard]] bool isAvailable() const override { return true; }
    void registerHotKey(const QString& id, const GlobalKeyChord& chord) override {
        if (refuse)
            throw AppError(QStringLiteral("taken"));
        log.append(QStringLiteral("register %1 %2").arg(chord.usageCode).arg(chord.modifiers.join(u',')));
        m_last = id;
    }
    void unregisterHotKey(const QString&) override { log.append(QStringLiteral("unregister")); }
    void unregisterAll() override { log.append(QStringLiteral("unregisterAll")); }
    void press() { Q_EMIT keyDown(m_last); }
    [[nodiscard]] QString desktopTrigger(const QString& id) const override { return m_triggers.value(id); }
    void reportDesktopTrigger(const QString& trigger, QString id = {}) {
        if (id.isEmpty())
            id = m_last;
        m_triggers.insert(id, trigger);
        Q_EMIT desktopTriggerChanged(id, trigger);
    }

private:
    QString m_last;
    QHash<QString, QString> m_triggers;
};

} // namespace lw::test
