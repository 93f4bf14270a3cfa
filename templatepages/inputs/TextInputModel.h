// SPDX-License-Identifier: MIT
#pragma once

#include "templatepages/inputs/FieldInputModel.h"

namespace lw {

// The control of text, text-area, number and stepper fields: one text box whose mode follows
// from the field's type and block flag, the number filter and clamping, the minus and plus
// buttons, and the paste or clear button of the text modes.
class TextInputModel : public lw::FieldInputModel {
    Q_OBJECT
    QML_ELEMENT

    // "text", "textArea", "number" or "stepper".
    Q_PROPERTY(QString mode READ mode NOTIFY fieldChanged)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(bool hasText READ hasText NOTIFY hasTextChanged)
    Q_PROPERTY(int minLines READ minLines NOTIFY fieldChanged)
    Q_PROPERTY(int maxLines READ maxLines NOTIFY fieldChanged)
    Q_PROPERTY(bool canDecrease READ canDecrease NOTIFY textChanged)
    Q_PROPERTY(bool canIncrease READ canIncrease NOTIFY textChanged)
    Q_PROPERTY(QString decreaseTip READ decreaseTip NOTIFY textChanged)
    Q_PROPERTY(QString increaseTip READ increaseTip NOTIFY textChanged)

  public:
    enum class Mode { Text, TextArea, Number, Stepper };

    explicit TextInputModel(QObject* parent = nullptr);

    [[nodiscard]] Mode modeValue() const;
    [[nodiscard]] QString mode() const;
    [[nodiscard]] bool readOnly() const;
    [[nodiscard]] bool hasText() const { return m_hasText; }
    [[nodiscard]] int minLines() const;
    [[nodiscard]] int maxLines() const;
    [[nodiscard]] bool canDecrease() const;
    [[nodiscard]] bool canIncrease() const;
    [[nodiscard]] QString decreaseTip() const;
    [[nodiscard]] QString increaseTip() const;

    // The shown number: the raw text, else the default, else the minimum, else "0", each
    // read, clamped and printed.
    [[nodiscard]] QString effectiveNumberText() const;
    [[nodiscard]] QString printNumberInput(const QString& text) const;
    [[nodiscard]] QString stepperWidthSample() const;
    // Number fields keep an edit only when the whole new text is a (partial) decimal number.
    Q_INVOKABLE [[nodiscard]] QString filterEdit(const QString& text) const;

    // The user typed or cut: the new raw text, reported.
    Q_INVOKABLE void edit(const QString& text);
    // Enter in a number input: the value settled and reported (editing complete, then submitted).
    Q_INVOKABLE void submit();
    Q_INVOKABLE void step(bool up);
    // The paste button: the clipboard's text replaces the raw text (line breaks kept in a text area).
    Q_INVOKABLE void paste();
    Q_INVOKABLE void clear();
    void normalizeNumberInput(bool reportIt);

  Q_SIGNALS:
    void readOnlyChanged();
    void hasTextChanged();
    // A failed paste; the view shows it above the page's bottom bar.
    void errorMessage(const QString& message);

  protected:
    [[nodiscard]] bool handles(TemplateFieldType type) const override {
        return type == TemplateFieldType::Text || type == TemplateFieldType::Number ||
               type == TemplateFieldType::Stepper;
    }
    void start() override;
    void update() override;
    [[nodiscard]] qreal computeInlineWidth() const override;
    [[nodiscard]] size_t inlineWidthKey() const override;

  private:
    [[nodiscard]] bool isNumeric() const;
    [[nodiscard]] double effectiveNumber() const;
    void setHasText(bool hasText);

    bool m_hasText = false;
};

} // namespace lw
