// SPDX-License-Identifier: MIT
// What QML makes takes its services from its engine's ServiceRegistry. Made by an engine
// whose registry lacks them (a view loaded before the start-up, a test that forgot a fake),
// a page's controller or a singleton says which service is missing and stays inert: its
// properties read empty and its actions do nothing, rather than stopping the process or
// dereferencing a null service.
#include "tests/support/CapturedLog.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Creates controllers and singletons from QML text in engines that were given no services, and
// checks both the logged message and the behaviour afterwards. A table supplies the module, type,
// expected message and a script for each controller; one test function creates the type, runs the
// script on it and lets pending events run. Each case has its own log capture and engine, so a
// message cannot come from an earlier case. The plugins are linked statically and have to be
// imported here for the engine to find their modules.
Q_IMPORT_QML_PLUGIN(LanternWise_AppPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_I18nPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_TemplatesPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_LibraryPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_SyncImportPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_AccountPlugin)

using namespace Qt::Literals::StringLiterals;

namespace {

// `source` made by `engine`; null (with the errors) when it does not load.
std::unique_ptr<QObject> make(QQmlEngine& engine, const QString& source) {
    // The component is needed only while creating: the object goes to the caller, who must destroy
    // it before the engine. The URL merely gives the inline text a name for error messages and a
    // base for relative imports.
    QQmlComponent component(&engine);
    component.setData(source.toUtf8(), QUrl(u"qrc:/tst_missingservices/Made.qml"_s));
    std::unique_ptr<QObject> made(component.create());
    if (!made)
        qWarning("%s", qPrintable(component.errorString()));
    return made;
}

} // namespace

// Covers the two ways QML gets at these objects: controllers that a document instantiates, and
// singletons that the engine makes when they are first read.
class TestMissingServices : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // A new controller that depends on a service gets a row here. The message is matched as a part
    // of the log, so it may leave out the rest of the line, and the script should call the members
    // that would reach the service.
    void aControllerWithoutItsServiceSaysSoAndDoesNothing_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("missing");
        // What the view would do with it: reads and actions that reach the service.
        QTest::addColumn<QString>("use");
        const QString library = u"LanternWise.Library"_s;
        // Shared ending of the messages from the library's controllers, so the rows below give
        // only the subject, as in "The home page" followed by this text.
        const QString context = u" was made without the library's context"_s;
        // The script ends in a comparison, whose value becomes the result of the whole expression
        // and is checked by the test. The pieces of the literal are joined before the suffix
        // applies, so one u prefix is enough for all of them.
        QTest::newRow("home page") << library << u"HomeController"_s << u"The home page"_s + context
                                   << u"selectHomeTab(1); selectHomeTab(0); openSearch('x'); "
                                      "handleKey(Qt.Key_Escape, '', 0, true, false); dropHover = true; "
                                      "onItemKey('p1', Qt.Key_Return, 0); actions === null"_s;
        // Sets the properties first, so that save() has a category and a name to work with and is
        // not idle merely for want of input.
        QTest::newRow("category dialog")
            << library << u"CategoryDialogController"_s << u"The category dialog"_s + context
            << u"categoryId = 'c1'; name = 'Work'; save(); !editing"_s;
        QTest::newRow("sample library")
            << library << u"SampleLibraryController"_s << u"The sample library"_s + context
            << u"firstFrameShown(); toggleAll(); addSelected(); "
               "toggleTooltip === '' && total === 0"_s;
        QTest::newRow("export and import")
            << library << u"LibraryTransferController"_s << u"The library's export and import"_s + context
            << u"exportData(); importData(); importDropped([])"_s;
        QTest::newRow("first run") << library << u"FirstRunController"_s << u"The first run"_s + context
                                   << u"welcomeClosed(true)"_s;
        QTest::newRow("settings page")
            << u"LanternWise.Settings"_s << u"SettingsPageController"_s
            << u"The settings page was made without its context"_s
            << u"activate('theme'); setSwitch('autostart', true); chooseThemeMode(2); "
               u"chooseWindowSide(true); "
               "applyRecordedHotkey('ctrl+space'); sectionModel.rowCount() === 0 && accentDialog === null"_s;
        // Ends by reading the list of services, which must be an empty list and not null or
        // undefined, as reading length from those would raise an error.
        QTest::newRow("send page")
            << u"LanternWise.Templates"_s << u"SendPageController"_s
            << u"The send page was made without its services"_s
            << u"copyPrompt(); sharePrompt(); sendToService('ChatGPT'); openChooser(); "
               "setServiceEnabled('ChatGPT', false); moveShownPromptToTrash(); "
               "showAdjacentPrompt(1); finish(); enabledServices.length === 0"_s;
        QTest::newRow("prompt editor")
            << u"LanternWise.Templates"_s << u"PromptEditorController"_s
            << u"The prompt editor was made without its prompt services"_s << u"save(); requestClose()"_s;
        QTest::newRow("sign-in sheet") << u"LanternWise.Account"_s << u"AuthSheetController"_s
                                       << u"The sign-in sheet was made without the account screens"_s
                                       << u"choose('email'); headerTapped()"_s;
        QTest::newRow("e-mail sign-in") << u"LanternWise.Account"_s << u"EmailAuthController"_s
                                        << u"The e-mail sign-in page was made without the account screens"_s
                                        << u"submit(); sendPasswordReset()"_s;
        // Ends in an action and not in a comparison, so for such a row the check is mainly that
        // the script raises no error.
        QTest::newRow("welcome page")
            << u"LanternWise.App"_s << u"WelcomeController"_s
            << u"The welcome page was made without the sign-in sheets"_s << u"finishWithSignIn(-1)"_s;
    }
    void aControllerWithoutItsServiceSaysSoAndDoesNothing() {
        QFETCH(QString, module);
        QFETCH(QString, type);
        QFETCH(QString, missing);
        QFETCH(QString, use);
        // Declared before the engine so that it is already there when the controller is made,
        // which is when the message is expected. Destruction runs the other way round: expression,
        // controller, engine, then log.
        const lw::test::CapturedLog log;
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        // The type is the root of the document and has no parent, so what is tested is the
        // controller alone, without the page that normally holds it.
        std::unique_ptr<QObject> controller =
            make(engine, u"import QtQuick\nimport %1\n%2 {}\n"_s.arg(module, type));
        QVERIFY(controller);
        // On failure the whole log is printed, which shows a message that was merely reworded.
        QVERIFY2(log.contains(missing), qPrintable(log.all()));

        // The controller is the scope object, so a bare name in the script, such as save(),
        // resolves to its own member.
        QQmlExpression expression(qmlContext(controller.get()), controller.get(), use);
        const QVariant result = expression.evaluate();
        // A misspelt or removed member raises an error here, so the script cannot pass by calling
        // nothing.
        QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
        // Where the use ends in a read, the read is the inert one.
        if (result.metaType() == QMetaType::fromType<bool>())
            QVERIFY(result.toBool());
        // Whatever the actions started has nothing to run on.
        QCoreApplication::processEvents();
        // processEvents() does not carry out deleteLater() when called outside a running event
        // loop, so the deferred deletions are sent explicitly while the controller and engine
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void aSingletonWithoutItsServiceSaysSo() {
        const lw::test::CapturedLog log;
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        // Reading the singletons into properties is what makes the engine create them; an import
        // alone would not, and no message would be logged.
        std::unique_ptr<QObject> reader = make(engine, u"import QtQml\n"
                                                       "import LanternWise.Account\n"
                                                       "import LanternWise.SyncImport\n"
                                                       "QtObject {\n"
                                                       "    property QtObject sheets: AuthSheets\n"
                                                       "    property QtObject question: ImportLocalData\n"
                                                       "}\n"_s);
        QVERIFY(reader);
        QVERIFY2(log.contains(u"The import question was made without its controller"_s),
                 qPrintable(log.all()));
        // The two messages are checked separately because the singletons behave differently
        // afterwards: one reads as null, the other is still an object.
        QVERIFY2(log.contains(u"The sign-in sheets' host was made without the application's sheets"_s),
                 qPrintable(log.all()));
        // No question to ask; sheets that no C++ caller waits on, the engine's own.
        QVERIFY(!reader->property("question").value<QObject*>());
        auto* sheets = reader->property("sheets").value<QObject*>();
        QVERIFY(sheets);
        // With this ownership the engine may delete the object, which is right only because no C++
        // code holds it.
        QCOMPARE(QJSEngine::objectOwnership(sheets), QJSEngine::JavaScriptOwnership);
    }
};

// Needs a GUI application because the controllers come from modules that import QtQuick.
QTEST_MAIN(TestMissingServices)
#include "tst_missingservices.moc"
