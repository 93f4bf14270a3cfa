// SPDX-License-Identifier: MIT
#include "templatepages/PromptEditorServices.h"

namespace lw {

// Keeps plain pointers to the two holders, which it doesn't own, so both must outlive this object;
// either callback may be empty, since the getters test them before calling.
PromptEditorServices::PromptEditorServices(CategoriesProvider& categories, PromptsProvider& prompts,
                                           std::function<PromptSaveOptions()> saveOptions,
                                           std::function<int(qint64)> categoryGlyph, QObject* parent)
    : QObject(parent), m_categories(&categories), m_prompts(&prompts), m_saveOptions(std::move(saveOptions)),
      m_categoryGlyph(std::move(categoryGlyph)) {}

PromptEditorServices::~PromptEditorServices() = default;

} // namespace lw
