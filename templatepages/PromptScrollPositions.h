// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lw {

// The send page body's scroll offset of every prompt the page has shown, kept as long as
// the page lives: moving back to a prompt brings it back where the user had scrolled it.
class PromptScrollPositions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentPromptId READ currentPromptId NOTIFY currentPromptIdChanged)

  public:
    using QObject::QObject;

    [[nodiscard]] QString currentPromptId() const { return m_current; }

    // Keeps `offset` for the prompt shown until now and makes `promptId` the current one;
    // returns the offset to show it at: its kept one, 0 for a prompt not shown before, and
    // `offset` itself when the prompt stays the same (another version of it keeps its place).
    Q_INVOKABLE qreal switchTo(const QString& promptId, qreal offset);

  Q_SIGNALS:
    void currentPromptIdChanged();

  private:
    QString m_current;
    QHash<QString, qreal> m_offsets;
};

} // namespace lw
