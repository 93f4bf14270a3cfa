// SPDX-License-Identifier: MIT
// Quick Test runner of the editor page: the setup builds the shell singletons and the
// editor's services over a real library file.
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "i18n/locale/TranslationSettings.h"
#include "templatepages/PromptEditorServices.h"
#include "templatepages/SendPageController.h"
#include "tests/support/ShellSingletons.h"
#include "tests/templatepages/SendPageFixture.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(LanternWise_AppPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_I18nPlugin)
Q_IMPORT_QML_PLUGIN(LanternWise_TemplatesPlugin)

using namespace Qt::Literals::StringLiterals;

// What the QML test reads back of the library, and the prompts it adds to it.
class Library : public QObject {
    Q_OBJECT

  public:
    Library(lw::PromptsProvider& prompts, lw::test::SendPageFixture& fixture)
        : m_prompts(prompts), m_fixture(fixture) {}

    Q_INVOKABLE void addPrompt(const QString& id, const QString& text) {
        m_fixture.addPrompt(id, text, -static_cast<double>(m_prompts.state().prompts.size()));
    }
    // The send page's composed text; "<missing>" when a required field is empty.
    Q_INVOKABLE QString compose(QObject* sendPage) const {
        auto* page = qobject_cast<lw::SendPageController*>(sendPage);
        if (!page)
            return u"<no page>"_s;
        return page->composePromptText().value_or(u"<missing>"_s);
    }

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
    lw::test::SendPageFixture& m_fixture;
};

class Setup : public QObject {
    Q_OBJECT

  public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        m_shell = std::make_unique<lw::test::ShellSingletons>(*engine);

        // The send page's services over a real library file (the editor's among them).
        m_fixture = std::make_unique<lw::test::SendPageFixture>();
        m_fixture->addPrompt(u"p1"_s, u"Text p1"_s, 0);
        m_library = std::make_unique<Library>(*m_fixture->prompts, *m_fixture);
        engine->rootContext()->setContextProperty(u"library"_s, m_library.get());
    }

  private:
    std::unique_ptr<lw::test::ShellSingletons> m_shell;
    std::unique_ptr<lw::test::SendPageFixture> m_fixture;
    std::unique_ptr<Library> m_library;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_editor_ui, Setup)
#include "tst_editor_ui.moc"
