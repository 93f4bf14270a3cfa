// SPDX-License-Identifier: MIT
// Quick Test runner of the import question's view: a real controller whose answers are
// recorded, and the singletons the dialog's controls read.
#include "engine/ServiceRegistry.h"
#include "i18n/locale/TranslationSettings.h"
#include "sync/importchoice/ImportLocalDataController.h"
#include "tests/support/ShellSingletons.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

// Lets QML test cases drive a real controller through the context property "asker". ask() starts a
// question, the controller calls back into the lambdas given to it, and record() adds each call to
// a list that QML can read and watch. Setup creates the Asker and hands its controller to the
// engine. The plugin imports link in the statically built QML modules that the view needs.
Q_IMPORT_QML_PLUGIN(LanternWise_AppPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_I18nPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_SyncImportPlugin)

// Asks the question as the account switch would and records what the answer did.
class Asker : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)

  public:
    // Both answers succeed and the first run counts as done at once. Toasts go into the same list
    // with a "toast: " prefix, so a test also sees their order relative to the actions.
    Asker()
        : m_controller(lw::ImportLocalDataController::Actions{
              [this]() -> QCoro::Task<bool> {
                  record(QStringLiteral("import"));
                  co_return true;
              },
              [this]() -> QCoro::Task<> {
                  record(QStringLiteral("discard"));
                  co_return;
              },
              []() -> QCoro::Task<> { co_return; },
              [this](const QString& text) { record(QStringLiteral("toast: ") + text); },
              []() -> const lw::AppTranslations& {
                  return *lw::TranslationSettings::instance().currentTranslations();
              }}) {}

    [[nodiscard]] lw::ImportLocalDataController& controller() { return m_controller; }

    // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on
    // without its task object, so QML gets control back at the first suspension.
    Q_INVOKABLE void ask() { run(); }
    [[nodiscard]] QStringList calls() const { return m_calls; }

  Q_SIGNALS:
    void callsChanged();

  private:
    QCoro::Task<> run() {
        try {
            co_await m_controller.promptImportLocalData();
        } catch (const std::exception& e) {
            // Nobody awaits run(), so an exception leaving it would go unnoticed. As an entry in
            // calls it makes the QML comparison fail visibly.
            record(QStringLiteral("failed: ") + QString::fromUtf8(e.what()));
        }
    }
    void record(const QString& call) {
        m_calls << call;
        Q_EMIT callsChanged();
    }

    lw::ImportLocalDataController m_controller;
    QStringList m_calls;
};

class Setup : public QObject {
    Q_OBJECT

  public slots:
    // Quick Test finds this slot by its signature and calls it before loading the test's QML, so
    // the registry entry and "asker" exist when bindings are first evaluated. A further call
    // replaces both helpers.
    void qmlEngineAvailable(QQmlEngine* engine) {
        m_shell = std::make_unique<lw::test::ShellSingletons>(*engine);
        m_asker = std::make_unique<Asker>();
        // The dialog's singleton takes the controller from its engine's registry.
        lw::ServiceRegistry::provide(*engine, &m_asker->controller());
        engine->rootContext()->setContextProperty(QStringLiteral("asker"), m_asker.get());
    }

  private:
    std::unique_ptr<lw::test::ShellSingletons> m_shell;
    std::unique_ptr<Asker> m_asker;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_importquestion_ui, Setup)
#include "tst_importquestion_ui.moc"
