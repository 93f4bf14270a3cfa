// SPDX-License-Identifier: MIT
#pragma once

#include "app/preferences/LanguageControl.h"

#include <QStringList>

namespace lw::test {

// Records the language steps the preference start-up takes.
class FakeLanguageControl final : public LanguageControl {
  public:
    // Steps in call order, so a test can compare the whole sequence.
    QStringList calls;
    bool leftToRight = true;

    QCoro::Task<void> setLocaleFromTag(QString tag) override {
        // Recorded before the task finishes, without suspending; the tag is not checked.
        calls << QStringLiteral("tag:") + tag;
        co_return;
    }
    QCoro::Task<void> useDeviceLocale() override {
        calls << QStringLiteral("device");
        co_return;
    }
    // Answers what the test set; recorded steps do not change it.
    [[nodiscard]] bool isLeftToRightLocale() const override { return leftToRight; }
};

} // namespace lw::test
