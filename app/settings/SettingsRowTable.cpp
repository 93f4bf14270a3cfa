// SPDX-License-Identifier: MIT
// The settings page's one table of rows: each row's section, key, kind, texts, what else it
// shows and what a tap on it (or a move of its switch) does.
#include "app/settings/SettingsRowTable.h"

#include "app/preferences/SettingsNotifier.h"
#include "app/settings/SettingsPageController.h"
#include "app/settings/SettingsRows.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/LeftToRight.h"
#include "i18n/sections/SettingsTexts.h"

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Drives the settings page from static data: sections() joins the section list to rowTable() by
// section key, and rowOf() finds the entry for a row key. Entries hold pointers to text getters,
// and for switches to a settings field and its setter, plus callbacks that receive the page as an
// argument. The table therefore holds no settings and no translated text, and a rebuild picks up a
// new language or value. Fills show the stored state, while taps that step a value start from
// rowValue(), which prefers a store still under way.
const QList<SettingsSectionDescription>& settingsSections() {
    // Built once, on the first call. The order here is the order of the sections on the page, and
    // each key must match the section text used in the row table.
    static const QList<SettingsSectionDescription> sections{
        {u"account"_s, &SettingsGroupTexts::account},         {u"prompts"_s, &SettingsGroupTexts::prompts},
        {u"backup"_s, &SettingsGroupTexts::backupRestore},    {u"colorsUi"_s, &SettingsGroupTexts::colorsUi},
        {u"appearance"_s, &SettingsGroupTexts::appearance},   {u"hotkeys"_s, &SettingsGroupTexts::hotkeys},
        {u"application"_s, &SettingsGroupTexts::application},
    };
    return sections;
}

namespace {

using Page = SettingsPageController;
using Row = SettingsRowDescription;

// A plain row whose tap runs `activate`.
Row plainRow(QString section, QString key, int glyph, QString (SettingsTexts::*title)() const,
             void (*activate)(Page&, const Row&), SettingsRowShown shown = SettingsRowShown::Always,
             QString (SettingsTexts::*subtitle)() const = nullptr) {
    // Designated initializers must follow the order in which the struct declares its fields. No
    // fill is set, so the title and subtitle getters alone provide the row's texts.
    return {.section = std::move(section),
            .key = std::move(key),
            .kind = u"plain"_s,
            .shown = shown,
            .glyph = glyph,
            .title = title,
            .subtitle = subtitle,
            .activate = activate};
}

} // namespace

// Being a member of the page, this function gives its lambdas access to the page's private state
// and methods. The list is static, so references and pointers to its entries stay valid between
// calls.
const QList<SettingsRowDescription>& SettingsPageController::rowTable() {
    using Shown = SettingsRowShown;
    using T = SettingsTexts;
    // A switch row: its value in the settings, a tap flips it, a move stores it.
    const auto switchRow = [](QString section, QString key, int glyph, Shown shown,
                              QString (T::*title)() const, bool SettingsState::*value,
                              QCoro::Task<void> (SettingsNotifier::*store)(bool)) {
        // The lambdas capture nothing and find the setting through the row they are given, so the
        // same code serves every switch. The store pointer may be null, as in the autostart row,
        // and must be tested before it is called through.
        return Row{.section = std::move(section),
                   .key = std::move(key),
                   .kind = u"switch"_s,
                   .shown = shown,
                   .glyph = glyph,
                   .title = title,
                   .fill = [](const Page& page, const Row& row,
                              QVariantMap& shown) { shown.insert(u"value"_s, page.state().*row.value); },
                   .activate =
                       [](Page& page, const Row& row) {
                           // Goes through the row's own moved callback, so a tap and a moved
                           // switch share one path. If the state says off and a first tap is still
                           // storing on, a second tap reads on here and asks for off; read from
                           // the state, it would ask for on again.
                           row.moved(page, row, !page.rowValue(row.key, page.state().*row.value).toBool());
                       },
                   .moved = [](Page& page, const Row& row, bool value) { page.storeSwitch(row, value); },
                   .value = value,
                   .store = store};
    };
    // Row keys must be unique across all sections, because rowOf() searches by key alone and stops
    // at the first match.
    static const QList<Row> rows{
        {.section = u"account"_s,
         .key = u"account"_s,
         .kind = u"account"_s,
         .shown = Shown::SyncConfigured,
         .glyph = 0xE7FD,
         .fill = [](const Page& page, const Row&, QVariantMap& shown) { page.fillAccountRow(shown); },
         .activate = [](Page& page, const Row&) { page.accountRowTapped(); }},
        {.section = u"account"_s,
         .key = u"sync"_s,
         .kind = u"sync"_s,
         .fill = [](const Page& page, const Row&, QVariantMap& shown) { page.fillSyncRow(shown); },
         .activate = [](Page& page, const Row&) { page.start(page.syncNowFromSettings()); }},

        switchRow(u"prompts"_s, u"rememberInputs"_s, 0xE890, Shown::Always, &T::rememberInputs,
                  &SettingsState::rememberInputs, &SettingsNotifier::setRememberInputs),
        switchRow(u"prompts"_s, u"newOnTop"_s, 0xE25A, Shown::Always, &T::newItemsAtTop,
                  &SettingsState::newOnTop, &SettingsNotifier::setNewOnTop),
        switchRow(u"prompts"_s, u"expandDef"_s, 0xE5D7, Shown::Always, &T::expandByDefault,
                  &SettingsState::expandDef, &SettingsNotifier::setExpandDef),
        plainRow(u"prompts"_s, u"samplePrompts"_s, 0xE02F, &T::samplePrompts,
                 [](Page& page, const Row&) { page.start(page.openSampleLibrary()); }),

        plainRow(
            u"backup"_s, u"exportData"_s, 0xE2C6, &T::exportData,
            [](Page& page, const Row&) { Q_EMIT page.exportRequested(); }, Shown::DataTransfer,
            &T::exportDataHint),
        plainRow(
            u"backup"_s, u"importData"_s, 0xE2C4, &T::importData,
            [](Page& page, const Row&) { Q_EMIT page.importRequested(); }, Shown::DataTransfer,
            &T::importDataHint),
        {.section = u"backup"_s,
         .key = u"deleteAllData"_s,
         .kind = u"plain"_s,
         .glyph = 0xE92B,
         .fill =
             [](const Page& page, const Row&, QVariantMap& shown) {
                 // This title belongs to the account texts, and the title field can point only to
                 // SettingsTexts getters, so the fill supplies it.
                 shown.insert(u"title"_s, page.tr().account().deleteAllData());
                 shown.insert(u"danger"_s, true);
             },
         .activate = [](Page& page, const Row&) { page.start(page.deleteAllData()); }},

        {.section = u"colorsUi"_s,
         .key = u"language"_s,
         .kind = u"plain"_s,
         .glyph = 0xE894,
         .title = &T::language,
         .fill = [](const Page& page, const Row&,
                    QVariantMap& shown) { shown.insert(u"subtitle"_s, page.languageLabel()); },
         .activate =
             [](Page& page, const Row&) {
                 // The names are requested before the signal, so the dialog's controller is
                 // prepared when the view reacts.
                 page.m_languageDialog->loadNames();
                 Q_EMIT page.languageDialogRequested();
             }},
        {.section = u"colorsUi"_s,
         .key = kThemeRowKey,
         .kind = u"theme"_s,
         .glyph = 0xE3AB,
         .title = &T::theme,
         .fill =
             [](const Page& page, const Row&, QVariantMap& shown) {
                 // Shows the mode in the state, which can lag behind a tap whose store has not
                 // ended.
                 shown.insert(u"subtitle"_s,
                              themeModeLabel(page.tr().settings().themeMode(), page.state().themeMode));
             },
         .activate =
             [](Page& page, const Row& row) {
                 // The mode travels as an int inside a QVariant and is cast back here. Two quick
                 // taps advance two steps, since the second starts from the mode the first is
                 // still storing.
                 const auto current =
                     static_cast<ThemeMode>(page.rowValue(row.key, int(page.state().themeMode)).toInt());
                 page.start(page.themeModeChosen(nextThemeMode(current)));
             }},
        {.section = u"colorsUi"_s,
         .key = u"accentColor"_s,
         .kind = u"accent"_s,
         .glyph = 0xE40A,
         .title = &T::accentColor,
         .fill =
             [](const Page& page, const Row&, QVariantMap& shown) {
                 shown.insert(u"subtitle"_s,
                              accentColorLabel(page.tr().settings().themeColor(), page.state().primaryColor));
             },
         .activate =
             [](Page& page, const Row&) {
                 // The controller is opened first, so the view shows a dialog whose state is
                 // already set up.
                 page.m_accentDialog->open();
                 Q_EMIT page.accentDialogRequested();
             }},

        {.section = u"appearance"_s,
         .key = kPositionRowKey,
         .kind = u"side"_s,
         .shown = Shown::Desktop,
         .glyph = 0xE5DC,
         .title = &T::position,
         .fill =
             [](const Page& page, const Row&, QVariantMap& shown) {
                 // Read once for the text, the value and the arrow, so the three cannot disagree.
                 const bool right = page.state().windowOnRight;
                 shown.insert(u"subtitle"_s, page.tr().settings().windowSide().label(right));
                 shown.insert(u"value"_s, right);
                 // The arrow points to the side the window is on.
                 shown.insert(u"glyph"_s, right ? 0xE5DD : 0xE5DC);
             },
         .activate =
             [](Page& page, const Row& row) {
                 // True means right. With the window on the left, a first tap asks for right; a
                 // second tap during that store reads right and asks for left.
                 page.chooseWindowSide(!page.rowValue(row.key, page.state().windowOnRight).toBool());
             },
         .moved = [](Page& page, const Row&, bool right) { page.chooseWindowSide(right); }},
        switchRow(u"appearance"_s, u"slideAnimation"_s, 0xE71C, Shown::Desktop, &T::animateSliding,
                  &SettingsState::slideAnimation, &SettingsNotifier::setSlideAnimation),
        switchRow(u"appearance"_s, u"edgeTrigger"_s, 0xE949, Shown::Desktop, &T::showAtScreenEdge,
                  &SettingsState::edgeTrigger, &SettingsNotifier::setEdgeTrigger),
        switchRow(u"appearance"_s, u"hideTopBarOnScroll"_s, 0xE5CE, Shown::Always, &T::hideTopBar,
                  &SettingsState::hideTopBarOnScroll, &SettingsNotifier::setHideTopBarOnScroll),
        switchRow(u"appearance"_s, u"hideBottomBarOnScroll"_s, 0xE5CF, Shown::Always, &T::hideBottomBar,
                  &SettingsState::hideBottomBarOnScroll, &SettingsNotifier::setHideBottomBarOnScroll),

        {.section = u"hotkeys"_s,
         .key = u"hotkey"_s,
         .kind = u"hotkey"_s,
         .shown = Shown::Desktop,
         .glyph = 0xE312,
         .title = &T::showApp,
         .activate =
             [](Page& page, const Row&) {
                 // Passes the hotkey in effect, not the raw setting, so the recorder gets the
                 // default when the stored text is missing or broken.
                 Q_EMIT page.hotkeyRecorderRequested(page.tr().settings().showApp(), page.hotkeyText());
             }},

        switchRow(u"application"_s, u"autostart"_s, 0xE8AC, Shown::Desktop, &T::startAutomatically,
                  &SettingsState::autostart, nullptr),
        plainRow(u"application"_s, u"sendFeedback"_s, 0xE87F, &T::sendFeedback,
                 [](Page& page, const Row&) { page.start(page.openPage(page.feedbackUrl())); }),
        plainRow(
            u"application"_s, u"homepage"_s, 0xE88A, &T::homepage,
            [](Page& page, const Row&) { page.start(page.openPage(QUrl(QStringLiteral(LW_PRODUCT_URL)))); }),
        {.section = u"application"_s,
         .key = u"about"_s,
         .kind = u"plain"_s,
         .glyph = 0xE88E,
         .title = &T::about,
         .fill =
             [](const Page& page, const Row&, QVariantMap& shown) {
                 // The isolation keeps the version's digits and dots in order inside a
                 // right-to-left text.
                 shown.insert(u"subtitle"_s, leftToRightIsolated(page.m_context->platform.appVersion()));
             },
         .activate = [](Page& page, const Row&) { Q_EMIT page.aboutRequested(); }},
    };
    return rows;
}

// Finds a row's entry by a linear scan of the table. The pointer leads into the static list, so
// the caller may keep it but does not own it, and must check for null before using a callback.
const SettingsRowDescription* SettingsPageController::rowOf(const QString& key) {
    for (const SettingsRowDescription& row : rowTable()) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

} // namespace lw
