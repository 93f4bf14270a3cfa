// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/HotKeys.h"
#include "runner/desktop/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QSet>

#include <memory>
#include <optional>

struct _XCBKeySymbols;

namespace lw {

// Global hotkeys as passive key grabs on the root window. Each combination is grabbed
// four times (as is, with NumLock, with CapsLock, with both) so the lock keys do not
// disable it, and the lock bits are masked off when matching. Auto-repeat reports once:
// a press that repeats a held key (same time stamp as the release before it, or no
// release at all with detectable auto-repeat) is dropped.
class X11HotKeys final : public HotKeys, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // The X11 backend when the application runs on X11, else the do-nothing one.
    [[nodiscard]] static std::unique_ptr<HotKeys> create();

    explicit X11HotKeys(X11Connection x11);
    ~X11HotKeys() override;

    [[nodiscard]] bool isAvailable() const override { return true; }
    void registerHotKey(const QString& id, const GlobalKeyChord& chord) override;
    void unregisterHotKey(const QString& id) override;
    void unregisterAll() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        QString id;
        quint8 keycode = 0;
        quint16 modifiers = 0;
    };
    [[nodiscard]] quint16 numLockMask() const;
    void ungrab(const Grab& grab) const;

    X11Connection m_x11;
    _XCBKeySymbols* m_symbols = nullptr;
    QList<Grab> m_grabs;
    QSet<QString> m_down;
    struct Release {
        quint8 keycode;
        quint32 time;
    };
    std::optional<Release> m_lastRelease;
};

} // namespace lw
