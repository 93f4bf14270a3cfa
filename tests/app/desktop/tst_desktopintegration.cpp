// SPDX-License-Identifier: MIT
// The desktop wiring of the running application, built as start-up builds it (desktop
// integration over the container's window watcher, the window's toast): a refused global
// hotkey is shown at start and after a change of the setting, and every action that hands
// the focus to another window (the about page's links, file panels) goes through the
// container's external opener, so the docked window does not hide meanwhile.
#include "app/core/Providers.h"
#include "app/desktop/DesktopIntegration.h"
#include "app/preferences/AppSettingsEffects.h"
#include "app/qml/AppShellHost.h"
#include "app/window/ExternalOpener.h"
#include "app/window/WindowWatcher.h"
#include "controls/ShellBackend.h"
#include "controls/ToastController.h"
#include "engine/channel/BinaryMessenger.h"
#include "engine/channel/MethodChannel.h"
#include "i18n/locale/TranslationSettings.h"
#include "templates/AiService.h"
#include "tests/app/window/WindowFixture.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeHotKeys.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

using namespace lw;
using lw::test::awaitTask;

namespace {

// Stands in for the browser: takes the address and, as a browser window does, the focus.
class Browser final : public QObject {
    Q_OBJECT
  public:
    explicit Browser(test::FakeWindowManager& window) : m_window(window) {}
    QStringList opened;
  public Q_SLOTS:
    void open(const QUrl& url) {
        opened.append(url.toString());
        Q_EMIT m_window.blurred();
    }

  private:
    test::FakeWindowManager& m_window;
};

// Writes `script` as an xdg-open in `bin` and puts `bin` first on the path, until the
// returned guard goes.
auto putXdgOpenFirst(const QTemporaryDir& bin, const QByteArray& script) {
    QFile file(bin.filePath(QStringLiteral("xdg-open")));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(script);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    return qScopeGuard([path] { qputenv("PATH", path); });
}

// Everything written to this process's standard output and error (the log's and the
// streams programs it starts inherit) while it lives goes into a file instead.
class CapturedOutput {
  public:
    CapturedOutput() {
        std::fflush(nullptr);
        m_file.open();
        m_out = ::dup(STDOUT_FILENO);
        m_err = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CapturedOutput() { restore(); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // Ends the capture; what was written.
    QString text() {
        restore();
        QFile file(m_file.fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

  private:
    void restore() {
        if (m_out < 0)
            return;
        std::fflush(nullptr);
        ::dup2(m_out, STDOUT_FILENO);
        ::dup2(m_err, STDERR_FILENO);
        ::close(m_out);
        ::close(m_err);
        m_out = m_err = -1;
    }

    QTemporaryFile m_file;
    int m_out = -1;
    int m_err = -1;
};

} // namespace

class TestDesktopIntegration : public QObject {
    Q_OBJECT

    std::unique_ptr<test::WindowFixture> f;
    std::unique_ptr<AppSettingsEffects> effects;
    std::unique_ptr<SettingsNotifier> settings;
    std::unique_ptr<WindowWatcher> watcher;
    std::unique_ptr<Container> container;
    test::FakeHotKeys keys;
    std::unique_ptr<MessengerPair> messengers;
    std::unique_ptr<MethodChannel> runnerChannel;
    std::unique_ptr<DesktopIntegration> desktop;
    std::unique_ptr<ToastController> toasts;

    // What start-up does, in its order: the watcher's container, the desktop wiring with
    // the window's error toast, the root view's toast, then the stored settings.
    void startUp(bool withRootView) {
        PlatformFacilities facilities;
        facilities.hotKeys = &keys;
        desktop = std::make_unique<DesktopIntegration>(facilities, &messengers->appSide(), nullptr);
        desktop->attach(*container, *effects, f->service.get(), &ToastController::showErrorToast);
        if (withRootView) {
            toasts = std::make_unique<ToastController>(true);
            ToastController::setInstance(toasts.get());
        }
        desktop->applyStoredSettings(*container);
    }

    int hidesAfterBlur() {
        f->window.visible = true;
        f->window.calls.clear();
        Q_EMIT f->window.blurred();
        f->timers.advance(WindowWatcher::kBlurHideGraceMs);
        return int(f->window.callsOf(QStringLiteral("hide")).size());
    }

  private Q_SLOTS:
    void init() {
        f = std::make_unique<test::WindowFixture>();
        awaitTask(f->persistence->writeBool(QStringLiteral("slide_animation"), false));
        effects = std::make_unique<AppSettingsEffects>(TranslationSettings::instance());
        settings = std::make_unique<SettingsNotifier>(*f->persistence, *effects);
        f->service->setSettings(settings.get());
        watcher = std::make_unique<WindowWatcher>(*f->service, *settings, f->timers);
        container = std::make_unique<Container>();
        container->setOverride(persistenceProvider, f->persistence.get());
        container->setOverride(appSettingsEffectsProvider, effects.get());
        container->setOverride(settingsProvider, settings.get());
        container->setOverride(windowWatcherProvider, watcher.get());
        keys.log.clear();
        keys.refuse = false;
        messengers = std::make_unique<MessengerPair>();
        runnerChannel = std::make_unique<MethodChannel>(QStringLiteral("lanternwise.bramix/macos"),
                                                        messengers->hostSide());
    }
    void cleanup() {
        ToastController::setInstance(nullptr);
        desktop.reset();
        runnerChannel.reset();
        messengers.reset();
        toasts.reset();
        container.reset();
        watcher.reset();
        settings.reset();
        effects.reset();
        f.reset();
    }

    void refusedHotkeyIsShownAtStartAndAfterAChange() {
        keys.refuse = true;
        startUp(true);
        QTRY_VERIFY(toasts->visible());
        QVERIFY(toasts->error());
        QCOMPARE(toasts->message(), QStringLiteral("Failed to register Super+Shift+P"));

        toasts->hide();
        awaitTask(settings->setShowHideHotkey(HotKeyCombination{
            0x7003E, {QStringLiteral("control"), QStringLiteral("alt")}, QStringLiteral("id")}));
        QTRY_VERIFY(toasts->visible());
        QCOMPARE(toasts->message(), QStringLiteral("Failed to register Alt+Ctrl+F5"));
    }

    // A change to a combination another program holds: the hotkey in effect stays
    // registered and stored (so the tile keeps showing it), and the message names the
    // refused one with the PC keyboard's names.
    void refusedChangeKeepsTheHotkeyInEffect() {
        startUp(true);
        const QString stored = f->persistence->readShowHideHotkey();
        QTRY_COMPARE(keys.registered.values(), QStringList{"458771 meta,shift"});
        keys.taken = {QStringLiteral("458766 alt,meta")};
        awaitTask(settings->setShowHideHotkey(HotKeyCombination{
            0x7000E, {QStringLiteral("meta"), QStringLiteral("alt")}, QStringLiteral("id")}));
        QTRY_VERIFY(toasts->visible());
        QCOMPARE(toasts->message(), QStringLiteral("Failed to register Alt+Super+K"));
        QCOMPARE(keys.registered.values(), QStringList{"458771 meta,shift"});
        QVERIFY(!keys.log.contains(QStringLiteral("unregister")));
        QCOMPARE(f->persistence->readShowHideHotkey(), stored);
        QCOMPARE(settings->state().showHideHotkey, stored);

        // A combination that is free replaces it.
        toasts->hide();
        awaitTask(settings->setShowHideHotkey(
            HotKeyCombination{0x7000E, {QStringLiteral("control")}, QStringLiteral("id")}));
        QCOMPARE(keys.registered.values(), QStringList{"458766 control"});
        QCOMPARE(f->persistence->readShowHideHotkey(),
                 QStringLiteral(R"({"usageCode":458766,"modifiers":["control"]})"));
        QVERIFY(!toasts->visible());
    }

    void acceptedHotkeyShowsNothing() {
        startUp(true);
        QTRY_COMPARE(keys.log, (QStringList{"unregisterAll", "register 458771 meta,shift"}));
        QVERIFY(!toasts->visible());
    }

    // Without a window to show it in, the refusal is only logged.
    void refusalBeforeTheRootViewIsOnlyLogged() {
        keys.refuse = true;
        startUp(false);
        QTest::qWait(20);
        QVERIFY(!ToastController::instance());
    }

    // The about page's links: the shell opens them through the container's opener; the
    // browser's taking the focus does not hide the window, nor does a focus loss within
    // the 600 ms after; a later one does.
    void linksKeepTheWindowWhileTheBrowserHasTheFocus() {
        // Without xdg-open on the path the opener asks the desktop services, which reach
        // the handler below.
        QTemporaryDir emptyBin;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", emptyBin.path().toUtf8());
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        startUp(true);
        ExternalOpener* opener = container->read(externalOpenerProvider);
        Browser browser(f->window);
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        AppShellHost host(settings.get(), opener);
        ShellBackend shell(TranslationSettings::instance(), &host, toasts.get());
        f->window.visible = true;
        f->window.calls.clear();
        shell.openUrl(shell.termsUrl());
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(browser.opened, QStringList{shell.termsUrl()});
        QCOMPARE(f->window.callsOf(QStringLiteral("hide")), QStringList());
        QCOMPARE(watcher->autoHideSuppressCount(), 1);
        f->run(592);
        QCOMPARE(hidesAfterBlur(), 0);
        f->run(16);
        QCOMPARE(watcher->autoHideSuppressCount(), 0);
        QCOMPARE(hidesAfterBlur(), 1);
    }

    // Web pages open through xdg-open, whose exit status is the answer: it exits 3 when no
    // browser is found, which must not pass for an opened page.
    void openUrlAnswersWithTheOpenCommandsExitStatus_data() {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("opened");
        QTest::newRow("opened") << 0 << true;
        QTest::newRow("no browser") << 3 << false;
        QTest::newRow("other failure") << 1 << false;
    }
    void openUrlAnswersWithTheOpenCommandsExitStatus() {
        QFETCH(int, exitCode);
        QFETCH(bool, opened);
        QTemporaryDir bin;
        const auto restorePath =
            putXdgOpenFirst(bin, QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" >\"%1\"\nexit %2\n")
                                     .arg(bin.filePath(QStringLiteral("address")))
                                     .arg(exitCode)
                                     .toUtf8());
        startUp(true);
        ExternalOpener* opener = container->read(externalOpenerProvider);
        const QString address = QStringLiteral("https://example.org/search?q=a+b");
        QCoro::Task<bool> task = opener->openUrl(address);
        // The answer comes after the window's grace, which runs on the fixture's clock.
        QTRY_VERIFY_WITH_TIMEOUT((f->run(600), task.isReady()), 10000);
        QCOMPARE(awaitTask(std::move(task)), opened);
        QFile written(bin.filePath(QStringLiteral("address")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()), address);
    }

    // A service's address carries the composed prompt in its query. When it cannot be
    // opened, the log names the service's page and the failure, and nothing of the prompt:
    // neither the opener's own line nor what xdg-open (or a browser it starts) prints.
    void failedOpenLogsNoPartOfThePrompt_data() {
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no browser") << 3;
        QTest::newRow("the browser failed") << 4;
    }
    void failedOpenLogsNoPartOfThePrompt() {
        QFETCH(int, exitCode);
        QTemporaryDir bin;
        // As xdg-open does, it names the address on both streams.
        const auto restorePath = putXdgOpenFirst(
            bin, QStringLiteral("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\"\n"
                                "echo \"opening $1\" >&2\nexit %1\n")
                     .arg(exitCode)
                     .toUtf8());
        startUp(true);
        ExternalOpener* opener = container->read(externalOpenerProvider);
        // Words found nowhere else, so that any of them in the log is the prompt's.
        const QString prompt = QStringLiteral("Quayle's zorblax wombat7 quuxify: ünïcode fnord");
        const QString address = AiService::byName(QStringLiteral("ChatGPT"))->webUri(prompt);
        QVERIFY(address.contains(QStringLiteral("wombat7")));

        test::CapturedLog log;
        CapturedOutput output;
        // As the send page opens it.
        QCoro::Task<bool> task = opener->openExternal(address);
        // The answer comes after the window's grace, which runs on the fixture's clock.
        QTRY_VERIFY_WITH_TIMEOUT((f->run(600), task.isReady()), 10000);
        QCOMPARE(awaitTask(std::move(task)), false);
        const QString written = output.text() + u'\n' + log.all();
        QVERIFY2(log.contains(QStringLiteral("https://chatgpt.com/")), qPrintable(log.all()));
        QVERIFY2(log.contains(QStringLiteral("exit code %1").arg(exitCode)), qPrintable(log.all()));
        for (const QString& part : prompt.split(u' ')) {
            for (const QString& form : {part, AiService::formEncode(part)})
                QVERIFY2(!written.contains(form, Qt::CaseInsensitive),
                         qPrintable(QStringLiteral("\"%1\" in the log:\n%2").arg(form, written)));
        }
        QVERIFY2(!written.contains(QStringLiteral("?q=")), qPrintable(written));
    }

    // An xdg-open that cannot be started answers at once, not after a time-out: one whose
    // interpreter is missing, and an address longer than the kernel takes for one argument
    // (128 KiB), as a 200 KB prompt in a service's address would be.
    void failedStartsAreReportedAtOnce_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("addressLength");
        QTest::newRow("missing interpreter") << QByteArray("#!/nonexistent/sh\nexit 0\n") << 40;
        QTest::newRow("200 KB address") << QByteArray("#!/bin/sh\nexit 0\n") << 200 * 1024;
    }
    void failedStartsAreReportedAtOnce() {
        QFETCH(QByteArray, script);
        QFETCH(int, addressLength);
        QTemporaryDir bin;
        const auto restorePath = putXdgOpenFirst(bin, script);
        startUp(true);
        ExternalOpener* opener = container->read(externalOpenerProvider);
        const QString address =
            QStringLiteral("https://example.org/search?q=") + QString(addressLength, u'a');
        QElapsedTimer clock;
        clock.start();
        QCoro::Task<bool> task = opener->openUrl(address);
        // The window's grace after the attempt runs on the fixture's clock.
        QTRY_VERIFY_WITH_TIMEOUT((f->run(600), task.isReady()), 1000);
        QVERIFY2(clock.elapsed() < 1000,
                 qPrintable(QString::number(clock.elapsed()) + QStringLiteral(" ms")));
        QCOMPARE(awaitTask(std::move(task)), false);
    }

    // A file panel of the runner takes the focus while it is open: the window stays.
    void filePanelsKeepTheWindow_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("save panel") << true;
        QTest::newRow("open panel") << false;
    }
    void filePanelsKeepTheWindow() {
        QFETCH(bool, save);
        QString method;
        int hidesWhileOpen = -1;
        runnerChannel->setMethodCallHandler([&](MethodCall call) -> QCoro::Task<MethodResult> {
            method = call.method;
            hidesWhileOpen = hidesAfterBlur();
            co_return MethodResult::success(QStringLiteral("/home/user/prompts.json"));
        });
        startUp(true);
        ExternalOpener* opener = container->read(externalOpenerProvider);
        QVariantMap arguments{{QStringLiteral("allowedExtensions"), QStringList{QStringLiteral("json")}}};
        auto chosen = save ? opener->showSavePanel(arguments) : opener->showOpenPanel(arguments);
        QTRY_COMPARE(hidesWhileOpen, 0);
        QTest::qWait(20); // the answer reaches the opener, whose grace then starts
        QCOMPARE(method, save ? QStringLiteral("showStandaloneSavePanel")
                              : QStringLiteral("showStandaloneOpenPanel"));
        f->run(600);
        const std::optional<QString> path = awaitTask(std::move(chosen));
        QVERIFY(path);
        QCOMPARE(*path, QStringLiteral("/home/user/prompts.json"));
        QCOMPARE(hidesAfterBlur(), 1);
    }
};

QTEST_MAIN(TestDesktopIntegration)
#include "tst_desktopintegration.moc"
