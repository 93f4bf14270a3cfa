// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <functional>

namespace lw {

class CategoriesProvider;
class PromptsProvider;

// Where a new prompt goes and whether it starts expanded, read from the settings at the
// moment of a save.
struct PromptSaveOptions {
    bool newOnTop = true;
    bool expandDef = true;
};

// What the editor and the other template pages need of the application: the two
// holders and the settings a save reads. The views' composition root builds one and puts
// it into the QML engine's ServiceRegistry, where the pages' controllers find it.
class PromptEditorServices : public QObject {
    Q_OBJECT

  public:
    // `categoryGlyph` maps a category's stored icon to the glyph of the shipped icon font
    // that draws it (0 when it has none).
    PromptEditorServices(CategoriesProvider& categories, PromptsProvider& prompts,
                         std::function<PromptSaveOptions()> saveOptions,
                         std::function<int(qint64)> categoryGlyph = {}, QObject* parent = nullptr);
    ~PromptEditorServices() override;

    [[nodiscard]] CategoriesProvider& categories() const { return *m_categories; }
    [[nodiscard]] PromptsProvider& prompts() const { return *m_prompts; }
    [[nodiscard]] PromptSaveOptions saveOptions() const {
        return m_saveOptions ? m_saveOptions() : PromptSaveOptions{};
    }
    [[nodiscard]] int categoryGlyph(qint64 icon) const { return m_categoryGlyph ? m_categoryGlyph(icon) : 0; }

  private:
    CategoriesProvider* m_categories;
    PromptsProvider* m_prompts;
    std::function<PromptSaveOptions()> m_saveOptions;
    std::function<int(qint64)> m_categoryGlyph;
};

} // namespace lw
