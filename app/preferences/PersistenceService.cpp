// SPDX-License-Identifier: MIT
#include "app/preferences/PersistenceService.h"

#include "app/preferences/PreferenceKeys.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "templates/AiService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace lw {

namespace {

const Logger kPersistenceServiceLog{QStringLiteral("PersistenceService")};

const QStringList kDefaultAiServiceNames = {QStringLiteral("ChatGPT"), QStringLiteral("Perplexity")};

bool isUuidText(const QString& text) {
    return text.size() == 36 && !QUuid::fromString(text).isNull();
}

} // namespace

QStringList normalizeAiServiceNames(const QStringList& names) {
    QStringList result;
    for (const QString& name : names)
        if (AiService::byName(name) && !result.contains(name))
            result << name;
    return result;
}

QString newUuidV4() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

PersistenceService::PersistenceService(std::unique_ptr<PreferenceStore> store,
                                       std::function<bool()> isLeftToRight, QString deviceIdBackupPath)
    : m_store(std::move(store)), m_isLeftToRight(std::move(isLeftToRight)),
      m_deviceIdBackupPath(std::move(deviceIdBackupPath)) {}

ThemeMode PersistenceService::readThemeMode() const {
    return themeModeFromName(m_store->getString(prefkeys::themeMode).value_or(QString()))
        .value_or(ThemeMode::System);
}

std::optional<quint32> PersistenceService::readPrimaryColor() const {
    const auto value = m_store->getInt(prefkeys::primaryColor);
    if (!value || *value < 0 || *value > 0xFFFFFFFFll)
        return std::nullopt;
    return static_cast<quint32>(*value);
}

std::optional<AppLocale> PersistenceService::readLocale() const {
    const auto tag = m_store->getString(prefkeys::locale);
    if (!tag)
        return std::nullopt;
    for (AppLocale locale : allAppLocales())
        if (appLocaleTag(locale) == *tag)
            return locale;
    return std::nullopt;
}

bool PersistenceService::readAutostart() const {
    return m_store->getBool(prefkeys::autostart).value_or(false);
}
bool PersistenceService::readKeepOnTop() const {
    return m_store->getBool(prefkeys::keepOnTop).value_or(false);
}

bool PersistenceService::readWindowSide() const {
    if (const auto stored = m_store->getBool(prefkeys::windowSide))
        return *stored;
    return m_isLeftToRight ? m_isLeftToRight() : true;
}

bool PersistenceService::readEdgeTrigger() const {
    return m_store->getBool(prefkeys::edgeTrigger).value_or(false);
}
bool PersistenceService::readSlideAnimation() const {
    return m_store->getBool(prefkeys::slideAnimation).value_or(true);
}

QString PersistenceService::readShowHideHotkey() const {
    return m_store->getString(prefkeys::showHideHotkey).value_or(prefkeys::defaultShowHideHotkey);
}

bool PersistenceService::readNewOnTop() const {
    return m_store->getBool(prefkeys::newOnTop).value_or(true);
}
bool PersistenceService::readExpandDef() const {
    return m_store->getBool(prefkeys::expandDef).value_or(true);
}
bool PersistenceService::readRememberInputs() const {
    return m_store->getBool(prefkeys::rememberInputs).value_or(true);
}
bool PersistenceService::readHideTopBarOnScroll() const {
    return m_store->getBool(prefkeys::hideTopBarOnScroll).value_or(false);
}
bool PersistenceService::readHideBottomBarOnScroll() const {
    return m_store->getBool(prefkeys::hideBottomBarOnScroll).value_or(true);
}

QStringList PersistenceService::aiServiceNames() const {
    return normalizeAiServiceNames(
        m_store->getStringList(prefkeys::aiEngines).value_or(kDefaultAiServiceNames));
}

std::optional<double> PersistenceService::readWindowWidth() const {
    return m_store->getDouble(prefkeys::windowWidth);
}

QCoro::Task<void> PersistenceService::writeThemeMode(ThemeMode mode) {
    co_await m_store->set(prefkeys::themeMode, themeModeName(mode));
}

QCoro::Task<void> PersistenceService::writePrimaryColor(std::optional<quint32> color) {
    if (color)
        co_await m_store->set(prefkeys::primaryColor, static_cast<qint64>(*color));
    else
        co_await m_store->remove(prefkeys::primaryColor);
}

QCoro::Task<void> PersistenceService::writeLocale(std::optional<AppLocale> locale) {
    if (locale)
        co_await m_store->set(prefkeys::locale, appLocaleTag(*locale));
    else
        co_await m_store->remove(prefkeys::locale);
}

QCoro::Task<void> PersistenceService::writeBool(QString key, bool value) {
    co_await m_store->set(key, value);
}

QCoro::Task<void> PersistenceService::writeShowHideHotkey(QString text) {
    co_await m_store->set(prefkeys::showHideHotkey, text);
}

QCoro::Task<void> PersistenceService::writeAiServiceNames(QStringList names) {
    co_await m_store->set(prefkeys::aiEngines, normalizeAiServiceNames(names));
}

QCoro::Task<void> PersistenceService::writeAiServiceEnabled(QString name, bool enabled) {
    QStringList names = aiServiceNames();
    if (enabled && !names.contains(name))
        names << name;
    else if (!enabled)
        names.removeAll(name);
    co_await writeAiServiceNames(names);
}

QCoro::Task<void> PersistenceService::writeWindowWidth(double width) {
    co_await m_store->set(prefkeys::windowWidth, width);
}

QCoro::Task<void> PersistenceService::setActiveUserId(QString userId) {
    co_await m_store->set(prefkeys::activeUserId, userId);
}

QString PersistenceService::getOrCreateDeviceId() {
    const QString stored = m_store->getString(prefkeys::deviceId).value_or(QString());
    if (!stored.isEmpty())
        return stored;
    const QString id = newUuidV4();
    try {
        m_store->setNow(prefkeys::deviceId, id);
    } catch (const std::exception& e) {
        // The memory copy already holds the id, so this run stays consistent.
        kPersistenceServiceLog.warning(QStringLiteral("Storing the device id failed"), errorText(e));
    }
    backUpDeviceId(id);
    return id;
}

QString PersistenceService::getOrCreateActiveUserId() {
    const QString stored = m_store->getString(prefkeys::activeUserId).value_or(QString());
    if (!stored.isEmpty())
        return stored;
    const QString id = getOrCreateDeviceId();
    try {
        m_store->setNow(prefkeys::activeUserId, id);
    } catch (const std::exception& e) {
        kPersistenceServiceLog.warning(QStringLiteral("Storing the active user id failed"), errorText(e));
    }
    return id;
}

std::optional<QString> PersistenceService::readDeviceIdBackup() const {
    if (m_deviceIdBackupPath.isEmpty())
        return std::nullopt;
    QFile file(m_deviceIdBackupPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.read(64)).trimmed();
    if (!isUuidText(text))
        return std::nullopt;
    return text.toLower();
}

void PersistenceService::backUpDeviceId(const QString& deviceId) const {
    if (m_deviceIdBackupPath.isEmpty() || deviceId.isEmpty() || readDeviceIdBackup() == deviceId)
        return;
    QDir().mkpath(QFileInfo(m_deviceIdBackupPath).absolutePath());
    QSaveFile file(m_deviceIdBackupPath);
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(deviceId.toUtf8() + '\n') < 0 || !file.commit())
        kPersistenceServiceLog.warning(QStringLiteral("Keeping a copy of the device id failed"),
                                       file.errorString());
}

} // namespace lw
