// SPDX-License-Identifier: MIT
#include "runner/desktop/PortalHotKeys.h"

#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "engine/platform/KeyUsageTable.h"

#include <QPointer>

#include <xkbcommon/xkbcommon.h>

#include <array>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

// Registers global hotkeys with the desktop portal and uses a second HotKeys implementation when
// the portal is absent or does not bind. Callers know a hotkey by its id, the portal by the name
// of its purpose, so portal signals are translated through m_bindings before they go on. That list
// is what a session is meant to hold, and it is sent whole with each change. Pressed keys and
// reported triggers are kept by id, and m_onFallback records the ids that went the other way. The
// coroutines watch the object through a QPointer, because it may be destroyed while they wait.
const Logger kPortalHotKeysLog{u"HotkeyHelper"_s};

// Gives the xkb name of the keysym, such as "p" or "F5", or an empty string when the library
// reports an error, which the caller must test for.
QString keysymName(quint32 keysym) {
    std::array<char, 64> name{};
    if (xkb_keysym_get_name(keysym, name.data(), name.size()) <= 0)
        return {};
    return QString::fromLatin1(name.data());
}

} // namespace

PortalHotKeys::PortalHotKeys(QDBusConnection bus, std::unique_ptr<HotKeys> fallback)
    : m_portal(std::move(bus)), m_fallback(std::move(fallback)) {
    // The fallback already reports the caller's ids, so its signal is passed on untranslated; it
    // must not be null here.
    connect(m_fallback.get(), &HotKeys::keyDown, this, &HotKeys::keyDown);
    connect(&m_portal, &GlobalShortcutsPortal::activated, this, [this](const QString& shortcutId) {
        for (const Binding& binding : std::as_const(m_bindings)) {
            // A repeated activation without a deactivation in between is ignored, so one press
            // gives one keyDown.
            if (binding.shortcut.id != shortcutId || m_down.contains(binding.id))
                continue;
            m_down.insert(binding.id);
            Q_EMIT keyDown(binding.id);
        }
    });
    connect(&m_portal, &GlobalShortcutsPortal::deactivated, this, [this](const QString& shortcutId) {
        for (const Binding& binding : std::as_const(m_bindings))
            if (binding.shortcut.id == shortcutId)
                m_down.remove(binding.id);
    });
    connect(&m_portal, &GlobalShortcutsPortal::shortcutsChanged, this,
            [this](const QList<GlobalShortcutsPortal::Shortcut>& shortcuts) { takeTriggers(shortcuts); });
}

PortalHotKeys::~PortalHotKeys() = default;

// Builds the portal's trigger text from the chord: modifiers in the chord's order, then the key.
// Meta and shift with the P key give "LOGO+SHIFT+p". A key without a known name throws.
QString PortalHotKeys::preferredTrigger(const GlobalKeyChord& chord) {
    static const QHash<QString, QString> modifiers{
        {u"control"_s, u"CTRL"_s}, {u"alt"_s, u"ALT"_s}, {u"shift"_s, u"SHIFT"_s}, {u"meta"_s, u"LOGO"_s}};
    const std::optional<KeyUsage> key = KeyUsageTable::byUsage(chord.usageCode);
    const QString keyName = key ? keysymName(key->keysym) : QString();
    if (keyName.isEmpty())
        throw AppError(u"Key 0x%1 is not supported"_s.arg(chord.usageCode, 0, 16));
    QStringList parts;
    for (const QString& m : chord.modifiers) {
        const QString part = modifiers.value(m);
        // An unknown modifier is refused and not dropped, since the shorter combination would be a
        // different hotkey.
        if (part.isEmpty())
            throw AppError(u"%1 cannot be part of a global shortcut of the desktop"_s.arg(m));
        if (!parts.contains(part))
            parts.append(part);
    }
    parts.append(keyName);
    return parts.join(u'+');
}

// This synchronous way never asks the portal, whose answers have to be awaited; it goes straight
// to the fallback.
void PortalHotKeys::registerHotKey(const QString& id, const GlobalKeyChord& chord) {
    unregisterHotKey(id);
    registerWithFallback(id, chord);
}

void PortalHotKeys::registerWithFallback(const QString& id, const GlobalKeyChord& chord) {
    // The flag limits the warning to one per object, however many hotkeys come this way.
    if (!m_fallbackNoted) {
        m_fallbackNoted = true;
        kPortalHotKeysLog.warning(
            m_fallback->isAvailable()
                ? u"The desktop has no global shortcuts portal: the hotkey works only while an X11 window "
                  u"has the focus"_s
                : u"The desktop has no global shortcuts portal and the application does not run on X11: "
                  u"there is no global hotkey"_s);
    }
    m_fallback->registerHotKey(id, chord);
    // Noted only after the registration has returned: if it throws, unregisterHotKey will not ask
    // the fallback to release this id.
    m_onFallback.insert(id);
}

// The parameters are taken by value because the coroutine still needs them after a wait, when
// references to the caller's objects could dangle.
QCoro::Task<void> PortalHotKeys::registerHotKeyAsync(QString id, GlobalKeyChord chord,
                                                     HotKeyPurpose purpose) {
    unregisterHotKey(id);
    QPointer<PortalHotKeys> self(this);
    // Once stored, the answer is reused, so later registrations skip this question to the bus.
    if (!m_portalOffered) {
        const bool offered = co_await m_portal.isOffered();
        if (!self)
            co_return;
        m_portalOffered = offered;
    }
    if (*m_portalOffered) {
        // Without a purpose name the id serves as the portal's name for the shortcut.
        const QString name = purpose.name.isEmpty() ? id : purpose.name;
        // A new combination for the same purpose is registered before the old one goes, so
        // that a refusal keeps the old one. A session cannot hold two shortcuts of one name:
        // the new binding takes the old one's place, which comes back if the desktop refuses.
        QList<Binding> replaced;
        for (const Binding& b : std::as_const(m_bindings))
            if (b.shortcut.id == name)
                replaced.append(b);
        // Loops, not removeIf with a lambda: GCC 12 mishandles capturing lambdas in coroutines.
        for (qsizetype i = m_bindings.size() - 1; i >= 0; --i)
            if (m_bindings[i].shortcut.id == name)
                m_bindings.removeAt(i);
        m_bindings.append({id, {name, purpose.description, preferredTrigger(chord), {}}});
        try {
            co_await bindAll();
            // Success ends here; only a failed bind goes on to the fallback registration at the
            // end.
            co_return;
        } catch (const std::exception& e) {
            // The exception may arrive after the object is gone, so this test comes before any
            // member is used.
            if (!self)
                co_return;
            kPortalHotKeysLog.warning(
                u"The desktop portal did not bind the hotkey; trying the X11 key grab"_s, errorText(e));
            // The entry is searched for by id, because other calls may have changed the list
            // during the wait.
            for (qsizetype i = m_bindings.size() - 1; i >= 0; --i)
                if (m_bindings[i].id == id)
                    m_bindings.removeAt(i);
            m_bindings.append(replaced);
            // createSession may have succeeded before the bind failed, so a session without
            // bindings is closed here.
            if (m_bindings.isEmpty())
                m_portal.closeSession();
        }
    }
    registerWithFallback(id, chord);
}

// Sends all bindings and not just the new one, because createSession closes the session that held
// the others.
QCoro::Task<void> PortalHotKeys::bindAll() {
    // A new session for every change: not every desktop lets a session bind twice.
    QPointer<PortalHotKeys> self(this);
    co_await m_portal.createSession();
    if (!self)
        co_return;
    // Collected after the wait, so changes made to the bindings meanwhile are included.
    QList<GlobalShortcutsPortal::Shortcut> shortcuts;
    for (const Binding& binding : std::as_const(m_bindings))
        shortcuts.append(binding.shortcut);
    const QList<GlobalShortcutsPortal::Shortcut> bound = co_await m_portal.bindShortcuts(shortcuts);
    if (!self)
        co_return;
    takeTriggers(bound);
}

// Serves both the answer to a bind and a later rebinding by the user. A trigger equal to the
// stored one is skipped, so the same news arriving both ways is reported once.
void PortalHotKeys::takeTriggers(const QList<GlobalShortcutsPortal::Shortcut>& shortcuts) {
    for (const GlobalShortcutsPortal::Shortcut& shortcut : shortcuts) {
        for (const Binding& binding : std::as_const(m_bindings)) {
            if (binding.shortcut.id != shortcut.id ||
                m_triggers.value(binding.id) == shortcut.triggerDescription)
                continue;
            kPortalHotKeysLog.info(
                u"The desktop binds the hotkey to \"%1\""_s.arg(shortcut.triggerDescription));
            m_triggers.insert(binding.id, shortcut.triggerDescription);
            Q_EMIT desktopTriggerChanged(binding.id, shortcut.triggerDescription);
        }
    }
}

void PortalHotKeys::unregisterHotKey(const QString& id) {
    if (m_onFallback.remove(id))
        m_fallback->unregisterHotKey(id);
    // The count matters below: an id that had no portal binding must not close the session. Both
    // register methods call this first, also for ids never seen before.
    const qsizetype removed = m_bindings.removeIf([&id](const Binding& b) { return b.id == id; });
    m_down.remove(id);
    m_triggers.remove(id);
    // The session's shortcuts go with it; the ones left stay bound until the next change.
    if (removed && m_bindings.isEmpty())
        m_portal.closeSession();
}

// The stored portal answer and the warning flag are kept, so a later registration does not repeat
// that question or warning.
void PortalHotKeys::unregisterAll() {
    m_fallback->unregisterAll();
    m_onFallback.clear();
    m_bindings.clear();
    m_down.clear();
    m_triggers.clear();
    m_portal.closeSession();
}

} // namespace lw
