// SPDX-License-Identifier: MIT
#pragma once

#include "library/HomeServices.h"

namespace lw {

// The library pages' messages through the window's toast layer. The toast controller is
// looked up at each message (the root view creates it after the library starts).
class ToastHomeMessages final : public HomeMessages {
  public:
    void showToast(const QString& text, std::optional<Action> action) override;
    void showErrorToast(const QString& text, std::optional<Action> action) override;
    void showProgressToast(const QString& text, double fraction) override;
    void hideToast() override;
};

} // namespace lw
