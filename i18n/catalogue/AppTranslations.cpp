// SPDX-License-Identifier: MIT
#include "i18n/catalogue/AppTranslations.h"

#include "i18n/sections/AboutTexts.h"
#include "i18n/sections/AccountTexts.h"
#include "i18n/sections/AiServiceTexts.h"
#include "i18n/sections/CommonTexts.h"
#include "i18n/sections/ConfirmTexts.h"
#include "i18n/sections/EditorTexts.h"
#include "i18n/sections/ErrorTexts.h"
#include "i18n/sections/HomeTexts.h"
#include "i18n/sections/InputFieldTexts.h"
#include "i18n/sections/SampleLibraryTexts.h"
#include "i18n/sections/SettingsTexts.h"
#include "i18n/sections/ToastTexts.h"
#include "i18n/sections/TrashTexts.h"
#include "i18n/sections/WelcomeTexts.h"

#include "engine/log/Logger.h"

#include <QMutex>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Looks up interface texts by key and fills in their arguments. node() does each lookup, in the
// order overrides, the locale's own catalogue, English; text() and plural() turn the node found
// into a string, and format() builds on text(). A key found nowhere comes back as the text itself.
// The section accessors at the end build their section on first use, through this helper, and
// return the same object from then on. The accessors are const yet can fill a slot, since
// constness stops at the pointer to Sections.
template <typename Section> const Section& lazy(std::unique_ptr<Section>& slot, const AppTranslations& root) {
    if (!slot) {
        slot = std::make_unique<Section>(root);
    }
    return *slot;
}

// Reads the form unchecked, so call it only with one that has a value.
QString fill(const std::optional<QString>& form, const MessageArguments& arguments) {
    return formatMessage(*form, arguments);
}

// A key that no catalogue holds, not even the English one (a typo in a page, or a text a page
// asks for before it was written): the page shows the key, so that the place is visible instead
// of blank, and the log names it once per process.
QString unknownKey(const QString& key) {
    // Static, so the record is shared by all AppTranslations objects and threads; a new object
    // after a language change does not log the same key again.
    static QMutex mutex;
    static QSet<QString> reported;
    bool first = false;
    {
        // The lock covers only the set. It is released before the logging below, so a slow logger
        // holds up no other lookup.
        const QMutexLocker lock(&mutex);
        first = !reported.contains(key);
        if (first)
            reported.insert(key);
    }
    if (first) {
        static const Logger logger{u"TranslationSettings"_s};
        logger.warning(u"Unknown translation key, showing the key instead: "_s + key);
    }
    return key;
}

} // namespace

struct AppTranslations::Sections {
    // Sections without a class of their own use the plain TranslationSection.
    std::unique_ptr<TranslationSection> promptList, categoryList, categoryDialog, signIn, colorPicker,
        themeColorDialog, hotkey, tray, languageDialog, deleteData;
    std::unique_ptr<SettingsTexts> settings;
    std::unique_ptr<AccountTexts> account;
    std::unique_ptr<WelcomeTexts> welcome;
    std::unique_ptr<SampleLibraryTexts> sampleLibrary;
    std::unique_ptr<EditorTexts> editor;
    std::unique_ptr<ToastTexts> toast;
    std::unique_ptr<ConfirmTexts> confirm;
    std::unique_ptr<InputFieldTexts> inputField;
    std::unique_ptr<TrashTexts> trash;
    std::unique_ptr<CommonTexts> common;
    std::unique_ptr<ErrorTexts> error;
    std::unique_ptr<HomeTexts> home;
    std::unique_ptr<AboutTexts> about;
    std::unique_ptr<AiServiceTexts> aiService;
};

// Either catalogue may be null; the body replaces a null one, so the lookups can use both pointers
// unchecked.
AppTranslations::AppTranslations(AppLocale locale, std::shared_ptr<const TranslationCatalog> texts,
                                 std::shared_ptr<const TranslationCatalog> english,
                                 std::optional<PluralResolver> cardinalResolver,
                                 TranslationOverrides overrides)
    : m_meta{locale, std::move(overrides), std::move(cardinalResolver)}, m_texts(std::move(texts)),
      m_english(std::move(english)), m_sections(std::make_unique<Sections>()) {
    // Must come before the English fallback, which copies this pointer: with both null, both end
    // up at the same empty catalogue and every key outside the overrides is unknown.
    if (!m_texts) {
        m_texts = std::make_shared<TranslationCatalog>();
    }
    if (!m_english) {
        m_english = m_texts;
    }
}

// Defaulted here, where Sections is a complete type and its members can be destroyed.
AppTranslations::~AppTranslations() = default;

// Returns a pointer into the overrides or a catalogue, not a copy, so it must not outlive them;
// null when no source has the key. The choice is made per key: a locale that lacks one text takes
// just that one from English.
const TranslationNode* AppTranslations::node(const QString& key) const {
    if (const auto found = m_meta.overrides.constFind(key); found != m_meta.overrides.constEnd()) {
        return &*found;
    }
    if (const auto* own = m_texts->find(key)) {
        return own;
    }
    return m_english->find(key);
}

QString AppTranslations::text(const QString& key) const {
    const TranslationNode* found = node(key);
    if (found == nullptr) {
        return unknownKey(key);
    }
    if (const auto* plain = std::get_if<QString>(found)) {
        return *plain;
    }
    // A key with plural forms, read without a count, gives its "other" form, or an empty text if
    // it has none. The key is not shown here, as it does exist.
    return std::get<PluralForms>(*found).other.value_or(QString());
}

// Goes through text(), so a plural key is formatted in its "other" form; use plural() where a
// count should choose.
QString AppTranslations::format(const QString& key, const MessageArguments& arguments) const {
    return formatMessage(text(key), arguments);
}

// A resolver given to the constructor wins over the rule for the locale's language.
PluralResolver AppTranslations::pluralResolver() const {
    if (m_meta.cardinalResolver) {
        return *m_meta.cardinalResolver;
    }
    return pluralResolverFor(languageCode(m_meta.locale));
}

QString AppTranslations::plural(const QString& key, qint64 count, const MessageArguments& arguments) const {
    const TranslationNode* found = node(key);
    if (found == nullptr) {
        return unknownKey(key);
    }
    MessageArguments filled = arguments;
    // Set on a copy, so the caller's arguments stay as they were. Texts can name the number as
    // "count" without the caller passing it.
    filled.insert(u"count"_s, countText(count));
    // A plain text has no forms to choose from; the count only fills its placeholder.
    if (const auto* plain = std::get_if<QString>(found)) {
        return formatMessage(*plain, filled);
    }
    const auto& source = std::get<PluralForms>(*found);
    PluralForms forms;
    // Every form present is filled before the choice, because the resolver returns a finished
    // text. Missing forms stay empty instead of becoming empty strings, so the resolver can tell
    // them apart: a source with only "one" and "other" hands over exactly these two.
    for (auto [from, to] : {std::pair{&source.zero, &forms.zero}, std::pair{&source.one, &forms.one},
                            std::pair{&source.two, &forms.two}, std::pair{&source.few, &forms.few},
                            std::pair{&source.many, &forms.many}, std::pair{&source.other, &forms.other}}) {
        if (from->has_value()) {
            *to = fill(*from, filled);
        }
    }
    // The count chooses the form by the language's rule. This is the raw number, while the text
    // shows the result of countText().
    return pluralResolver()(count, forms);
}

QString AppTranslations::ownLanguageName() const {
    const QString name = text(u"ownLanguageName"_s);
    // The own name must never read as English for another locale, even when the
    // locale's file could not be read.
    if (!m_texts->contains(u"ownLanguageName"_s) || name.isEmpty()) {
        return builtInLanguageName(m_meta.locale);
    }
    return name;
}

QString AppTranslations::appName() const {
    return text(u"appName"_s);
}

// This and the accessors below return references to objects this one owns; they end with it, so a
// page must not keep one beyond that.
const SettingsTexts& AppTranslations::settings() const {
    return lazy(m_sections->settings, *this);
}
const AccountTexts& AppTranslations::account() const {
    return lazy(m_sections->account, *this);
}
const SampleLibraryTexts& AppTranslations::sampleLibrary() const {
    return lazy(m_sections->sampleLibrary, *this);
}
const WelcomeTexts& AppTranslations::welcome() const {
    return lazy(m_sections->welcome, *this);
}
const EditorTexts& AppTranslations::editor() const {
    return lazy(m_sections->editor, *this);
}
const ToastTexts& AppTranslations::toast() const {
    return lazy(m_sections->toast, *this);
}
const ConfirmTexts& AppTranslations::confirm() const {
    return lazy(m_sections->confirm, *this);
}
const InputFieldTexts& AppTranslations::inputField() const {
    return lazy(m_sections->inputField, *this);
}
const TrashTexts& AppTranslations::trash() const {
    return lazy(m_sections->trash, *this);
}
const CommonTexts& AppTranslations::common() const {
    return lazy(m_sections->common, *this);
}
const ErrorTexts& AppTranslations::error() const {
    return lazy(m_sections->error, *this);
}
// The sections of the plain type all share one C++ type, so the compiler does not notice an
// accessor that names another one's slot. Check the slot by eye when adding one.
const TranslationSection& AppTranslations::promptList() const {
    return lazy(m_sections->promptList, *this);
}
const HomeTexts& AppTranslations::home() const {
    return lazy(m_sections->home, *this);
}
const TranslationSection& AppTranslations::categoryList() const {
    return lazy(m_sections->categoryList, *this);
}
const AboutTexts& AppTranslations::about() const {
    return lazy(m_sections->about, *this);
}
const TranslationSection& AppTranslations::categoryDialog() const {
    return lazy(m_sections->categoryDialog, *this);
}
const TranslationSection& AppTranslations::signIn() const {
    return lazy(m_sections->signIn, *this);
}
const AiServiceTexts& AppTranslations::aiService() const {
    return lazy(m_sections->aiService, *this);
}
const TranslationSection& AppTranslations::colorPicker() const {
    return lazy(m_sections->colorPicker, *this);
}
const TranslationSection& AppTranslations::themeColorDialog() const {
    return lazy(m_sections->themeColorDialog, *this);
}
const TranslationSection& AppTranslations::hotkey() const {
    return lazy(m_sections->hotkey, *this);
}
const TranslationSection& AppTranslations::tray() const {
    return lazy(m_sections->tray, *this);
}
const TranslationSection& AppTranslations::languageDialog() const {
    return lazy(m_sections->languageDialog, *this);
}
// A new section needs both a slot in Sections and an accessor like this one; nothing is built
// until the accessor is first called.
const TranslationSection& AppTranslations::deleteData() const {
    return lazy(m_sections->deleteData, *this);
}

} // namespace lw
