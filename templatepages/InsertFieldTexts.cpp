// SPDX-License-Identifier: MIT
#include "templatepages/InsertFieldTexts.h"

#include "i18n/Translations.h"

using namespace Qt::Literals::StringLiterals;

namespace lw {

// Gathers the translated titles and example words of the insert-field menu into one Texts value,
// which InsertFieldMenuModel and PromptEditorController both turn into their entries. The words
// are read when it is called, so after a language change it must be called again.
InsertFieldEntry::Texts insertFieldTexts(const AppTranslations& translations) {
    const EditorTexts& editor = translations.editor();
    const TranslationSection& types = editor.fieldTypes();
    const TranslationSection& examples = editor.fieldExamples();
    // Position ties each key to its title, and kShippedGlyphs in InsertFieldMenuModel.cpp follows
    // the same order: index 2 is Dropdown in both. Moving or adding a key here means doing the
    // same there, or rows show another type's icon.
    static const std::array<QString, 17> typeKeys = {
        u"editorFieldTypeText"_s,   u"editorFieldTypeTextarea"_s, u"editorFieldTypeDropdown"_s,
        u"editorFieldTypeRadio"_s,  u"editorFieldTypeSelect"_s,   u"editorFieldTypeMultiselect"_s,
        u"editorFieldTypeCycler"_s, u"editorFieldTypeCheckbox"_s, u"editorFieldTypeSwitch"_s,
        u"editorFieldTypeToggle"_s, u"editorFieldTypeNumber"_s,   u"editorFieldTypeStepper"_s,
        u"editorFieldTypeSlider"_s, u"editorFieldTypeColor"_s,    u"editorFieldTypeDate"_s,
        u"editorFieldTypeTime"_s,   u"editorFieldTypeDatetime"_s};
    InsertFieldEntry::Texts t;
    for (std::size_t i = 0; i < typeKeys.size(); ++i)
        t.titles[i] = types.text(typeKeys[i]);
    t.textLabel = examples.text(u"editorExampleTopic"_s);
    t.choiceLabel = examples.text(u"editorExampleChoice"_s);
    t.firstOption = editor.exampleOption1();
    t.secondOption = editor.exampleOption2();
    t.booleanLabel = examples.text(u"editorExampleCondition"_s);
    t.numberLabel = examples.text(u"editorExampleAmount"_s);
    t.colorLabel = examples.text(u"editorExamplePrimaryColor"_s);
    t.dateLabel = examples.text(u"editorExampleEventDate"_s);
    t.timeLabel = examples.text(u"editorExampleStartTime"_s);
    t.dateTimeLabel = examples.text(u"editorExampleEventStart"_s);
    return t;
}

} // namespace lw
