// SPDX-License-Identifier: MIT
#include "sync/staging/LocalStagingSnapshot.h"

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Works out what changed between a stored staging snapshot and the current one, in memory only.
// diffStagingSnapshot sends the fingerprint maps through diffTable, once for categories and once
// for prompts, and gathers both results in one LocalStagingDiff. changedColumnsOf then takes the
// changed ids found that way and narrows each row down to the columns that differ. Both inputs are
// only read, so the same pair gives the same diff each time.
struct TableDiff {
    QStringList changed;
    QStringList deleted;
    OrderedTextMap deletedUpdatedAts;
    OrderedTextMap deletedOriginIds;
};

TableDiff diffTable(const OrderedTextMap& storedPrints, const OrderedTextMap& currentPrints,
                    const OrderedTextMap& storedUpdatedAts, const OrderedTextMap& storedOrigins) {
    TableDiff out;
    for (const auto& [id, print] : currentPrints.entries()) {
        // The contains test makes a new row count as changed whatever its print is, even an empty
        // one. Stored {a:1, b:2} against current {b:3, c:4} gives changed b, c and deleted a.
        if (!storedPrints.contains(id) || storedPrints.value(id) != print)
            out.changed.append(id);
    }
    for (const auto& [id, print] : storedPrints.entries()) {
        if (currentPrints.contains(id))
            continue;
        out.deleted.append(id);
        // A gone row without a stored time is still listed in deleted but gets no entry here, so
        // this map can hold fewer ids than the list. The same goes for origins below.
        if (const QString at = storedUpdatedAts.value(id); !at.isEmpty())
            out.deletedUpdatedAts.insert(id, at);
        if (const QString origin = storedOrigins.value(id); !origin.isEmpty())
            out.deletedOriginIds.insert(id, origin);
    }
    return out;
}

} // namespace

namespace {

// Column prints are comma-joined values matched to `columns` by position. With columns x, y, z,
// the prints "1,2,3" and "1,5,6" give "y,z".
OrderedTextMap changedColumnsOf(const QStringList& changed, const OrderedTextMap& stored,
                                const OrderedTextMap& current, const QStringList& columns) {
    OrderedTextMap out;
    for (const QString& id : changed) {
        // A newly added row has no stored print to compare with, so it gets no entry.
        if (!stored.contains(id) || !current.contains(id))
            continue;
        const QStringList before = stored.value(id).split(u',');
        const QStringList after = current.value(id).split(u',');
        // With another number of values the positions no longer name the same columns. Leaving the
        // row out avoids wrong names and keeps the indexing below in range.
        if (before.size() != columns.size() || after.size() != columns.size())
            continue;
        QStringList names;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (before[i] != after[i])
                names.append(columns[i]);
        }
        // An entry is written even when no column differs: empty text means both prints were
        // compared and agreed, while a missing entry means they could not be compared.
        out.insert(id, names.join(u','));
    }
    return out;
}

} // namespace

LocalStagingDiff diffStagingSnapshot(const LocalStagingSnapshot& stored,
                                     const LocalStagingSnapshot& current) {
    TableDiff categories = diffTable(stored.categoryFingerprints, current.categoryFingerprints,
                                     stored.categoryUpdatedAts, stored.categoryOriginIds);
    TableDiff prompts = diffTable(stored.promptFingerprints, current.promptFingerprints,
                                  stored.promptUpdatedAts, stored.promptOriginIds);
    LocalStagingDiff diff;
    diff.changedCategoryIds = std::move(categories.changed);
    diff.changedPromptIds = std::move(prompts.changed);
    diff.deletedCategoryIds = std::move(categories.deleted);
    diff.deletedPromptIds = std::move(prompts.deleted);
    diff.deletedCategoryUpdatedAts = std::move(categories.deletedUpdatedAts);
    diff.deletedPromptUpdatedAts = std::move(prompts.deletedUpdatedAts);
    diff.deletedCategoryOriginIds = std::move(categories.deletedOriginIds);
    diff.deletedPromptOriginIds = std::move(prompts.deletedOriginIds);
    diff.queuedCategoryColumns = stored.categoryQueuedColumns;
    diff.queuedPromptColumns = stored.promptQueuedColumns;
    diff.storedCategoryUpdatedAts = stored.categoryUpdatedAts;
    diff.storedPromptUpdatedAts = stored.promptUpdatedAts;
    // Reads the ids from diff, because categories.changed has been moved from by now. This call
    // has to stay below those moves.
    diff.changedCategoryColumns =
        changedColumnsOf(diff.changedCategoryIds, stored.categoryColumnPrints, current.categoryColumnPrints,
                         categoryFingerprintColumns());
    diff.changedPromptColumns = changedColumnsOf(diff.changedPromptIds, stored.promptColumnPrints,
                                                 current.promptColumnPrints, promptFingerprintColumns());
    return diff;
}

void addStagingDiffSummary(Diagnostics& log, const LocalStagingDiff& diff) {
    log.add(u"changedCategories"_s, diff.changedCategoryIds.size())
        .add(u"changedPrompts"_s, diff.changedPromptIds.size())
        .add(u"deletedCategories"_s, diff.deletedCategoryIds.size())
        .add(u"deletedPrompts"_s, diff.deletedPromptIds.size());
}

// diffTable reports a row stored with this marker as changed as long as the row is still staged; a
// row that is gone lands in the deleted ids instead.
const QString& unsentChangeFingerprint() {
    static const QString marker = u"unsent-change"_s;
    return marker;
}

} // namespace lw
