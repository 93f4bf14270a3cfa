// SPDX-License-Identifier: MIT
#include "library/SampleLibraryWrites.h"

#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "engine/text/IdGenerator.h"
#include "library/LibraryContext.h"

namespace lw {

namespace {

// Copies chosen samples into the library. The settings, the current categories and prompts, the
// time and this source of ids go into one set of inputs, from which planSampleWrites() works out
// the writes. The categories are dispatched first and awaited, then the prompts. The context is
// held by reference across both waits, so it must outlive the task.
QString freshId() {
    return idGenerator().v4();
}

} // namespace

QCoro::Task<SampleWriteCounts> addSamplesToLibrary(const LibraryContext& context,
                                                   QList<SampleCategory> chosen, bool overwrite) {
    // Both settings are read before the first wait, so the two dispatches use the same values.
    const bool newOnTop = context.environment.newOnTop();
    const bool expandDef = context.environment.expandDef();
    SampleWriteInputs inputs;
    inputs.chosen = std::move(chosen);
    inputs.overwrite = overwrite;
    inputs.newOnTop = newOnTop;
    inputs.categories = context.categories.state().categories;
    inputs.prompts = context.prompts.state().prompts;
    inputs.now = context.now().toUtc();
    inputs.newId = &freshId;
    SampleWritePlan plan = planSampleWrites(inputs);
    // Counted now, because the lists are moved out of the plan below.
    const SampleWriteCounts counts{plan.categories.size(), plan.prompts.size()};
    if (!plan.categories.isEmpty()) {
        UpsertCategoriesAction action{std::move(plan.categories), newOnTop, true};
        // If this throws, the prompts are not dispatched.
        co_await context.categories.dispatch(std::move(action));
    }
    if (!plan.prompts.isEmpty()) {
        SavePromptsAction action{std::move(plan.prompts), newOnTop, expandDef, true};
        co_await context.prompts.dispatch(std::move(action));
    }
    co_return counts;
}

} // namespace lw
