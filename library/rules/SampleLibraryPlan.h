// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"
#include "data/state/SampleCategory.h"
#include "engine/time/DateTime.h"

#include <QList>

#include <functional>

namespace lw {

// How chosen catalogue categories are copied into the library. Copies keep the
// catalogue id as their origin id; a copy whose origin id is a catalogue id is the
// "existing copy" of that item (a trashed one counts too).

// True when any of the categories, or any of their prompts, has a copy in the library.
[[nodiscard]] bool samplesAlreadyInLibrary(const QList<SampleCategory>& chosen,
                                           const QList<PromptCategory>& categories,
                                           const QList<PromptEntry>& prompts);

// What an add writes, in writing order: categories for UpsertCategoriesAction and
// prompts for SavePromptsAction (both with sort orders reassigned).
struct SampleWritePlan {
    QList<PromptCategory> categories;
    QList<PromptEntry> prompts;
};

struct SampleWriteInputs {
    // In catalogue order.
    QList<SampleCategory> chosen;
    bool overwrite = false;
    bool newOnTop = false;
    QList<PromptCategory> categories;
    QList<PromptEntry> prompts;
    DateTime now;
    // A fresh random id per new item.
    std::function<QString()> newId;
};

// New items for missing copies; with `overwrite`, existing copies rewritten with the
// catalogue's texts and out of the trash; without it, existing copies untouched, and
// no prompts for a copied category that is in the trash. With `newOnTop` the lists are
// reversed, so that the items land at the top in catalogue order.
[[nodiscard]] SampleWritePlan planSampleWrites(const SampleWriteInputs& inputs);

// What an add wrote.
struct SampleWriteCounts {
    qsizetype categories = 0;
    qsizetype prompts = 0;
    [[nodiscard]] bool nothing() const { return categories == 0 && prompts == 0; }
};

} // namespace lw
