// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace lw {

// The current user's URL-scheme keys (a registry on Windows). Keys are paths below the
// user's "Software\Classes"; an empty value name means the key's default value.
class UrlSchemeRegistry {
  public:
    virtual ~UrlSchemeRegistry() = default;
    [[nodiscard]] virtual std::optional<QString> value(const QString& key, const QString& name) const = 0;
    // Creates the key when missing; throws when the value cannot be written.
    virtual void setValue(const QString& key, const QString& name, const QString& value) = 0;
};

// The registry through QSettings' native format. Only meaningful on Windows.
[[nodiscard]] std::unique_ptr<UrlSchemeRegistry> makeNativeUrlSchemeRegistry();

} // namespace lw
