// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/SampleCatalog.h"

namespace lw::test {

// One category "sample:writing" with one prompt; `language` picks the texts.
class TestSampleCatalog final : public SampleCatalog {
  public:
    [[nodiscard]] std::optional<SampleCategory> sampleCategoryById(const QString& id) const override {
        if (id != QStringLiteral("sample:writing"))
            return std::nullopt;
        // The prompt comes from the other lookup, so both follow the same language; dereferencing
        // its result holds because that id is the one the lookup knows.
        return SampleCategory{id,
                              german ? QStringLiteral("Schreiben") : QStringLiteral("Writing"),
                              0xF03EA,
                              0x2196F3,
                              {*samplePromptById(QStringLiteral("sample:writing.quick_proofread"))}};
    }
    [[nodiscard]] std::optional<SamplePrompt> samplePromptById(const QString& id) const override {
        if (id != QStringLiteral("sample:writing.quick_proofread"))
            return std::nullopt;
        // The title changes with the language, the text with its placeholder stays the same.
        return SamplePrompt{id, german ? QStringLiteral("Korrektur") : QStringLiteral("Proofread"),
                            QStringLiteral("Fix {{text}}")};
    }

    // Read at each lookup: a change shows in records made afterwards, not in those already handed
    // out.
    bool german = false;
};

} // namespace lw::test
