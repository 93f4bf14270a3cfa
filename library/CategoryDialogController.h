// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "engine/log/Logger.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lw {

struct LibraryContext;

// The category dialog: name, icon and colour of a new or an edited category, and the
// save. The dialog page creates one with the id of the category to edit ("" for new).
class CategoryDialogController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(bool nameBlank READ nameBlank NOTIFY changed)
    Q_PROPERTY(qint64 selectedColor READ selectedColor WRITE setSelectedColor NOTIFY changed)
    Q_PROPERTY(qint64 selectedIcon READ selectedIcon WRITE setSelectedIcon NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QVariantList palette READ palette CONSTANT)
    Q_PROPERTY(QVariantList icons READ icons CONSTANT)

  public:
    // QML's: takes the library's context from its engine's ServiceRegistry as QML begins
    // to build it; without one it does nothing (and says so).
    explicit CategoryDialogController(QObject* parent = nullptr);
    explicit CategoryDialogController(LibraryContext& context, QObject* parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    [[nodiscard]] QString categoryId() const { return m_edited ? m_edited->id : QString(); }
    // Loads the category to edit from the holder; "" starts a new one.
    void setCategoryId(const QString& id);
    [[nodiscard]] bool editing() const { return m_edited.has_value(); }
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString& name);
    [[nodiscard]] bool nameBlank() const { return m_name.trimmed().isEmpty(); }
    [[nodiscard]] qint64 selectedColor() const { return m_color; }
    void setSelectedColor(qint64 color);
    [[nodiscard]] qint64 selectedIcon() const { return m_icon; }
    void setSelectedIcon(qint64 icon);
    [[nodiscard]] bool saving() const { return m_saving; }
    // {value, color} per swatch and {value, glyph} per icon, in grid order.
    [[nodiscard]] QVariantList palette() const;
    [[nodiscard]] QVariantList icons() const;

    // The save button; a second press while the first save runs does nothing, so one
    // category is written. Failures are logged and shown; the dialog stays open.
    Q_INVOKABLE void save();
    QCoro::Task<std::optional<QString>> saveTask();

    // The content width of the grids in a body of `bodyWidth`: less 32, in whole cells
    // of 44 px.
    Q_INVOKABLE [[nodiscard]] static int gridWidth(double bodyWidth);

  Q_SIGNALS:
    void changed();
    // The category was written; the dialog closes with its id.
    void saved(const QString& id);

  private:
    LibraryContext* m_context = nullptr;
    Logger m_log{QStringLiteral("CategoryEditDialog")};
    std::optional<PromptCategory> m_edited;
    // The id a new category is written under, fixed once, so that a retried save
    // updates the same row.
    QString m_newId;
    QString m_name;
    qint64 m_color;
    qint64 m_icon;
    bool m_saving = false;
};

} // namespace lw
