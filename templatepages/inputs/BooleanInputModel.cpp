// SPDX-License-Identifier: MIT
#include "templatepages/inputs/BooleanInputModel.h"

#include <QHashFunctions>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Keeps an on/off state in step with the field's raw text. start() reads the text into that state
// and writes "true" or "false" back without a report, while setBooleanValue() carries a user's
// change the other way and reports it. Both set the state before writing, because the written text
// is taken from it.
BooleanInputModel::BooleanInputModel(QObject* parent) : FieldInputModel(parent) {}

bool BooleanInputModel::readBooleanText(const QString& text) {
    const QString t = text.trimmed().toLower();
    return t == u"true"_s || t == u"1"_s || t == u"yes"_s || t == u"on"_s;
}

QString BooleanInputModel::variant() const {
    if (!field())
        return u"checkbox"_s;
    switch (field()->type) {
    case TemplateFieldType::Switchbox:
        return u"switch"_s;
    case TemplateFieldType::Toggle:
        return u"toggle"_s;
    default:
        return u"checkbox"_s;
    }
}

QString BooleanInputModel::label() const {
    const QString h = hint();
    if (h.isEmpty() && field() && field()->type == TemplateFieldType::Toggle)
        return u"true"_s;
    return h;
}

void BooleanInputModel::setOn(bool on) {
    if (m_isOn == on)
        return;
    m_isOn = on;
    Q_EMIT isOnChanged();
}

void BooleanInputModel::writeBooleanValue() {
    setFieldText(m_isOn ? u"true"_s : u"false"_s);
}

void BooleanInputModel::start() {
    setOn(readBooleanText(text()));
    // Written even when setOn() changed nothing, so an empty text becomes "false" and "yes"
    // becomes "true".
    writeBooleanValue();
}

void BooleanInputModel::setBooleanValue(bool on) {
    if (!field() || preview())
        return;
    Q_EMIT focusRequested(true);
    setOn(on);
    writeBooleanValue();
    reportText(m_isOn ? u"true"_s : u"false"_s);
}

size_t BooleanInputModel::inlineWidthKey() const {
    return qHashMulti(0, label(), variant());
}

qreal BooleanInputModel::computeInlineWidth() const {
    const QString v = variant();
    // The extra also raises the minimum passed on: a switch asks for at least 120 + 24 = 144.
    const qreal extra = v == u"toggle"_s ? 24 : (v == u"switch"_s ? 120 : 86);
    return clampInlineWidth(measure(label()) + extra, extra + 24, windowWidth());
}

} // namespace lw
