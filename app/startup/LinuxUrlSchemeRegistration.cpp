// SPDX-License-Identifier: MIT
#include "app/startup/LinuxUrlSchemeRegistration.h"

#include "engine/Errors.h"
#include "engine/log/Logger.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

const Logger kLinuxUrlSchemeRegistrationLog{u"LinuxProtocolHelper"_s};
const QString kMimeType = u"x-scheme-handler/lanternwise"_s;

QString xdgDir(const char* variable, const QString& fallbackBelowHome) {
    const QString given = qEnvironmentVariable(variable);
    // Relative values are invalid and ignored, as the base directory rules say.
    if (!given.isEmpty() && QDir::isAbsolutePath(given))
        return given;
    return QDir::homePath() + u'/' + fallbackBelowHome;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Writes `content` unless the file holds it already; true when it wrote.
bool writeIfChanged(const QString& path, const QByteArray& content) {
    if (QFile::exists(path) && readAll(path) == content)
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw StateError(u"Cannot create the directory of "_s + path);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        throw StateError(u"Cannot write "_s + path + u": "_s + out.errorString());
    return true;
}

// Sets `key=value` in `[group]` of a desktop-style key file, adding the group or key
// where missing and keeping every other line (comments, other groups) as it was.
QString withKey(const QString& text, const QString& group, const QString& key, const QString& value) {
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString header = u'[' + group + u']';
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == header) {
            start = i;
            break;
        }
    }
    const QString entry = key + u'=' + value;
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(header);
        lines.append(entry);
        return lines.join(u'\n') + u'\n';
    }
    qsizetype end = start + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith(u'['))
        ++end;
    for (qsizetype i = start + 1; i < end; ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(key + u'=') || line.startsWith(key + u' ')) {
            lines[i] = entry;
            return lines.join(u'\n') + u'\n';
        }
    }
    // After the group's last key, before the blank lines that end it.
    qsizetype at = end;
    while (at > start + 1 && lines[at - 1].trimmed().isEmpty())
        --at;
    lines.insert(at, entry);
    return lines.join(u'\n') + u'\n';
}

// $XDG_DATA_DIRS without its relative (invalid) entries, or the default when that leaves
// nothing.
QStringList xdgDataDirs() {
    QStringList dirs;
    for (const QString& dir : qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            dirs.append(dir);
    if (dirs.isEmpty())
        dirs = {u"/usr/local/share"_s, u"/usr/share"_s};
    return dirs;
}

} // namespace

DesktopHandlerPaths DesktopHandlerPaths::forCurrentUser() {
    return {xdgDir("XDG_DATA_HOME", u".local/share"_s) + u"/applications"_s,
            xdgDir("XDG_CONFIG_HOME", u".config"_s) + u"/mimeapps.list"_s, xdgDataDirs()};
}

QString installedDesktopEntry(const QString& executablePath, const QStringList& systemDataDirs) {
    const QString share =
        QFileInfo(QFileInfo(executablePath).absolutePath() + u"/../share"_s).canonicalFilePath();
    if (share.isEmpty())
        return {};
    const QString entry = share + u"/applications/"_s + QLatin1String(kInstalledDesktopFile);
    if (!QFileInfo::exists(entry))
        return {};
    // Compared as real paths: "/usr/share/", a symbolic link to the prefix and the like.
    for (const QString& dir : systemDataDirs)
        if (QFileInfo(dir).canonicalFilePath() == share)
            return entry;
    return {};
}

QString desktopEntryId(const QString& executablePath, const QStringList& systemDataDirs) {
    const QString entry = installedDesktopEntry(executablePath, systemDataDirs).isEmpty()
                              ? QLatin1String(kSchemeDesktopFile)
                              : QLatin1String(kInstalledDesktopFile);
    return entry.chopped(int(sizeof(".desktop") - 1));
}

QString desktopExecLine(const QString& executablePath) {
    // The characters the Exec rules reserve: an argument holding one is quoted.
    static const QString reserved = u" \t\n\"'\\><~|&;$*?#()`"_s;
    const bool quote = std::any_of(executablePath.begin(), executablePath.end(),
                                   [](QChar c) { return reserved.contains(c); });
    QString argument = executablePath;
    if (quote) {
        QString escaped;
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                escaped.append(u'\\');
            escaped.append(c);
        }
        argument = u'"' + escaped + u'"';
    }
    // The string rules of the file come after the quoting rules: each backslash is
    // written twice, and a literal percent sign is "%%".
    argument.replace(u'\\', u"\\\\"_s);
    argument.replace(u'%', u"%%"_s);
    return argument + u" %u"_s;
}

QString schemeHandlerDesktopEntry(const QString& executablePath) {
    return u"[Desktop Entry]\n"
           "Type=Application\n"
           "Name=LanternWise\n"
           "Comment=Opens LanternWise sign-in links\n"
           "Exec="_s +
           desktopExecLine(executablePath) +
           u"\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "MimeType=x-scheme-handler/lanternwise;\n"_s;
}

bool registerLinuxUrlScheme(const DesktopHandlerPaths& paths, const QString& executablePath) {
    try {
        // An installed entry already launches this executable: it becomes the handler, and
        // a per-user copy would show the application twice.
        const QString installed = installedDesktopEntry(executablePath, paths.systemDataDirs);
        const QString handler =
            installed.isEmpty() ? QLatin1String(kSchemeDesktopFile) : QFileInfo(installed).fileName();
        const QString entryPath = installed.isEmpty() ? paths.applicationsDir + u'/' + handler : installed;
        const bool entryWritten =
            installed.isEmpty() &&
            writeIfChanged(entryPath, schemeHandlerDesktopEntry(executablePath).toUtf8());
        QString list = QString::fromUtf8(readAll(paths.mimeappsList));
        list = withKey(list, u"Default Applications"_s, kMimeType, handler);
        list = withKey(list, u"Added Associations"_s, kMimeType, handler + u';');
        const bool listWritten = writeIfChanged(paths.mimeappsList, list.toUtf8());
        if (entryWritten) {
            // Desktops that read the MIME cache rather than mimeapps.list see the entry
            // once the cache is rebuilt; where the tool is missing they scan themselves.
            // (An installed entry is in the system's cache, which its package keeps.)
            const QString tool = QStandardPaths::findExecutable(u"update-desktop-database"_s);
            if (!tool.isEmpty())
                QProcess::startDetached(tool, {paths.applicationsDir});
        }
        if (installed.isEmpty() ? entryWritten : listWritten)
            kLinuxUrlSchemeRegistrationLog.info(u"Registered the lanternwise URL scheme: {desktopFile: "_s +
                                                entryPath + u"}"_s);
        return entryWritten || listWritten;
    } catch (const std::exception& e) {
        kLinuxUrlSchemeRegistrationLog.warning(u"Failed to register Linux protocol"_s, errorText(e));
        return false;
    }
}

} // namespace lw
