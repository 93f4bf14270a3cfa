// SPDX-License-Identifier: MIT
#include "app/qml/RootView.h"

#include "app/controls/ButtonEnterKeys.h"
#include "app/controls/ControlsStyle.h"
#include "app/qml/LocalImportPrompt.h"

#include "app/controls/AccessibleItems.h"
#include "app/controls/ShellBackend.h"
#include "app/controls/ThemeBackend.h"
#include "app/controls/ToastController.h"
#include "app/core/Container.h"
#include "app/core/Providers.h"
#include "app/settings/SettingsNotifier.h"
#include "app/window/ExternalOpener.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "data/state/StatePreferences.h"
#include "engine/AppHost.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"
#include "i18n/locale/AppLocale.h"
#include "i18n/locale/ToolkitTranslations.h"
#include "i18n/locale/TranslationSettings.h"
#include "i18n/qml/TranslationBackend.h"
#include "library/CategoryAppearance.h"
#include "sync/service/AccountPowerSyncService.h"
#include "sync/staging/StagingAccountSwitch.h"
#include "sync/ui/AuthSheets.h"
#include "templates/HostPlatform.h"
#include "templates/ProcessOpenCommandRunner.h"
#include "templates/ui/PromptEditorServices.h"
#include "templates/ui/SendPageServices.h"
#include "templates/ui/SystemPromptClipboard.h"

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

QCoro::Task<> logFailure(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        kRootViewLog.warning(QStringLiteral("Saving a setting failed"), QString::fromUtf8(e.what()));
    }
}
} // namespace

// Where the application has no window watcher there is no opener either: the send page then
// reports that the service's page could not be opened.
class NoBrowserLauncher final : public UrlLauncher {
  public:
    QCoro::Task<bool> openExternal(const QString& address) override {
        kRootViewLog.warning(QStringLiteral("No browser launcher: not opened"),
                             ExternalOpener::loggedAddress(address));
        co_return false;
    }
};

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
    SettingsNotifier* settings = container.read(settingsProvider);
    // Before the view's own reaction to a switch (connected below), so that it
    // retranslates with Qt's catalogue of the new language in place.
    m_toolkitTexts = std::make_unique<ToolkitTranslations>();
    m_toolkitTexts->follow(translations);

    m_toasts = std::make_unique<ToastController>(true);
    m_theme = std::make_unique<ThemeBackend>(nullptr);
    ExternalOpener* opener =
        container.has(externalOpenerProvider) ? container.read(externalOpenerProvider) : nullptr;
    m_shell = std::make_unique<ShellBackend>(translations, settings, m_toasts.get(), opener);
    ToastController::setInstance(m_toasts.get());
    ThemeBackend::setInstance(m_theme.get());
    ShellBackend::setInstance(m_shell.get());
    m_translations = std::make_unique<TranslationBackend>(translations);
    TranslationBackend::setInstance(m_translations.get());
    m_authSheets = std::make_unique<AuthSheets>(nullptr);
    AuthSheets::setInstance(m_authSheets.get());
    auto* accountSync = dynamic_cast<AccountPowerSyncService*>(container.read(powerSyncServiceProvider));
    auto* accountSwitch =
        accountSync ? dynamic_cast<StagingAccountSwitch*>(&accountSync->accountSwitch()) : nullptr;
    m_importPrompt = std::make_unique<LocalImportPrompt>(accountSync, accountSwitch, *m_shell, *m_toasts);
    m_editorServices = std::make_unique<PromptEditorServices>(
        *container.read(categoriesProvider), *container.read(promptsProvider),
        [settings] {
            return PromptSaveOptions{settings->state().newOnTop, settings->state().expandDef};
        },
        [](qint64 icon) { return categoryIconGlyph(icon); });
    // The browser through the application's opener (inside withAutoHideSuppressed); the
    // clipboard needs no such care, writing it keeps the focus.
    m_clipboard = std::make_unique<SystemPromptClipboard>();
    m_openCommand = std::make_unique<ProcessOpenCommandRunner>();
    if (!opener)
        m_noBrowser = std::make_unique<NoBrowserLauncher>();
    UrlLauncher& launcher = opener ? static_cast<UrlLauncher&>(*opener) : *m_noBrowser;
    SendPageSettings sendSettings{[settings] { return settings->state().aiEngines; },
                                  [settings] { return settings->state().rememberInputs; },
                                  [settings](const QString& name, bool enabled) {
                                      logFailure(settings->setAiEngineEnabled(name, enabled));
                                  },
                                  [opener](std::function<QCoro::Task<>()> action) -> QCoro::Task<> {
                                      return opener ? opener->run(std::move(action)) : action();
                                  }};
    m_sendServices = std::make_unique<SendPageServices>(
        *m_editorServices, container.read(statePreferencesProvider)->keyStore(), *m_clipboard, launcher,
        *m_openCommand, HostPlatform::current(), std::move(sendSettings));
    QObject::connect(settings, &SettingsNotifier::changed, m_sendServices.get(),
                     [services = m_sendServices.get()] { Q_EMIT services->settingsChanged(); });

    // The accent colour is the one resolved at start-up; it does not change afterwards.
    m_theme->setSystemAccentColor(container.read(accentColorProvider));
    m_theme->setSettings(settings->state().themeMode, settings->state().primaryColor);
    QObject::connect(settings, &SettingsNotifier::changed, m_theme.get(),
                     [theme = m_theme.get()](const SettingsState&, const SettingsState& next) {
                         theme->setSettings(next.themeMode, next.primaryColor);
                     });

    QQuickView* view = host.view;
    if (!view)
        return;
    QQmlEngine* engine = view->engine();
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
    m_shell->setQuitHandler(std::move(quit));
}

void RootView::releaseServices() {
    uninstallAccessibleItems();
    m_importPrompt.reset();
    ShellBackend::setInstance(nullptr);
    ThemeBackend::setInstance(nullptr);
    ToastController::setInstance(nullptr);
    TranslationBackend::setInstance(nullptr);
    AuthSheets::setInstance(nullptr);
}

RootView::~RootView() {
    releaseServices();
}

} // namespace lw
