// SPDX-License-Identifier: MIT
#include "app/desktop/HotkeyRecorder.h"

#include "app/desktop/HotkeyHelper.h"
#include "engine/platform/KeyUsageTable.h"

#include <QUuid>

namespace lw {

using namespace Qt::Literals::StringLiterals;

void HotkeyRecorder::start(const QString& storedText) {
    m_recorded.reset();
    if (!storedText.isEmpty()) {
        // An unusable text records nothing rather than the default.
        HotKeyCombination none{0, {}, {}};
        HotKeyCombination parsed = HotkeyHelper::parseHotkey(storedText, none);
        if (parsed.usageCode != 0)
            m_recorded = parsed;
    }
    Q_EMIT recordedChanged();
}

bool HotkeyRecorder::recordKey(int qtKey, int qtModifiers) {
    const std::optional<KeyUsage> key = KeyUsageTable::byQtKey(qtKey);
    if (!key)
        return false;
    QStringList modifiers;
    const auto mods = Qt::KeyboardModifiers(qtModifiers);
    if (mods & Qt::ControlModifier)
        modifiers.append(u"control"_s);
    if (mods & Qt::AltModifier)
        modifiers.append(u"alt"_s);
    if (mods & Qt::ShiftModifier)
        modifiers.append(u"shift"_s);
    // Qt reports the Super (Windows) key as Meta on Linux.
    if (mods & Qt::MetaModifier)
        modifiers.append(u"meta"_s);
    m_recorded = HotKeyCombination{key->usageCode, modifiers, QUuid::createUuid().toString(QUuid::WithoutBraces)};
    Q_EMIT recordedChanged();
    return true;
}

QString HotkeyRecorder::label() const { return m_recorded ? HotkeyHelper::hotkeyLabel(*m_recorded) : QString(); }

QStringList HotkeyRecorder::keyCaps() const { return label().isEmpty() ? QStringList() : label().split(u'+'); }

QString HotkeyRecorder::storedText() const {
    return m_recorded ? HotkeyHelper::encodeHotkey(*m_recorded) : QString();
}

} // namespace lw
