// SPDX-License-Identifier: MIT
#include "templates/RememberedInputs.h"

#include "templates/FieldValueNormalizer.h"
#include "templates/PromptInputs.h"
#include "templates/RememberedInputsStore.h"

#include <QPointer>

#include <exception>

namespace lw {

// Carries field values between the controllers of a prompt and the store. A restore normalises the
// stored values and puts them into the controllers; a save asks the source what is shown and
// writes it only when it differs from the snapshot. Both paths share that snapshot, so a prompt
// just restored with one is not written straight back. A scheduled save runs the same code from a
// single-shot timer and turns its errors into a signal.
RememberedInputs::RememberedInputs(RememberedInputsStore& store, QObject* parent)
    : QObject(parent), m_store(store) {
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelay);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { saveFromTimer(); });
}

void RememberedInputs::setEnabled(bool enabled) {
    m_enabled = enabled;
}

bool RememberedInputs::restorePromptInputs(const QList<TemplateFieldPtr>& fields, const QString& promptId,
                                           const QString& promptText, FieldValueNormalizer& values,
                                           bool takeSnapshot) {
    if (!m_enabled || fields.isEmpty())
        return false;
    const auto stored = PromptInputs::loadPromptInputs(m_store, promptId, promptText);
    // Another number of values means the template's field list changed.
    if (!stored || stored->size() != fields.size())
        return false;
    QStringList normalised;
    normalised.reserve(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const TemplateFieldPtr& field = fields[i];
        const QString v = values.normalizeFieldValue(*field, stored->at(i));
        if (field->controller)
            field->controller->setTextCursorAtEnd(v);
        values.storeCached(field, v, v);
        normalised.append(v);
    }
    if (takeSnapshot)
        m_snapshot = PromptInputsSnapshot{promptId, promptText, normalised};
    return true;
}

QCoro::Task<> RememberedInputs::savePromptInputs() {
    if (!m_enabled || !m_source)
        co_return;
    // Read before the first suspension, so the values written belong together even if the page
    // moves to another prompt during the write.
    const ShownPromptInputs shown = m_source();
    PromptInputsSnapshot next{shown.promptId, shown.promptText, {}};
    for (const TemplateFieldPtr& field : shown.fields)
        next.values.append(field->controller ? field->controller->text() : field->defaultValue);
    if (m_snapshot && *m_snapshot == next)
        co_return;
    // This object may be destroyed while the store call is awaited; the guarded pointer is null
    // then and the snapshot is left alone.
    QPointer<RememberedInputs> self(this);
    // Only a prompt without fields has no values here, and its entry is removed instead of being
    // stored as an empty list.
    if (!next.values.isEmpty())
        co_await PromptInputs::storePromptInputs(m_store, next.promptId, next.promptText, next.values);
    else
        co_await PromptInputs::removePromptInputs(m_store, next.promptId);
    if (self)
        m_snapshot = std::move(next);
}

void RememberedInputs::scheduleSavePromptInputs() {
    m_saveTimer.stop();
    if (m_enabled)
        m_saveTimer.start();
}

QCoro::Task<> RememberedInputs::saveFromTimer() {
    // Nothing may escape into the event loop: a failure is reported by signal.
    QPointer<RememberedInputs> self(this);
    try {
        co_await savePromptInputs();
    } catch (const std::exception& error) {
        if (self)
            emit self->saveFailed(QString::fromUtf8(error.what()));
    } catch (...) {
        if (self)
            emit self->saveFailed(QStringLiteral("unknown error"));
    }
}

} // namespace lw
