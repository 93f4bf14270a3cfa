// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace lw {

// The send page's keyboard shortcuts. The table is here; the forced ones (Control+Shift+C,
// Control+Shift+S, Alt or Control+Shift with an arrow) are taken from the window before any control sees
// them, so a slider, a drop-down or a text box never swallows them while the focus is
// inside the page. The plain ones reach the page only when the focused control passes them
// on (a text box keeps its arrows and Control+C). A read-only line with nothing selected
// (a stepper, a date, a time, a colour) has nothing of its own to copy: the plain
// Control+C there is the page's as well.
class SendPageShortcuts : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The page's focus scope; the shortcuts hold while the focus is inside it.
    Q_PROPERTY(QQuickItem* scope READ scope WRITE setScope NOTIFY scopeChanged)
    // Where the first Tab from the page goes: the first Tab stop inside this item (the body
    // with its fields), not the header's buttons before it.
    Q_PROPERTY(QQuickItem* firstStop READ firstStop WRITE setFirstStop NOTIFY firstStopChanged)

  public:
    enum class Action { None, Copy, Move, Share };
    struct Intent {
        Action action = Action::None;
        int direction = 0;
        bool forced = false;
        bool operator==(const Intent&) const = default;
    };

    explicit SendPageShortcuts(QObject* parent = nullptr);
    ~SendPageShortcuts() override;

    // Exact modifier sets, Num Lock ignored; a key repeat is no intent.
    [[nodiscard]] static Intent intentFor(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    // A text input that has the keys but nothing to copy: read-only, nothing selected.
    [[nodiscard]] static bool takesNoText(const QQuickItem* item);
    // For the page's own key handler: {action: "copy"|"move"|"share"|"", direction, forced}.
    Q_INVOKABLE [[nodiscard]] QVariantMap intent(int key, int modifiers, bool autoRepeat) const;

    [[nodiscard]] QQuickItem* scope() const { return m_scope; }
    void setScope(QQuickItem* scope);
    [[nodiscard]] QQuickItem* firstStop() const { return m_firstStop; }
    void setFirstStop(QQuickItem* item);

  Q_SIGNALS:
    void scopeChanged();
    void firstStopChanged();
    void copyRequested();
    void shareRequested();
    void moveRequested(int direction);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void watchWindow(QQuickWindow* window);
    [[nodiscard]] bool focusInside() const;
    // Tab while the page itself has the keys: to the first stop. False when there is none.
    bool tabToFirstStop(const QKeyEvent& key);

    QPointer<QQuickItem> m_scope;
    QPointer<QQuickItem> m_firstStop;
    QPointer<QQuickWindow> m_window;
};

} // namespace lw
