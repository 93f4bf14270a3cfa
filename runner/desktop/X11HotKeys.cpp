// SPDX-License-Identifier: MIT
#include "runner/desktop/X11HotKeys.h"

#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "engine/platform/KeyUsageTable.h"
#include "engine/platform/NullHotKeys.h"
#include "runner/desktop/X11Keyboard.h"
#include "runner/desktop/X11UserTime.h"

#include <QCoreApplication>

#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

// Turns key chords into key grabs on the X11 root window, and their presses into keyDown signals.
// Registering resolves a chord to a keycode and modifier mask, grabs it once for each lock-key
// state and keeps the chord by id; nativeEventFilter then matches incoming key events against the
// grabs held. Chords are stored apart from grabs so that followKeymap can grab them anew when the
// layout changes. The grabs are made on Qt's own connection, which is how their events reach the
// filter.
const Logger kHotkeyLog{u"HotkeyHelper"_s};

constexpr quint32 kNumLockKeysym = 0xff7f;
// Lock and Mod2, the usual place of Num Lock, are left out, so a press compares equal whether or
// not those are on. Pointer button bits in the state drop out too.
constexpr quint16 kMatchMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_3 |
                               XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

QString chordLabel(const GlobalKeyChord& chord) {
    QStringList parts = chord.modifiers;
    const std::optional<KeyUsage> key = KeyUsageTable::byUsage(chord.usageCode);
    parts.append(key ? key->label : u"0x%1"_s.arg(chord.usageCode, 0, 16));
    return parts.join(u'+');
}

} // namespace

std::unique_ptr<HotKeys> X11HotKeys::create(X11Keyboard* keyboard) {
    const X11Connection x11 = X11Connection::current();
    if (!x11 || !keyboard)
        return std::make_unique<NullHotKeys>();
    return std::make_unique<X11HotKeys>(x11, *keyboard);
}

// Needs a running application object for the event filter, and a keyboard that outlives this
// object, since only a reference is kept.
X11HotKeys::X11HotKeys(X11Connection x11, X11Keyboard& keyboard)
    : m_x11(x11), m_keyboard(keyboard), m_symbols(xcb_key_symbols_alloc(x11.connection)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    connect(&m_keyboard, &Keyboard::layoutChanged, this, &X11HotKeys::followKeymap);
}

X11HotKeys::~X11HotKeys() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    unregisterAll();
    xcb_key_symbols_free(m_symbols);
}

// The modifier map is eight rows of keycodes, and the row holding Num Lock gives the bit: row 4
// yields 1 << 4, which is Mod2. Mod2 is also the answer when no row matches.
quint16 X11HotKeys::numLockMask() const {
    quint16 mask = 0;
    xcb_keycode_t* numLock = xcb_key_symbols_get_keycode(m_symbols, kNumLockKeysym);
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(m_x11.connection, xcb_get_modifier_mapping(m_x11.connection), nullptr);
    if (numLock && reply) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (int mod = 0; mod < 8 && !mask; ++mod)
            for (int i = 0; i < perModifier; ++i)
                for (const xcb_keycode_t* k = numLock; *k != XCB_NO_SYMBOL; ++k)
                    if (codes[mod * perModifier + i] == *k)
                        mask = quint16(1u << mod);
    }
    std::free(reply);
    std::free(numLock);
    return mask ? mask : quint16(XCB_MOD_MASK_2);
}

// Throws before anything is asked of the X server, so callers can use it purely as a check. The
// keycode comes from the current keyboard layout and may differ after a layout change.
X11HotKeys::Target X11HotKeys::targetOf(const GlobalKeyChord& chord) const {
    const QString label = chordLabel(chord);
    if (!KeyUsageTable::byUsage(chord.usageCode))
        throw AppError(u"%1: the key is not supported"_s.arg(label));
    Target target;
    for (const QString& m : chord.modifiers) {
        if (m == u"shift"_s)
            target.modifiers |= XCB_MOD_MASK_SHIFT;
        else if (m == u"control"_s)
            target.modifiers |= XCB_MOD_MASK_CONTROL;
        else if (m == u"alt"_s)
            target.modifiers |= XCB_MOD_MASK_1;
        else if (m == u"meta"_s)
            target.modifiers |= XCB_MOD_MASK_4;
        else
            throw AppError(u"%1: %2 cannot be part of a global hotkey on X11"_s.arg(label, m));
    }
    const std::optional<quint8> keycode = m_keyboard.keycodeOf(chord.usageCode);
    if (!keycode)
        throw AppError(u"%1: the key is not on this keyboard"_s.arg(label));
    target.keycode = *keycode;
    return target;
}

void X11HotKeys::registerHotKey(const QString& id, const GlobalKeyChord& chord) {
    // Checked first: an unusable chord leaves the earlier registration of `id` in place.
    static_cast<void>(targetOf(chord));
    unregisterHotKey(id);
    grab(id, chord);
    // Stored only once the grab has succeeded; a refused chord is not retried by followKeymap.
    m_chords.insert(id, chord);
}

void X11HotKeys::grab(const QString& id, const GlobalKeyChord& chord) {
    const Target target = targetOf(chord);
    const quint16 numLock = numLockMask();
    // A grab fires only on an exact modifier state, so the lock keys need variants of their own.
    // Control+Shift is 5; with Num Lock on Mod2 the four masks are 5, 21, 7 and 23.
    const quint16 variants[] = {0, numLock, quint16(XCB_MOD_MASK_LOCK), quint16(numLock | XCB_MOD_MASK_LOCK)};
    QList<Grab> made;
    std::optional<quint8> errorCode;
    for (quint16 variant : variants) {
        const Grab grab{id, target.keycode, quint16(target.modifiers | variant)};
        // owner_events off: the press and its release always arrive on the root window,
        // also while one of our own windows has the focus.
        xcb_void_cookie_t cookie =
            xcb_grab_key_checked(m_x11.connection, 0, m_x11.root, grab.modifiers, grab.keycode,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(m_x11.connection, cookie)) {
            errorCode = error->error_code;
            std::free(error);
            break;
        }
        made.append(grab);
    }
    if (errorCode) {
        // All variants or none: a partial set would make the hotkey depend on the lock keys.
        for (const Grab& grab : made)
            ungrab(grab);
        xcb_flush(m_x11.connection);
        const QString label = chordLabel(chord);
        if (*errorCode == XCB_ACCESS)
            throw AppError(u"%1 is already taken by another application"_s.arg(label));
        throw AppError(u"The X server refused to grab %1 (error %2)"_s.arg(label).arg(*errorCode));
    }
    m_grabs.append(made);
}

bool X11HotKeys::isHeldElsewhere(const GlobalKeyChord& chord) {
    Target target;
    try {
        target = targetOf(chord);
    } catch (const std::exception&) {
        return false; // not a combination anybody can grab
    }
    // Our own grabs are ruled out first: the server would grant this client the same grab again,
    // and giving it back below would release the live hotkey.
    for (const Grab& grab : std::as_const(m_grabs))
        if (grab.keycode == target.keycode && grab.modifiers == target.modifiers)
            return false;
    // The X server refuses a second client the same grab: try it, and give it back.
    xcb_void_cookie_t cookie = xcb_grab_key_checked(m_x11.connection, 0, m_x11.root, target.modifiers,
                                                    target.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t* error = xcb_request_check(m_x11.connection, cookie);
    const bool held = error && error->error_code == XCB_ACCESS;
    std::free(error);
    if (!error)
        xcb_ungrab_key(m_x11.connection, target.keycode, m_x11.root, target.modifiers);
    xcb_flush(m_x11.connection);
    return held;
}

void X11HotKeys::followKeymap() {
    // The lock keys may sit elsewhere in the new keymap too.
    xcb_key_symbols_free(m_symbols);
    m_symbols = xcb_key_symbols_alloc(m_x11.connection);
    const QHash<QString, GlobalKeyChord> chords = m_chords;
    for (auto it = chords.begin(); it != chords.end(); ++it) {
        const auto grabbed =
            std::find_if(m_grabs.cbegin(), m_grabs.cend(), [&](const Grab& g) { return g.id == it.key(); });
        try {
            // An unchanged keycode keeps its grabs, so there is no moment in which another client
            // could take them.
            if (grabbed != m_grabs.cend() && grabbed->keycode == targetOf(it.value()).keycode)
                continue;
            // Only the grabs go, not the chord, so a hotkey refused under this layout is tried
            // again at the next change.
            dropGrabs(it.key());
            grab(it.key(), it.value());
        } catch (const std::exception& e) {
            kHotkeyLog.warning(u"The hotkey %1 does not follow the new keyboard layout: %2"_s.arg(
                chordLabel(it.value()), errorText(e)));
        }
    }
}

void X11HotKeys::ungrab(const Grab& grab) const {
    xcb_ungrab_key(m_x11.connection, grab.keycode, m_x11.root, grab.modifiers);
}

void X11HotKeys::dropGrabs(const QString& id) {
    // Backwards, so that removing an entry does not shift those still to be visited.
    for (qsizetype i = m_grabs.size() - 1; i >= 0; --i) {
        if (m_grabs[i].id == id) {
            ungrab(m_grabs[i]);
            m_grabs.removeAt(i);
        }
    }
    // With its grabs gone, a release no longer finds this id; left in the set, it would silence
    // the first press after a new registration.
    m_down.remove(id);
    xcb_flush(m_x11.connection);
}

void X11HotKeys::unregisterHotKey(const QString& id) {
    m_chords.remove(id);
    dropGrabs(id);
}

void X11HotKeys::unregisterAll() {
    m_chords.clear();
    for (const Grab& grab : std::as_const(m_grabs))
        ungrab(grab);
    m_grabs.clear();
    m_down.clear();
    xcb_flush(m_x11.connection);
}

bool X11HotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client; the type is in the rest.
    const quint8 type = event->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (key->event != m_x11.root)
        return false;
    const quint16 state = key->state & kMatchMask;
    if (type == XCB_KEY_RELEASE) {
        m_lastRelease = Release{key->detail, key->time};
        // Matched by keycode alone, since the modifiers may have been let go before the key.
        for (const Grab& grab : std::as_const(m_grabs))
            if (grab.keycode == key->detail)
                m_down.remove(grab.id);
        return false;
    }
    // Auto-repeat arrives as a release and a press with the same time: a release at 5000 followed
    // by a press at 5000 is a repeat, one at 5120 is a new press. The release has already cleared
    // m_down, so that set alone would miss it; it covers repeats that come without releases.
    const bool repeat =
        m_lastRelease && m_lastRelease->keycode == key->detail && m_lastRelease->time == key->time;
    for (const Grab& grab : std::as_const(m_grabs)) {
        if (grab.keycode != key->detail || (grab.modifiers & kMatchMask) != state)
            continue;
        const bool held = m_down.contains(grab.id);
        m_down.insert(grab.id);
        if (!repeat && !held) {
            // The window the hotkey brings asks for the keys with this press's time.
            X11UserTime::note(key->time);
            Q_EMIT keyDown(grab.id);
        }
        // Repeats are consumed as well, so Qt does not handle them as ordinary key presses.
        return true;
    }
    return false;
}

} // namespace lw
