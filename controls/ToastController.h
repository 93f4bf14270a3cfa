// SPDX-License-Identifier: MIT
#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace lw {

// The one floating message of the window. A new toast replaces the shown one at once
// (toasts never queue); each closes after its duration, also when it has an action.
class ToastController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Toasts)
    QML_SINGLETON
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool error READ error NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
    Q_PROPERTY(bool showCloseIcon READ showCloseIcon NOTIFY changed)
    // The fill of the message's progress bar, 0 … 1; negative: the message has none.
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(int durationMs READ durationMs NOTIFY changed)
    Q_PROPERTY(double bottomMargin READ bottomMargin NOTIFY changed)
    // The room the shown page keeps at its bottom for its own bars (the home page's bottom
    // bar and floating button); a toast without a margin of its own stays above it.
    Q_PROPERTY(double pageBottomRoom READ pageBottomRoom WRITE setPageBottomRoom NOTIFY changed)
    // Counts the toasts shown, so a view can tell a replacement from the same toast.
    Q_PROPERTY(int serial READ serial NOTIFY changed)

  public:
    static constexpr int kInfoMs = 4000;
    static constexpr int kErrorMs = 10000;
    static constexpr double kDefaultBottomMargin = 8;

    // No default constructor: with one, Qt 6.4's QML would build its own instance
    // instead of asking create().
    explicit ToastController(bool desktop, QObject* parent = nullptr);
    ~ToastController() override;

    static void setInstance(ToastController* instance);
    static ToastController* instance();
    // An error toast in the root view's window; only logged while no root view exists.
    static void showErrorToast(const QString& message);
    static ToastController* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // An information toast; `action` is called when its label is pressed. A negative
    // bottom margin means the default: 8 above the page's bottom room.
    Q_INVOKABLE void show(const QString& message, const QString& actionLabel = {},
                          const QJSValue& action = {}, double bottomMargin = -1);
    Q_INVOKABLE void showError(const QString& message, const QString& actionLabel = {},
                               const QJSValue& action = {}, double bottomMargin = -1);
    // The same for C++ callers, whose action is a function.
    void showNative(const QString& message, bool error, const QString& actionLabel = {},
                    std::function<void()> action = {}, double bottomMargin = -1);
    // An information toast with a progress bar. While it shows, the same message with a
    // new fraction moves the bar on (the same toast: its time starts again, its serial
    // stays); any other message replaces it.
    void showProgress(const QString& message, double fraction);
    Q_INVOKABLE void hide();
    Q_INVOKABLE void triggerAction();

    [[nodiscard]] bool visible() const { return m_visible; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool error() const { return m_error; }
    [[nodiscard]] QString actionLabel() const { return m_actionLabel; }
    [[nodiscard]] bool showCloseIcon() const { return m_desktop && m_actionLabel.isEmpty(); }
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] int durationMs() const { return m_error ? kErrorMs : kInfoMs; }
    [[nodiscard]] double bottomMargin() const {
        return m_bottomMargin < 0 ? kDefaultBottomMargin + m_pageBottomRoom : m_bottomMargin;
    }
    [[nodiscard]] double pageBottomRoom() const { return m_pageBottomRoom; }
    void setPageBottomRoom(double room);
    [[nodiscard]] int serial() const { return m_serial; }
    [[nodiscard]] int remainingMs() const { return m_timer.remainingTime(); }

  signals:
    void changed();

  private:
    void present(const QString& message, bool error, const QString& actionLabel, const QJSValue& action,
                 double bottomMargin);

    bool m_desktop;
    bool m_visible = false;
    QString m_message;
    bool m_error = false;
    QString m_actionLabel;
    QJSValue m_action;
    std::function<void()> m_nativeAction;
    // Negative: the default, which follows the page's bottom room.
    double m_bottomMargin = -1;
    double m_pageBottomRoom = 0;
    double m_progress = -1;
    int m_serial = 0;
    QTimer m_timer;
};

} // namespace lw
