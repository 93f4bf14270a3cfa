// SPDX-License-Identifier: MIT
#pragma once

#include "app/controls/ShellBackend.h"
#include "app/controls/ThemeBackend.h"
#include "app/controls/ToastController.h"
#include "i18n/locale/TranslationSettings.h"

#include <QQmlEngine>

#include <memory>

namespace lw::test {

// What start-up gives the views of Quick Tests: the app's module path and the theme,
// toast and shell singletons (quitting does nothing, so that it cannot end the run).
class ShellSingletons {
  public:
    explicit ShellSingletons(QQmlEngine& engine) : ShellSingletons() {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    // For a caller that makes its engines itself (and gives them the module path).
    ShellSingletons()
        : m_toasts(std::make_unique<ToastController>(true)), m_theme(std::make_unique<ThemeBackend>(nullptr)),
          m_shell(std::make_unique<ShellBackend>(TranslationSettings::instance(), nullptr, m_toasts.get())) {
        m_shell->setQuitHandler([] {});
        ToastController::setInstance(m_toasts.get());
        ThemeBackend::setInstance(m_theme.get());
        ShellBackend::setInstance(m_shell.get());
    }
    ~ShellSingletons() {
        ShellBackend::setInstance(nullptr);
        ThemeBackend::setInstance(nullptr);
        ToastController::setInstance(nullptr);
    }

    [[nodiscard]] ThemeBackend& theme() const { return *m_theme; }

    ShellSingletons(const ShellSingletons&) = delete;
    ShellSingletons& operator=(const ShellSingletons&) = delete;

  private:
    std::unique_ptr<ToastController> m_toasts;
    std::unique_ptr<ThemeBackend> m_theme;
    std::unique_ptr<ShellBackend> m_shell;
};

} // namespace lw::test
