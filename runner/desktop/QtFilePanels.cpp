// SPDX-License-Identifier: MIT
#include "runner/desktop/QtFilePanels.h"

#include <QFileDialog>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

std::optional<QString> run(QFileDialog& dialog, QWindow* parent, const FilePanelOptions& options) {
    if (parent) {
        // A window that stays on top of all others would cover a panel that does not.
        if (parent->flags().testFlag(Qt::WindowStaysOnTopHint))
            dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        dialog.winId();
        dialog.windowHandle()->setTransientParent(parent);
    }
    if (!options.confirmButtonText.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, options.confirmButtonText);
    if (!options.directoryPath.isEmpty())
        dialog.setDirectory(options.directoryPath);
    if (!options.allowedExtensions.isEmpty()) {
        QStringList patterns;
        for (const QString& ext : options.allowedExtensions)
            patterns.append(u"*."_s + ext);
        dialog.setNameFilter(patterns.join(u' '));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> QtFilePanels::chooseSaveFile(const FilePanelOptions& options) {
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!options.suggestedName.isEmpty())
        dialog.selectFile(options.suggestedName);
    return run(dialog, m_parent, options);
}

std::optional<QString> QtFilePanels::chooseOpenFile(const FilePanelOptions& options) {
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog, m_parent, options);
}

} // namespace lw
