// SPDX-License-Identifier: MIT
#include "controls/ToastController.h"

#include "engine/ServiceRegistry.h"
#include "engine/log/EmailMasking.h"
#include "engine/log/Logger.h"

#include <QJSEngine>
#include <QQmlEngine>

#include <algorithm>

namespace lw {

namespace {
const Logger kToastControllerLog{QStringLiteral("Toasts")};
// Not owned. It is the controller showErrorToast() reaches, null until setInstance() or create()
// sets it.
ToastController* g_toastController = nullptr;
} // namespace

ToastController::ToastController(bool desktop, QObject* parent) : QObject(parent), m_desktop(desktop) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ToastController::hide);
}

ToastController::~ToastController() {
    // Another controller may have been set since; only the current one clears the pointer.
    if (g_toastController == this)
        g_toastController = nullptr;
}

void ToastController::setInstance(ToastController* instance) {
    g_toastController = instance;
}

ToastController* ToastController::instance() {
    return g_toastController;
}

void ToastController::showErrorToast(const QString& message) {
    if (g_toastController)
        g_toastController->showError(message);
    else
        kToastControllerLog.info(QStringLiteral("No window for the message: ") +
                                 withEmailAddressesMasked(message));
}

ToastController* ToastController::create(QQmlEngine* qmlEngine, QJSEngine*) {
    auto* toasts = ServiceRegistry::find<ToastController>(qmlEngine);
    // A view loaded without start-up (a page preview) shows the process's messages, in a
    // host of its own while there is none.
    if (!toasts)
        toasts = g_toastController;
    // Reached only when neither the registry nor the process has a controller. The new one is a
    // child of the engine, and its destructor clears the pointer set here.
    if (!toasts) {
        toasts = new ToastController(true, qmlEngine);
        ServiceRegistry::provide(*qmlEngine, toasts);
        g_toastController = toasts;
    }
    QJSEngine::setObjectOwnership(toasts, QJSEngine::CppOwnership);
    return toasts;
}

void ToastController::show(const QString& message, const QString& actionLabel, const QJSValue& action,
                           double bottomMargin) {
    present(message, false, actionLabel, action, bottomMargin);
}

void ToastController::showError(const QString& message, const QString& actionLabel, const QJSValue& action,
                                double bottomMargin) {
    present(message, true, actionLabel, action, bottomMargin);
}

void ToastController::showNative(const QString& message, bool error, const QString& actionLabel,
                                 std::function<void()> action, double bottomMargin) {
    present(message, error, actionLabel, QJSValue(), bottomMargin);
    // Must follow present(), which clears m_nativeAction; an action stored earlier would be lost.
    m_nativeAction = std::move(action);
}

// Every new toast passes through here and overwrites all of the previous one's state, so no old
// action or progress bar carries over.
void ToastController::present(const QString& message, bool error, const QString& actionLabel,
                              const QJSValue& action, double bottomMargin) {
    m_timer.stop();
    m_visible = true;
    m_message = message;
    m_error = error;
    m_actionLabel = actionLabel;
    m_action = action;
    m_nativeAction = nullptr;
    // Every negative margin becomes -1, the mark for the default: with a page room of 56,
    // bottomMargin() then gives 8 + 56 = 64. Zero is a real margin and is kept.
    m_bottomMargin = bottomMargin < 0 ? -1 : bottomMargin;
    m_progress = -1;
    ++m_serial;
    // durationMs() reads m_error, so the flag has to be set first: 10000 ms for an error, 4000 ms
    // otherwise.
    m_timer.start(durationMs());
    kToastControllerLog.fine((error ? QStringLiteral("Error toast: ") : QStringLiteral("Toast: ")) +
                             withEmailAddressesMasked(message));
    emit changed();
}

void ToastController::showProgress(const QString& message, double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Only a visible progress toast with the same text is continued; otherwise present() starts a
    // new one and raises the serial.
    if (!(m_visible && m_progress >= 0 && m_message == message))
        present(message, false, {}, QJSValue(), -1);
    // Written after present(), which resets the progress to -1.
    m_progress = fraction;
    m_timer.start(durationMs());
    emit changed();
}

// Also runs when the timer expires. A second call emits nothing, and the message and label keep
// their values after closing.
void ToastController::hide() {
    m_timer.stop();
    if (!m_visible)
        return;
    m_visible = false;
    m_action = QJSValue();
    m_nativeAction = nullptr;
    emit changed();
}

void ToastController::triggerAction() {
    if (!m_visible)
        return;
    // Copied because hide() clears both actions. Hiding comes before the call so that a toast
    // shown by the action itself stays open.
    QJSValue action = m_action;
    std::function<void()> native = m_nativeAction;
    hide();
    if (action.isCallable())
        action.call();
    if (native)
        native();
}

void ToastController::setPageBottomRoom(double room) {
    room = std::max(0.0, room);
    // qFuzzyCompare works relative to the size of its values and is unsuited to zero, so both
    // sides are shifted by 1: rooms of 0 and 0 compare as 1 and 1.
    if (qFuzzyCompare(room + 1, m_pageBottomRoom + 1))
        return;
    m_pageBottomRoom = room;
    // A shown toast with the default margin moves with the new room, as bottomMargin() is computed
    // from it.
    Q_EMIT changed();
}

} // namespace lw
