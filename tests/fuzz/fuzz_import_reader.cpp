// SPDX-License-Identifier: MIT
// libFuzzer entry point: reads the input as an import file and checks what the import relies
// on: the reader never throws, gives either data or a failure with a message, and the data it
// accepts holds distinct categories and only prompts whose category is among them.
#include "library/rules/ImportParser.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const lw::ImportParseOutcome outcome = lw::parseImportBytes(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!outcome.data) {
        check(outcome.failure != lw::ImportParseOutcome::Failure::None);
        check(!outcome.message.isEmpty());
        return 0;
    }
    check(outcome.failure == lw::ImportParseOutcome::Failure::None);
    QSet<QString> categoryIds;
    for (const lw::PromptCategory& category : outcome.data->categories) {
        check(!categoryIds.contains(category.id));
        categoryIds.insert(category.id);
    }
    for (const lw::PromptEntry& prompt : outcome.data->prompts)
        check(categoryIds.contains(prompt.categoryId));
    return 0;
}
