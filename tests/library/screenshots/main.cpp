// SPDX-License-Identifier: MIT
// Development tool: the real start-up and root view on the profile of the environment,
// filled with 50 prompts in 6 categories, and one PNG per state of the home page (prompts
// tab, categories tab, select mode, reorder mode, trash, category dialog, the sample
// library with every category), light and dark.
//   lw_library_screenshots <output directory> [width height]
#include "app/core/Providers.h"
#include "app/preferences/SettingsNotifier.h"
#include "app/settings/AppSettingsPlatform.h"
#include "app/startup/LibraryStartup.h"
#include "data/NowUtc.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "library/CategoryAppearance.h"
#include "tests/support/ScreenshotSession.h"

#include <QGuiApplication>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using namespace lw::screenshots;

namespace {

// Fills the library through the holders' own actions, opens the real root view on it and
// photographs the home page state by state, once per theme. The start-up objects come first and
// their initial load is awaited, then seed() writes the rows, and then the view is shown on a
// finished library. Each pass through the theme loop drives the controller into a state, takes the
// picture and undoes the state again, because the next picture and the next theme start from what
// is left behind.
void seed(CategoriesProvider& categories, PromptsProvider& prompts) {
    const QStringList names{u"Writing"_s,   u"Coding"_s,   u"Research"_s,
                            u"Marketing"_s, u"Learning"_s, u"Personal"_s};
    const QStringList topics{u"Summarise"_s, u"Proofread"_s,  u"Explain"_s, u"Outline"_s, u"Translate"_s,
                             u"Review"_s,    u"Brainstorm"_s, u"Rewrite"_s, u"Compare"_s};
    QList<PromptCategory> list;
    for (int c = 0; c < names.size(); ++c) {
        const QString id = u"category-"_s + QString::number(c);
        // The palette index wraps, so a palette of any length above zero will do. The icon index
        // does not: the sixth category takes entry 20, so at least 21 icons are needed.
        list.append(PromptCategory{id, id, names[c], categoryPalette()[(c * 3) % categoryPalette().size()],
                                   categoryIcons()[c * 4], std::nullopt});
    }
    // Stored before the prompts, which refer to these categories by id.
    wait(categories.dispatch(UpsertCategoriesAction{list, false, true}));
    QList<PromptEntry> entries;
    const DateTime now = nowUtc();
    for (int i = 0; i < 50; ++i) {
        const QString id = u"prompt-"_s + QString::number(i);
        // For i = 10 this gives topic 1 and category 4: "Proofread learning notes 10". The pairs
        // of 9 topics and 6 names repeat after 18 prompts, so the number keeps the titles apart.
        const QString title = topics[i % topics.size()] + u" "_s + names[i % names.size()].toLower() +
                              u" notes "_s + QString::number(i);
        // Spread in turn over the categories: with 50 prompts the first two get 9 and the other
        // four 8.
        entries.append(PromptEntry{
            id, id, title,
            u"You are a careful assistant. "_s + title +
                u" for {{audience:text}} in {{count:number:3}} short paragraphs, keeping the tone friendly."_s,
            u"category-"_s + QString::number(i % names.size()), now, std::nullopt});
    }
    wait(prompts.dispatch(SavePromptsAction{entries, false, true, true}));
    // The trash action judges the holder's rows: wait until the saved ones have arrived.
    while (prompts.state().prompts.size() < entries.size())
        settle(20);
    // One prompt each from categories 3, 4 and 5; 47 stay live.
    const QSet<QString> trashed{u"prompt-3"_s, u"prompt-10"_s, u"prompt-17"_s};
    // The predicate carries its own copy of the set, so it does not depend on this function's
    // local.
    wait(prompts.dispatch(
        TrashPromptsAction{[trashed](const PromptEntry& p) { return trashed.contains(p.id); }, now}));
}

} // namespace

// Ends with 2 when the session cannot be used, with 1 when no root view came up, and otherwise
// with the session's own result.
int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    // Set before the session and the start-up objects exist, since Qt derives per-application
    // locations from this name.
    QGuiApplication::setApplicationName(u"LanternWise"_s);
    ScreenshotSession session(argc, argv, "lw_library_screenshots");
    if (!session.usable())
        return 2;
    QQuickView& view = session.view;
    Container& container = *session.container;
    SyncSettingsAccount account(*container.read(syncProvider), *container.read(statePreferencesProvider));
    LibraryStartup library(container, account, nullptr, session.messages);
    // Waits at most five seconds for the first load, so that seeding starts from lists that had
    // their chance to arrive.
    wait(waitForInitialData(library.context().categories, library.context().prompts,
                            std::chrono::milliseconds(5000)));
    seed(library.context().categories, library.context().prompts);
    HomeController* home = session.showRootView();
    if (!home)
        return 1;
    SettingsNotifier& settings = *container.read(settingsProvider);
    auto shot = [&](const QString& name) { session.shot(name); };
    for (const ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
        wait(settings.setThemeMode(mode));
        const QString suffix = u"-"_s + themeModeName(mode);
        home->selectHomeTab(0);
        home->bars()->showBottom();
        shot(u"home-prompts"_s + suffix);
        // Live prompts, picked out of list order; numbers 3, 10 and 17 would be missing here
        // because they are in the trash.
        home->enterSelectMode(u"prompt-0"_s);
        home->selectItem(u"prompt-7"_s);
        home->selectItem(u"prompt-2"_s);
        shot(u"home-select"_s + suffix);
        home->exitSelectMode();
        home->enterReorderMode();
        shot(u"home-reorder"_s + suffix);
        // Cancelled and not finished, so the second theme shows the same order as the first.
        home->cancelReorder();
        home->openTrashView();
        shot(u"home-trash"_s + suffix);
        // Leaves the trash view, which would otherwise still be there when the next pass returns
        // to the prompts tab.
        home->clearPromptFilter();
        home->selectHomeTab(1);
        home->bars()->showBottom();
        shot(u"home-categories"_s + suffix);
        home->actions()->startNewCategory();
        shot(u"category-dialog"_s + suffix);
        // The dialog is found by its object name and closed through its QML function. Such a
        // function takes QVariant arguments, so the empty result has to be wrapped in one for the
        // call to match.
        if (auto* dialog = view.rootObject()->findChild<QQuickItem*>(u"categoryDialog"_s))
            QMetaObject::invokeMethod(dialog, "close", Q_ARG(QVariant, QVariant()));
        settle(500);
        // The sample library with every category: a window tall enough for all twelve.
        home->actions()->openSampleLibrary();
        // Kept to undo the tall window below; the dark pass needs the same size as the light one.
        const QSize size = view.size();
        view.resize(session.width(), 1900);
        shot(u"sample-library"_s + suffix);
        if (auto* samples = view.rootObject()->findChild<QQuickItem*>(u"sampleLibraryPage"_s))
            QMetaObject::invokeMethod(samples, "close", Q_ARG(QVariant, QVariant(false)));
        view.resize(size);
        // Gives the closed page and the restored size time to settle before the next theme is set.
        settle(500);
    }
    return session.finish();
}
