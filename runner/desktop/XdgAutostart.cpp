// SPDX-License-Identifier: MIT
#include "runner/desktop/XdgAutostart.h"

#include "engine/Errors.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

// Characters that make an argument need quoting (Desktop Entry "Exec key").
bool needsQuoting(const QString& arg) {
    static const QString reserved = u" \t\n\"'\\><~|&;$*?#()`"_s;
    // Left unquoted, an empty argument would vanish between the joining spaces.
    if (arg.isEmpty())
        return true;
    for (QChar c : arg)
        if (reserved.contains(c))
            return true;
    return false;
}

// Doubles each percent sign whether or not quotes follow, since a single one would start a field
// code. The percent sign alone does not call for quotes: 50% becomes 50%%.
QString quoteArgument(const QString& arg) {
    QString out = arg;
    out.replace(u"%"_s, u"%%"_s);
    if (!needsQuoting(arg))
        return out;
    QString quoted;
    quoted.reserve(out.size() + 2);
    quoted += u'"';
    for (QChar c : out) {
        // Inside double quotes these four keep their literal meaning only when escaped.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

// The file format's escapes for string values; applied after the quoting, so every
// backslash of the quoting step is doubled once more.
QString escapeStringValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == u'\\')
            out += u"\\\\"_s;
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\t')
            out += u"\\t"_s;
        else if (c == u'\r')
            out += u"\\r"_s;
        else
            out += c;
    }
    return out;
}

} // namespace

XdgAutostart::XdgAutostart(QString autostartDir, QString appName, QString executablePath)
    : m_dir(std::move(autostartDir)), m_appName(std::move(appName)), m_executable(std::move(executablePath)) {
}

QString XdgAutostart::defaultDirectory() {
    // GenericConfigLocation follows $XDG_CONFIG_HOME and falls back to ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart"_s;
}

// The application name is also the file name, so an entry written under another name is neither
// found nor removed.
QString XdgAutostart::entryPath() const {
    return m_dir + u'/' + m_appName + u".desktop"_s;
}

QString XdgAutostart::execValue(const QStringList& arguments) {
    QStringList parts;
    for (const QString& arg : arguments)
        parts.append(quoteArgument(arg));
    // The order matters, because a reader undoes the string escapes first and the quoting second.
    // The argument a$b is quoted as "a\$b" and then stored as "a\\$b".
    return escapeStringValue(parts.join(u' '));
}

// The name gets only the string escapes, while the command goes through execValue(), which quotes
// as well. The group header has to stay the one isEnabled() looks for.
QString XdgAutostart::entryText() const {
    return u"[Desktop Entry]\n"
           u"Type=Application\n"
           // The keys of the first version of the format, whose number every validator
           // knows (Debian 12's refuses "1.5").
           u"Version=1.0\n"
           u"Name="_s +
           escapeStringValue(m_appName) + u"\nExec="_s + execValue({m_executable, kStartupArgument}) +
           u"\nIcon="_s + kIconName +
           u"\nTerminal=false\n"
           u"X-GNOME-Autostart-enabled=true\n"_s;
}

// An entry that exists but cannot be opened counts as not enabled.
bool XdgAutostart::isEnabled() const {
    if (!QFile::exists(entryPath()))
        return false;
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool inMain = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each header line switches the flag, so a Hidden key in another group, such as an
        // action's, has no effect.
        if (line.startsWith(u'['))
            inMain = line == u"[Desktop Entry]"_s;
        else if (inMain && line.startsWith(u"Hidden"_s)) {
            const qsizetype eq = line.indexOf(u'=');
            // The prefix test above also lets longer names through, so the whole key is compared
            // here. Spaces around the equals sign are accepted, so "Hidden = true" disables the
            // entry; the value must be exactly "true" in small letters.
            if (eq > 0 && line.left(eq).trimmed() == u"Hidden"_s && line.mid(eq + 1).trimmed() == u"true"_s)
                return false;
        }
    }
    return true;
}

void XdgAutostart::setEnabled(bool enable) const {
    const QString path = entryPath();
    if (!enable) {
        // Disabling an entry that is not there succeeds without doing anything. The directory is
        // left in place.
        if (QFile::exists(path) && !QFile::remove(path))
            throw AppError(u"Cannot remove %1"_s.arg(path));
        return;
    }
    // Succeeds as well when the directory already exists.
    if (!QDir().mkpath(m_dir))
        throw AppError(u"Cannot create %1"_s.arg(m_dir));
    // The text goes to a temporary file that replaces the entry only on commit, so a failure
    // leaves the earlier entry as it was. Enabling writes the whole entry anew, which also drops a
    // Hidden line.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(u"Cannot write %1: %2"_s.arg(path, file.errorString()));
    file.write(entryText().toUtf8());
    // A failed write above is reported here too, because commit() refuses after a write error.
    if (!file.commit())
        throw AppError(u"Cannot write %1: %2"_s.arg(path, file.errorString()));
}

} // namespace lw
