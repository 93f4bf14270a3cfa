// SPDX-License-Identifier: MIT
#include "i18n/sections/SampleCatalogueKeys.h"

#include <QList>

using namespace Qt::Literals::StringLiterals;

namespace lw {

// The span points into a function-local static list that is built on the first call and kept until
// the program ends, so callers may hold on to it. Nothing is copied per call.
std::span<const SampleCategoryKeys> sampleCatalogueKeys() {
    // These strings are also the raw material of the text keys: changing "quick_proofread" here
    // makes the title and prompt lookups ask for different catalogue entries.
    static const QList<SampleCategoryKeys> categories{
        {u"writing"_s,
         {u"quick_proofread"_s, u"tone_adjustment"_s, u"structured_expansion"_s, u"persuasive_rewrite"_s,
          u"executive_summary"_s, u"advanced_style_transfer"_s}},
        {u"translation"_s,
         {u"quick_translate"_s, u"contextual_translation"_s, u"localized_content"_s,
          u"bilingual_comparison"_s, u"multi_language_campaign"_s, u"technical_doc_translation"_s}},
        {u"social"_s,
         {u"quick_caption"_s, u"hashtag_strategy"_s, u"thread_creator"_s, u"content_repurposing"_s,
          u"viral_campaign"_s, u"community_engagement"_s}},
        {u"learning"_s,
         {u"concept_explainer"_s, u"study_guide"_s, u"practice_questions"_s, u"learning_path"_s,
          u"tutor_session"_s, u"comprehensive_curriculum"_s}},
        {u"email"_s,
         {u"quick_reply"_s, u"meeting_request"_s, u"follow_up_sequence"_s, u"sales_outreach"_s,
          u"professional_announcement"_s, u"negotiation_email"_s}},
        {u"ideas"_s,
         {u"quick_brainstorm"_s, u"problem_solver"_s, u"content_calendar"_s, u"product_ideation"_s,
          u"business_model"_s, u"innovation_workshop"_s}},
        {u"coding"_s,
         {u"explain_code"_s, u"bug_finder"_s, u"unit_test_generator"_s, u"code_refactoring"_s,
          u"api_integration"_s, u"architecture_design"_s}},
        {u"image_gen"_s,
         {u"simple_scene"_s, u"style_transfer"_s, u"character_design"_s, u"product_visualization"_s,
          u"environment_concept"_s, u"advanced_composition"_s}},
        {u"video_gen"_s,
         {u"simple_clip"_s, u"motion_description"_s, u"scene_transition"_s, u"product_demo"_s,
          u"narrative_sequence"_s, u"cinematic_production"_s}},
        {u"fitness"_s,
         {u"quick_workout"_s, u"meal_plan"_s, u"weekly_program"_s, u"nutrition_analysis"_s,
          u"custom_training_plan"_s, u"comprehensive_lifestyle_plan"_s}},
        {u"productivity"_s,
         {u"task_breakdown"_s, u"decision_helper"_s, u"weekly_planner"_s, u"process_optimization"_s,
          u"goal_setting_framework"_s, u"life_dashboard"_s}},
        {u"research"_s,
         {u"quick_research"_s, u"source_evaluation"_s, u"comparative_analysis"_s, u"literature_review"_s,
          u"data_interpretation"_s, u"comprehensive_research_plan"_s}},
    };
    // The list is const, so its buffer is never reallocated and the pointer stays good. Qt sizes
    // are signed; the cast gives the unsigned size the span takes.
    return {categories.constData(), static_cast<std::size_t>(categories.size())};
}

// "multi_language_campaign" splits into "multi", "language" and "campaign" and comes back as
// "MultiLanguageCampaign".
QString sampleKeyPart(const QString& catalogueKey) {
    QString part;
    // Skipping empty parts means a leading, trailing or doubled underscore adds nothing; an empty
    // key gives an empty part.
    for (const QString& word : catalogueKey.split(u'_', Qt::SkipEmptyParts)) {
        // Only the first character is changed. For a one-letter word mid(1) is empty, so just the
        // capital is added.
        part += word.left(1).toUpper() + word.mid(1);
    }
    return part;
}

// The category is not checked against the list above: an unknown one still yields a well-formed
// key.
QString sampleCategoryNameKey(const QString& category) {
    return u"sample"_s + sampleKeyPart(category) + u"Name"_s;
}

// The category is part of the key, so equal sample names in two categories would keep separate
// texts. "coding" and "bug_finder" give "sampleCodingBugFinderTitle".
QString sampleTitleKey(const QString& category, const QString& sample) {
    return u"sample"_s + sampleKeyPart(category) + sampleKeyPart(sample) + u"Title"_s;
}

// Differs from sampleTitleKey() only in the ending, so a renamed sample moves both of its keys.
QString samplePromptKey(const QString& category, const QString& sample) {
    return u"sample"_s + sampleKeyPart(category) + sampleKeyPart(sample) + u"Prompt"_s;
}

} // namespace lw
