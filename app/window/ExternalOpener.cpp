// SPDX-License-Identifier: MIT
#include "app/window/ExternalOpener.h"

#include "engine/Errors.h"
#include "engine/channel/MethodChannel.h"
#include "engine/log/Logger.h"

#include <QDesktopServices>
#include <QUrl>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

const Logger kLog{u"WindowWatcher"_s};

QCoro::Task<void> openLogged(ExternalOpener* opener, QString address) {
    try {
        const bool opened = co_await opener->openUrl(address);
        if (!opened)
            kLog.warning(u"Nothing could open "_s + address);
    } catch (const std::exception& e) {
        kLog.warning(u"Failed to open "_s + address, errorText(e));
    }
}

} // namespace

ExternalOpener::ExternalOpener(WindowWatcher& watcher, MethodChannel* channel, QObject* parent)
    : QObject(parent), m_watcher(watcher), m_channel(channel) {}

QCoro::Task<bool> ExternalOpener::openUrl(QString address) {
    // Built outside any coroutine body: the lambda lives in the suppression's frame.
    return run([address]() -> QCoro::Task<bool> { co_return QDesktopServices::openUrl(QUrl(address)); });
}

void ExternalOpener::openUrlDetached(const QString& address) { openLogged(this, address); }

QCoro::Task<std::optional<QString>> ExternalOpener::showSavePanel(QVariantMap arguments) {
    return run([this, arguments]() { return choosePath(u"showStandaloneSavePanel"_s, arguments); });
}

QCoro::Task<std::optional<QString>> ExternalOpener::showOpenPanel(QVariantMap arguments) {
    return run([this, arguments]() { return choosePath(u"showStandaloneOpenPanel"_s, arguments); });
}

QCoro::Task<std::optional<QString>> ExternalOpener::choosePath(QString method, QVariantMap arguments) {
    if (!m_channel)
        throw StateError(u"No file panels on this platform"_s);
    QVariant argumentValue(arguments);
    const QVariant answer = co_await m_channel->invokeMethod(std::move(method), std::move(argumentValue));
    if (answer.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return answer.toString();
}

} // namespace lw
