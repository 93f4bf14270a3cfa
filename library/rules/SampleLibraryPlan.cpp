// SPDX-License-Identifier: MIT
#include "library/rules/SampleLibraryPlan.h"

#include "data/state/SampleLink.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace lw {

namespace {

// Works out which rows copying chosen catalogue categories would write, without writing any.
// Existing copies are found by origin id, and rows whose origin id lacks the sample prefix are
// ignored. Planning takes two passes over one order: the first settles a target category for each
// chosen one, the second files prompts under those targets by index. An item without a copy gets a
// fresh id, while one with a copy is rewritten under its own id or left alone, depending on
// overwrite.
template <typename Record> QHash<QString, Record> copiesByOrigin(const QList<Record>& records) {
    QHash<QString, Record> copies;
    // The later row of two with one origin id wins.
    for (const Record& r : records) {
        if (r.originId.startsWith(samplelink::samplePrefix))
            copies.insert(r.originId, r);
    }
    return copies;
}

template <typename T> QList<T> reversedIf(QList<T> list, bool reverse) {
    if (reverse)
        std::reverse(list.begin(), list.end());
    return list;
}

} // namespace

// Category and prompt origins share one set, and a single prompt hit is enough. Deletion times are
// not looked at, so trashed copies count.
bool samplesAlreadyInLibrary(const QList<SampleCategory>& chosen, const QList<PromptCategory>& categories,
                             const QList<PromptEntry>& prompts) {
    QSet<QString> origins;
    for (const PromptCategory& c : categories) {
        if (c.originId.startsWith(samplelink::samplePrefix))
            origins.insert(c.originId);
    }
    for (const PromptEntry& p : prompts) {
        if (p.originId.startsWith(samplelink::samplePrefix))
            origins.insert(p.originId);
    }
    for (const SampleCategory& c : chosen) {
        if (origins.contains(c.id))
            return true;
        for (const SamplePrompt& p : c.prompts) {
            if (origins.contains(p.id))
                return true;
        }
    }
    return false;
}

SampleWritePlan planSampleWrites(const SampleWriteInputs& in) {
    const QHash<QString, PromptCategory> categoryCopies = copiesByOrigin(in.categories);
    const QHash<QString, PromptEntry> promptCopies = copiesByOrigin(in.prompts);
    const QList<SampleCategory> order = reversedIf(in.chosen, in.newOnTop);

    SampleWritePlan plan;
    // Gets one entry per chosen category, even one that is not written, so that targets[i] belongs
    // to order[i].
    QList<PromptCategory> targets;
    for (const SampleCategory& c : order) {
        const auto existing = categoryCopies.constFind(c.id);
        if (existing == categoryCopies.constEnd()) {
            PromptCategory created{in.newId(), c.id, c.name, c.color, c.icon, std::nullopt};
            plan.categories.append(created);
            targets.append(created);
        } else if (in.overwrite) {
            PromptCategory rewritten{existing->id, existing->originId, c.name, c.color, c.icon, std::nullopt};
            plan.categories.append(rewritten);
            targets.append(rewritten);
        } else {
            targets.append(*existing);
        }
    }

    for (qsizetype i = 0; i < order.size(); ++i) {
        const PromptCategory& target = targets[i];
        // Only an untouched copy can still carry a deletion time here, since created and rewritten
        // targets have none.
        if (target.whenDeleted && !in.overwrite)
            continue;
        // With newOnTop, categories A and B holding prompts 1 and 2 each are written as B2, B1,
        // A2, A1.
        for (const SamplePrompt& p : reversedIf(order[i].prompts, in.newOnTop)) {
            const auto existing = promptCopies.constFind(p.id);
            if (existing == promptCopies.constEnd()) {
                plan.prompts.append(
                    PromptEntry{in.newId(), p.id, p.title, p.prompt, target.id, in.now, std::nullopt});
            } else if (in.overwrite) {
                // The id and timestamp stay, but the category becomes the target's, so a copy
                // filed elsewhere moves back.
                plan.prompts.append(PromptEntry{existing->id, existing->originId, p.title, p.prompt,
                                                target.id, existing->timestamp, std::nullopt});
            }
        }
    }
    return plan;
}

} // namespace lw
