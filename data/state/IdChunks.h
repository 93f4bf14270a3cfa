// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lw {

// SQLite refuses statements with more bound variables than its limit (999 in older
// builds), so every statement over a list of ids runs once per slice of at most this
// many ids, all inside one transaction.
inline constexpr qsizetype idChunkSize = 900;

// Consecutive slices of at most 900 elements, in order; none for an empty list.
[[nodiscard]] QList<QStringList> chunksOf900(const QStringList& ids);

// The non-empty ids, each once, first occurrence first.
[[nodiscard]] QStringList distinctNonEmpty(const QStringList& ids);

} // namespace lw
