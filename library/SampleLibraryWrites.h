// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/SampleCategory.h"
#include "library/rules/SampleLibraryPlan.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace lw {

struct LibraryContext;

// Writes the plan for the chosen categories through the holders and counts what it
// wrote; a failure passes on (categories written before a failing prompt write stay).
QCoro::Task<SampleWriteCounts> addSamplesToLibrary(const LibraryContext& context,
                                                   QList<SampleCategory> chosen, bool overwrite);

} // namespace lw
