// SPDX-License-Identifier: MIT
#pragma once

#include "data/NowUtc.h"
#include "tests/library/LibraryFixture.h"

#include <optional>

namespace lw::bench {

// A benchmark's library in the fixture's file: `categories` categories "category-N" and
// `count` prompts "prompt-N" of the fixture's device spread over them in turn, in stored
// order; all trashed at `trashedAt` when it is given.
inline void insertPromptRows(test::LibraryFixture& f, int count, int categories,
                             std::optional<DateTime> trashedAt = std::nullopt) {
    using namespace Qt::Literals::StringLiterals;
    for (int c = 0; c < categories; ++c)
        f.category(u"category-"_s + QString::number(c), c);
    QList<PromptEntriesLocalCompanion> rows;
    rows.reserve(count);
    const DateTime now = nowUtc();
    for (int i = 0; i < count; ++i) {
        PromptEntriesLocalCompanion p;
        p.id = u"prompt-"_s + QString::number(i);
        p.userId = test::LibraryFixture::device;
        p.originId = p.id;
        p.categoryId = u"category-"_s + QString::number(i % categories);
        p.title = u"Prompt title "_s + QString::number(i);
        p.prompt = u"Summarise the following text in {{count:number}} bullet points for meeting "_s +
                   QString::number(i) + u": {{text:textarea}}"_s;
        p.sortOrder = double(i);
        if (trashedAt)
            p.deletedAt = *trashedAt;
        rows.append(p.copyWithTimes(now, now));
    }
    test::awaitTask(f.state.db->batch([&rows](Batch& batch) {
        for (const auto& row : rows)
            batch.insert(row);
    }));
}

} // namespace lw::bench
