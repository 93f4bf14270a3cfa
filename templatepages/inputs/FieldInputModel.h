// SPDX-License-Identifier: MIT
#pragma once

#include "templates/TemplateField.h"

#include <QCoro/QCoroTask>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace lw {

class SendPageController;

// What every input control of the send page shares: the one field it edits, the raw value
// held by the field's controller (read and written here, never kept as the control's own),
// silent writes when a value is settled at creation or on a page rebuild, reports to the
// page after a user action, and the inline width kept with the hash of what it depends on.
// The view binds to a subclass and calls its actions; the subclass holds the kind's rules.
class FieldInputModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    // The page and the field's position in its fields; set by the view.
    Q_PROPERTY(lw::SendPageController* page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(int fieldIndex READ fieldIndex WRITE setFieldIndex NOTIFY pageChanged)
    // The neighbour preview: nothing is reported.
    Q_PROPERTY(bool preview READ preview WRITE setPreview NOTIFY previewChanged)
    // The template body's text style and the window width, for the inline widths.
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY layoutInputsChanged)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY layoutInputsChanged)

    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY fieldChanged)
    Q_PROPERTY(bool block READ block NOTIFY fieldChanged)
    Q_PROPERTY(bool trailing READ trailing NOTIFY fieldChanged)
    Q_PROPERTY(QStringList options READ options NOTIFY fieldChanged)
    // Width of the control when it sits inside a line of text.
    Q_PROPERTY(qreal inlineWidth READ inlineWidth NOTIFY inlineWidthChanged)

  public:
    // Buttons of the controls: 40 px square on the desktop.
    static constexpr qreal kButtonSize = 40;
    // A text box's paddings beside its text (8 before, 4 after) and room for the caret.
    static constexpr qreal kTextPadding = 16;

    using ChangeHandler = std::function<void(const QString& text)>;

    explicit FieldInputModel(QObject* parent = nullptr);
    ~FieldInputModel() override;

    // Binds the model to a field without a page (tests, previews): `onChanged` hears the reports.
    void attach(TemplateFieldPtr field, ChangeHandler onChanged);

    [[nodiscard]] SendPageController* page() const;
    void setPage(SendPageController* page);
    [[nodiscard]] int fieldIndex() const { return m_fieldIndex; }
    void setFieldIndex(int index);
    [[nodiscard]] bool preview() const { return m_preview; }
    void setPreview(bool preview);
    [[nodiscard]] QFont font() const { return m_font; }
    void setFont(const QFont& font);
    [[nodiscard]] qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);

    [[nodiscard]] const TemplateField* field() const { return m_field.get(); }
    [[nodiscard]] QString text() const;
    [[nodiscard]] QString hint() const;
    [[nodiscard]] bool block() const { return m_field && m_field->block; }
    [[nodiscard]] bool trailing() const { return m_field && m_field->trailing; }
    [[nodiscard]] QStringList options() const { return m_field ? m_field->options : QStringList{}; }
    [[nodiscard]] qreal inlineWidth() const;

    // Width of the text on one line in the body's style; an empty text counts as one space.
    [[nodiscard]] qreal measure(const QString& text) const;

    // Places the option chips or tiles of a group of `widths` in `available` width: rows 4 px
    // apart, centred in the line, or packed against its end for a trailing field, or one per
    // row at full width for a block field. The options read in the interface's direction:
    // right to left, the first stands rightmost and a trailing group is packed to the left.
    // {items: [{x, y, width}], width, height}.
    Q_INVOKABLE [[nodiscard]] QVariantMap arrangeOptions(const QVariantList& widths, qreal available,
                                                         qreal itemHeight, qreal spacing, qreal rowSpacing,
                                                         bool rightToLeft = false) const;
    // Width of an option's chip or tile: its label on one line plus `padding`.
    Q_INVOKABLE [[nodiscard]] QVariantList optionWidths(qreal padding) const;

    // A page rebuild: the value is resolved again from the raw text, without a report.
    void refresh();

    // The view's picker dialog closed, whichever way (after handing over its result).
    Q_INVOKABLE void pickerClosed();
    [[nodiscard]] bool pickerOpen() const { return m_pickerOpen; }

  Q_SIGNALS:
    void pageChanged();
    void previewChanged();
    void layoutInputsChanged();
    void textChanged();
    void fieldChanged();
    void inlineWidthChanged();
    // The control asks the view for the keyboard focus (`true`) or to give it up.
    void focusRequested(bool focus);
    // The view opens the control's picker dialog (what it starts from is the subclass's).
    void pickerRequested();
    void pickerFinished();

  protected:
    // Writes the raw text unless it already is the text; the caret goes after its end. Tells
    // nobody.
    void setFieldText(const QString& text);
    // After a user action: the page hears the controller's raw text.
    void report();
    void reportText(const QString& text);
    // Asks the view for the picker; the docked window stays while it is open.
    void openPicker();

    // The field kinds the control edits. While the view swaps controls after a new body, a
    // control can briefly stand at a position that now holds a field of another kind: it
    // leaves such a field alone.
    [[nodiscard]] virtual bool handles(TemplateFieldType type) const = 0;
    // Creation of the control for a field, and every later rebuild of the page; both settle
    // the value from the raw text without a report.
    virtual void start() {}
    virtual void update() { start(); }
    // The width of the inline control and the values it depends on besides the font, the
    // window width and the field; none by default.
    [[nodiscard]] virtual qreal computeInlineWidth() const { return 0; }
    [[nodiscard]] virtual size_t inlineWidthKey() const;

  private:
    void bindToPage();
    // Binds to the page's field at `m_fieldIndex`, reporting its changes to the page.
    void takeFieldAtIndex();
    void detach();
    void setField(TemplateFieldPtr field, ChangeHandler onChanged);
    [[nodiscard]] std::function<QCoro::Task<>()> untilPickerCloses();

    QPointer<SendPageController> m_page;
    int m_fieldIndex = -1;
    bool m_preview = false;
    bool m_pickerOpen = false;
    QFont m_font;
    qreal m_windowWidth = 640;
    TemplateFieldPtr m_field;
    ChangeHandler m_onChanged;
    QMetaObject::Connection m_controllerConnection;
    QList<QMetaObject::Connection> m_pageConnections;
    mutable size_t m_widthKey = 0;
    mutable qreal m_width = -1;
};

// Clamps an inline width: at least `lower`, at most the window width.
[[nodiscard]] qreal clampInlineWidth(qreal width, qreal lower, qreal windowWidth);

} // namespace lw
