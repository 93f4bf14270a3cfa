// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace lw {

// Takes the whole keyboard for a window while active, as the hotkey recorder needs: a
// combination that another program holds as its global hotkey would otherwise go to
// that program and never reach the recorder (while a window has the keyboard, the
// desktop's own grabs wait). Gives it back when inactive or destroyed. Where the platform
// does not let a window take the keyboard (Wayland), `holding` stays false.
class KeyboardHold : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)

  public:
    explicit KeyboardHold(QObject* parent = nullptr) : QObject(parent) {}
    ~KeyboardHold() override;

    [[nodiscard]] QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] bool holding() const { return m_holding; }

  Q_SIGNALS:
    void windowChanged();
    void activeChanged();
    void holdingChanged();

  private:
    void update();
    void release();

    QPointer<QWindow> m_window;
    // The window the keyboard was taken for.
    QPointer<QWindow> m_heldFor;
    bool m_active = false;
    bool m_holding = false;
};

} // namespace lw
