// SPDX-License-Identifier: MIT
#pragma once

#include "db/SqlCursor.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace lw {

// The strings one read hands out for texts that repeat from row to row, such as the
// owner's id or the category's: every row with the same text gets the same string, so
// 50,000 prompts of one user hold one copy of the user's id instead of 50,000.
//
// Meant for columns with few distinct texts; past `limit` distinct texts it makes new
// strings without remembering them, so a column that turns out to be unique costs a
// bounded table, not one entry per row. Lives only as long as the read.
class SharedTexts {
  public:
    explicit SharedTexts(qsizetype limit = 4096) : m_limit(limit) {}

    // The cursor's text in `column` (not NULL): the string handed out before for the
    // same text, or a new one.
    [[nodiscard]] QString text(const SqlCursor& cursor, int column) {
        const QByteArrayView utf8 = cursor.utf8(column);
        // A lookup key over SQLite's bytes, without copying them.
        const auto found = m_texts.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
        if (found != m_texts.constEnd())
            return *found;
        QString text = cursor.text(column);
        if (m_texts.size() < m_limit)
            m_texts.insert(utf8.toByteArray(), text);
        return text;
    }

  private:
    qsizetype m_limit;
    QHash<QByteArray, QString> m_texts;
};

} // namespace lw
