// SPDX-License-Identifier: MIT
#include "templates/ui/inputs/FieldInputModel.h"

#include "templates/ui/SendPageController.h"

#include "engine/log/Logger.h"
#include "templates/ui/SendPageServices.h"

#include <QCoro/QCoroSignal>
#include <QFontMetricsF>
#include <QHashFunctions>

namespace lw {

namespace {
// Connects one template field to an input control. A page and an index, or a direct attach(), lead
// to setField(), which swaps the field, its change handler and the controller connection together.
// Edits travel back through reportText() to that handler, while text, field and layout changes
// make the view ask again for the cached inline width. An open picker is tracked by one flag and
// ended by the pickerFinished signal, which also ends the hold on the page's window.
Logger kLog{QStringLiteral("TemplateInputs")};
}

FieldInputModel::FieldInputModel(QObject* parent) : QObject(parent) {
    connect(this, &FieldInputModel::textChanged, this, &FieldInputModel::inlineWidthChanged);
    connect(this, &FieldInputModel::fieldChanged, this, &FieldInputModel::inlineWidthChanged);
    connect(this, &FieldInputModel::layoutInputsChanged, this, &FieldInputModel::inlineWidthChanged);
}

FieldInputModel::~FieldInputModel() {
    // A wait for the picker must not outlive the control: the window's hold is released.
    if (m_pickerOpen) {
        m_pickerOpen = false;
        Q_EMIT pickerFinished();
    }
}

void FieldInputModel::attach(TemplateFieldPtr field, ChangeHandler onChanged) {
    setField(std::move(field), std::move(onChanged));
}

SendPageController* FieldInputModel::page() const { return m_page.data(); }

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
    // Connections to the former page go first, so it can no longer drive this control. Without a
    // page or with a negative index, the field already set stays.
    for (const QMetaObject::Connection& c : std::as_const(m_pageConnections))
        disconnect(c);
    m_pageConnections.clear();
    if (!m_page || m_fieldIndex < 0)
        return;
    const auto rebind = [this] {
        const QList<TemplateFieldPtr>& fields = m_page->shownFields();
        // A shorter field list leaves the current field in place instead of reading past the end.
        if (m_fieldIndex >= fields.size())
            return;
        const int index = m_fieldIndex;
        QPointer<SendPageController> page = m_page;
        // The same field object only gets an update, so its handler is kept and fieldChanged is
        // not emitted.
        if (fields.at(index) == m_field) {
            refresh();
            return;
        }
        // The handler may be called after the page is gone; the guarded pointer then drops the
        // report. The index is copied, so it stays the one this binding was made for.
        setField(fields.at(index), [page, index](const QString& text) {
            if (page)
                page->fieldChanged(index, text);
        });
    };
    // A new body hands over new fields; a removed mark or any other page rebuild resolves again.
    m_pageConnections.append(connect(m_page, &SendPageController::bodyChanged, this, rebind));
    m_pageConnections.append(connect(m_page, &SendPageController::missingFieldsChanged, this, rebind));
    rebind();
}

void FieldInputModel::setField(TemplateFieldPtr field, ChangeHandler onChanged) {
    disconnect(m_controllerConnection);
    // Compared before the move below overwrites m_field. Only a different field runs start(); the
    // same one runs update(), yet textChanged follows in both cases.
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
    // Equal text returns early, so writing back what the controller already holds does not send
    // the cursor to the end. The change handler is not called here; report() does that.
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
    // Set before the hold begins, because untilPickerCloses() waits only while this flag is true,
    // and before pickerRequested, so a receiver that closes the picker at once is not ignored by
    // pickerClosed().
    m_pickerOpen = true;
    if (m_page)
        holdWindowWhilePicking();
    Q_EMIT pickerRequested();
}

void FieldInputModel::pickerClosed() {
    if (!m_pickerOpen)
        return;
    m_pickerOpen = false;
    Q_EMIT pickerFinished();
}

std::function<QCoro::Task<>()> FieldInputModel::untilPickerCloses() {
    QPointer<FieldInputModel> self(this);
    return [self]() -> QCoro::Task<> {
        // If the picker has closed before this runs, its signal has already passed and waiting
        // would never end, so the task finishes at once.
        if (self && self->m_pickerOpen)
            co_await qCoro(self.data(), &FieldInputModel::pickerFinished);
    };
}

QCoro::Task<> FieldInputModel::holdWindowWhilePicking() {
    QPointer<SendPageController> page = m_page;
    // openPicker() does not await this task, so an exception would reach nobody; it is logged here
    // and the picker is still requested.
    try {
        co_await page->services().withAutoHideSuppressed(untilPickerCloses());
    } catch (const std::exception& e) {
        kLog.warning(QStringLiteral("Keeping the window while a picker is open failed"), QString::fromUtf8(e.what()));
    }
}

qreal FieldInputModel::measure(const QString& text) const {
    // Empty text is measured as one space, so it still has a width.
    return QFontMetricsF(m_font).horizontalAdvance(text.isEmpty() ? QStringLiteral(" ") : text);
}

size_t FieldInputModel::inlineWidthKey() const {
    return qHashMulti(0, text(), hint());
}

qreal FieldInputModel::inlineWidth() const {
    if (!m_field)
        return 0;
    // The key covers text, hint, font and window width. Anything else computeInlineWidth() comes
    // to depend on must join it, or the old width is returned. A negative m_width forces a
    // computation whatever the key.
    const size_t key = qHashMulti(inlineWidthKey(), m_font.toString(), m_windowWidth);
    if (m_width < 0 || key != m_widthKey) {
        m_width = computeInlineWidth();
        m_widthKey = key;
    }
    return m_width;
}

void FieldInputModel::layoutInputsMayHaveChanged() {
    // Only makes readers ask again; the cached width is reused unless the key differs.
    Q_EMIT inlineWidthChanged();
}

qreal clampInlineWidth(qreal width, qreal lower, qreal windowWidth) {
    // The window limit wins over the lower bound: width 40 with lower 60 gives 60 in a window of
    // 300, but 50 in a window of 50. A negative window width counts as 0.
    return std::min(std::max(width, lower), std::max(windowWidth, 0.0));
}

} // namespace lw
