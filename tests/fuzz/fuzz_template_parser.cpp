// SPDX-License-Identifier: MIT
// libFuzzer entry point: parses the input as UTF-8 and as raw UTF-16, composes the result and
// checks the invariants the rest of the application relies on.
#include "templates/DateTimeFormats.h"
#include "templates/FieldValueNormalizer.h"
#include "templates/PromptComposer.h"
#include "templates/TemplateParser.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

// Aborts on a broken invariant, so libFuzzer records the input as a crash, also in builds where
// assert is compiled out. Each input passes through exercise twice, once per decoding.
void check(bool condition) {
    if (!condition)
        std::abort();
}

void exercise(const QString& text) {
    lw::DateTimeFormats formats;
    lw::FieldValueNormalizer values(formats);
    const lw::TemplateSegments segments = lw::TemplateParser::parseTemplate(text, formats);
    // Holds for empty text too: there is always at least one segment.
    check(!segments.isEmpty());
    qsizetype previousEnd = 0;
    for (const lw::TemplateSegment& segment : segments) {
        if (!segment.isField())
            continue;
        const lw::TemplateField& f = *segment.fieldPtr();
        // Fields come in source order and never overlap.
        check(f.sourceStart >= previousEnd);
        check(QStringView(text).mid(f.sourceStart, f.token.size()) == f.token);
        previousEnd = f.sourceStart + f.token.size();
        (void)values.normalizeFieldValue(f, f.label);
        (void)values.normalizeFieldValue(f, f.token);
    }
    const auto composed = lw::PromptComposer::composePromptText(segments, values);
    // Composed text exists exactly when no field is missing.
    check(composed.text.has_value() == composed.missingFields.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    exercise(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // Raw units can hold lone surrogates, which fromUtf8 would have replaced; an odd last byte is
    // dropped.
    exercise(QString(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2)));
    return 0;
}
