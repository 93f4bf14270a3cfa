// SPDX-License-Identifier: MIT
#include "runner/desktop/NativeChannelHandler.h"

#include "engine/channel/MethodChannel.h"
#include "runner/desktop/NativeServices.h"

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

// Turns a method call with loosely typed arguments into one call on the native services and wraps
// what comes back as the answer. Arguments pass exact type checks first, without QVariant's
// conversions, and a value of the wrong type is treated like a missing one, so it leads to a
// default and not to an error. Dispatch is a chain of name comparisons that runs synchronously;
// the coroutine given to the channel only wraps it.
std::optional<QVariantMap> mapOf(const QVariant& arguments) {
    if (arguments.typeId() == QMetaType::QVariantMap)
        return arguments.toMap();
    return std::nullopt;
}

// A number such as 5 gives an empty string here, not "5". A missing key yields an invalid variant
// and ends the same way, so callers cannot tell the two apart.
QString nonEmptyText(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// An absent path becomes an invalid QVariant, which stays distinct from a variant that holds a
// string.
QVariant orNull(const std::optional<QString>& path) {
    return path ? QVariant(*path) : QVariant();
}

} // namespace

FilePanelOptions NativeChannelHandler::panelOptions(const QVariant& arguments, bool forSave) {
    FilePanelOptions options;
    // Arguments that are no map leave every option at its default.
    const std::optional<QVariantMap> map = mapOf(arguments);
    if (!map)
        return options;
    if (forSave)
        options.suggestedName = nonEmptyText(*map, u"suggestedName"_s);
    options.confirmButtonText = nonEmptyText(*map, u"confirmButtonText"_s);
    options.directoryPath = nonEmptyText(*map, u"directoryPath"_s);
    const QVariant extensions = map->value(u"allowedExtensions"_s);
    // A QStringList has its own metatype and would fail a test for QVariantList alone; toList()
    // then reads both kinds alike.
    if (extensions.typeId() == QMetaType::QVariantList || extensions.typeId() == QMetaType::QStringList) {
        QStringList texts;
        // One item that is not text discards the whole list, while empty texts are only skipped:
        // "png", "", "jpg" gives png and jpg, but "png", 5 leaves the default.
        bool allTexts = true;
        for (const QVariant& item : extensions.toList()) {
            if (item.typeId() != QMetaType::QString) {
                allTexts = false;
                break;
            }
            if (!item.toString().isEmpty())
                texts.append(item.toString());
        }
        if (allTexts)
            options.allowedExtensions = texts;
    }
    return options;
}

MethodResult NativeChannelHandler::handle(const MethodCall& call) {
    // The QPointer turns null by itself when the window is destroyed, so calls that arrive late
    // never reach the services.
    if (!m_window)
        return MethodResult::notImplemented();
    const QString& m = call.method;
    if (m == u"getFrontWindowId"_s)
        return MethodResult::success(qint64(m_services.frontWindowId()));
    if (m == u"isCaptureAllowed"_s)
        return MethodResult::success(m_services.isCaptureAllowed());
    if (m == u"requestCaptureAccess"_s)
        return MethodResult::success(m_services.requestCaptureAccess());
    if (m == u"openCapturePrefs"_s) {
        m_services.openCapturePrefs();
        return MethodResult::success(true);
    }
    if (m == u"wakeScreen"_s)
        return MethodResult::success(m_services.wakeScreen());
    if (m == u"copyImage"_s) {
        const std::optional<QVariantMap> map = mapOf(call.arguments);
        // Without a map or without the key this variant is invalid, so the one type test below
        // covers both cases.
        const QVariant path = map ? map->value(u"imagePath"_s) : QVariant();
        if (path.typeId() != QMetaType::QString)
            return MethodResult::success(false);
        return MethodResult::success(m_services.copyImage(path.toString()));
    }
    if (m == u"launchAtLoginIsEnabled"_s)
        return MethodResult::success(m_services.launchAtLoginIsEnabled());
    if (m == u"launchAtLoginEnable"_s) {
        const std::optional<QVariantMap> map = mapOf(call.arguments);
        const QVariant enable = map ? map->value(u"enable"_s) : QVariant();
        // Only a real bool changes the setting; the number 1 or a missing value leaves it alone
        // and still answers success.
        if (enable.typeId() == QMetaType::Bool)
            m_services.setLaunchAtLogin(enable.toBool());
        return MethodResult::success();
    }
    if (m == u"terminateApp"_s) {
        m_services.terminateApp();
        return MethodResult::success();
    }
    if (m == u"restoreDocklessApplicationMode"_s) {
        m_services.restoreDocklessMode();
        return MethodResult::success();
    }
    if (m == u"showStandaloneSavePanel"_s)
        return MethodResult::success(orNull(m_services.showSavePanel(panelOptions(call.arguments, true))));
    if (m == u"showStandaloneOpenPanel"_s)
        return MethodResult::success(orNull(m_services.showOpenPanel(panelOptions(call.arguments, false))));
    if (m == u"startEdgeMonitor"_s)
        return MethodResult::success(m_services.startEdgeMonitor(mapOf(call.arguments)));
    if (m == u"stopEdgeMonitor"_s) {
        m_services.stopEdgeMonitor();
        return MethodResult::success(true);
    }
    return MethodResult::notImplemented();
}

void NativeChannelHandler::install(MethodChannel& channel) {
    // The lambda keeps a plain pointer to this handler, so the handler must live as long as the
    // channel can call it.
    channel.setMethodCallHandler(
        [this](MethodCall call) -> QCoro::Task<MethodResult> { co_return handle(call); });
}

} // namespace lw
