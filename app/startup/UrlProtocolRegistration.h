// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

class UrlSchemeRegistry;

// Registers the "lanternwise" URL scheme for the current user so that sign-in callbacks
// reach this executable: the scheme key with its "URL Protocol" marker, the icon, and the
// open command (written only when it differs, so an unchanged install writes nothing).
// Failures are logged under WindowsProtocolHelper and never thrown.
void registerUrlProtocol(UrlSchemeRegistry& registry, const QString& executablePath);

} // namespace lw
