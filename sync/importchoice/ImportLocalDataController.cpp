// SPDX-License-Identifier: MIT
#include "sync/importchoice/ImportLocalDataController.h"

#include "engine/Errors.h"
#include "engine/ServiceRegistry.h"
#include "engine/log/Logger.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/sections/AccountTexts.h"
#include "i18n/sections/CommonTexts.h"

#include <QCoro/QCoroSignal>
#include <QQmlEngine>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {
// Asks whether local data is to be imported or discarded, and carries out the answer.
// promptImportLocalData() waits for the first-run flow, opens the dialog and suspends until
// chosen() arrives, which choose() emits for the view. The view must have called attachView(true)
// by the time the flow is over, or the question is not asked.
const Logger kLog{u"PowerSyncService"_s};
} // namespace

ImportLocalDataController::ImportLocalDataController(Actions actions, QObject* parent)
    : QObject(parent), m_actions(std::move(actions)) {}

ImportLocalDataController* ImportLocalDataController::create(QQmlEngine* qmlEngine, QJSEngine*) {
    ImportLocalDataController* controller = ServiceRegistry::findFor<ImportLocalDataController>(
        qmlEngine, u"The import question"_s, u"its controller"_s);
    // An object handed to QML by a singleton factory may otherwise be deleted by the engine,
    // although the registry's owner still holds it.
    if (controller)
        QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    return controller;
}

// The texts are fetched anew at each read; bindings read them again on changed(), which setOpen()
// emits.
QString ImportLocalDataController::title() const {
    return m_actions.texts().account().importLocalTitle();
}
QString ImportLocalDataController::message() const {
    return m_actions.texts().account().importLocalBody();
}
QString ImportLocalDataController::importLabel() const {
    return m_actions.texts().common().import();
}
QString ImportLocalDataController::discardLabel() const {
    return m_actions.texts().common().discard();
}

void ImportLocalDataController::setOpen(bool open) {
    if (m_open == open)
        return;
    m_open = open;
    Q_EMIT changed();
}

void ImportLocalDataController::attachView(bool attached) {
    m_viewAttached = attached;
}

void ImportLocalDataController::choose(const QString& choice) {
    // A choice that arrives while the dialog is closed is dropped, so it cannot answer a later
    // question.
    if (m_open)
        Q_EMIT chosen(choice);
}

QCoro::Task<> ImportLocalDataController::promptImportLocalData() {
    if (m_inProgress)
        co_return;
    // Set before the first suspension, so that a second call during the first-run flow returns at
    // once.
    m_inProgress = true;
    QString choice;
    try {
        co_await m_actions.awaitFirstRunFlow();
        // With no view nobody would call choose(), and the wait below would keep m_inProgress set,
        // blocking later prompts.
        if (!m_viewAttached) {
            m_inProgress = false;
            co_return;
        }
        setOpen(true);
        choice = co_await qCoro(this, &ImportLocalDataController::chosen);
    } catch (const std::exception& error) {
        // `choice` stays empty after a failure and matches neither branch below, so the data is
        // left alone.
        kLog.warning(u"Import local data prompt failed"_s, errorText(error));
    }
    setOpen(false);
    // The flag covers only the asking; the import or discard runs after it is cleared.
    m_inProgress = false;
    if (choice == u"import"_s) {
        // Stays false both when importData() reports failure and when it throws, so one toast
        // serves both.
        bool imported = false;
        try {
            imported = co_await m_actions.importData();
        } catch (const std::exception& error) {
            kLog.warning(u"Failed to import local data"_s, errorText(error));
        }
        if (!imported)
            m_actions.showErrorToast(m_actions.texts().account().importLocalFailed());
    } else if (choice == u"discard"_s) {
        // discardData() has no result to test; its failure shows only as an exception.
        try {
            co_await m_actions.discardData();
        } catch (const std::exception& error) {
            kLog.warning(u"Failed to discard local data"_s, errorText(error));
            m_actions.showErrorToast(m_actions.texts().account().discardLocalFailed());
        }
    }
}

} // namespace lw
