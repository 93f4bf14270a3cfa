// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace lw {

class AppTranslations;

// The question what becomes of another account's data left on this device: a modal
// dialog with "Discard" and "Import", asked once the first-run flow is over, at most
// one at a time. Closing it without a choice leaves the question open; it is asked
// again when it is raised anew or at the next start. C++ owns the instance; the
// application's shell shows the dialog while `open` holds.
class ImportLocalDataController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ImportLocalData)
    QML_SINGLETON
    Q_PROPERTY(bool open READ open NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString importLabel READ importLabel NOTIFY changed)
    Q_PROPERTY(QString discardLabel READ discardLabel NOTIFY changed)

  public:
    struct Actions {
        // The user's answers; import gives false when it failed, discard throws.
        std::function<QCoro::Task<bool>()> importData;
        std::function<QCoro::Task<>()> discardData;
        // Completes once the welcome pages are done (at once when they are not shown).
        std::function<QCoro::Task<>()> awaitFirstRunFlow;
        std::function<void(const QString&)> showErrorToast;
        std::function<const AppTranslations&()> texts;
    };

    explicit ImportLocalDataController(Actions actions, QObject* parent = nullptr);

    // The one of `qmlEngine`'s ServiceRegistry (C++ owns it); none there is logged.
    static ImportLocalDataController* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // Asks the question unless it is being asked already; failures are logged and
    // shown as an error toast.
    QCoro::Task<> promptImportLocalData();
    [[nodiscard]] bool promptInProgress() const { return m_inProgress; }

    [[nodiscard]] bool open() const { return m_open; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;
    [[nodiscard]] QString importLabel() const;
    [[nodiscard]] QString discardLabel() const;

    // The dialog's view reports that it can show the question.
    Q_INVOKABLE void attachView(bool attached);
    // "import", "discard", or anything else when the dialog was closed without a choice.
    Q_INVOKABLE void choose(const QString& choice);

  Q_SIGNALS:
    void changed();
    void chosen(const QString& choice);

  private:
    void setOpen(bool open);

    Actions m_actions;
    bool m_inProgress = false;
    bool m_open = false;
    bool m_viewAttached = false;
};

} // namespace lw
