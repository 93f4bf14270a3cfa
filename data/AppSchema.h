// SPDX-License-Identifier: MIT
#pragma once

#include "db/SyncDatabaseOptions.h"
#include "db/SyncSchema.h"

namespace lw {

// The schema handed to the sync client: prompt_categories, prompt_categories_local,
// prompt_entries and prompt_entries_local with their columns (without `id`, which the
// client adds) and indexes, the _local twins flagged local-only.
[[nodiscard]] const SyncSchema& syncSchema();

// Opening options that keep the sync client off a file whose recorded schema version
// the table layer cannot use.
[[nodiscard]] SyncDatabaseOptions syncDatabaseOptions();

} // namespace lw
