// SPDX-License-Identifier: MIT
#include "templatepages/PromptEditorBody.h"

#include <QTextDocument>

namespace lw {

PromptEditorBody::PromptEditorBody(QObject* parent) : QObject(parent) {}

QString PromptEditorBody::documentText(const QTextDocument& document) {
    QString text = document.toRawText();
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        // Block separators, and the frame marks a plain text never holds but a document may.
        if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xFDD0 || u == 0xFDD1)
            c = u'\n';
    }
    return text;
}

void PromptEditorBody::setText(const QString& text) {
    m_text = text;
    m_edited = false;
    m_shownAtStart = QString();
    if (m_document) {
        // The page's own change, not the user's.
        m_replacing = true;
        m_document->setPlainText(text);
        m_replacing = false;
        if (QString shown = documentText(*m_document); shown != text)
            m_shownAtStart = std::move(shown);
    }
    setEmpty(text.isEmpty());
}

void PromptEditorBody::attach(QTextDocument* document) {
    if (m_document == document)
        return;
    disconnect(m_connection);
    m_document = document;
    m_edited = false;
    m_shownAtStart = QString();
    if (!document)
        return;
    if (QString shown = documentText(*document); shown != m_text)
        m_shownAtStart = std::move(shown);
    // Not contentsChange, which a document only sends once it has a layout.
    m_connection =
        connect(document, &QTextDocument::contentsChanged, this, &PromptEditorBody::onContentsChanged);
    setEmpty(document->isEmpty());
}

void PromptEditorBody::onContentsChanged() {
    if (m_replacing)
        return;
    m_edited = true;
    setEmpty(m_document->isEmpty());
}

QString PromptEditorBody::shownText() const {
    if (!m_document)
        return m_text;
    if (!m_edited)
        return m_shownAtStart.isNull() ? m_text : m_shownAtStart;
    return documentText(*m_document);
}

QString PromptEditorBody::text() const {
    if (!m_document || !m_edited)
        return m_text;
    QString shown = documentText(*m_document);
    // Edits that add up to nothing leave the stored text as it was, line ends included.
    if (shown == (m_shownAtStart.isNull() ? m_text : m_shownAtStart))
        return m_text;
    return shown;
}

void PromptEditorBody::setEmpty(bool empty) {
    if (m_empty == empty)
        return;
    m_empty = empty;
    Q_EMIT emptyChanged();
}

} // namespace lw
