// SPDX-License-Identifier: MIT
#include "runner/desktop/QtFilePanels.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

std::optional<QString> run(QFileDialog& dialog, QWindow* parent, const FilePanelOptions& options,
                           QString& lastFolder) {
    if (parent) {
        // A window that stays on top of all others would cover a panel that does not.
        if (parent->flags().testFlag(Qt::WindowStaysOnTopHint))
            dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        dialog.winId();
        dialog.windowHandle()->setTransientParent(parent);
    }
    if (!options.confirmButtonText.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, options.confirmButtonText);
    dialog.setDirectory(QtFilePanels::startFolder(options.directoryPath, lastFolder));
    // After the folder: a bare name is taken as a name in the folder shown.
    if (dialog.acceptMode() == QFileDialog::AcceptSave && !options.suggestedName.isEmpty())
        dialog.selectFile(options.suggestedName);
    if (!options.allowedExtensions.isEmpty()) {
        QStringList patterns;
        for (const QString& ext : options.allowedExtensions)
            patterns.append(u"*."_s + ext);
        dialog.setNameFilter(patterns.join(u' '));
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The keys come back to the window: a window manager gives them back to the window a
    // panel was transient for, but not every session has one that does, and a window left
    // without them counts as left by the user and hides, once the panel's hold on its
    // hiding has ended (on a slow machine before the focus has settled).
    if (parent && parent->isVisible())
        parent->requestActivate();
    if (!accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

} // namespace

QString QtFilePanels::startFolder(const QString& requested, const QString& lastFolder) {
    for (const QString& folder : {requested, lastFolder})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    // Not the working directory, which is "/" for an application started by the desktop.
    return QDir::homePath();
}

std::optional<QString> QtFilePanels::chooseSaveFile(const FilePanelOptions& options) {
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return run(dialog, m_parent, options, m_lastFolder);
}

std::optional<QString> QtFilePanels::chooseOpenFile(const FilePanelOptions& options) {
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog, m_parent, options, m_lastFolder);
}

} // namespace lw
