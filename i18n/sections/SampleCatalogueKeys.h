// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace lw {

// One sample category: its catalogue key and its samples' keys, in catalogue order.
struct SampleCategoryKeys {
    QString key;
    QStringList samples;
};

// The 12 sample categories of 6 samples each, in catalogue order.
[[nodiscard]] std::span<const SampleCategoryKeys> sampleCatalogueKeys();

// "image_gen" -> "ImageGen": the part of a text key that a catalogue key stands for.
[[nodiscard]] QString sampleKeyPart(const QString& catalogueKey);

// "sampleImageGenName", "sampleWritingQuickProofreadTitle", "...Prompt".
[[nodiscard]] QString sampleCategoryNameKey(const QString& category);
[[nodiscard]] QString sampleTitleKey(const QString& category, const QString& sample);
[[nodiscard]] QString samplePromptKey(const QString& category, const QString& sample);

} // namespace lw
