// SPDX-License-Identifier: MIT
#include "app/startup/StartupWarmUp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPluginLoader>
#include <QUrl>

namespace lw {

namespace {

// The folder of an import path on disk; none for the resource paths, whose modules (the
// application's own) are linked in.
QString localFolder(const QString& importPath) {
    if (importPath.startsWith(QLatin1String("file:")))
        return QUrl(importPath).toLocalFile();
    if (importPath.startsWith(u':') || importPath.contains(QLatin1String(":/")))
        return {};
    return importPath;
}

// The library a qmldir's "plugin" or "optional plugin" line names, in `folder`.
QString pluginOfQmldir(const QString& folder) {
    QFile qmldir(QDir(folder).filePath(QStringLiteral("qmldir")));
    if (!qmldir.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!qmldir.atEnd()) {
        const QStringList words = QString::fromUtf8(qmldir.readLine()).simplified().split(u' ');
        const qsizetype at = words.value(0) == QLatin1String("optional") ? 1 : 0;
        if (words.value(at) != QLatin1String("plugin") || words.value(at + 1).isEmpty())
            continue;
        const QString file = QDir(folder).filePath(QStringLiteral("lib%1.so").arg(words.value(at + 1)));
        return QFileInfo::exists(file) ? file : QString();
    }
    return {};
}

} // namespace

QStringList StartupWarmUp::viewModules() {
    return {QStringLiteral("QtQuick.Controls"),
            QStringLiteral("QtQuick.Controls.Material"),
            QStringLiteral("QtQuick.Controls.Material.impl"),
            QStringLiteral("QtQuick.Controls.Basic"),
            QStringLiteral("QtQuick.Templates"),
            QStringLiteral("QtQuick.Layouts"),
            QStringLiteral("QtQuick.Window"),
            QStringLiteral("QtQml.WorkerScript")};
}

QStringList StartupWarmUp::pluginFiles(const QStringList& modules, const QStringList& importPaths) {
    QStringList files;
    for (const QString& module : modules) {
        const QString relative = QString(module).replace(u'.', u'/');
        for (const QString& path : importPaths) {
            const QString folder = localFolder(path);
            if (folder.isEmpty() ||
                !QFileInfo::exists(QDir(folder).filePath(relative + QStringLiteral("/qmldir"))))
                continue;
            if (const QString file = pluginOfQmldir(QDir(folder).filePath(relative)); !file.isEmpty())
                files.append(file);
            break;
        }
    }
    return files;
}

StartupWarmUp::StartupWarmUp(const QStringList& importPaths)
    : m_thread([importPaths] {
          // Found and loaded here, off the start-up's thread, as the engine loads them (a
          // plug-in loader of the same file), so that the engine's own load finds each in place.
          for (const QString& file : pluginFiles(viewModules(), importPaths))
              (void)QPluginLoader(file).load();
          (void)QImageReader::supportedImageFormats();
      }) {}

StartupWarmUp::~StartupWarmUp() = default;

} // namespace lw
