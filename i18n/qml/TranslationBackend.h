// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace lw {

class TranslationSettings;

// QML's view of the process-wide TranslationSettings. Invokables carry no binding
// dependency of their own, so QML reads texts through the Tr singleton, which touches
// `revision` first; every change of language or of a loaded root bumps it.
class TranslationBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY languageChanged)
    Q_PROPERTY(QString localeTag READ localeTag NOTIFY languageChanged)
    Q_PROPERTY(bool leftToRight READ leftToRight NOTIFY languageChanged)

  public:
    explicit TranslationBackend(TranslationSettings& settings, QObject* parent = nullptr);
    ~TranslationBackend() override;

    // QML's singleton: the one in the engine's ServiceRegistry (the application's views
    // put theirs there), else (a view without start-up) one of the engine's own over
    // TranslationSettings::instance(); owned by C++ either way.
    static TranslationBackend* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    [[nodiscard]] int revision() const { return m_revision; }
    [[nodiscard]] QString localeTag() const;
    [[nodiscard]] bool leftToRight() const;

    Q_INVOKABLE [[nodiscard]] QString text(const QString& key) const;
    Q_INVOKABLE [[nodiscard]] QString format(const QString& key, const QVariantMap& arguments) const;
    Q_INVOKABLE [[nodiscard]] QString plural(const QString& key, qint64 count,
                                             const QVariantMap& arguments = {}) const;
    // "" while that language is not loaded; `tag` is matched like a stored tag.
    Q_INVOKABLE [[nodiscard]] QString languageDisplayName(const QString& tag) const;

  signals:
    void languageChanged();

  private:
    void bump();

    TranslationSettings* m_settings;
    int m_revision = 0;
};

} // namespace lw
