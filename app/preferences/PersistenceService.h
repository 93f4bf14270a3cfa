// SPDX-License-Identifier: MIT
#pragma once

#include "app/preferences/PreferenceStore.h"
#include "controls/theme/ThemeMode.h"
#include "i18n/locale/AppLocale.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lw {

// Typed access to the preference store: one reader and one writer per settings key,
// the device and active-user ids, and the plain store for keys that other parts own.
// Readers answer from memory with the key's default when it is absent.
class PersistenceService {
  public:
    // `isLeftToRight` answers for the current interface language; it decides the default
    // window side. `deviceIdBackupPath` keeps a copy of the device id outside the
    // preference file, so a broken preference file cannot lose it.
    PersistenceService(std::unique_ptr<PreferenceStore> store, std::function<bool()> isLeftToRight,
                       QString deviceIdBackupPath = {});
    PersistenceService(const PersistenceService&) = delete;
    PersistenceService& operator=(const PersistenceService&) = delete;

    [[nodiscard]] PreferenceStore& store() { return *m_store; }
    [[nodiscard]] const PreferenceStore& store() const { return *m_store; }

    [[nodiscard]] ThemeMode readThemeMode() const;
    [[nodiscard]] std::optional<quint32> readPrimaryColor() const;
    [[nodiscard]] std::optional<AppLocale> readLocale() const;
    [[nodiscard]] bool readAutostart() const;
    [[nodiscard]] bool readKeepOnTop() const;
    [[nodiscard]] bool readWindowSide() const;
    [[nodiscard]] bool readEdgeTrigger() const;
    [[nodiscard]] bool readSlideAnimation() const;
    [[nodiscard]] QString readShowHideHotkey() const;
    [[nodiscard]] bool readNewOnTop() const;
    [[nodiscard]] bool readExpandDef() const;
    [[nodiscard]] bool readRememberInputs() const;
    [[nodiscard]] bool readHideTopBarOnScroll() const;
    [[nodiscard]] bool readHideBottomBarOnScroll() const;
    [[nodiscard]] QStringList aiServiceNames() const;
    [[nodiscard]] std::optional<double> readWindowWidth() const;

    QCoro::Task<void> writeThemeMode(ThemeMode mode);
    QCoro::Task<void> writePrimaryColor(std::optional<quint32> color);
    QCoro::Task<void> writeLocale(std::optional<AppLocale> locale);
    // The boolean keys: "autostart", "keep_on_top", "window_side", "edge_trigger", ...
    QCoro::Task<void> writeBool(QString key, bool value);
    QCoro::Task<void> writeShowHideHotkey(QString text);
    QCoro::Task<void> writeAiServiceNames(QStringList names);
    QCoro::Task<void> writeAiServiceEnabled(QString name, bool enabled);
    QCoro::Task<void> writeWindowWidth(double width);
    QCoro::Task<void> setActiveUserId(QString userId);

    // Present and non-empty, else a new UUID stored without waiting for the write.
    QString getOrCreateDeviceId();
    QString getOrCreateActiveUserId();

    // Writes the device id's copy when it is missing or differs from the store's id.
    void backUpDeviceId(const QString& deviceId) const;
    [[nodiscard]] std::optional<QString> readDeviceIdBackup() const;

  private:
    std::unique_ptr<PreferenceStore> m_store;
    std::function<bool()> m_isLeftToRight;
    QString m_deviceIdBackupPath;
};

// The names of the AI service table that the list holds, in order, each once.
[[nodiscard]] QStringList normalizeAiServiceNames(const QStringList& names);

// A new random version-4 UUID in its 36-character lower-case form.
[[nodiscard]] QString newUuidV4();

} // namespace lw
