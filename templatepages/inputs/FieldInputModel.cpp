// SPDX-License-Identifier: MIT
#include "templatepages/inputs/FieldInputModel.h"

#include "templatepages/SendPageController.h"

#include "engine/DetachedTask.h"
#include "engine/log/Logger.h"
#include "templatepages/SendPageServices.h"

#include <QCoro/QCoroSignal>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QVariantMap>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {
// Ties one input control to one field: it follows the page's bodies, passes text through the
// field's controller and works out inline sizes. bindToPage() finds the field by index and
// setField() installs it, running start() for a new field and update() for the one already held.
// setFieldText() writes without reporting, so a subclass calls report() itself after a user
// action. openPicker() and pickerClosed() bracket a dialog, and a coroutine waiting for
// pickerFinished spans the time between them.
Logger kLog{QStringLiteral("TemplateInputs")};
}

FieldInputModel::FieldInputModel(QObject* parent) : QObject(parent) {
    // The inline width depends on the text, the field and the layout inputs, so a change in one of
    // them makes bindings read it again; the cache in inlineWidth() decides whether to measure.
    connect(this, &FieldInputModel::textChanged, this, &FieldInputModel::inlineWidthChanged);
    connect(this, &FieldInputModel::fieldChanged, this, &FieldInputModel::inlineWidthChanged);
    connect(this, &FieldInputModel::layoutInputsChanged, this, &FieldInputModel::inlineWidthChanged);
}

FieldInputModel::~FieldInputModel() {
    // A wait for the picker must not outlive the control: the window's hold is released.
    if (m_pickerOpen) {
        // Emitted while this object's signals still work, so the waiting coroutine can resume
        // before the object is gone.
        m_pickerOpen = false;
        Q_EMIT pickerFinished();
    }
}

void FieldInputModel::attach(TemplateFieldPtr field, ChangeHandler onChanged) {
    setField(std::move(field), std::move(onChanged));
}

SendPageController* FieldInputModel::page() const {
    return m_page.data();
}

void FieldInputModel::setPage(SendPageController* page) {
    if (m_page == page)
        return;
    m_page = page;
    bindToPage();
    Q_EMIT pageChanged();
}

void FieldInputModel::setFieldIndex(int index) {
    if (m_fieldIndex == index)
        return;
    m_fieldIndex = index;
    bindToPage();
    Q_EMIT pageChanged();
}

void FieldInputModel::setPreview(bool preview) {
    if (m_preview == preview)
        return;
    m_preview = preview;
    Q_EMIT previewChanged();
}

void FieldInputModel::setFont(const QFont& font) {
    if (m_font == font)
        return;
    m_font = font;
    Q_EMIT layoutInputsChanged();
}

void FieldInputModel::setWindowWidth(qreal width) {
    if (qFuzzyCompare(m_windowWidth, width))
        return;
    m_windowWidth = width;
    Q_EMIT layoutInputsChanged();
}

void FieldInputModel::bindToPage() {
    // The previous page's connections go first; otherwise a second bind to the same page would
    // handle every signal twice.
    for (const QMetaObject::Connection& c : std::as_const(m_pageConnections))
        disconnect(c);
    m_pageConnections.clear();
    // The page and the index may be set in either order; binding waits until both are there.
    if (!m_page || m_fieldIndex < 0)
        return;
    // A new body brings new fields. The view keeps the controls of a body that reads the
    // same (after a reset, an edit of other details, a prompt with the same words and
    // fields), so a control takes over the new field at its place when it is of a kind it
    // edits; it lets go of one of another kind (it would settle that value by the wrong
    // rules) and waits for the view to replace it.
    m_pageConnections.append(connect(m_page, &SendPageController::bodyChanged, this, [this] {
        const QList<TemplateFieldPtr>& fields = m_page->shownFields();
        // The same field object is still at this place, so its value is only settled again and
        // fieldChanged is not emitted.
        if (m_fieldIndex < fields.size() && fields.at(m_fieldIndex) == m_field)
            refresh();
        else if (m_fieldIndex < fields.size() && handles(fields.at(m_fieldIndex)->type))
            takeFieldAtIndex();
        else
            detach();
    }));
    // A removed mark and the other rebuilds of the page settle the value again.
    m_pageConnections.append(
        connect(m_page, &SendPageController::missingFieldsChanged, this, &FieldInputModel::refresh));
    const QList<TemplateFieldPtr>& fields = m_page->shownFields();
    if (m_fieldIndex >= fields.size() || !handles(fields.at(m_fieldIndex)->type))
        return;
    takeFieldAtIndex();
}

void FieldInputModel::takeFieldAtIndex() {
    const int index = m_fieldIndex;
    // The handler holds the page weakly and the index by value: it reports to the position it was
    // bound for, and does nothing once the page is gone.
    QPointer<SendPageController> page = m_page;
    setField(m_page->shownFields().at(index), [page, index](const QString& text) {
        if (page)
            page->fieldChanged(index, text);
    });
}

void FieldInputModel::detach() {
    // The controller's text stays as it is; the two signals make the view read an empty text and
    // hint instead.
    disconnect(m_controllerConnection);
    m_field.reset();
    m_onChanged = {};
    Q_EMIT fieldChanged();
    Q_EMIT textChanged();
}

void FieldInputModel::setField(TemplateFieldPtr field, ChangeHandler onChanged) {
    // Dropped even when the same field comes back, or one text change would emit textChanged
    // twice.
    disconnect(m_controllerConnection);
    // Compared before the move below overwrites m_field.
    const bool replaced = field != m_field;
    m_field = std::move(field);
    m_onChanged = std::move(onChanged);
    if (m_field && m_field->controller) {
        m_controllerConnection = connect(m_field->controller.get(), &TemplateFieldController::changed, this,
                                         &FieldInputModel::textChanged);
    }
    if (replaced)
        Q_EMIT fieldChanged();
    if (replaced)
        start();
    else
        update();
    // start() may find the text already settled and write nothing, yet the text now comes from
    // another controller, so the view is told in any case.
    Q_EMIT textChanged();
}

void FieldInputModel::refresh() {
    if (m_field)
        update();
}

QString FieldInputModel::text() const {
    return m_field && m_field->controller ? m_field->controller->text() : QString();
}

QString FieldInputModel::hint() const {
    return m_field ? fieldHintText(*m_field) : QString();
}

void FieldInputModel::setFieldText(const QString& text) {
    // Writing equal text would move the caret to the end for no change.
    if (!m_field || !m_field->controller || m_field->controller->text() == text)
        return;
    m_field->controller->setTextCursorAtEnd(text);
}

void FieldInputModel::report() {
    reportText(text());
}

void FieldInputModel::reportText(const QString& text) {
    if (m_preview || !m_onChanged)
        return;
    m_onChanged(text);
}

void FieldInputModel::openPicker() {
    if (m_pickerOpen)
        return;
    // Set before the hold is requested: the coroutine from untilPickerCloses() checks this flag
    // and would otherwise end at once.
    m_pickerOpen = true;
    if (m_page)
        runDetached(m_page->services().withAutoHideSuppressed(untilPickerCloses()), kLog,
                    QStringLiteral("Keeping the window while a picker is open failed"));
    Q_EMIT pickerRequested();
}

void FieldInputModel::pickerClosed() {
    if (!m_pickerOpen)
        return;
    // Cleared before the signal, so a wait that begins later does not wait for a signal already
    // sent.
    m_pickerOpen = false;
    Q_EMIT pickerFinished();
}

std::function<QCoro::Task<>()> FieldInputModel::untilPickerCloses() {
    QPointer<FieldInputModel> self(this);
    // If the control is gone or the picker closed when the task starts, it ends at once. The
    // captured pointer lives in the returned function object, which must therefore outlive the
    // running coroutine.
    return [self]() -> QCoro::Task<> {
        if (self && self->m_pickerOpen)
            co_await qCoro(self.data(), &FieldInputModel::pickerFinished);
    };
}

qreal FieldInputModel::measure(const QString& text) const {
    return QFontMetricsF(m_font).horizontalAdvance(text.isEmpty() ? QStringLiteral(" ") : text);
}

size_t FieldInputModel::inlineWidthKey() const {
    return qHashMulti(0, text(), hint());
}

qreal FieldInputModel::inlineWidth() const {
    if (!m_field)
        return 0;
    const size_t key = qHashMulti(inlineWidthKey(), m_font.toString(), m_windowWidth);
    // The negative initial width forces the first computation, whatever the key happens to be.
    if (m_width < 0 || key != m_widthKey) {
        m_width = computeInlineWidth();
        m_widthKey = key;
    }
    return m_width;
}

QVariantList FieldInputModel::optionWidths(qreal padding) const {
    QVariantList out;
    // Rounded up so that a fractional advance is not cut: 41.2 px with a padding of 24 gives 66.
    for (const QString& option : options())
        out.append(std::ceil(measure(option)) + padding);
    return out;
}

QVariantMap FieldInputModel::arrangeOptions(const QVariantList& widths, qreal available, qreal itemHeight,
                                            qreal spacing, qreal rowSpacing, bool rightToLeft) const {
    available = std::max<qreal>(available, 0);
    QVariantList items;
    qreal height = 0;
    if (block()) {
        for (qsizetype i = 0; i < widths.size(); ++i) {
            // Three items 40 high with a row spacing of 4 stand at 0, 44 and 88, for a height of
            // 128.
            const qreal y = i * (itemHeight + rowSpacing);
            items.append(QVariantMap{{u"x"_s, 0.0}, {u"y"_s, y}, {u"width"_s, available}});
            height = y + itemHeight;
        }
        return {{u"items"_s, items}, {u"width"_s, available}, {u"height"_s, height}};
    }
    // Greedy rows; an item wider than the line gets a row of its own, cut to the line.
    struct Row {
        qsizetype first = 0;
        qsizetype count = 0;
        qreal width = 0;
    };
    QList<Row> rows;
    QList<qreal> w;
    for (const QVariant& v : widths)
        w.append(std::min(v.toReal(), available));
    for (qsizetype i = 0; i < w.size(); ++i) {
        // With 200 available and a spacing of 8, widths 100, 80 and 60 give a first row of 188;
        // adding the third would need 256, so it starts a new row.
        if (rows.isEmpty() || rows.last().width + spacing + w[i] > available) {
            rows.append(Row{i, 1, w[i]});
        } else {
            rows.last().count += 1;
            rows.last().width += spacing + w[i];
        }
    }
    qreal groupWidth = 0;
    for (const Row& r : rows)
        groupWidth = std::max(groupWidth, r.width);
    // A trailing group shrinks to its widest row, 188 in that example; otherwise the group takes
    // the whole line.
    const qreal lineWidth = trailing() ? groupWidth : available;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        // Centred, those rows start at 6 and 70; trailing, at 0 and 128.
        qreal x = trailing() ? lineWidth - row.width : (lineWidth - row.width) / 2;
        const qreal y = r * (itemHeight + rowSpacing);
        for (qsizetype i = row.first; i < row.first + row.count; ++i) {
            // x keeps advancing from the left and only the placed position is mirrored: the first
            // centred item, at 6 and 100 wide, lands at 94.
            const qreal left = rightToLeft ? lineWidth - x - w[i] : x;
            items.append(QVariantMap{{u"x"_s, left}, {u"y"_s, y}, {u"width"_s, w[i]}});
            x += w[i] + spacing;
        }
        height = y + itemHeight;
    }
    return {{u"items"_s, items}, {u"width"_s, lineWidth}, {u"height"_s, height}};
}

qreal clampInlineWidth(qreal width, qreal lower, qreal windowWidth) {
    // The window limit is applied last and wins over the lower bound: a lower bound of 80 in a 60
    // px window gives 60. A negative window width counts as 0.
    return std::min(std::max(width, lower), std::max(windowWidth, 0.0));
}

} // namespace lw
