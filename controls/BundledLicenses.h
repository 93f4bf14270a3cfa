// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lw {

// One piece of software inside the application, as the licences page shows it. The texts are
// compiled into the application's resources; nothing is read from the system at run time.
struct BundledLicense {
    QString name;
    QString license; // the licence's name
    // The shared libraries it covers, by the file name of their soname up to ".so" ("libxcb");
    // a trailing "*" covers every name that starts so ("libQt6*"). Empty for what is compiled
    // into the application rather than linked (the icon font).
    QStringList libraries;
    // Resource paths of the licence texts, shown one after the other.
    QStringList textFiles;

    // The licence texts, read from the resources.
    [[nodiscard]] QString text() const;
    [[nodiscard]] bool coversLibrary(const QString& soname) const;
};

// Everything the build links (and the icon font it compiles in), in the order the page shows.
[[nodiscard]] const QList<BundledLicense>& bundledLicenses();

} // namespace lw
