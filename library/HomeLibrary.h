// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/CategoriesState.h"
#include "data/state/PromptsState.h"
#include "library/rules/PreparedPrompts.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace lw {

// The library as the main page has it: the holders' last states (cheap copies: the lists
// are shared, so the look-ups stay valid between two publications), the prompts prepared
// for the lists, and the figures the page shows of them.
class HomeLibrary : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main page's controller makes its library.")
    Q_PROPERTY(bool promptsLoaded READ promptsLoaded NOTIFY loadChanged)
    Q_PROPERTY(bool categoriesLoaded READ categoriesLoaded NOTIFY loadChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadChanged)
    // Of the library alone: they change only when a holder publishes another library.
    // The filter chooser's entries: all prompts, each live category, the trash.
    Q_PROPERTY(QVariantList filterEntries READ filterEntries NOTIFY contentChanged)
    Q_PROPERTY(int liveCount READ liveCount NOTIFY contentChanged)
    Q_PROPERTY(int trashCount READ trashCount NOTIFY contentChanged)
    Q_PROPERTY(int liveCategoryCount READ liveCategoryCount NOTIFY contentChanged)
    Q_PROPERTY(QStringList livePromptIds READ livePromptIds NOTIFY contentChanged)

  public:
    explicit HomeLibrary(QObject* parent = nullptr);

    // Takes the holders' states; what changed of the prepared prompts.
    PreparedPrompts::Update set(CategoriesState categories, PromptsState prompts);

    [[nodiscard]] const PreparedPrompts& prepared() const { return m_prepared; }
    [[nodiscard]] const CategoriesState& categories() const { return m_categories; }
    [[nodiscard]] const PromptsState& prompts() const { return m_prompts; }

    [[nodiscard]] bool promptsLoaded() const { return m_prompts.loaded; }
    [[nodiscard]] bool categoriesLoaded() const { return m_categories.loaded; }
    [[nodiscard]] bool loaded() const { return promptsLoaded() && categoriesLoaded(); }
    [[nodiscard]] QString loadError() const;
    [[nodiscard]] QVariantList filterEntries() const { return m_filterEntries; }
    [[nodiscard]] int liveCount() const { return m_prepared.liveCount(); }
    [[nodiscard]] int trashCount() const { return m_prepared.trashCount(); }
    [[nodiscard]] int liveCategoryCount() const { return int(m_prepared.liveCategories().size()); }
    [[nodiscard]] QStringList livePromptIds() const { return m_prepared.allPromptIds(); }

    // The prompt or category of an id among all of them (trashed ones too), or none.
    [[nodiscard]] const PromptEntry* prompt(const QString& id) const { return m_prepared.find(id); }
    [[nodiscard]] const PromptCategory* category(const QString& id) const { return m_prepared.category(id); }
    [[nodiscard]] bool hasLivePrompt(const QString& id) const;
    [[nodiscard]] bool hasLiveCategory(const QString& id) const;

  Q_SIGNALS:
    void loadChanged();
    void contentChanged();

  private:
    [[nodiscard]] QVariantList buildFilterEntries() const;

    CategoriesState m_categories;
    PromptsState m_prompts;
    PreparedPrompts m_prepared;
    QVariantList m_filterEntries;
};

} // namespace lw
