// SPDX-License-Identifier: MIT
#pragma once

#include "library/rules/PromptListRules.h"
#include "library/rules/PromptQuery.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lw {

class AppTranslations;
class PreparedPrompts;

// The prompt list the main page shows (a PromptQuery over the prepared library) and what
// the page says about it: the search field's hint, the empty list's text, the filter.
class HomeQuery : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main page's controller makes its query.")
    Q_PROPERTY(QString hint READ hint NOTIFY hintChanged)
    // The empty list's text: "" while the list has items or is loading, else the key
    // of the text ("libraryNoItems", …); the filtered form is "libraryNoMatchingItemsIn".
    Q_PROPERTY(QString emptyTextKey READ emptyTextKey NOTIFY emptyTextKeyChanged)
    Q_PROPERTY(bool beforeSearchEmpty READ beforeSearchEmpty NOTIFY beforeSearchEmptyChanged)
    // Every prompt of the list before the search is collapsed.
    Q_PROPERTY(bool allCollapsed READ allCollapsed NOTIFY allCollapsedChanged)
    // The filter's place in the chooser: 0 all prompts, a category from 1, -1 the trash.
    Q_PROPERTY(int filterPosition READ filterPosition NOTIFY filterPositionChanged)
    Q_PROPERTY(QString filterCategoryName READ filterCategoryName NOTIFY filterCategoryNameChanged)
    // The search text the cards mark: that of the list they show, so while a search still
    // runs on its worker the last list keeps its marks.
    Q_PROPERTY(QString markText READ markText NOTIFY markTextChanged)

  public:
    // What the texts depend on besides the list.
    struct Context {
        PromptFilter filter;
        bool promptsLoaded = false;
        bool searchOpen = false;
        QString searchText;
    };

    explicit HomeQuery(const PreparedPrompts& library, QObject* parent = nullptr);

    // The prompts of `filter` now, and whether all of them are among `collapsedIds`.
    void refilter(const PromptFilter& filter, const QSet<QString>& collapsedIds);
    // The matches of `searchText` (as the search field has it) over the filtered list.
    void search(const QString& searchText) { m_query.search(searchText); }
    // Recomputes the texts, signalling those that changed.
    void update(const Context& context, const AppTranslations& texts);

    // A card's text with its links marked up, and whether it has any.
    Q_INVOKABLE [[nodiscard]] static QString linkText(const QString& text, const QString& linkCss);
    Q_INVOKABLE [[nodiscard]] static bool hasLink(const QString& text);

    [[nodiscard]] const QList<int>& beforeSearch() const { return m_query.beforeSearch(); }
    [[nodiscard]] const QList<int>& visible() const { return m_query.visible(); }
    // A search still running on its worker; its result comes with visibleChanged().
    [[nodiscard]] bool pending() const { return m_query.pending(); }
    // Lists of at least `count` prompts are searched on a worker thread.
    void setWorkerFrom(qsizetype count) { m_query.setWorkerFrom(count); }

    [[nodiscard]] QString hint() const { return m_hint; }
    [[nodiscard]] QString emptyTextKey() const { return m_emptyTextKey; }
    [[nodiscard]] bool beforeSearchEmpty() const { return m_beforeSearchEmpty; }
    [[nodiscard]] bool allCollapsed() const { return m_allCollapsed; }
    [[nodiscard]] int filterPosition() const { return m_filterPosition; }
    [[nodiscard]] QString filterCategoryName() const { return m_filterCategoryName; }
    [[nodiscard]] QString markText() const { return m_markText; }

  Q_SIGNALS:
    // A search's result came from its worker after the keystroke.
    void visibleChanged();
    void hintChanged();
    void emptyTextKeyChanged();
    void beforeSearchEmptyChanged();
    void allCollapsedChanged();
    void filterPositionChanged();
    void filterCategoryNameChanged();
    void markTextChanged();

  private:
    const PreparedPrompts& m_library;
    PromptQuery m_query;
    bool m_beforeSearchEmpty = true;
    bool m_allCollapsed = true;
    int m_filterPosition = 0;
    QString m_filterCategoryName;
    QString m_markText;
    QString m_hint;
    QString m_emptyTextKey;
};

} // namespace lw
