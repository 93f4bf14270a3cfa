// SPDX-License-Identifier: MIT
// Development tool: the real start-up and root view on the profile of the environment,
// filled with 50 prompts in 6 categories, and one PNG per state of the home page (prompts
// tab, categories tab, select mode, reorder mode, trash, category dialog, the sample
// library with every category), light and dark.
//   lw_library_screenshots <output directory> [width height]
#include "app/core/Container.h"
#include "app/core/ProcessFlags.h"
#include "app/core/Providers.h"
#include "app/qml/RootView.h"
#include "app/qml/ToastHomeMessages.h"
#include "app/settings/AppSettingsEffects.h"
#include "app/settings/AppSettingsPlatform.h"
#include "app/settings/SettingsNotifier.h"
#include "app/startup/Bootstrap.h"
#include "app/startup/DesktopStartupSteps.h"
#include "app/startup/LibraryStartup.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "engine/AppHost.h"
#include "i18n/locale/TranslationSettings.h"
#include "library/CategoryAppearance.h"
#include "library/HomeController.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template<typename T> T wait(QCoro::Task<T> task) { return QCoro::waitFor(std::move(task)); }

void seed(CategoriesProvider& categories, PromptsProvider& prompts) {
    const QStringList names{u"Writing"_s, u"Coding"_s, u"Research"_s, u"Marketing"_s, u"Learning"_s, u"Personal"_s};
    const QStringList topics{u"Summarise"_s, u"Proofread"_s, u"Explain"_s, u"Outline"_s, u"Translate"_s, u"Review"_s,
                             u"Brainstorm"_s, u"Rewrite"_s, u"Compare"_s};
    QList<PromptCategory> list;
    for (int c = 0; c < names.size(); ++c) {
        const QString id = u"category-"_s + QString::number(c);
        list.append(PromptCategory{id, id, names[c], categoryPalette()[(c * 3) % categoryPalette().size()],
                                   categoryIcons()[c * 4], std::nullopt});
    }
    wait(categories.dispatch(UpsertCategoriesAction{list, false, true}));
    QList<PromptEntry> entries;
    const DateTime now = nowUtc();
    for (int i = 0; i < 50; ++i) {
        const QString id = u"prompt-"_s + QString::number(i);
        const QString title = topics[i % topics.size()] + u" "_s + names[i % names.size()].toLower() + u" notes "_s + QString::number(i);
        entries.append(PromptEntry{id, id, title,
                                   u"You are a careful assistant. "_s + title +
                                       u" for {{audience:text}} in {{count:number:3}} short paragraphs, keeping the tone friendly."_s,
                                   u"category-"_s + QString::number(i % names.size()), now, std::nullopt});
    }
    wait(prompts.dispatch(SavePromptsAction{entries, false, true, true}));
    // The trash action judges the holder's rows: wait until the saved ones have arrived.
    while (prompts.state().prompts.size() < entries.size())
        settle(20);
    const QSet<QString> trashed{u"prompt-3"_s, u"prompt-10"_s, u"prompt-17"_s};
    wait(prompts.dispatch(TrashPromptsAction{[trashed](const PromptEntry& p) { return trashed.contains(p.id); }, now}));
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(u"LanternWise"_s);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lw_library_screenshots <output directory> [width height]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const int width = argc > 3 ? std::atoi(argv[2]) : 480;
    const int height = argc > 3 ? std::atoi(argv[3]) : 860;

    QQuickView view;
    AppHost host;
    host.arguments = QStringList{u"LanternWise"_s};
    host.view = &view;
    DesktopStartupSteps steps(TranslationSettings::instance(), defaultPreferencePaths());
    std::unique_ptr<Container> container = wait(bootstrapApp(host.arguments, steps));
    AppSettingsEffects effects(TranslationSettings::instance());
    container->setOverride(appSettingsEffectsProvider, &effects);
    ToastHomeMessages messages;
    SyncSettingsAccount account(*container->read(syncProvider), *container->read(statePreferencesProvider));
    LibraryStartup library(*container, account, nullptr, messages);
    wait(waitForInitialData(library.context().categories, library.context().prompts, std::chrono::milliseconds(5000)));
    seed(library.context().categories, library.context().prompts);
    // Not a first run: no welcome page over the library.
    processFlags().isFirstRun = false;

    RootView root(host, *container);
    view.resize(width, height);
    view.show();
    settle(1200);
    auto* page = view.rootObject()->findChild<QQuickItem*>(u"homePage"_s);
    auto* home = page ? qobject_cast<HomeController*>(page->property("home").value<QObject*>()) : nullptr;
    if (!home) {
        std::fprintf(stderr, "no home page\n");
        return 1;
    }
    SettingsNotifier& settings = *container->read(settingsProvider);
    int failures = 0;
    auto shot = [&](const QString& name) {
        settle(700);
        const QString path = out.filePath(name + u".png"_s);
        if (view.grabWindow().save(path))
            std::printf("%s\n", qPrintable(path));
        else
            ++failures;
    };
    for (const ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
        wait(settings.setThemeMode(mode));
        const QString suffix = u"-"_s + themeModeName(mode);
        home->selectHomeTab(0);
        home->showBottomBar();
        shot(u"home-prompts"_s + suffix);
        home->enterSelectMode(u"prompt-0"_s);
        home->selectItem(u"prompt-7"_s);
        home->selectItem(u"prompt-2"_s);
        shot(u"home-select"_s + suffix);
        home->exitSelectMode();
        home->enterReorderMode();
        shot(u"home-reorder"_s + suffix);
        home->cancelReorder();
        home->openTrashView();
        shot(u"home-trash"_s + suffix);
        home->clearPromptFilter();
        home->selectHomeTab(1);
        home->showBottomBar();
        shot(u"home-categories"_s + suffix);
        home->startNewCategory();
        shot(u"category-dialog"_s + suffix);
        if (auto* dialog = view.rootObject()->findChild<QQuickItem*>(u"categoryDialog"_s))
            QMetaObject::invokeMethod(dialog, "close", Q_ARG(QVariant, QVariant()));
        settle(500);
        // The sample library with every category: a window tall enough for all twelve.
        home->openSampleLibrary();
        const QSize size = view.size();
        view.resize(width, 1900);
        shot(u"sample-library"_s + suffix);
        if (auto* samples = view.rootObject()->findChild<QQuickItem*>(u"sampleLibraryPage"_s))
            QMetaObject::invokeMethod(samples, "close", Q_ARG(QVariant, QVariant(false)));
        view.resize(size);
        settle(500);
    }
    return failures == 0 ? 0 : 1;
}
