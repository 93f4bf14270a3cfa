// SPDX-License-Identifier: MIT
#include "app/window/ExternalOpener.h"

#include "engine/Errors.h"
#include "engine/channel/MethodChannel.h"
#include "engine/log/Logger.h"

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <chrono>
#include <memory>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

const Logger kExternalOpenerLog{u"WindowWatcher"_s};

QCoro::Task<void> openLogged(ExternalOpener* opener, QString address) {
    try {
        const bool opened = co_await opener->openUrl(address);
        if (!opened)
            kExternalOpenerLog.warning(u"Nothing could open "_s + ExternalOpener::loggedAddress(address));
    } catch (const std::exception& e) {
        kExternalOpenerLog.warning(u"Failed to open "_s + ExternalOpener::loggedAddress(address),
                                   errorText(e));
    }
}

// What xdg-open's exit codes mean.
QString openCommandFailure(int exitCode) {
    switch (exitCode) {
    case 1:
        return u"exit code 1: the arguments were refused"_s;
    case 2:
        return u"exit code 2: the file does not exist"_s;
    case 3:
        return u"exit code 3: no application handles the address"_s;
    case 4:
        return u"exit code 4: the application failed to open it"_s;
    default:
        return u"exit code "_s + QString::number(exitCode);
    }
}

// Starts the process and waits only until it runs or could not be started. The library's own
// awaitable start waits for the started signal alone, so a start that fails (a missing
// interpreter, an address longer than the kernel takes for one argument) would keep the
// user waiting for its 30 s time-out with nothing on screen.
QCoro::Task<bool> startProcess(QProcess& process) {
    process.start();
    while (process.state() == QProcess::Starting)
        co_await qCoro(&process, &QProcess::stateChanged);
    if (process.state() == QProcess::NotRunning) {
        kExternalOpenerLog.warning(u"Could not start "_s + process.program(), process.errorString());
        co_return false;
    }
    co_return true;
}

// xdg-open answers with its exit status (3 when no application handles the address), which
// the desktop services drop: they only learn that the command started. A browser started by
// a bare xdg-open can keep it running for its whole session, so one still running after a
// while counts as opened and is left to end on its own.
QCoro::Task<bool> runOpenCommand(QString program, QString address) {
    using namespace std::chrono_literals;
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments({address});
    // Its messages (and those of the browser it starts, which inherits them) quote the
    // address, and a service's address holds the user's prompt: none of it reaches the
    // log. The exit code says what failed.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    if (!co_await startProcess(*process))
        co_return false;
    if (!co_await qCoro(*process).waitForFinished(5s)) {
        QProcess* running = process.release();
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        co_return running->state() != QProcess::NotRunning;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!opened)
        kExternalOpenerLog.warning(program + u" failed to open "_s + ExternalOpener::loggedAddress(address),
                                   process->exitStatus() == QProcess::NormalExit
                                       ? openCommandFailure(process->exitCode())
                                       : u"it crashed"_s);
    co_return opened;
}

} // namespace

QString ExternalOpener::loggedAddress(const QString& address) {
    const QUrl url(address);
    if (!url.isValid())
        return u"an address that is not valid"_s;
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toDisplayString();
}

ExternalOpener::ExternalOpener(WindowWatcher& watcher, MethodChannel* channel, QObject* parent)
    : QObject(parent), m_watcher(watcher), m_channel(channel) {}

QCoro::Task<bool> ExternalOpener::openUrl(QString address) {
    // Built outside any coroutine body: the lambda lives in the suppression's frame.
    return run([address]() -> QCoro::Task<bool> {
        const QString program = QStandardPaths::findExecutable(u"xdg-open"_s);
        if (!program.isEmpty()) {
            // Awaited into a local first: GCC 12 mishandles `co_return co_await`.
            const bool opened = co_await runOpenCommand(program, address);
            co_return opened;
        }
        // Without xdg-open (a sandbox, another desktop) the platform's own way is all there is.
        co_return QDesktopServices::openUrl(QUrl(address));
    });
}

void ExternalOpener::openUrlDetached(const QString& address) {
    openLogged(this, address);
}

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
