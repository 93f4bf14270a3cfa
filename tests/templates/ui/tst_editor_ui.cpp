// SPDX-License-Identifier: MIT
// Quick Test runner of the editor page: the setup builds the shell singletons and the
// editor's services over a real library file.
#include "app/qml/ShellBackend.h"
#include "app/qml/ThemeBackend.h"
#include "app/qml/ToastController.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "i18n/locale/TranslationSettings.h"
#include "templates/ui/PromptEditorServices.h"
#include "tests/data/state/StateFixture.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

// Statically linked QML modules need this import; without a reference to the plugin the linker may
// drop it, and the module's types would not be registered.
Q_IMPORT_QML_PLUGIN(LanternWise_AppPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_I18nPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_TemplatesPlugin)

using namespace Qt::Literals::StringLiterals;

// What the QML test reads back of the library.
class Library : public QObject {
    Q_OBJECT

public:
    // Keeps a reference only, so the provider has to outlive this object.
    explicit Library(lw::PromptsProvider& prompts) : m_prompts(prompts) {}

    // Searches the current state on each call, so the result reflects edits made since the last
    // one. An unknown id gives an empty map, whose properties read as undefined in QML.
    Q_INVOKABLE QVariantMap prompt(const QString& id) const {
        for (const lw::PromptEntry& p : m_prompts.state().prompts) {
            if (p.id == id)
                return {{u"title"_s, p.title}, {u"prompt"_s, p.prompt}, {u"categoryId"_s, p.categoryId}};
        }
        return {};
    }
    Q_INVOKABLE int count() const { return static_cast<int>(m_prompts.state().prompts.size()); }

private:
    lw::PromptsProvider& m_prompts;
};

// Owns everything the page under test needs, for as long as the test program runs.
class Setup : public QObject {
    Q_OBJECT

public slots:
    // Quick Test finds this slot by its name and signature and calls it with the engine before the
    // test's QML is loaded, so the singletons and the context property are in place by then.
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(u"qrc:/qt/qml"_s);
        m_toasts = std::make_unique<lw::ToastController>(true);
        m_theme = std::make_unique<lw::ThemeBackend>(nullptr);
        m_shell = std::make_unique<lw::ShellBackend>(lw::TranslationSettings::instance(), nullptr, m_toasts.get());
        // The handler does nothing, so a quit requested through the shell doesn't end the test
        // program.
        m_shell->setQuitHandler([] {});
        // The singletons are registered as raw pointers; ownership stays with the members of this
        // class.
        lw::ToastController::setInstance(m_toasts.get());
        lw::ThemeBackend::setInstance(m_theme.get());
        lw::ShellBackend::setInstance(m_shell.get());

        // The category and the prompt are inserted before the providers exist, so they are already
        // in the file when the providers read it.
        m_fixture = std::make_unique<lw::test::StateFixture>();
        m_fixture->insertCategory<lw::PromptCategoriesLocalCompanion>(u"c1"_s, u"device-1"_s, 0);
        m_fixture->insertPrompt<lw::PromptEntriesLocalCompanion>(u"p1"_s, u"device-1"_s, 0);
        auto& f = *m_fixture;
        m_categories = std::make_unique<lw::CategoriesProvider>(f.preferences, *f.db, *f.service, f.catalog);
        m_prompts = std::make_unique<lw::PromptsProvider>(f.preferences, *f.db, *f.service, f.catalog);
        m_services = std::make_unique<lw::PromptEditorServices>(*m_categories, *m_prompts,
                                                                [] { return lw::PromptSaveOptions{}; });
        m_library = std::make_unique<Library>(*m_prompts);
        // A context property doesn't hand the object to the engine, so m_library must stay alive
        // while QML uses the name.
        engine->rootContext()->setContextProperty(u"library"_s, m_library.get());
    }

private:
    // Members are destroyed in reverse order: the library view and the services go before the
    // providers they refer to, the providers before the fixture, and the shell before the toasts
    // it points to.
    std::unique_ptr<lw::ToastController> m_toasts;
    std::unique_ptr<lw::ThemeBackend> m_theme;
    std::unique_ptr<lw::ShellBackend> m_shell;
    std::unique_ptr<lw::test::StateFixture> m_fixture;
    std::unique_ptr<lw::CategoriesProvider> m_categories;
    std::unique_ptr<lw::PromptsProvider> m_prompts;
    std::unique_ptr<lw::PromptEditorServices> m_services;
    std::unique_ptr<Library> m_library;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_editor_ui, Setup)
#include "tst_editor_ui.moc"
