// SPDX-License-Identifier: MIT
#include "runner/desktop/NativeChannelHandler.h"

#include "runner/desktop/NativeServices.h"

#include <QWindow>
#include <QtTest>

using namespace lw;

namespace {

// Answers fixed values and records every call with its argument.
class FakeServices final : public NativeServices {
  public:
    // Names in call order. The tests compare the whole list, so a second or unexpected call fails
    // as surely as a missing one.
    QStringList calls;
    // Stays an invalid variant both before the first call and after a call that takes no argument,
    // so only the list of calls tells these two apart.
    QVariant lastArgument;

    // The comma operator runs record() first and then yields the value to return. record() is
    // void, so it can only stand on the left.
    qint64 frontWindowId() override { return record("frontWindowId", {}), 0; }
    bool isCaptureAllowed() override { return record("isCaptureAllowed", {}), true; }
    bool requestCaptureAccess() override { return record("requestCaptureAccess", {}), true; }
    void openCapturePrefs() override { record("openCapturePrefs", {}); }
    // The one boolean answer here that is false: it shows that the service's answer is passed on
    // and not replaced by a fixed true.
    bool wakeScreen() override { return record("wakeScreen", {}), false; }
    bool copyImage(const QString& path) override { return record("copyImage", path), true; }
    bool launchAtLoginIsEnabled() override { return record("launchAtLoginIsEnabled", {}), true; }
    void setLaunchAtLogin(bool enable) override { record("setLaunchAtLogin", enable); }
    void terminateApp() override { record("terminateApp", {}); }
    void restoreDocklessMode() override { record("restoreDocklessMode", {}); }
    std::optional<QString> showSavePanel(const FilePanelOptions& o) override {
        // Flattens the options into four strings in a fixed order: name, button, directory,
        // extensions. An empty extension list joins to "", so untouched options are recorded as
        // four empty strings.
        record("showSavePanel", QStringList{o.suggestedName, o.confirmButtonText, o.directoryPath,
                                            o.allowedExtensions.join(',')});
        // A chosen path, so the save rows expect this text as the answer; the open panel below
        // returns nullopt and its rows expect a null answer.
        return QStringLiteral("/tmp/out.json");
    }
    std::optional<QString> showOpenPanel(const FilePanelOptions& o) override {
        record("showOpenPanel", QStringList{o.suggestedName, o.confirmButtonText, o.directoryPath,
                                            o.allowedExtensions.join(',')});
        return std::nullopt;
    }
    bool startEdgeMonitor(const std::optional<QVariantMap>& args) override {
        // Absent arguments are recorded as the text "none". An invalid variant would look the same
        // as no call at all.
        return record("startEdgeMonitor", args ? QVariant(*args) : QVariant(QStringLiteral("none"))), true;
    }
    void stopEdgeMonitor() override { record("stopEdgeMonitor", {}); }

  private:
    void record(const char* name, const QVariant& argument) {
        calls.append(QString::fromLatin1(name));
        lastArgument = argument;
    }
};

using Kind = MethodResult::Kind;

} // namespace

// Lets the enum be the type of a test data column. The macro specialises a template in the global
// namespace, so it stands outside the unnamed namespace and spells the type in full.
Q_DECLARE_METATYPE(lw::MethodResult::Kind)

class TestNativeChannelHandler : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Every method with good, missing and mistyped arguments: the answer, the service
    // operation reached (none: "") and the argument it got.
    void dispatch_data() {
        // The columns must be declared in the order in which the row lambda streams its values;
        // dispatch() then fetches them by these names and types.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariant>("argument");

        // An invalid variant with three uses in the rows: a call without arguments, a null answer,
        // and an operation that recorded no argument.
        const QVariant none;
        const QVariantMap edge{{"onRight", false}, {"threshold", 1}, {"dwellMs", 200}, {"cooldownMs", 800}};
        const QVariantMap panel{{"suggestedName", "prompts.json"},
                                {"confirmButtonText", "Export"},
                                {"directoryPath", "/home/u"},
                                {"allowedExtensions", QVariantList{"json"}}};
        // Each key is present with an unusable value. The extensions mix a string with a number,
        // and the row expects the whole list to be dropped, not cut down to "json".
        const QVariantMap badPanel{{"suggestedName", 3},
                                   {"confirmButtonText", QVariant()},
                                   {"directoryPath", QVariantList{}},
                                   {"allowedExtensions", QVariantList{"json", 1}}};

        // Taking QVariant parameters lets the rows pass plain literals, maps and lists, which
        // convert on the way in.
        auto row = [](const char* name, const QString& method, const QVariant& args, Kind kind,
                      const QVariant& answer, const QString& op, const QVariant& arg) {
            QTest::newRow(name) << method << args << kind << answer << op << arg;
        };
        row("getFrontWindowId: 0 when none", "getFrontWindowId", none, Kind::Success, qint64(0),
            "frontWindowId", none);
        row("getFrontWindowId ignores arguments", "getFrontWindowId", QVariantMap{{"x", 1}}, Kind::Success,
            qint64(0), "frontWindowId", none);
        row("isCaptureAllowed", "isCaptureAllowed", none, Kind::Success, true, "isCaptureAllowed", none);
        row("requestCaptureAccess", "requestCaptureAccess", "junk", Kind::Success, true,
            "requestCaptureAccess", none);
        // The service operation returns nothing, yet the caller gets true. terminateApp and
        // setLaunchAtLogin are void as well, but their rows expect a null answer.
        row("openCapturePrefs answers true", "openCapturePrefs", none, Kind::Success, true,
            "openCapturePrefs", none);
        row("wakeScreen", "wakeScreen", none, Kind::Success, false, "wakeScreen", none);
        row("copyImage with a path", "copyImage", QVariantMap{{"imagePath", "/tmp/a.png"}}, Kind::Success,
            true, "copyImage", "/tmp/a.png");
        // Without a usable path the answer is still Success, with the value false, and the service
        // is not reached. The next two rows expect the same for a number and for a bare list.
        row("copyImage without arguments", "copyImage", none, Kind::Success, false, "", none);
        row("copyImage with a numeric path", "copyImage", QVariantMap{{"imagePath", 5}}, Kind::Success, false,
            "", none);
        row("copyImage with a list", "copyImage", QVariantList{"/tmp/a.png"}, Kind::Success, false, "", none);
        row("launchAtLoginIsEnabled", "launchAtLoginIsEnabled", none, Kind::Success, true,
            "launchAtLoginIsEnabled", none);
        row("launchAtLoginEnable true", "launchAtLoginEnable", QVariantMap{{"enable", true}}, Kind::Success,
            none, "setLaunchAtLogin", true);
        row("launchAtLoginEnable false", "launchAtLoginEnable", QVariantMap{{"enable", false}}, Kind::Success,
            none, "setLaunchAtLogin", false);
        row("launchAtLoginEnable null", "launchAtLoginEnable", none, Kind::Success, none, "", none);
        row("launchAtLoginEnable empty map", "launchAtLoginEnable", QVariantMap{}, Kind::Success, none, "",
            none);
        // Only a real boolean counts. QVariant could convert the text "true", so this row guards
        // against reading the value with toBool() without checking its type first.
        row("launchAtLoginEnable text", "launchAtLoginEnable", QVariantMap{{"enable", "true"}}, Kind::Success,
            none, "", none);
        row("terminateApp", "terminateApp", none, Kind::Success, none, "terminateApp", none);
        row("restoreDocklessApplicationMode", "restoreDocklessApplicationMode", none, Kind::Success, none,
            "restoreDocklessMode", none);
        row("save panel with every key", "showStandaloneSavePanel", panel, Kind::Success, "/tmp/out.json",
            "showSavePanel", QStringList{"prompts.json", "Export", "/home/u", "json"});
        row("save panel without arguments", "showStandaloneSavePanel", none, Kind::Success, "/tmp/out.json",
            "showSavePanel", QStringList{"", "", "", ""});
        // A mistyped key counts as a missing one: the number 3 does not become the name "3", and
        // the panel is still shown.
        row("save panel with mistyped keys", "showStandaloneSavePanel", badPanel, Kind::Success,
            "/tmp/out.json", "showSavePanel", QStringList{"", "", "", ""});
        row("open panel ignores the suggested name", "showStandaloneOpenPanel", panel, Kind::Success, none,
            "showOpenPanel", QStringList{"", "Export", "/home/u", "json"});
        // A bare number is not a map, so it is treated like no arguments, and the panel opens with
        // empty options.
        row("open panel without arguments", "showStandaloneOpenPanel", 7, Kind::Success, none,
            "showOpenPanel", QStringList{"", "", "", ""});
        row("startEdgeMonitor with a map", "startEdgeMonitor", edge, Kind::Success, true, "startEdgeMonitor",
            edge);
        row("startEdgeMonitor without arguments", "startEdgeMonitor", none, Kind::Success, true,
            "startEdgeMonitor", "none");
        // Arguments that are not a map reach the service as nullopt, recorded as "none"; the
        // monitor is started all the same.
        row("startEdgeMonitor with a list", "startEdgeMonitor", QVariantList{true}, Kind::Success, true,
            "startEdgeMonitor", "none");
        row("stopEdgeMonitor answers true", "stopEdgeMonitor", none, Kind::Success, true, "stopEdgeMonitor",
            none);
        // Method names must match exactly, including case. An unknown name gives NotImplemented
        // and leaves the service untouched.
        row("letter case differs", "GetFrontWindowId", none, Kind::NotImplemented, none, "", none);
        row("lower-case stop", "stopedgemonitor", none, Kind::NotImplemented, none, "", none);
        row("unknown method", "getAppGroupDirectory", none, Kind::NotImplemented, none, "", none);
        row("the app's own method", "edgeTrigger", QVariantMap{{"onRight", true}}, Kind::NotImplemented, none,
            "", none);
    }
    void dispatch() {
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        QFETCH(Kind, kind);
        QFETCH(QVariant, answer);
        QFETCH(QString, operation);
        QFETCH(QVariant, argument);

        // Fresh for each row, so the recorded calls start empty. Declared before the handler, the
        // services and the window are also destroyed after it.
        FakeServices services;
        QWindow window;
        NativeChannelHandler handler(services, &window);
        const MethodResult result = handler.handle(MethodCall{method, arguments});
        QCOMPARE(result.kind(), kind);
        QCOMPARE(result.value(), answer);
        QCOMPARE(services.calls, operation.isEmpty() ? QStringList() : QStringList{operation});
        // For rows that reach no operation this compares two invalid variants.
        QCOMPARE(services.lastArgument, argument);
    }

    void windowGoneAnswersNotImplemented() {
        FakeServices services;
        // Held by pointer so that the window can be destroyed while the handler that was given it
        // lives on.
        auto window = std::make_unique<QWindow>();
        NativeChannelHandler handler(services, window.get());
        window.reset();
        // With a live window this same call answers true and reaches the service, as the dispatch
        // rows show, so the different result here comes from the missing window alone.
        const MethodResult result = handler.handle(MethodCall{QStringLiteral("stopEdgeMonitor"), {}});
        QCOMPARE(result.kind(), Kind::NotImplemented);
        QVERIFY(services.calls.isEmpty());
    }
};

// Creates the GUI application object before the tests run; a QWindow cannot be constructed without
// one.
QTEST_MAIN(TestNativeChannelHandler)
#include "tst_nativechannelhandler.moc"
