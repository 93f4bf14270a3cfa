// SPDX-License-Identifier: MIT
#pragma once

#include "controls/ShellBackend.h"
#include "controls/ThemeBackend.h"
#include "controls/ToastController.h"
#include "engine/ServiceRegistry.h"
#include "i18n/locale/TranslationSettings.h"

#include <QCoreApplication>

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
        // Every engine falls back to the application object's services.
        QObject& scope = *QCoreApplication::instance();
        ServiceRegistry::provide(scope, m_toasts.get());
        ServiceRegistry::provide(scope, m_theme.get());
        ServiceRegistry::provide(scope, m_shell.get());
    }
    ~ShellSingletons() {
        // A Quick Test's setup object goes after the application object, and its registry
        // with it.
        if (QObject* scope = QCoreApplication::instance()) {
            ServiceRegistry::provide<ShellBackend>(*scope, nullptr);
            ServiceRegistry::provide<ThemeBackend>(*scope, nullptr);
            ServiceRegistry::provide<ToastController>(*scope, nullptr);
        }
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
