// SPDX-License-Identifier: MIT
#include "templatepages/SendFieldsSession.h"

#include "templatepages/SendNeighbourCache.h"
#include "templatepages/TemplateLayoutPlan.h"
#include "templates/PromptComposer.h"
#include "templates/RememberedInputs.h"
#include "templates/TemplateParser.h"

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Holds the segments of the body on show together with the fields, layout rows and missing list
// that belong to them. parse() makes segments without installing them, and show() swaps them in
// and returns the old ones. Edits arrive by field index, and compose() builds the text and renews
// the missing list, which later edits shrink until allFilled is emitted.
SendFieldsSession::SendFieldsSession(RememberedInputs& remembered, QObject* parent)
    : QObject(parent), m_remembered(remembered) {}

SendFieldsSession::~SendFieldsSession() {
    // Covers only the segments still installed; those returned by show() are left to its caller.
    releaseFieldControls(m_segments);
}

QVariantList SendFieldsSession::fieldDescriptors() const {
    QVariantList out;
    out.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i) {
        const TemplateField& field = *m_fields[i];
        // The bare type word ("text", "slider", …); a block field has a row of its own (a
        // text field's is a text area).
        out.append(QVariantMap{{u"index"_s, i},
                               {u"type"_s, printedName(field.type).section(u'.', -1)},
                               {u"block"_s, field.block}});
    }
    return out;
}

QVariantList SendFieldsSession::missingFieldList() const {
    QVariantList out;
    // Walking the fields gives the indices in field order: if field 3 and then field 1 were noted
    // missing, the result is 1, 3.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_missing.contains(m_fields[i]))
            out.append(i);
    }
    return out;
}

TemplateSegments SendFieldsSession::parse(const QString& text) {
    return TemplateParser::parseTemplate(text, m_formats);
}

TemplateSegments SendFieldsSession::show(TemplateSegments segments) {
    TemplateSegments previous = std::move(m_segments);
    m_segments = std::move(segments);
    m_fields = TemplateParser::templateFields(m_segments);
    m_layoutRows = TemplateLayoutPlan::build(m_segments).toVariant();
    m_missing.clear();
    // Raised before the signals, like the state above, so a slot that reads back finds the new
    // body throughout.
    ++m_generation;
    Q_EMIT bodyChanged();
    Q_EMIT missingFieldsChanged();
    return previous;
}

QString SendFieldsSession::fieldText(int index) const {
    if (index < 0 || index >= m_fields.size())
        return {};
    const TemplateField& field = *m_fields[index];
    return field.controller ? field.controller->text() : field.defaultValue;
}

void SendFieldsSession::setFieldText(int index, const QString& text) {
    if (index < 0 || index >= m_fields.size())
        return;
    const TemplateFieldPtr& field = m_fields[index];
    // Unchanged text ends here, so it neither moves the cursor nor schedules a save.
    if (field->controller && field->controller->text() == text)
        return;
    if (field->controller)
        field->controller->setTextCursorAtEnd(text);
    fieldChanged(index, text);
}

void SendFieldsSession::fieldChanged(int index, const QString& text) {
    if (index < 0 || index >= m_fields.size())
        return;
    const TemplateFieldPtr& field = m_fields[index];
    m_remembered.scheduleSavePromptInputs();
    // Edits only take fields off the list; one that is emptied again returns to it at the next
    // compose().
    if (m_missing.contains(field) && PromptComposer::fieldHasValue(field, m_values, text)) {
        m_missing.removeAll(field);
        Q_EMIT missingFieldsChanged();
        if (m_missing.isEmpty())
            Q_EMIT allFilled();
    }
}

void SendFieldsSession::setMissing(QList<TemplateFieldPtr> missing) {
    if (missing == m_missing)
        return;
    m_missing = std::move(missing);
    Q_EMIT missingFieldsChanged();
}

std::optional<QString> SendFieldsSession::compose() {
    PromptComposer::Result result = PromptComposer::composePromptText(m_segments, m_values);
    // Done whether or not there is a text, so a result without one still reports its missing
    // fields.
    setMissing(result.missingFields);
    return result.text;
}

} // namespace lw
