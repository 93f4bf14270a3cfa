// SPDX-License-Identifier: MIT
#include "runner/desktop/X11Keyboard.h"

#include "engine/log/Logger.h"
#include "runner/desktop/XkbKeyNames.h"

#include <QCoreApplication>

// xcb's XKB header names a field `explicit`, which C++ reserves.
#define explicit dont_use_cxx_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

// Answers key questions from an xkbcommon keymap and state read from the X server: which keycode a
// physical key has, which key a scan code means and what label it carries. create() checks that
// XKB and a core keyboard are there, then has reload() fill the keymap and state that the lookups
// depend on. After that the native event filter keeps both current from the XKB events arriving on
// Qt's connection and emits layoutChanged when the keymap was read again or the effective group
// moved.
const Logger kKeyboardLog{u"HotkeyHelper"_s};

// The part every XKB event shares: the event code of the extension, then its own type.
struct XkbAnyEvent {
    quint8 responseType;
    quint8 xkbType;
};

} // namespace

// Returns null at the first step that fails. The XKB setup call comes first because it negotiates
// the extension with the server, which the device and keymap requests after it need.
std::unique_ptr<X11Keyboard> X11Keyboard::create(X11Connection x11) {
    if (!x11)
        return nullptr;
    if (!xkb_x11_setup_xkb_extension(x11.connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                     XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                     nullptr, nullptr, nullptr, nullptr))
        return nullptr;
    // The extension data belongs to the connection and is not freed here. Its first_event is
    // assigned by the server, so it has to be asked for and handed to the event filter.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x11.connection, &xcb_xkb_id);
    const qint32 device = xkb_x11_get_core_keyboard_device_id(x11.connection);
    if (!extension || !extension->present || device < 0)
        return nullptr;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return nullptr;
    // From here the object owns the context. If reload() fails, destroying the object removes the
    // event filter again and releases the context; the keymap and state are still null then, which
    // their unref functions accept.
    std::unique_ptr<X11Keyboard> keyboard(new X11Keyboard(x11, context, device, extension->first_event));
    if (!keyboard->reload())
        return nullptr;
    return keyboard;
}

X11Keyboard::X11Keyboard(X11Connection x11, xkb_context* context, qint32 deviceId, quint8 firstEvent)
    : m_x11(x11), m_context(context), m_deviceId(deviceId), m_xkbFirstEvent(firstEvent) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Keyboard::~X11Keyboard() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

bool X11Keyboard::reload() {
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(m_context, m_x11.connection, m_deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // A null state stands for either failure, so one check covers both.
    xkb_state* state = keymap ? xkb_x11_state_new_from_device(keymap, m_x11.connection, m_deviceId) : nullptr;
    if (!state) {
        xkb_keymap_unref(keymap);
        kKeyboardLog.warning(
            u"Cannot read the keyboard layout from the X server; keeping the one read before"_s);
        return false;
    }
    // The old pair is released only after both new objects exist, so a failed read leaves the
    // lookups working with the previous keymap.
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    m_state = state;
    // Recording the group here keeps a later state event with the same group from announcing a
    // change.
    m_group = xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE);
    return true;
}

std::optional<quint8> X11Keyboard::keycodeOf(quint32 usageCode) const {
    const QByteArray name = XkbKeyNames::nameOf(usageCode);
    if (name.isEmpty())
        return std::nullopt;
    const xkb_keycode_t keycode = xkb_keymap_key_by_name(m_keymap, name.constData());
    // Core X keycodes are single bytes.
    if (keycode == XKB_KEYCODE_INVALID || keycode > 255)
        return std::nullopt;
    return quint8(keycode);
}

std::optional<quint32> X11Keyboard::usageOfScanCode(quint32 nativeScanCode) const {
    const char* name = xkb_keymap_key_get_name(m_keymap, nativeScanCode);
    if (!name)
        return std::nullopt;
    return XkbKeyNames::usageOf(QByteArray(name));
}

QString X11Keyboard::keyLabel(quint32 usageCode) const {
    const std::optional<quint8> keycode = keycodeOf(usageCode);
    if (!keycode)
        return {};
    // Asks for the layout in effect for this key, not for the keyboard: a key with fewer groups
    // than the keyboard is mapped to one it does have.
    const xkb_layout_index_t layout = xkb_state_key_get_layout(m_state, *keycode);
    if (layout == XKB_LAYOUT_INVALID)
        return {};
    const xkb_keysym_t* symbols = nullptr;
    // Level 0 is the key without Shift, so a letter key gives its small letter. The symbols point
    // into the keymap and are not freed.
    if (xkb_keymap_key_get_syms_by_level(m_keymap, *keycode, layout, 0, &symbols) < 1)
        return {};
    // What the key types without modifiers; dead keys and keys that type nothing (or
    // only a blank) have no label of their own.
    const char32_t typed = xkb_keysym_to_utf32(symbols[0]);
    if (typed == 0 || !QChar::isPrint(typed) || QChar::isSpace(typed))
        return {};
    return QString::fromUcs4(&typed, 1);
}

// Without a probe set, no chord counts as held.
bool X11Keyboard::isHeldElsewhere(const GlobalKeyChord& chord) const {
    return m_probe && m_probe(chord);
}

bool X11Keyboard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const XkbAnyEvent*>(message);
    // The high bit marks an event sent by another client and is masked off. All XKB events share
    // this one code; the second byte tells them apart.
    if ((event->responseType & ~0x80) != m_xkbFirstEvent)
        return false;
    switch (event->xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
        if (reload())
            Q_EMIT layoutChanged();
        break;
    case XCB_XKB_STATE_NOTIFY: {
        const auto* state = static_cast<const xcb_xkb_state_notify_event_t*>(message);
        xkb_state_update_mask(m_state, state->baseMods, state->latchedMods, state->lockedMods,
                              xkb_layout_index_t(state->baseGroup), xkb_layout_index_t(state->latchedGroup),
                              state->lockedGroup);
        // Modifier changes arrive here too. Pressing Shift leaves the group as it was and emits
        // nothing, while a locked group going from 0 to 1 makes the effective group 1 and is
        // announced.
        const quint32 group = xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE);
        if (group != m_group) {
            m_group = group;
            Q_EMIT layoutChanged();
        }
        break;
    }
    default:
        break;
    }
    // Qt keeps its own keymap from the same events.
    return false;
}

} // namespace lw
