// SPDX-License-Identifier: MIT
#pragma once

#include "app/settings/AccentColorDialogController.h"
#include "app/settings/LanguageDialogController.h"
#include "app/settings/SettingsPageContext.h"
#include "app/settings/SettingsRequests.h"
#include "app/settings/SettingsRowTable.h"
#include "app/settings/SettingsSectionModel.h"
#include "controls/theme/ThemeMode.h"
#include "i18n/locale/AppLocale.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lw {

class AppTranslations;
struct SettingsState;
class AccountTexts;
struct SignOutSteps;

// The settings page: its sections and rows built from the current settings, sync state
// and texts, and every row's action. The view shows `sections` and calls back with the
// row's key; rows never keep copies of settings, each rebuild reads the current state.
class SettingsPageController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The sections as a keyed model: a change updates only the rows it touches.
    Q_PROPERTY(QAbstractItemModel* sectionModel READ sectionModel CONSTANT)
    Q_PROPERTY(lw::SettingsRequests* requests READ requests WRITE setRequests NOTIFY requestsChanged)
    Q_PROPERTY(int themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(bool windowOnRight READ windowOnRight NOTIFY changed)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY changed)
    // The page's dialogs, each bound to its own controller.
    Q_PROPERTY(lw::AccentColorDialogController* accentDialog READ accentDialog CONSTANT)
    Q_PROPERTY(lw::LanguageDialogController* languageDialog READ languageDialog CONSTANT)
    Q_PROPERTY(QString hotkeyText READ hotkeyText NOTIFY changed)
    Q_PROPERTY(QStringList hotkeyCaps READ hotkeyCaps NOTIFY changed)
    Q_PROPERTY(bool syncSpinning READ syncSpinning NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    // Whether the view has the JSON export and import to offer; their rows show only then.
    Q_PROPERTY(bool dataTransfer READ dataTransfer WRITE setDataTransfer NOTIFY changed)

  public:
    static constexpr int kSyncSpinMs = 2000;

    // The view's controller: takes the context from its QML engine's ServiceRegistry as
    // QML begins to build it, before any binding reads it. Without one it stays empty and
    // does nothing (and says so).
    explicit SettingsPageController(QObject* parent = nullptr);
    SettingsPageController(SettingsPageContext& context, QObject* parent = nullptr);
    ~SettingsPageController() override;

    void classBegin() override;
    void componentComplete() override {}

    // The sections and their rows as the model shows them (read by the tests).
    [[nodiscard]] QVariantList sections() const;
    [[nodiscard]] SettingsSectionModel* sectionModel() const { return m_sectionModel; }
    [[nodiscard]] SettingsRequests* requests() const { return m_requests; }
    void setRequests(SettingsRequests* requests);
    // 0 system, 1 light, 2 dark.
    [[nodiscard]] int themeMode() const;
    [[nodiscard]] bool windowOnRight() const;
    [[nodiscard]] QColor accentColor() const;
    [[nodiscard]] AccentColorDialogController* accentDialog() const { return m_accentDialog; }
    [[nodiscard]] LanguageDialogController* languageDialog() const { return m_languageDialog; }
    // The stored text of the hotkey in effect (the default for a missing or broken text).
    [[nodiscard]] QString hotkeyText() const;
    [[nodiscard]] QStringList hotkeyCaps() const;
    [[nodiscard]] bool syncSpinning() const { return m_spin.isActive(); }
    // The texts of the page's dialogs, from the section tree.
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool dataTransfer() const { return m_dataTransfer; }
    void setDataTransfer(bool available);

    // A tap on a row (for switches: on the row beside the switch).
    Q_INVOKABLE void activate(const QString& row);
    // A switch moved to `value`.
    Q_INVOKABLE void setSwitch(const QString& row, bool value);
    Q_INVOKABLE void chooseThemeMode(int mode);
    Q_INVOKABLE void chooseWindowSide(bool right);
    // The recorder dialog closed with a hotkey (its stored text).
    Q_INVOKABLE void applyRecordedHotkey(const QString& storedText);

    // The row actions as tasks, awaited by the tests.
    QCoro::Task<> themeModeChosen(ThemeMode mode);
    QCoro::Task<> autostartToggled(bool value);
    QCoro::Task<> openSampleLibrary();
    QCoro::Task<> deleteAllData();
    QCoro::Task<> syncNowFromSettings();
    QCoro::Task<> signOutFromSettings();
    // Built outside the coroutines that use them (GCC 12 and capturing lambdas).
    [[nodiscard]] SignOutSteps signOutSteps();
    [[nodiscard]] std::function<const AccountTexts&()> accountTexts();
    [[nodiscard]] std::function<QCoro::Task<bool>()> accountSync();
    QCoro::Task<bool> requireSignedInForSync();

    // The avatar image failed to load: the row shows the icon from then on.
    Q_INVOKABLE void avatarFailed(const QString& url);

  Q_SIGNALS:
    void changed();
    void requestsChanged();
    // Rows whose view lives in QML.
    void accentDialogRequested();
    void languageDialogRequested();
    void hotkeyRecorderRequested(const QString& title, const QString& storedText);
    void aboutRequested();
    void exportRequested();
    void importRequested();
    // The language dialog's choice was applied.
    void languageDialogDone();
    // The main page goes back to its prompts.
    void showPromptsRequested();

  private:
    void attach(SettingsPageContext& context);
    // The one table of the page's rows (SettingsRowTable.cpp): its entries reach the page's
    // own state and actions.
    static const QList<SettingsRowDescription>& rowTable();
    // The row of `key`; null for a key that is no row.
    static const SettingsRowDescription* rowOf(const QString& key);
    [[nodiscard]] bool rowShown(SettingsRowShown shown) const;
    void fillAccountRow(QVariantMap& row) const;
    void fillSyncRow(QVariantMap& row) const;
    [[nodiscard]] QString languageLabel() const;
    [[nodiscard]] QUrl feedbackUrl() const;
    void accountRowTapped();
    void storeSwitch(const SettingsRowDescription& row, bool value);

    [[nodiscard]] const SettingsState& state() const;
    [[nodiscard]] const AppTranslations& tr() const;
    [[nodiscard]] QString identityLabel() const;
    void start(QCoro::Task<> task);
    QCoro::Task<> openPage(QUrl url);
    QCoro::Task<> deleteLocalBranch();
    QCoro::Task<> deleteOnlineBranch(DeleteDataAction choice);
    // A row's store of `value` (a switch's, the theme's, the window side's), counted as under
    // way until `store` ends. A tap on the row meanwhile goes on from that value: the state
    // still holds the one the store is about to replace, and a tap computed from it would
    // repeat the store before it and be lost.
    QCoro::Task<> storeRow(QString key, QVariant value, QCoro::Task<> store);
    // The value the row's latest store under way leaves, else `current`.
    [[nodiscard]] QVariant rowValue(const QString& key, const QVariant& current) const;

    SettingsPageContext* m_context = nullptr;
    SettingsSectionModel* m_sectionModel;
    QPointer<SettingsRequests> m_requests;
    QTimer m_spin;
    QSet<QString> m_failedAvatars;
    AccentColorDialogController* m_accentDialog = nullptr;
    LanguageDialogController* m_languageDialog = nullptr;
    struct RowStore {
        QVariant value;
        int underWay = 0;
    };
    QHash<QString, RowStore> m_rowStores;
    bool m_dataTransfer = false;
};

} // namespace lw
