// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace lw::bench {

// A user profile in a temporary home: preferences of a user who has been through the
// welcome page (edge trigger on), and a library file with `prompts` prompts in
// `categories` categories written through the application's own tables.
class BenchProfile {
  public:
    BenchProfile(int prompts, int categories);

    // The environment a program of this profile runs with on `display`: the caller's own
    // (its renderer and driver settings, its fonts and locale paths), with the profile's home
    // and folders, the display, the X11 platform and the frame timing line in place.
    [[nodiscard]] QStringList environment(const QString& display) const;
    [[nodiscard]] QString home() const { return m_home.path(); }

  private:
    void writePreferences() const;
    void seedLibrary(int prompts, int categories) const;

    QTemporaryDir m_home;
};

} // namespace lw::bench
