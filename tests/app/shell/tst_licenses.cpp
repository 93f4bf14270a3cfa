// SPDX-License-Identifier: MIT
// The licences page against the build: every shared library the executable and its libraries
// link is covered by exactly one entry, every entry covers something linked (or compiled in), and
// every entry carries its licence text in the resources.
#include "controls/BundledLicenses.h"
#include "controls/ShellBackend.h"

#include <QFile>
#include <QSet>
#include <QTest>

#include <elf.h>

#include <cstring>

using namespace lw;

namespace {

// The DT_NEEDED entries of an ELF64 file: the shared libraries it was linked against.
QStringList neededLibraries(const QString& path) {
    // An empty list stands for each kind of failure, such as a file that does not open, has no ELF
    // magic or is cut short. The caller therefore treats an empty list as an error and not as a
    // program without libraries.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Gives a pointer into the file's bytes, or null when the range ends past them: in a file of
    // 100 bytes, at(96, 4) gives a pointer and at(97, 4) gives null.
    const auto at = [&bytes](quint64 offset, quint64 size) {
        return offset + size <= static_cast<quint64>(bytes.size()) ? bytes.constData() + offset : nullptr;
    };
    Elf64_Ehdr header{};
    // The structures are copied out with memcpy and not read through a cast pointer, because an
    // offset in the byte array need not be aligned for them.
    if (const char* p = at(0, sizeof header); p && std::memcmp(p, ELFMAG, SELFMAG) == 0)
        std::memcpy(&header, p, sizeof header);
    else
        return {};
    QStringList needed;
    for (quint64 i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        // Steps by the entry size the header states, while copying only the part this structure
        // knows.
        const char* p = at(header.e_shoff + i * header.e_shentsize, sizeof section);
        if (!p)
            return {};
        std::memcpy(&section, p, sizeof section);
        if (section.sh_type != SHT_DYNAMIC)
            continue;
        Elf64_Shdr strings{};
        // For a dynamic section, sh_link is the index of the section that holds its strings. The
        // library names are there, not in the dynamic section itself.
        const char* s = at(header.e_shoff + quint64(section.sh_link) * header.e_shentsize, sizeof strings);
        if (!s)
            return {};
        std::memcpy(&strings, s, sizeof strings);
        // An entry takes 16 bytes, so a section of 40 bytes would give the entries at 0 and 16 and
        // leave the last 8 bytes unread.
        for (quint64 offset = 0; offset + sizeof(Elf64_Dyn) <= section.sh_size; offset += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry{};
            const char* d = at(section.sh_offset + offset, sizeof entry);
            if (!d)
                return {};
            std::memcpy(&entry, d, sizeof entry);
            if (entry.d_tag == DT_NEEDED) {
                // The value is an offset into the string section: with strings at 1000 and a value
                // of 20, the name starts at byte 1020 and runs to its terminating zero.
                if (const char* name = at(strings.sh_offset + entry.d_un.d_val, 1))
                    needed << QString::fromUtf8(name);
            }
        }
    }
    return needed;
}

} // namespace

// Checks the list of licences in both directions against the libraries read from the built ELF
// files, then checks the texts themselves and the model the page shows.
class TestLicenses : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void listsExactlyTheLibrariesTheBuildLinks() {
        QSet<QString> linked;
        // The three variables must hold the paths of the built files. An unset one gives an empty
        // path, which cannot be opened, so the check below fails instead of passing with nothing
        // compared. The set keeps a library that several files link just once.
        for (const char* variable : {"LW_RUNNER", "LW_APP_LIBRARY", "LW_ENGINE_LIBRARY"}) {
            const QString path = qEnvironmentVariable(variable);
            const QStringList needed = neededLibraries(path);
            QVERIFY2(!needed.isEmpty(), qPrintable(QStringLiteral("no libraries read from %1").arg(path)));
            for (const QString& library : needed)
                linked.insert(library);
        }
        for (const QString& library : linked) {
            // Counts instead of stopping at the first match, since 0 means a library without a
            // licence entry and 2 means two entries claiming the same one. Both fail.
            const auto covering =
                std::count_if(bundledLicenses().cbegin(), bundledLicenses().cend(),
                              [&](const BundledLicense& entry) { return entry.coversLibrary(library); });
            QVERIFY2(covering == 1,
                     qPrintable(QStringLiteral("%1 is linked and covered by %2 entries of the licences "
                                               "page (controls/BundledLicenses.cpp)")
                                    .arg(library)
                                    .arg(covering)));
        }
        for (const BundledLicense& entry : bundledLicenses()) {
            // An entry without libraries can match nothing linked; unlinkedEntriesAreCompiledIn()
            // accounts for those.
            if (entry.libraries.isEmpty())
                continue;
            const bool used = std::any_of(linked.cbegin(), linked.cend(), [&](const QString& library) {
                return entry.coversLibrary(library);
            });
            QVERIFY2(used, qPrintable(entry.name +
                                      QStringLiteral(" is on the licences page but nothing linked is it")));
        }
    }

    // What is listed without a library is compiled in: the icon font.
    void unlinkedEntriesAreCompiledIn() {
        const auto unlinked =
            std::count_if(bundledLicenses().cbegin(), bundledLicenses().cend(),
                          [](const BundledLicense& entry) { return entry.libraries.isEmpty(); });
        // Another compiled-in component listed without libraries changes this count, and needs its
        // own proof of presence beside the font's.
        QCOMPARE(unlinked, qsizetype{1});
        QVERIFY(
            QFile::exists(QStringLiteral(":/qt/qml/LanternWise/Controls/fonts/MaterialIcons-Regular.ttf")));
    }

    void everyEntryCarriesItsLicenceText() {
        for (const BundledLicense& entry : bundledLicenses()) {
            QVERIFY2(!entry.textFiles.isEmpty(), qPrintable(entry.name));
            for (const QString& path : entry.textFiles) {
                QFile file(path);
                // The size limit catches a resource that exists but is empty or holds only a line
                // or so.
                QVERIFY2(file.open(QIODevice::ReadOnly) && file.size() > 100, qPrintable(path));
            }
        }
        // The page's model: name, licence and the whole text of each entry.
        const QVariantList model = ShellBackend::bundledLicenses();
        QCOMPARE(model.size(), bundledLicenses().size());
        // Compared index by index, so the model must keep the order of the list as well as its
        // contents.
        for (qsizetype i = 0; i < model.size(); ++i) {
            const QVariantMap item = model[i].toMap();
            QCOMPARE(item.value(QStringLiteral("name")).toString(), bundledLicenses()[i].name);
            QCOMPARE(item.value(QStringLiteral("text")).toString(), bundledLicenses()[i].text());
        }
        // Takes the first entry whose name starts with the given text. Without a match it returns
        // an empty string, so a renamed entry fails the contains() checks below.
        const auto textOf = [&](const QString& name) {
            for (const BundledLicense& entry : bundledLicenses())
                if (entry.name.startsWith(name))
                    return entry.text();
            return QString();
        };
        // One typical phrase for each text shows that the right licence is attached to the entry,
        // which the size check above cannot tell.
        QVERIFY(textOf(QStringLiteral("Qt ")).contains(QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE")));
        QVERIFY(
            textOf(QStringLiteral("GCC runtime")).contains(QStringLiteral("GCC RUNTIME LIBRARY EXCEPTION")));
        QVERIFY(textOf(QStringLiteral("GNU C Library")).contains(QStringLiteral("Version 2.1")));
        QVERIFY(textOf(QStringLiteral("Material Icons")).contains(QStringLiteral("Apache License")));
        QVERIFY(textOf(QStringLiteral("SQLite")).contains(QStringLiteral("May you do good and not evil.")));
        QVERIFY(textOf(QStringLiteral("libxcb")).contains(QStringLiteral("Permission is hereby granted")));
    }
};

// Nothing here opens a window, so the test runs on a core application and needs no display.
QTEST_GUILESS_MAIN(TestLicenses)
#include "tst_licenses.moc"
