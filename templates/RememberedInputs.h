// SPDX-License-Identifier: MIT
#pragma once

#include "templates/TemplateField.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace lw {

class FieldValueNormalizer;
class RememberedInputsStore;

// What was last stored or restored for the shown prompt; an equal snapshot is not written again.
struct PromptInputsSnapshot {
    QString promptId;
    QString promptText;
    QStringList values;
    friend bool operator==(const PromptInputsSnapshot&, const PromptInputsSnapshot&) = default;
};

// The prompt a page shows, read when a save starts.
struct ShownPromptInputs {
    QString promptId;
    QString promptText;
    QList<TemplateFieldPtr> fields;
};

// Keeps the inputs of the shown prompt's fields in the preference store while remembering is on:
// restores them when a prompt is shown and saves them 800 ms after the last change.
class RememberedInputs : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds saveDelay{800};

    explicit RememberedInputs(RememberedInputsStore& store, QObject* parent = nullptr);

    // The rememberInputs setting; off stops saving and restoring but keeps what is stored.
    void setEnabled(bool enabled);
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    // Where a save reads the shown prompt and its fields.
    void setShownPromptSource(std::function<ShownPromptInputs()> source) { m_source = std::move(source); }

    // Puts the remembered values, normalised, into the fields; false when nothing was restored.
    // Without a snapshot (a prepared neighbour prompt) the shown prompt's snapshot stays.
    bool restorePromptInputs(const QList<TemplateFieldPtr>& fields, const QString& promptId,
                             const QString& promptText, FieldValueNormalizer& values,
                             bool takeSnapshot = true);
    // Stores the shown prompt's raw values unless they equal the snapshot. A failed write throws
    // and leaves the snapshot as it was, so the next save tries again.
    QCoro::Task<> savePromptInputs();
    // Restarts the save delay; only cancels a pending save while remembering is off.
    void scheduleSavePromptInputs();
    [[nodiscard]] bool isSavePending() const { return m_saveTimer.isActive(); }
    [[nodiscard]] const std::optional<PromptInputsSnapshot>& snapshot() const { return m_snapshot; }

  signals:
    // A save started by the delay failed; the text of the error.
    void saveFailed(const QString& error);

  private:
    QCoro::Task<> saveFromTimer();

    RememberedInputsStore& m_store;
    std::function<ShownPromptInputs()> m_source;
    std::optional<PromptInputsSnapshot> m_snapshot;
    QTimer m_saveTimer;
    bool m_enabled = true;
};

} // namespace lw
