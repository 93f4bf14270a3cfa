// SPDX-License-Identifier: MIT
#include "app/desktop/HotkeyHelper.h"

#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "engine/platform/HotKeys.h"
#include "engine/platform/KeyUsageTable.h"
#include "engine/platform/Keyboard.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/TranslationSettings.h"
#include "i18n/sections/SettingsTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

// Keeps one global toggle hotkey registered with the platform facility, built from stored JSON
// text. applyHotkeySetting drives the sequence: it clears earlier registrations once, parses the
// text, registers the result and reports a refusal. Key presses come back as signals carrying an
// identifier, which is looked up in m_actions, so the identifier ties together the facility, the
// action table and m_registered. The static functions parse, judge, compare and label combinations
// without touching that state.
const Logger kHotkeyHelperLog{u"HotkeyHelper"_s};

const QStringList kModifierNames{u"alt"_s, u"capsLock"_s, u"control"_s, u"fn"_s, u"meta"_s, u"shift"_s};

// Taking off the page base leaves the key's number within the page. The function keys sit in two
// separate runs, so one wide range would also accept the keys between them.
bool isFunctionKey(qint64 usageCode) {
    const qint64 usage = usageCode - KeyUsageTable::kKeyboardPage;
    return (usage >= 0x3A && usage <= 0x45) || (usage >= 0x68 && usage <= 0x73); // F1–F12, F13–F24
}

QString newIdentifier() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

GlobalKeyChord chordOf(const HotKeyCombination& hotkey) {
    return GlobalKeyChord{quint32(hotkey.usageCode), hotkey.modifiers};
}

} // namespace

HotkeyHelper::HotkeyHelper(HotKeys& facility, TranslationSettings& translations, QObject* parent)
    : QObject(parent), m_facility(facility), m_translations(translations) {
    // An identifier that is not in the table yields an empty function, so a late press of a
    // released hotkey does nothing. The action is a copy and stays valid even if running it
    // changes m_actions.
    connect(&m_facility, &HotKeys::keyDown, this, [this](const QString& id) {
        if (const Action action = m_actions.value(id))
            action();
    });
    connect(&m_facility, &HotKeys::desktopTriggerChanged, this, [this](const QString& id) {
        if (m_registered && m_registered->identifier == id)
            Q_EMIT desktopTriggerChanged();
    });
}

QString HotkeyHelper::desktopTrigger() const {
    return m_registered ? m_facility.desktopTrigger(m_registered->identifier) : QString();
}

HotKeyCombination HotkeyHelper::defaultToggleHotkey() {
    return HotKeyCombination{0x70013, {u"meta"_s, u"shift"_s}, newIdentifier()};
}

// The table lookup comes first, so an unknown key is refused whatever its modifiers. Caps Lock and
// Fn, like Shift, do not make an ordinary key usable.
bool HotkeyHelper::isUsableGlobalHotkey(const HotKeyCombination& hotkey) {
    if (!KeyUsageTable::byUsage(hotkey.usageCode))
        return false;
    if (isFunctionKey(hotkey.usageCode))
        return true;
    return hotkey.modifiers.contains(u"control"_s) || hotkey.modifiers.contains(u"alt"_s) ||
           hotkey.modifiers.contains(u"meta"_s);
}

QString HotkeyHelper::modifierLabel(const QString& modifier) {
#ifdef Q_OS_MACOS
    static const QHash<QString, QString> labels{{u"alt"_s, u"Option"_s},   {u"capsLock"_s, u"CapsLock"_s},
                                                {u"control"_s, u"Ctrl"_s}, {u"fn"_s, u"Fn"_s},
                                                {u"meta"_s, u"Cmd"_s},     {u"shift"_s, u"Shift"_s}};
#else
    // The names on the key caps of PC keyboards, as the settings tile shows them.
    static const QHash<QString, QString> labels{{u"alt"_s, u"Alt"_s},      {u"capsLock"_s, u"CapsLock"_s},
                                                {u"control"_s, u"Ctrl"_s}, {u"fn"_s, u"Fn"_s},
                                                {u"meta"_s, u"Super"_s},   {u"shift"_s, u"Shift"_s}};
#endif
    return labels.value(modifier);
}

HotKeyCombination HotkeyHelper::parseHotkey(const QString& text, const HotKeyCombination& fallback) {
    if (text.isEmpty())
        return fallback;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return fallback;
    const QJsonObject object = doc.object();
    const QJsonValue usage = object.value(u"usageCode"_s);
    // An integer: a JSON number without a fractional part.
    if (!usage.isDouble() || usage.toDouble() != double(qint64(usage.toDouble())))
        return fallback;
    // The cast loses no fraction: 3.5 truncates to 3, compares unequal above and has already
    // returned the fallback.
    const qint64 code = qint64(usage.toDouble());
    if (!KeyUsageTable::byUsage(code))
        return fallback;
    // A missing or non-array modifier list is not an error by itself. It leaves the list empty,
    // which the usability check below then accepts only for a function key.
    QStringList modifiers;
    if (const QJsonValue list = object.value(u"modifiers"_s); list.isArray()) {
        for (const QJsonValue& item : list.toArray())
            if (item.isString() && kModifierNames.contains(item.toString()))
                modifiers.append(item.toString());
    }
    // The identifier is new on each parse and not read from the text, so parsing the same text
    // twice gives equal hotkeys under different identifiers.
    HotKeyCombination hotkey{code, modifiers, newIdentifier()};
    // A bare key would be grabbed from every application at the next start.
    if (!isUsableGlobalHotkey(hotkey))
        return fallback;
    return hotkey;
}

QString HotkeyHelper::hotkeyLabel(const HotKeyCombination& hotkey) {
    QStringList parts;
    for (const QString& m : hotkey.modifiers)
        parts.append(modifierLabel(m));
    const std::optional<KeyUsage> key = KeyUsageTable::byUsage(hotkey.usageCode);
    // The cap of the physical key in the layout in effect, else its US cap.
    QString keyLabel = key ? Keyboard::of(nullptr).keyLabel(key->usageCode).toUpper() : QString();
    if (keyLabel.isEmpty() && key)
        keyLabel = key->label.toUpper();
    if (keyLabel.isEmpty() && key)
        keyLabel = key->name.toUpper();
    if (keyLabel.isEmpty())
        keyLabel = u"Unknown"_s;
    parts.append(keyLabel);
    // modifierLabel returns an empty string for a name it does not know; dropping it avoids a
    // stray plus sign in the joined label.
    parts.removeAll(QString());
    return parts.join(u'+');
}

bool HotkeyHelper::sameHotkey(const HotKeyCombination& a, const HotKeyCombination& b) {
    return a.usageCode == b.usageCode && QSet<QString>(a.modifiers.begin(), a.modifiers.end()) ==
                                             QSet<QString>(b.modifiers.begin(), b.modifiers.end());
}

QCoro::Task<void> HotkeyHelper::resetHotkeysOnce() {
    if (m_resetDone)
        co_return;
    // Set before the attempt, so a failure is not retried. A second run would also wipe the hotkey
    // registered since the first.
    m_resetDone = true;
    try {
        m_facility.unregisterAll();
        m_actions.clear();
    } catch (const std::exception& e) {
        kHotkeyHelperLog.warning(u"Failed to unregister hotkeys on init"_s, errorText(e));
    }
}

QCoro::Task<bool> HotkeyHelper::registerToggleHotkey(std::optional<HotKeyCombination> previous,
                                                     Action onKeyDown, HotKeyCombination hotkey,
                                                     SetCurrent setCurrent) {
    // The existing registration keeps its identifier and action here: onKeyDown is dropped and
    // setCurrent is not called.
    if (previous && sameHotkey(*previous, hotkey))
        co_return true;
    // Two registrations must not share an id: the new one would replace the old one
    // before it is known to work.
    if (previous && previous->identifier == hotkey.identifier)
        hotkey.identifier = newIdentifier();
    try {
        // The desktop's own shortcut settings list it by this name and description. Named
        // before the await: GCC 12 mishandles temporaries in a co_await expression.
        const auto texts = m_translations.currentTranslations();
        HotKeyPurpose purpose{u"show-hide"_s, texts ? texts->settings().showApp() : u"Show LanternWise"_s};
        GlobalKeyChord chord = chordOf(hotkey);
        // A copy is moved into the call because hotkey.identifier is needed again below as the key
        // of the action table.
        QString id = hotkey.identifier;
        co_await m_facility.registerHotKeyAsync(std::move(id), std::move(chord), std::move(purpose));
    } catch (const UnavailableError& e) {
        // Nothing refused the combination: this desktop has no global hotkeys at all.
        if (!m_unavailable)
            kHotkeyHelperLog.info(u"No global hotkey on this desktop: "_s + errorText(e));
        // Once set, the flag stays set: it limits the log to one line and stops applyHotkeySetting
        // from showing an error.
        m_unavailable = true;
        co_return false;
    } catch (const std::exception& e) {
        kHotkeyHelperLog.warning(u"Failed to register hotkey: "_s + hotkeyLabel(hotkey), errorText(e));
        co_return false;
    }
    // Reached only when the facility accepted the hotkey, so a refusal leaves m_actions and the
    // current hotkey untouched.
    m_actions.insert(hotkey.identifier, std::move(onKeyDown));
    setCurrent(hotkey);
    if (previous) {
        // The old action goes before the old registration. If the release below fails, a press of
        // the old hotkey finds no action, and the new hotkey still counts as registered.
        m_actions.remove(previous->identifier);
        try {
            m_facility.unregisterHotKey(previous->identifier);
        } catch (const std::exception& e) {
            kHotkeyHelperLog.warning(u"Failed to unregister hotkey: "_s + hotkeyLabel(*previous),
                                     errorText(e));
        }
    }
    co_return true;
}

// Reads m_toggle at the time of the press, so an action set or replaced later takes effect without
// registering again. Until one is set, a press does nothing.
HotkeyHelper::Action HotkeyHelper::toggleThroughAction() {
    return [this] {
        if (m_toggle)
            m_toggle();
    };
}

HotkeyHelper::SetCurrent HotkeyHelper::rememberRegistered() {
    return [this](std::optional<HotKeyCombination> current) {
        m_registered = std::move(current);
        // desktopTrigger looks up its answer through m_registered, so replacing the hotkey can
        // change that answer without a signal from the facility.
        Q_EMIT desktopTriggerChanged();
    };
}

// The arguments are taken by value because the coroutine uses them after suspending, when the
// caller's own objects may be gone.
QCoro::Task<bool> HotkeyHelper::applyHotkeySetting(QString storedText, std::function<bool()> isMounted) {
    co_await resetHotkeysOnce();
    // An empty or unusable setting registers the default hotkey rather than none.
    const HotKeyCombination hotkey = parseHotkey(storedText, defaultToggleHotkey());
    const bool ok =
        co_await registerToggleHotkey(m_registered, toggleThroughAction(), hotkey, rememberRegistered());
    // isMounted is asked after the await, since the page may close while the registration is
    // pending. Without a callback the page counts as present.
    if (!ok && !m_unavailable && (!isMounted || isMounted()) && m_showError) {
        const auto texts = m_translations.currentTranslations();
        const QString label = hotkeyLabel(hotkey);
        QString message =
            texts ? texts->format(u"settingsHotkeyRegisterFailed"_s, {{u"hotkey"_s, label}}) : QString();
        if (message.isEmpty())
            message = u"Failed to register "_s + label;
        m_showError(message);
    }
    co_return ok;
}

} // namespace lw
