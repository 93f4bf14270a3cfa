// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

// `text` with every e-mail address in it masked as the settings page shows one: the first
// character of the local part, "***" and the domain ("jane.doe@example.com" gives
// "j***@example.com"). For log records that quote texts meant for the user's eyes only.
[[nodiscard]] QString withEmailAddressesMasked(const QString& text);

} // namespace lw
