// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/locale/AppLocale.h"

#include <QMetaObject>
#include <QString>

#include <memory>

class QTranslator;

namespace lw {

class TranslationSettings;

// Qt's own texts (the file panels, standard dialog buttons, the text fields' context
// menus) in the interface language: Qt's catalogue for the locale, read from Qt's
// translations folder and installed on the application in place of the previous one.
// A language Qt ships no catalogue for shows Qt's English texts.
class ToolkitTranslations {
  public:
    // `directory` holds Qt's "qt_<language>.qm" catalogues (Qt's own folder by default).
    explicit ToolkitTranslations(QString directory = defaultDirectory());
    ~ToolkitTranslations();
    ToolkitTranslations(const ToolkitTranslations&) = delete;
    ToolkitTranslations& operator=(const ToolkitTranslations&) = delete;

    [[nodiscard]] static QString defaultDirectory();

    // Installs the locale's catalogue; false when there is none for it (nothing of
    // Qt's stays in the previous language then).
    bool apply(AppLocale locale);
    // apply() for the current locale now and after every switch of language.
    void follow(TranslationSettings& translations);

    // The file of the catalogue in force, empty while Qt reads English.
    [[nodiscard]] QString installedFile() const;

  private:
    QString m_directory;
    QMetaObject::Connection m_following;
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace lw
