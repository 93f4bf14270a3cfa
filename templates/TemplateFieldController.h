// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

namespace lw {

// The raw value of one template field as its input control edits it: the text, the selection and
// the composing range (-1 to -1 when there is none).
class TemplateFieldController : public QObject {
    Q_OBJECT
  public:
    explicit TemplateFieldController(const QString& text, QObject* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] int selectionStart() const { return m_selectionStart; }
    [[nodiscard]] int selectionEnd() const { return m_selectionEnd; }
    [[nodiscard]] int composingStart() const { return m_composingStart; }
    [[nodiscard]] int composingEnd() const { return m_composingEnd; }

    // Replaces text, selection and composing range in one change; emits changed() when any differs.
    void setValue(const QString& text, int selectionStart, int selectionEnd, int composingStart = -1,
                  int composingEnd = -1);
    // The text with the cursor collapsed at its end and no composing range.
    void setTextCursorAtEnd(const QString& text);

  signals:
    void changed();

  private:
    QString m_text;
    int m_selectionStart = -1;
    int m_selectionEnd = -1;
    int m_composingStart = -1;
    int m_composingEnd = -1;
};

} // namespace lw
