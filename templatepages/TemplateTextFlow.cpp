// SPDX-License-Identifier: MIT
#include "templatepages/TemplateTextFlow.h"

#include "templatepages/FieldInput.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// The name of the empty picture that keeps a control's place in the text: one transparent
// pixel, stretched to the control's size. The document holds the picture itself, so the
// text item never loads it: a picture the text item loads goes through the shared pixmap
// cache from whichever thread draws the text first (the render thread), whose timers then
// cannot be used from the thread that destroys the paragraph.
const QUrl kSlotImage(u"lanternwise:control-slot"_s);

QImage slotImage() {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The direction of the first strong letter, none without one (a line of digits, marks and
// controls takes the direction of the line before it).
std::optional<Qt::LayoutDirection> strongDirection(const QString& text) {
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return std::nullopt;
}

} // namespace

TemplateTextFlow::TemplateTextFlow(QQuickItem* parent) : QQuickItem(parent) {}

TemplateTextFlow::~TemplateTextFlow() = default;

QTextDocument* TemplateTextFlow::document() const {
    if (!m_textItem)
        return nullptr;
    auto* handle = m_textItem->property("textDocument").value<QQuickTextDocument*>();
    return handle ? handle->textDocument() : nullptr;
}

void TemplateTextFlow::setTextItem(QQuickItem* item) {
    if (m_textItem == item)
        return;
    if (m_textItem)
        m_textItem->disconnect(this);
    m_textItem = item;
    if (m_textItem) {
        // The text is as wide as this item and makes its height: kept here rather than by
        // two bindings in each of a long body's paragraphs.
        m_textItem->setWidth(width());
        setImplicitHeight(m_textItem->implicitHeight());
        connect(m_textItem, &QQuickItem::implicitHeightChanged, this,
                [this] { setImplicitHeight(m_textItem->implicitHeight()); });
        // A new width or font lays the text out again; the controls follow.
        connect(m_textItem, &QQuickItem::widthChanged, this, &QQuickItem::polish);
        connect(m_textItem, &QQuickItem::heightChanged, this, &QQuickItem::polish);
    }
    watchDocument();
    Q_EMIT textItemChanged();
    if (isComponentComplete())
        rebuild();
}

void TemplateTextFlow::watchDocument() {
    for (const QMetaObject::Connection& c : std::as_const(m_documentConnections))
        disconnect(c);
    m_documentConnections.clear();
    QTextDocument* doc = document();
    if (!doc)
        return;
    doc->setUndoRedoEnabled(false);
    m_documentConnections.append(
        connect(doc->documentLayout(), &QAbstractTextDocumentLayout::update, this, &QQuickItem::polish));
    m_documentConnections.append(connect(
        doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, &QQuickItem::polish));
}

void TemplateTextFlow::setItems(const QVariantList& items) {
    if (m_built && items == m_items)
        return;
    m_items = items;
    if (isComponentComplete())
        rebuild();
}

QVariantList TemplateTextFlow::fieldSlots() const {
    QVariantList out;
    for (const QVariant& item : m_items) {
        if (item.typeId() != QMetaType::QString && item.toInt() >= 0)
            out.append(item.toInt());
    }
    return out;
}

void TemplateTextFlow::setFields(const QJSValue& fields) {
    if (fields.strictlyEquals(m_fields))
        return;
    m_fields = fields;
    Q_EMIT fieldsChanged();
    feedPlaces();
}

void TemplateTextFlow::setController(QObject* controller) {
    if (m_controller == controller)
        return;
    m_controller = controller;
    Q_EMIT controllerChanged();
    feedPlaces();
}

void TemplateTextFlow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() == oldGeometry.width())
        return;
    if (m_textItem)
        m_textItem->setWidth(newGeometry.width());
    feedPlaces();
}

void TemplateTextFlow::feedPlaces() {
    for (int i = 0; i < m_slots.size(); ++i)
        feedPlace(i);
}

void TemplateTextFlow::feedPlace(int slot) {
    auto* place = qobject_cast<FieldInput*>(m_slots[slot].control.data());
    if (!place)
        return;
    const QVariantList positions = fieldSlots();
    const int index = slot < positions.size() ? positions[slot].toInt() : -1;
    place->setController(m_controller);
    place->setWindowWidth(width());
    const QJSValue field = index >= 0 ? m_fields.property(quint32(index)) : QJSValue();
    place->setField(field.isObject() ? field.toVariant().toMap() : QVariantMap());
}

void TemplateTextFlow::setRightToLeftFallback(bool rightToLeft) {
    if (m_rightToLeftFallback == rightToLeft)
        return;
    m_rightToLeftFallback = rightToLeft;
    Q_EMIT rightToLeftFallbackChanged();
    if (isComponentComplete())
        rebuild();
}

void TemplateTextFlow::componentComplete() {
    QQuickItem::componentComplete();
    rebuild();
}

void TemplateTextFlow::rebuild() {
    QTextDocument* doc = document();
    if (!doc)
        return;
    m_built = true;
    // Controls of the same places stay: a view that finds the same field positions keeps
    // its controls, and they keep their sizes.
    QList<Slot> previous = std::move(m_slots);
    m_slots.clear();

    // Added with each build: a document the text item clears lets go of its resources.
    doc->addResource(QTextDocument::ImageResource, kSlotImage, slotImage());
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setCharFormat(QTextCharFormat());
    bool lineEmpty = true;
    for (const QVariant& item : std::as_const(m_items)) {
        if (item.typeId() == QMetaType::QString) {
            cursor.insertText(item.toString(), QTextCharFormat());
            lineEmpty = false;
            continue;
        }
        const int value = item.toInt();
        if (value >= 0) {
            Slot slot;
            slot.position = cursor.position();
            const qsizetype index = m_slots.size();
            if (index < previous.size()) {
                slot.control = previous[index].control;
                slot.size = previous[index].size;
            }
            QTextImageFormat place;
            place.setName(kSlotImage.toString());
            place.setWidth(1);
            place.setHeight(1);
            place.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            cursor.insertImage(place);
            slot.sizeDirty = true;
            m_slots.append(slot);
            lineEmpty = false;
            continue;
        }
        // A line break ends the line and leaves its blank lines below; the break that ends
        // an empty line is one of them.
        const int blankLines = -1 - value;
        const int feeds = blankLines + (lineEmpty ? 0 : 1);
        for (int i = 0; i < feeds; ++i)
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        lineEmpty = true;
    }

    // Every line in its own direction, aligned to its start.
    Qt::LayoutDirection carried = m_rightToLeftFallback ? Qt::RightToLeft : Qt::LeftToRight;
    bool first = true;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const Qt::LayoutDirection direction = strongDirection(block.text()).value_or(carried);
        carried = direction;
        if (first)
            m_rightToLeft = direction == Qt::RightToLeft;
        first = false;
        QTextBlockFormat format = block.blockFormat();
        format.setLayoutDirection(direction);
        format.setAlignment(Qt::AlignLeft);
        QTextCursor(block).setBlockFormat(format);
    }
    cursor.endEditBlock();

    // Before the view asks for the controls of the new slots, so that each finds its place.
    Q_EMIT itemsChanged();
    for (int i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].control) {
            feedPlace(i);
            controlResized(i);
        }
    }
    polish();
}

void TemplateTextFlow::placeControl(int slot, QQuickItem* control) {
    if (slot < 0 || !control)
        return;
    // A view can make its controls before the text is built: the place waits for its text.
    if (slot >= m_slots.size())
        m_slots.resize(slot + 1);
    Slot& place = m_slots[slot];
    if (place.control != control) {
        place.control = control;
        QPointer<QQuickItem> watched(control);
        auto resized = [this, slot, watched] {
            if (slot < m_slots.size() && m_slots[slot].control == watched)
                controlResized(slot);
        };
        connect(control, &QQuickItem::widthChanged, this, resized);
        connect(control, &QQuickItem::heightChanged, this, resized);
    }
    feedPlace(slot);
    controlResized(slot);
}

void TemplateTextFlow::controlResized(int slot) {
    Slot& place = m_slots[slot];
    if (!place.control)
        return;
    const QSizeF size(std::ceil(place.control->width()), std::ceil(place.control->height()));
    if (size != place.size || place.sizeDirty) {
        place.size = size;
        place.sizeDirty = true;
    }
    polish();
}

void TemplateTextFlow::updatePolish() {
    applySizes();
    placeControls();
}

void TemplateTextFlow::applySizes() {
    QTextDocument* doc = document();
    if (!doc)
        return;
    // The place is taller than the control by twice the text's middle above the baseline, so
    // that a control centred on the text's middle fits the line the place makes.
    const QFontMetricsF metrics(doc->defaultFont());
    const qreal middle = (metrics.ascent() - metrics.descent()) / 2;
    QTextCursor cursor(doc);
    bool editing = false;
    for (Slot& place : m_slots) {
        if (!place.sizeDirty || place.position < 0)
            continue;
        place.sizeDirty = false;
        if (!editing) {
            cursor.beginEditBlock();
            editing = true;
        }
        QTextImageFormat format;
        format.setName(kSlotImage.toString());
        format.setWidth(std::max<qreal>(1, place.size.width()));
        format.setHeight(std::max<qreal>(1, place.size.height() + 2 * std::ceil(middle)));
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        cursor.setPosition(place.position);
        cursor.setPosition(place.position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    if (editing)
        cursor.endEditBlock();
}

QRectF TemplateTextFlow::slotRect(int slot) const {
    QTextDocument* doc = document();
    if (!doc || slot < 0 || slot >= m_slots.size())
        return {};
    const Slot& place = m_slots[slot];
    if (place.position < 0)
        return {};
    const QTextBlock block = doc->findBlock(place.position);
    if (!block.isValid())
        return {};
    // Asking for the block's place lays the document out up to it.
    doc->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    const int inBlock = place.position - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
    if (!line.isValid())
        return {};
    // The place lies between the caret positions before and after it; where the caret
    // jumps at a change of direction, it begins at the caret before it in the line's
    // direction (its right side for right to left).
    int at = inBlock;
    const qreal before = line.cursorToX(&at);
    at = inBlock + 1;
    const qreal after = line.cursorToX(&at);
    const qreal width = place.size.width();
    qreal start = std::min(before, after);
    if (std::abs(std::abs(after - before) - width) > 1.5)
        start = block.textDirection() == Qt::RightToLeft ? before - width : before;
    // Centred on the middle of the text beside it.
    const QFontMetricsF metrics(doc->defaultFont());
    const qreal middle = (metrics.ascent() - metrics.descent()) / 2;
    const qreal height = place.size.height();
    const QPointF origin = layout->position();
    const qreal baseline = origin.y() + line.y() + line.ascent();
    const qreal left = origin.x() + start;
    const QPointF offset = m_textItem->position() + QPointF(m_textItem->property("leftPadding").toReal(),
                                                            m_textItem->property("topPadding").toReal());
    return QRectF(offset + QPointF(left, std::round(baseline - middle - height / 2)), QSizeF(width, height));
}

void TemplateTextFlow::placeControls() {
    for (int i = 0; i < m_slots.size(); ++i) {
        const Slot& place = m_slots[i];
        if (!place.control)
            continue;
        const QRectF rect = slotRect(i);
        place.control->setPosition(rect.topLeft());
    }
}

} // namespace lw
