// SPDX-License-Identifier: MIT
#include "controls/BundledLicenses.h"

#include <QFile>

namespace lw {

namespace {

// Holds the fixed list of software in the application with its licences. One builder makes the
// list once, and the licences page and library checks then share it. An entry carries resource
// paths, not texts: the files are opened only when its text is asked for, and each request reads
// them again. Libraries are matched by the name patterns stored in the entry.
QString textFile(const char* name) {
    return QStringLiteral(":/qt/qml/LanternWise/Controls/licenses/") + QLatin1String(name);
}

// The GNU texts are named once up here because several entries show them. The LGPL 3 adds to the
// GPL 3, so entries under it list both files, LGPL first, and the page shows them in that order.
QList<BundledLicense> makeLicenses() {
    const QString lgpl3 = textFile("LGPL-3.0.txt");
    const QString gpl3 = textFile("GPL-3.0.txt");
    return {
        {QStringLiteral("LanternWise"),
         QStringLiteral("MIT"),
         {QStringLiteral("libApp"), QStringLiteral("liblw_engine")},
         {textFile("LanternWise-MIT.txt")}},
        {QStringLiteral("Qt " QT_VERSION_STR),
         QStringLiteral("LGPL-3.0-only"),
         {QStringLiteral("libQt6*")},
         {lgpl3, gpl3}},
        {QStringLiteral("QCoro"),
         QStringLiteral("MIT"),
         {QStringLiteral("libQCoro6*")},
         {textFile("QCoro-MIT.txt")}},
        {QStringLiteral("QtKeychain"),
         QStringLiteral("BSD-2-Clause"),
         {QStringLiteral("libqt6keychain")},
         {textFile("QtKeychain-BSD-2-Clause.txt")}},
        {QStringLiteral("SQLite"),
         QStringLiteral("Public domain"),
         {QStringLiteral("libsqlite3")},
         {textFile("SQLite-blessing.txt")}},
        {QStringLiteral("libxcb"),
         QStringLiteral("X11 (MIT)"),
         {QStringLiteral("libxcb"), QStringLiteral("libxcb-xkb")},
         {textFile("libxcb-X11.txt")}},
        {QStringLiteral("xcb-util-keysyms"),
         QStringLiteral("X11 (MIT)"),
         {QStringLiteral("libxcb-keysyms")},
         {textFile("xcb-util-keysyms-X11.txt")}},
        {QStringLiteral("libxkbcommon"),
         QStringLiteral("MIT"),
         {QStringLiteral("libxkbcommon"), QStringLiteral("libxkbcommon-x11")},
         {textFile("libxkbcommon-MIT.txt")}},
        {QStringLiteral("Wayland client library"),
         QStringLiteral("X11 (MIT)"),
         {QStringLiteral("libwayland-client")},
         {textFile("wayland-X11.txt")}},
        {QStringLiteral("Fontconfig"),
         QStringLiteral("HPND-sell-variant (MIT-style)"),
         {QStringLiteral("libfontconfig")},
         {textFile("fontconfig-HPND.txt")}},
        {QStringLiteral("ICU"),
         QStringLiteral("Unicode-DFS-2016"),
         {QStringLiteral("libicu*")},
         {textFile("ICU-Unicode.txt")}},
        {QStringLiteral("elfutils libdw"),
         QStringLiteral("LGPL-3.0-or-later (or GPL-2.0-or-later)"),
         {QStringLiteral("libdw")},
         {lgpl3, gpl3}},
        {QStringLiteral("GCC runtime libraries (libstdc++, libgcc_s)"),
         QStringLiteral("GPL-3.0-or-later with the GCC Runtime Library Exception 3.1"),
         {QStringLiteral("libstdc++"), QStringLiteral("libgcc_s")},
         {textFile("GCC-exception-3.1.txt"), gpl3}},
        {QStringLiteral("GNU C Library"),
         QStringLiteral("LGPL-2.1-or-later"),
         {QStringLiteral("libc"), QStringLiteral("libm"), QStringLiteral("ld-linux*")},
         {textFile("LGPL-2.1.txt")}},
        {QStringLiteral("Material Icons font"),
         QStringLiteral("Apache-2.0"),
         {},
         {textFile("MaterialIcons-notice.txt"), textFile("Apache-2.0.txt")}},
    };
}

} // namespace

// A resource that cannot be opened is left out without an error, so an entry whose files are all
// absent gives an empty string. Three newlines put two blank lines between texts, and trimming
// keeps that gap the same whatever blank lines a file ends with.
QString BundledLicense::text() const {
    QStringList parts;
    for (const QString& path : textFiles) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            parts << QString::fromUtf8(file.readAll()).trimmed();
    }
    return parts.join(QStringLiteral("\n\n\n"));
}

bool BundledLicense::coversLibrary(const QString& soname) const {
    // "libxcb.so.1" is cut to "libxcb", which equals that pattern but not "libxcb-keysyms".
    // Without ".so" the index is -1 and left() keeps the whole name.
    const QString base = soname.left(soname.indexOf(QStringLiteral(".so")));
    for (const QString& pattern : libraries) {
        if (pattern.endsWith(u'*') ? base.startsWith(pattern.chopped(1)) : base == pattern)
            return true;
    }
    return false;
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QList<BundledLicense>& bundledLicenses() {
    static const QList<BundledLicense> licenses = makeLicenses();
    return licenses;
}

} // namespace lw
