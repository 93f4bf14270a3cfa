// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/HotKeys.h"
#include "runner/desktop/GlobalShortcutsPortal.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace lw {

// Global hotkeys in a Wayland session. Where the desktop portal offers global shortcuts
// (Plasma, GNOME 48 and later, several wlroots desktops) the hotkeys are bound through
// it, so they work whichever application is in front; the stored combination is only the
// trigger the application would like, and the one the desktop reports is what counts.
// Where the portal is missing or refuses, the fallback backend (the X11 key grab under
// XWayland, which hears the keys only while an X11 window has the focus) registers the
// hotkey instead; only when neither can, the registration throws.
class PortalHotKeys final : public HotKeys {
    Q_OBJECT

  public:
    PortalHotKeys(QDBusConnection bus, std::unique_ptr<HotKeys> fallback);
    ~PortalHotKeys() override;

    // A combination in the portal's shortcut format ("LOGO+SHIFT+p": modifiers, then the
    // key's keysym name). Throws for keys and modifiers the format cannot express.
    [[nodiscard]] static QString preferredTrigger(const GlobalKeyChord& chord);

    [[nodiscard]] bool isAvailable() const override { return true; }
    // Synchronous callers cannot wait for the desktop: the fallback registers.
    void registerHotKey(const QString& id, const GlobalKeyChord& chord) override;
    QCoro::Task<void> registerHotKeyAsync(QString id, GlobalKeyChord chord, HotKeyPurpose purpose) override;
    void unregisterHotKey(const QString& id) override;
    void unregisterAll() override;
    [[nodiscard]] QString desktopTrigger(const QString& id) const override { return m_triggers.value(id); }

  private:
    struct Binding {
        QString id;
        GlobalShortcutsPortal::Shortcut shortcut;
    };
    // Binds every portal binding in a new session; throws when the desktop refuses.
    QCoro::Task<void> bindAll();
    void takeTriggers(const QList<GlobalShortcutsPortal::Shortcut>& shortcuts);
    void registerWithFallback(const QString& id, const GlobalKeyChord& chord);

    GlobalShortcutsPortal m_portal;
    std::unique_ptr<HotKeys> m_fallback;
    std::optional<bool> m_portalOffered;
    bool m_fallbackNoted = false;
    QList<Binding> m_bindings;
    QSet<QString> m_onFallback;
    QHash<QString, QString> m_triggers;
    QSet<QString> m_down;
};

} // namespace lw
