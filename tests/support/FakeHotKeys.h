// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"
#include "engine/platform/HotKeys.h"

#include <QHash>
#include <QStringList>

namespace lw::test {

// Records registrations as lines ("register 458771 meta,shift", "unregister",
// "unregisterAll"); refuses them while `refuse` is set, or a chord listed in `taken`
// (as "458814 alt,control"), as when another program holds the combination.
// `registered` maps each id registered now to its chord. press() reports the last
// registered hotkey going down; reportDesktopTrigger() a trigger the desktop chose for
// it (or for `id`). `purposes` keeps what each id was registered for.
// No Q_OBJECT: it adds no signals.
class FakeHotKeys final : public HotKeys {
  public:
    QStringList log;
    bool refuse = false;
    QStringList taken;
    QHash<QString, QString> registered;

    [[nodiscard]] bool isAvailable() const override { return true; }
    void registerHotKey(const QString& id, const GlobalKeyChord& chord) override {
        const QString text = QStringLiteral("%1 %2").arg(chord.usageCode).arg(chord.modifiers.join(u','));
        if (refuse || taken.contains(text))
            throw AppError(QStringLiteral("taken"));
        log.append(QStringLiteral("register ") + text);
        registered.insert(id, text);
        m_last = id;
    }
    // The purpose each id was registered for last, as "name description".
    QHash<QString, QString> purposes;
    QCoro::Task<void> registerHotKeyAsync(QString id, GlobalKeyChord chord, HotKeyPurpose purpose) override {
        registerHotKey(id, chord);
        purposes.insert(id, purpose.name + u' ' + purpose.description);
        co_return;
    }
    void unregisterHotKey(const QString& id) override {
        log.append(QStringLiteral("unregister"));
        registered.remove(id);
    }
    void unregisterAll() override {
        log.append(QStringLiteral("unregisterAll"));
        registered.clear();
    }
    void press() { Q_EMIT keyDown(m_last); }
    // The combination `chord` (as in `taken`) goes down, when it is registered.
    void press(const QString& chord) {
        for (auto it = registered.cbegin(); it != registered.cend(); ++it)
            if (it.value() == chord)
                Q_EMIT keyDown(it.key());
    }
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
