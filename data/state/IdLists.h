// SPDX-License-Identifier: MIT
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace lw {

// The non-empty ids, each once, first occurrence first.
[[nodiscard]] QStringList distinctNonEmpty(const QStringList& ids);

} // namespace lw
