// SPDX-License-Identifier: MIT
#include "app/desktop/AutoStartHelper.h"

#include "engine/Errors.h"
#include "engine/channel/MethodChannel.h"
#include "engine/log/Logger.h"

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

// Reads the system's launch-at-login state over the method channel, writes it only when it differs
// from the wanted one, and turns the outcome into a bool.
const Logger kAutoStartHelperLog{u"AutoStartHelper"_s};

const QString kIsEnabled = u"launchAtLoginIsEnabled"_s;
const QString kEnable = u"launchAtLoginEnable"_s;
const QString kEnableKey = u"enable"_s;
const QString kInitFailed = u"Could not init auto start"_s;

// A reply that is not a real bool counts as false: the string "true" would pass toBool alone, and
// a null reply means not enabled.
bool isTrue(const QVariant& v) {
    return v.typeId() == QMetaType::Bool && v.toBool();
}

} // namespace

QCoro::Task<bool> AutoStartHelper::applyAutostart(bool enable) {
    if (!isPlatformIn({TargetPlatform::Linux, TargetPlatform::MacOS}, m_platform))
        co_return false;
    try {
        const bool enabled = isTrue(co_await m_channel.invokeMethod(kIsEnabled));
        // When the states already match, the call costs one query and writes nothing.
        if (enabled == enable)
            co_return true;
        QVariantMap arguments;
        arguments.insert(kEnableKey, enable);
        co_await m_channel.invokeMethod(kEnable, arguments);
        // The runner answers null either way; reading the state back tells whether the
        // entry could be written.
        if (m_platform == TargetPlatform::Linux)
            co_return isTrue(co_await m_channel.invokeMethod(kIsEnabled)) == enable;
        // On macOS a write that did not throw counts as success.
        co_return true;
    } catch (const std::exception& e) {
        kAutoStartHelperLog.warning(kInitFailed, errorText(e));
    }
    // Reached only after one of the channel calls threw.
    co_return false;
}

} // namespace lw
