// SPDX-License-Identifier: MIT
#include "library/CategoryDialogController.h"

#include "data/state/CategoriesProvider.h"
#include "engine/ServiceRegistry.h"
#include "engine/text/IdGenerator.h"
#include "i18n/catalogue/AppTranslations.h"
#include "library/CategoryAppearance.h"
#include "library/LibraryContext.h"
#include "library/UiTask.h"

#include <QPointer>
#include <QQmlEngine>

#include <algorithm>
#include <stdexcept>

namespace lw {

using namespace Qt::Literals::StringLiterals;

// Holds the draft of one category (name, colour, icon) while its dialog is open and writes it
// through the library context. Setting the category id fills the draft from the stored category or
// from the defaults, and the setters change the draft alone. save() runs saveTask(), which
// dispatches one upsert and yields the written id for saved(). The properties that can change
// share the one changed() signal, so a single emit refreshes them together.
CategoryDialogController::CategoryDialogController(QObject* parent)
    : QObject(parent), m_newId(idGenerator().v4()), m_color(kDefaultCategoryColor),
      m_icon(kDefaultCategoryIcon) {}

CategoryDialogController::CategoryDialogController(LibraryContext& context, QObject* parent)
    : CategoryDialogController(parent) {
    m_context = &context;
}

void CategoryDialogController::classBegin() {
    m_context = ServiceRegistry::findFor<LibraryContext>(qmlEngine(this), u"The category dialog"_s,
                                                         u"the library's context"_s);
}

void CategoryDialogController::setCategoryId(const QString& id) {
    // Cleared first, so that an id which matches nothing leaves a new category with the defaults
    // instead of the one edited before.
    m_edited.reset();
    if (m_context && !id.isEmpty()) {
        for (const PromptCategory& c : m_context->categories.state().categories) {
            if (c.id == id) {
                // A copy: saveTask() compares the draft with the values as they were loaded, even
                // if the holder has changed since.
                m_edited = c;
                break;
            }
        }
    }
    m_name = m_edited ? m_edited->name : QString();
    m_color = m_edited ? m_edited->color : kDefaultCategoryColor;
    m_icon = m_edited ? m_edited->icon : kDefaultCategoryIcon;
    Q_EMIT changed();
}

void CategoryDialogController::setName(const QString& name) {
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void CategoryDialogController::setSelectedColor(qint64 color) {
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT changed();
}

void CategoryDialogController::setSelectedIcon(qint64 icon) {
    if (icon == m_icon)
        return;
    m_icon = icon;
    Q_EMIT changed();
}

QVariantList CategoryDialogController::palette() const {
    QVariantList list;
    for (qint64 value : categoryPalette())
        list.append(QVariantMap{{u"value"_s, value}, {u"color"_s, colorFromRgb(value)}});
    return list;
}

QVariantList CategoryDialogController::icons() const {
    QVariantList list;
    for (qint64 value : categoryIcons())
        list.append(QVariantMap{{u"value"_s, value}, {u"glyph"_s, categoryIconGlyph(value)}});
    return list;
}

int CategoryDialogController::gridWidth(double bodyWidth) {
    // The cast drops the part cell: a body of 300 leaves 268, 268 / 44 is 6.09, so 6 cells and a
    // width of 264. The max() keeps a negative body width from giving a negative grid.
    const int cells = std::max(0, int((bodyWidth - 32) / 44));
    return cells * 44;
}

void CategoryDialogController::save() {
    if (!m_context)
        return;
    QPointer<CategoryDialogController> self(this);
    // The pointer goes in as a parameter because a coroutine keeps its parameters in its own
    // frame, while a capture would end with the lambda object.
    runUiTask(QPointer<QObject>(this), m_log, m_context->messages,
              [](QPointer<CategoryDialogController> dialog) -> QCoro::Task<> {
                  if (!dialog)
                      co_return;
                  const std::optional<QString> id = co_await dialog->saveTask();
                  if (dialog && id)
                      Q_EMIT dialog->saved(*id);
              }(self));
}

QCoro::Task<std::optional<QString>> CategoryDialogController::saveTask() {
    QPointer<CategoryDialogController> self(this);
    const QString name = m_name.trimmed();
    if (name.isEmpty() || m_saving)
        co_return std::nullopt;
    // Decided before the write, since the draft may be gone after it. The trimmed name is
    // compared, so spaces typed around an unchanged name do not count as an edit.
    const bool unlinks = m_edited && m_edited->originId.startsWith(u"sample:"_s) &&
                         (name != m_edited->name || m_color != m_edited->color || m_icon != m_edited->icon);
    PromptCategory category;
    if (m_edited) {
        PromptCategoryChanges changes;
        changes.name = name;
        changes.color = m_color;
        changes.icon = m_icon;
        category = promptCategoryCopyWith(*m_edited, changes);
    } else {
        category = PromptCategory{m_newId, m_newId, name, m_color, m_icon, std::nullopt};
    }
    // Raised before the await, so that a second call during the write returns at the check at the
    // top.
    m_saving = true;
    Q_EMIT changed();
    // The context outlives the dialog, which may close while the write runs.
    LibraryContext& context = *m_context;
    UpsertCategoryAction action{category, context.environment.newOnTop(), false};
    try {
        co_await context.categories.dispatch(std::move(action));
    } catch (...) {
        // Lowered on failure too, or the open dialog could never save again; the rethrow leaves
        // the reporting to save()'s runUiTask().
        if (self) {
            m_saving = false;
            Q_EMIT changed();
        }
        throw;
    }
    // Uses only locals and the context, so the toast appears even when the dialog closed during
    // the write.
    if (unlinks)
        context.messages.showToast(context.texts().text(u"categoryDialogUnlinked"_s));
    if (!self)
        co_return std::nullopt;
    m_saving = false;
    Q_EMIT changed();
    co_return category.id;
}

} // namespace lw
