// SPDX-License-Identifier: MIT
#include "app/qml/ToastHomeMessages.h"

#include "controls/ToastController.h"

namespace lw {

namespace {

// Passes each message to the ToastController that exists at that moment and drops it silently when
// there is none. Plain and error toasts share present() and differ only in its flag; an action,
// when given, adds its label and hands over its callback. Progress and hiding go to the controller
// directly.
void present(const QString& text, bool error, std::optional<HomeMessages::Action> action) {
    ToastController* toasts = ToastController::instance();
    if (!toasts)
        return;
    if (action)
        toasts->showNative(text, error, action->label, std::move(action->run));
    else
        toasts->showNative(text, error);
}

} // namespace

void ToastHomeMessages::showToast(const QString& text, std::optional<Action> action) {
    present(text, false, std::move(action));
}

void ToastHomeMessages::showErrorToast(const QString& text, std::optional<Action> action) {
    present(text, true, std::move(action));
}

void ToastHomeMessages::showProgressToast(const QString& text, double fraction) {
    if (ToastController* toasts = ToastController::instance())
        toasts->showProgress(text, fraction);
}

void ToastHomeMessages::hideToast() {
    if (ToastController* toasts = ToastController::instance())
        toasts->hide();
}

} // namespace lw
