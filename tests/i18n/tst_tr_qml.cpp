// SPDX-License-Identifier: MIT
#include "i18n/locale/TranslationSettings.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <qcoro/qcorotask.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// The QML module is a static plugin. Without this import its registration may never be linked into
// the test, and the component's `import LanternWise.I18n` would fail.
Q_IMPORT_QML_PLUGIN(LanternWise_I18nPlugin)

class TestTrQml : public QObject {
    Q_OBJECT

  private slots:
    // Bindings that read texts through Tr are evaluated again after a language switch.
    void bindingsFollowTheLanguage() {
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        // The value given for `service` itself looks like a placeholder. The `failed` checks below
        // thus show that an inserted value is left as written and not filled in a second time.
        component.setData(
            "import QtQml\n"
            "import LanternWise.I18n\n"
            "QtObject {\n"
            "property string cancel: Tr.text(\"commonCancel\")\n"
            "property string prompts: Tr.plural(\"commonPromptCount\", 2)\n"
            "property string failed: Tr.format(\"sendUnableToOpen\", { service: \"{count}\" })\n"
            "property bool leftToRight: Tr.leftToRight\n"
            "}\n",
            QUrl());
        std::unique_ptr<QObject> object(component.create());
        // create() returns null when the QML does not load; the component's error string then
        // tells why.
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("cancel").toString(), u"Cancel"_s);
        QCOMPARE(object->property("prompts").toString(), u"2 prompts"_s);
        QCOMPARE(object->property("failed").toString(), u"Unable to open {count}"_s);

        // Tr follows this shared instance, so the switch has to be made here; a separately built
        // settings object would leave the bindings alone.
        auto& settings = lw::TranslationSettings::instance();
        auto toGerman = settings.setAppLocale(lw::AppLocale::de);
        QCoro::waitFor(toGerman);
        // Nothing re-reads the texts by hand: the new value can only come from the binding having
        // been notified.
        QCOMPARE(object->property("cancel").toString(), u"Abbrechen"_s);
        QCOMPARE(object->property("prompts").toString(), u"2 Prompts"_s);
        QCOMPARE(object->property("failed").toString(), u"{count} konnte nicht geöffnet werden"_s);

        auto toArabic = settings.setAppLocale(lw::AppLocale::ar);
        QCoro::waitFor(toArabic);
        QCOMPARE(object->property("leftToRight").toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestTrQml)
#include "tst_tr_qml.moc"
