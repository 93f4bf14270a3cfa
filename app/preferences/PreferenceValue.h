// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <variant>

namespace lw {

// The five value kinds of the preference store. The kind is part of the value, so an
// integer 480 and a double 480.0 stay apart, and an empty list stays a list.
using PreferenceValue = std::variant<bool, qint64, double, QString, QStringList>;

} // namespace lw
