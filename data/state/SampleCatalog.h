// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/SampleCategory.h"

#include <optional>

namespace lw {

// The look-ups of the curated sample catalogue that the data model needs. The library
// pages implement it over their catalogue, built afresh in the current language.
class SampleCatalog {
  public:
    SampleCatalog() = default;
    SampleCatalog(const SampleCatalog&) = delete;
    SampleCatalog& operator=(const SampleCatalog&) = delete;
    virtual ~SampleCatalog() = default;

    // None unless the id begins with "sample:" and names a catalogue category exactly.
    [[nodiscard]] virtual std::optional<SampleCategory> sampleCategoryById(const QString& id) const = 0;
    // The same for prompts, on the full prompt id.
    [[nodiscard]] virtual std::optional<SamplePrompt> samplePromptById(const QString& id) const = 0;

    [[nodiscard]] bool isSampleCategoryId(const QString& id) const {
        return sampleCategoryById(id).has_value();
    }
    [[nodiscard]] bool isSamplePromptId(const QString& id) const { return samplePromptById(id).has_value(); }
};

// A catalogue without entries, until the library pages provide theirs.
class EmptySampleCatalog final : public SampleCatalog {
  public:
    [[nodiscard]] std::optional<SampleCategory> sampleCategoryById(const QString&) const override {
        return std::nullopt;
    }
    [[nodiscard]] std::optional<SamplePrompt> samplePromptById(const QString&) const override {
        return std::nullopt;
    }
};

} // namespace lw
