// SPDX-License-Identifier: MIT
#include "app/desktop/HotkeyRecorder.h"

#include "app/desktop/HotkeyHelper.h"
#include "engine/log/Logger.h"
#include "engine/platform/KeyUsageTable.h"
#include "engine/platform/Keyboard.h"

#include <QHash>
#include <QUuid>

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

const Logger kRecorderLog{u"HotkeyHelper"_s};

// Shift turns a US key into its upper symbol, and Qt reports the symbol; the hotkey
// names the physical key, so the symbol goes back to the key it sits on.
int unshiftedKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Backtab:
        return Qt::Key_Tab;
    case Qt::Key_Exclam:
        return Qt::Key_1;
    case Qt::Key_At:
        return Qt::Key_2;
    case Qt::Key_NumberSign:
        return Qt::Key_3;
    case Qt::Key_Dollar:
        return Qt::Key_4;
    case Qt::Key_Percent:
        return Qt::Key_5;
    case Qt::Key_AsciiCircum:
        return Qt::Key_6;
    case Qt::Key_Ampersand:
        return Qt::Key_7;
    case Qt::Key_Asterisk:
        return Qt::Key_8;
    case Qt::Key_ParenLeft:
        return Qt::Key_9;
    case Qt::Key_ParenRight:
        return Qt::Key_0;
    case Qt::Key_Underscore:
        return Qt::Key_Minus;
    case Qt::Key_Plus:
        return Qt::Key_Equal;
    case Qt::Key_BraceLeft:
        return Qt::Key_BracketLeft;
    case Qt::Key_BraceRight:
        return Qt::Key_BracketRight;
    case Qt::Key_Bar:
        return Qt::Key_Backslash;
    case Qt::Key_Colon:
        return Qt::Key_Semicolon;
    case Qt::Key_QuoteDbl:
        return Qt::Key_Apostrophe;
    case Qt::Key_Less:
        return Qt::Key_Comma;
    case Qt::Key_Greater:
        return Qt::Key_Period;
    case Qt::Key_Question:
        return Qt::Key_Slash;
    case Qt::Key_AsciiTilde:
        return Qt::Key_QuoteLeft;
    default:
        return qtKey;
    }
}

QString modifierCap(const QString& modifier) {
#ifdef Q_OS_MACOS
    static const QHash<QString, QString> caps{{u"alt"_s, u"⌥"_s},     {u"capsLock"_s, u"⇪"_s},
                                              {u"control"_s, u"⌃"_s}, {u"fn"_s, u"fn"_s},
                                              {u"meta"_s, u"⌘"_s},    {u"shift"_s, u"⇧"_s}};
    return caps.value(modifier);
#else
    // The caps read as the messages name the keys.
    return HotkeyHelper::modifierLabel(modifier);
#endif
}

} // namespace

HotkeyRecorder::HotkeyRecorder(QObject* parent) : QObject(parent) {
    connect(&Keyboard::of(nullptr), &Keyboard::layoutChanged, this, &HotkeyRecorder::recordedChanged);
}

void HotkeyRecorder::start(const QString& storedText) {
    std::optional<HotKeyCombination> initial;
    if (!storedText.isEmpty()) {
        // An unusable text records nothing rather than the default.
        HotKeyCombination none{0, {}, {}};
        HotKeyCombination parsed = HotkeyHelper::parseHotkey(storedText, none);
        if (parsed.usageCode != 0)
            initial = parsed;
    }
    setRecorded(std::move(initial));
}

void HotkeyRecorder::setRecorded(std::optional<HotKeyCombination> hotkey) {
    m_recorded = std::move(hotkey);
    // Asked once per recording: the answer needs the X server, and holding a hotkey
    // changes rarely while the dialog is open.
    m_heldElsewhere = m_recorded && HotkeyHelper::isUsableGlobalHotkey(*m_recorded) &&
                      Keyboard::of(nullptr).isHeldElsewhere(
                          GlobalKeyChord{quint32(m_recorded->usageCode), m_recorded->modifiers});
    if (m_recorded)
        kRecorderLog.fine(u"Hotkey recorded: %1 {usageCode: %2, acceptable: %3, heldElsewhere: %4}"_s.arg(
            label(), QString::number(m_recorded->usageCode), acceptable() ? u"true"_s : u"false"_s,
            m_heldElsewhere ? u"true"_s : u"false"_s));
    Q_EMIT recordedChanged();
}

bool HotkeyRecorder::recordKey(int qtKey, int qtModifiers, quint32 nativeScanCode) {
    const auto mods = Qt::KeyboardModifiers(qtModifiers);
    std::optional<KeyUsage> key;
    if (const std::optional<quint32> usage =
            nativeScanCode ? Keyboard::of(nullptr).usageOfScanCode(nativeScanCode) : std::nullopt)
        key = KeyUsageTable::byUsage(*usage);
    else
        key = KeyUsageTable::byQtKey((mods & Qt::ShiftModifier) ? unshiftedKey(qtKey) : qtKey);
    if (!key)
        return false;
#ifdef Q_OS_MACOS
    // Qt on macOS reports Command as Control and Control as Meta.
    const bool control = mods & Qt::MetaModifier;
    const bool meta = mods & Qt::ControlModifier;
#else
    // Qt reports the Super (Windows) key as Meta on Linux.
    const bool control = mods & Qt::ControlModifier;
    const bool meta = mods & Qt::MetaModifier;
#endif
    QStringList modifiers;
    if (control)
        modifiers.append(u"control"_s);
    if (mods & Qt::AltModifier)
        modifiers.append(u"alt"_s);
    if (mods & Qt::ShiftModifier)
        modifiers.append(u"shift"_s);
    if (meta)
        modifiers.append(u"meta"_s);
    setRecorded(
        HotKeyCombination{key->usageCode, modifiers, QUuid::createUuid().toString(QUuid::WithoutBraces)});
    return true;
}

HotkeyRecorder::KeyResult HotkeyRecorder::keyPressed(int qtKey, int qtModifiers, quint32 nativeScanCode) {
    // Modifier-free Escape is how the keyboard leaves the dialog; with modifiers it
    // records like any other key.
    const auto mods = Qt::KeyboardModifiers(qtModifiers) & ~Qt::KeypadModifier;
    if (qtKey == Qt::Key_Escape && mods == Qt::NoModifier)
        return Cancel;
    if (!recordKey(qtKey, qtModifiers, nativeScanCode))
        return Ignored;
    return acceptable() ? Recorded : Unusable;
}

bool HotkeyRecorder::acceptable() const {
    return m_recorded && HotkeyHelper::isUsableGlobalHotkey(*m_recorded) && !m_heldElsewhere;
}

QStringList HotkeyRecorder::settingKeyCaps(const QString& storedText) const {
    return keyCapsOf(HotkeyHelper::parseHotkey(storedText, HotkeyHelper::defaultToggleHotkey()));
}

QStringList HotkeyRecorder::keyCapsOf(const HotKeyCombination& hotkey) {
    QStringList caps;
    for (const QString& m : hotkey.modifiers)
        caps.append(modifierCap(m));
    // The key alone labels as its cap, with the label's fallbacks.
    caps.append(HotkeyHelper::hotkeyLabel(HotKeyCombination{hotkey.usageCode, {}, {}}));
    caps.removeAll(QString());
    return caps;
}

QString HotkeyRecorder::label() const {
    return m_recorded ? HotkeyHelper::hotkeyLabel(*m_recorded) : QString();
}

QStringList HotkeyRecorder::keyCaps() const {
    return m_recorded ? keyCapsOf(*m_recorded) : QStringList();
}

QString HotkeyRecorder::storedText() const {
    return acceptable() ? HotkeyHelper::encodeHotkey(*m_recorded) : QString();
}

} // namespace lw
