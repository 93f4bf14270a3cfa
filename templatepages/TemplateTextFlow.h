// SPDX-License-Identifier: MIT
#pragma once

#include <QJSValue>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace lw {

// One paragraph of the template body: its text laid out by one text item, with the field
// controls standing inside the lines like words. The text item's document holds the prose
// and, for every control, an empty inline image of the control's size; after each layout
// the controls are moved onto the places the document kept for them. So a paragraph is one
// item of text however long it is, every line feed starts a line whose words run in that
// line's own direction (right to left from its first strong letter, as a reader of the
// copied text sees it), and wrapping, line height and mirroring are those of the text
// engine.
class TemplateTextFlow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    // A TextEdit (read-only, wrapping at this item's width) whose document this flow fills.
    Q_PROPERTY(QQuickItem* textItem READ textItem WRITE setTextItem NOTIFY textItemChanged)
    // The paragraph: texts, field positions (0 or more) and line breaks (-1 - the blank lines
    // below them), as the layout plan gives them.
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
    // The field positions of the paragraph in order: one control each, placed by placeControl.
    Q_PROPERTY(QVariantList fieldSlots READ fieldSlots NOTIFY itemsChanged)
    // The page's field descriptors (the body's list itself, which every paragraph shares
    // rather than holding a copy) and the page: a placed field place (FieldInput) gets its
    // field, the page and this item's width from here.
    Q_PROPERTY(QJSValue fields READ fields WRITE setFields NOTIFY fieldsChanged)
    Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged)
    // The direction of a line without a strong letter of its own when no line before it
    // has one either: the interface's.
    Q_PROPERTY(bool rightToLeftFallback READ rightToLeftFallback WRITE setRightToLeftFallback NOTIFY
                   rightToLeftFallbackChanged)
    // True when the paragraph's first line runs right to left.
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY itemsChanged)

  public:
    explicit TemplateTextFlow(QQuickItem* parent = nullptr);
    ~TemplateTextFlow() override;

    [[nodiscard]] QQuickItem* textItem() const { return m_textItem; }
    void setTextItem(QQuickItem* item);
    [[nodiscard]] QVariantList items() const { return m_items; }
    void setItems(const QVariantList& items);
    [[nodiscard]] QVariantList fieldSlots() const;
    [[nodiscard]] QJSValue fields() const { return m_fields; }
    void setFields(const QJSValue& fields);
    [[nodiscard]] QObject* controller() const { return m_controller; }
    void setController(QObject* controller);
    [[nodiscard]] bool rightToLeftFallback() const { return m_rightToLeftFallback; }
    void setRightToLeftFallback(bool rightToLeft);
    [[nodiscard]] bool rightToLeft() const { return m_rightToLeft; }

    // The control of the slot-th field of the paragraph: it keeps a place of its size in the
    // text and is moved there after every layout.
    Q_INVOKABLE void placeControl(int slot, QQuickItem* control);

    // Where the slot-th control's place is, in this item's coordinates (for tests).
    [[nodiscard]] QRectF slotRect(int slot) const;
    [[nodiscard]] QTextDocument* document() const;

  Q_SIGNALS:
    void textItemChanged();
    void itemsChanged();
    void rightToLeftFallbackChanged();
    void fieldsChanged();
    void controllerChanged();

  protected:
    void componentComplete() override;
    void updatePolish() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

  private:
    struct Slot {
        int position = -1;
        QPointer<QQuickItem> control;
        QSizeF size;
        bool sizeDirty = false;
    };

    void rebuild();
    void controlResized(int slot);
    void applySizes();
    void placeControls();
    void watchDocument();
    void feedPlaces();
    void feedPlace(int slot);

    QPointer<QQuickItem> m_textItem;
    QVariantList m_items;
    QJSValue m_fields;
    QPointer<QObject> m_controller;
    bool m_rightToLeftFallback = false;
    bool m_rightToLeft = false;
    bool m_built = false;
    QList<Slot> m_slots;
    QList<QMetaObject::Connection> m_documentConnections;
};

} // namespace lw
