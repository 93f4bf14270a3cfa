// SPDX-License-Identifier: MIT
#include "app/qml/RootView.h"

#include "app/qml/AppServices.h"
#include "controls/ButtonEnterKeys.h"
#include "controls/ControlsStyle.h"

#include "controls/AccessibleItems.h"
#include "controls/ShellBackend.h"
#include "engine/AppHost.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "i18n/locale/AppLocale.h"
#include "i18n/locale/TranslationSettings.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <utility>

Q_IMPORT_QML_PLUGIN(LanternWise_AppPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_I18nPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_TemplatesPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_LibraryPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_SyncImportPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_AccountPlugin)

namespace lw {

namespace {
const Logger kRootViewLog{QStringLiteral("AppRoot")};

const QUrl kRootViewUrl{QStringLiteral("qrc:/qt/qml/LanternWise/App/AppRoot.qml")};
const QUrl kHomePageUrl{QStringLiteral("qrc:/qt/qml/LanternWise/Library/qml/HomePage.qml")};
const QUrl kImportQuestionUrl{QStringLiteral("qrc:/qt/qml/LanternWise/SyncImport/ImportLocalDataHost.qml")};

// Popups, dialogs and sheets live in the window's overlay, beside the root view rather
// than inside it, so the root view's own mirroring does not reach them: the direction is
// set on the window's root item, which holds both. The attached property is found
// through the root view's imports.
void mirrorWindowForLocale(QQuickView& view, bool leftToRight) {
    QQmlContext* context = view.rootObject() ? qmlContext(view.rootObject()) : nullptr;
    if (!context)
        return;
    QQmlProperty(view.contentItem(), QStringLiteral("LayoutMirroring.childrenInherit"), context).write(true);
    if (!QQmlProperty(view.contentItem(), QStringLiteral("LayoutMirroring.enabled"), context)
             .write(!leftToRight))
        kRootViewLog.warning(QStringLiteral("The window's layout direction could not be set"));
}

} // namespace

namespace {
// The loads started before the window; held by the engine, so that none outlives it.
QList<QPointer<QQmlComponent>>& typeLoads() {
    static QList<QPointer<QQmlComponent>> loads;
    return loads;
}

void addImportPaths(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}
} // namespace

void RootView::startLoadingTypes(QQmlEngine& engine) {
    // The style is settled when QtQuick.Controls is first imported.
    useMaterialControlsStyle();
    addImportPaths(engine);
    for (const QUrl& url : {kRootViewUrl, kHomePageUrl})
        typeLoads().append(new QQmlComponent(&engine, url, QQmlComponent::Asynchronous, &engine));
}

RootView::RootView(AppHost& host, Container& container) {
    useMaterialControlsStyle();
    TranslationSettings& translations = TranslationSettings::instance();
    m_services = std::make_unique<AppServices>(container);

    QQuickView* view = host.view;
    if (!view)
        return;
    QQmlEngine* engine = view->engine();
    m_services->provideTo(*engine);
    addImportPaths(*engine);
    engine->setUiLanguage(translations.currentAppLocaleTag());
    QObject::connect(&translations, &TranslationSettings::localeChanged, engine,
                     [engine, view](AppLocale locale) {
                         engine->setUiLanguage(appLocaleTag(locale));
                         QLocale::setDefault(toPlatformLocale(locale));
                         engine->retranslate();
                         mirrorWindowForLocale(*view, isLeftToRightLanguage(languageCode(locale)));
                     });
    QLocale::setDefault(toPlatformLocale(translations.currentAppLocale()));
    view->setTitle(QStringLiteral("LanternWise"));
    new ButtonEnterKeys(*view); // owned by the window
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    // Text is drawn from the platform's rasterised glyphs, as desktop applications draw
    // it, rather than from distance fields: without a GPU (Mesa's software rasteriser)
    // the distance-field shader costs a frame about as much as the rest of the page, so
    // an expanding card or a scroll drops frames. Set before the first text item is made.
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    view->setInitialProperties(
        {{QStringLiteral("homeUrl"), kHomePageUrl}, {QStringLiteral("importDialogUrl"), kImportQuestionUrl}});
    // Items ask for their accessibility interfaces as they are made: the window's Qt Quick
    // has installed its own factory by now, ours goes in before the views.
    installAccessibleItems();
    view->setSource(kRootViewUrl);
    // The view holds its types now.
    for (const QPointer<QQmlComponent>& load : std::exchange(typeLoads(), {}))
        delete load.data();
    // A view that did not load (a QML module missing on this system) would leave a blank
    // window: the start-up fails instead, naming what is missing.
    if (const QList<QQmlError> errors = loadErrors(*view); !errors.isEmpty()) {
        // The window names the causes ('module "QtQuick.Window" is not installed'), the
        // log also each type that was unavailable because of them.
        QStringList causes;
        for (const QQmlError& error : errors) {
            kRootViewLog.severe(QStringLiteral("Loading the root view failed: ") + error.toString());
            if (!error.description().endsWith(QStringLiteral(" unavailable")))
                causes.append(error.description());
        }
        if (causes.isEmpty())
            causes.append(errors.constLast().description());
        view->setSource(QUrl());
        releaseServices();
        throw AppError(QStringLiteral("The application's views could not be loaded:\n") + causes.join(u'\n'));
    }
    mirrorWindowForLocale(*view, translations.isLeftToRightLocale());
}

QList<QQmlError> RootView::loadErrors(const QQuickView& view) {
    QList<QQmlError> errors = view.errors();
    const QObject* root = view.rootObject();
    if (!root)
        return errors;
    // The pages the root view holds as components (the home page) are loaded with it.
    const QMetaObject* meta = root->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const auto* page = qobject_cast<QQmlComponent*>(meta->property(i).read(root).value<QObject*>());
        if (!page || !page->isError())
            continue;
        errors.append(page->errors());
    }
    return errors;
}

void RootView::setQuitHandler(std::function<void()> quit) {
    m_services->shell().setQuitHandler(std::move(quit));
}

void RootView::releaseServices() {
    uninstallAccessibleItems();
    m_services.reset();
}

RootView::~RootView() {
    releaseServices();
}

} // namespace lw
