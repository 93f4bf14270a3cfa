// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/locale/AppLocale.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lw {

struct SettingsPageContext;

// The language dialog of the settings page: "System" and the 22 languages, each named in
// its own language once their texts are loaded, the choice applied, and the export of the
// language's translation file for editing.
class LanguageDialogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings page's controller makes its dialog's.")
    // {tag: "", title: "System"}, then the 22 languages.
    Q_PROPERTY(QVariantList languages READ languages NOTIFY changed)
    // "" while the device language is followed.
    Q_PROPERTY(QString tag READ tag NOTIFY changed)

  public:
    LanguageDialogController(SettingsPageContext& context, QObject* parent = nullptr);

    [[nodiscard]] QVariantList languages() const;
    [[nodiscard]] QString tag() const;

    // "" follows the device language.
    Q_INVOKABLE void choose(const QString& tag);
    Q_INVOKABLE void exportTranslation();
    // Loads every language's texts so that each item shows its own name.
    Q_INVOKABLE void loadNames();

    // As tasks, awaited by the tests.
    QCoro::Task<> chosen(std::optional<AppLocale> locale);
    QCoro::Task<> exportFile();

  Q_SIGNALS:
    // The page's texts or settings changed (the page passes its own change on), or the
    // languages' names were loaded.
    void changed();
    void namesLoaded();
    // The choice was applied.
    void done();

  private:
    void start(QCoro::Task<> task);

    SettingsPageContext& m_context;
};

} // namespace lw
