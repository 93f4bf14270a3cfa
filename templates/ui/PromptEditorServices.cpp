// SPDX-License-Identifier: MIT
#include "templates/ui/PromptEditorServices.h"

namespace lw {

namespace {
// Makes the most recently constructed object reachable through instance(). The pointer clears
// itself when that object is destroyed, so callers get null before the first construction and
// after destruction; an earlier object does not return.
QPointer<PromptEditorServices> g_instance;
}

PromptEditorServices::PromptEditorServices(CategoriesProvider& categories, PromptsProvider& prompts,
                                           std::function<PromptSaveOptions()> saveOptions, QObject* parent)
    : QObject(parent), m_categories(&categories), m_prompts(&prompts), m_saveOptions(std::move(saveOptions)) {
    g_instance = this;
}

PromptEditorServices::~PromptEditorServices() = default;

PromptEditorServices* PromptEditorServices::instance() {
    return g_instance.data();
}

} // namespace lw
