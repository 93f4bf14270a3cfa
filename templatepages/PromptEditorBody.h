// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QTextDocument;

namespace lw {

// The editor's body text: exactly the text as stored until the user changes it. The view's
// text document rewrites some characters as it takes a text (CR LF and a lone CR become one
// line break), so its text stands in for the stored one only after an edit that left
// something other than what the document showed at the start. The document is read when
// the text is needed (saving, leaving), never at a keystroke: for a long body that copy
// alone would cost more than the keystroke itself.
class PromptEditorBody : public QObject {
    Q_OBJECT

  public:
    explicit PromptEditorBody(QObject* parent = nullptr);

    // The body is now `text`; an attached document shows it from now on, as unedited.
    void setText(const QString& text);
    // The view's document, which already shows text(); its changes from now on are the
    // user's edits. Null detaches.
    void attach(QTextDocument* document);

    // The body as it would be saved.
    [[nodiscard]] QString text() const;
    // The body as the view shows it: positions in the view are positions in this text.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] bool isEmpty() const { return m_empty; }

    // The document's text with its block and line separators as line breaks and nothing else
    // rewritten (the document's own plain text would also turn no-break spaces into spaces).
    [[nodiscard]] static QString documentText(const QTextDocument& document);

  Q_SIGNALS:
    void emptyChanged();

  private:
    void onContentsChanged();
    void setEmpty(bool empty);

    QString m_text;
    // What the document showed when it was attached or last given the text; null when that
    // was the text itself.
    QString m_shownAtStart;
    QPointer<QTextDocument> m_document;
    QMetaObject::Connection m_connection;
    bool m_edited = false;
    bool m_replacing = false;
    bool m_empty = true;
};

} // namespace lw
