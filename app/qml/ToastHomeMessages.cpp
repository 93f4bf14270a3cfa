// SPDX-License-Identifier: MIT
#include "app/qml/ToastHomeMessages.h"

#include "app/qml/ToastController.h"

namespace lw {

void ToastHomeMessages::showToast(const QString& text, std::optional<Action> action) {
    if (ToastController* toasts = ToastController::instance()) {
        if (action)
            toasts->showNative(text, false, action->label, std::move(action->run));
        else
            toasts->showNative(text, false);
    }
}

void ToastHomeMessages::showErrorToast(const QString& text, std::optional<Action> action) {
    if (ToastController* toasts = ToastController::instance()) {
        if (action)
            toasts->showNative(text, true, action->label, std::move(action->run));
        else
            toasts->showNative(text, true);
    }
}

void ToastHomeMessages::hideToast() {
    if (ToastController* toasts = ToastController::instance())
        toasts->hide();
}

} // namespace lw
