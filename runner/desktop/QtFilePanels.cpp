// SPDX-License-Identifier: MIT
#include "runner/desktop/QtFilePanels.h"

#include "runner/desktop/X11PanelQuitKey.h"
#include "runner/desktop/X11Queries.h"
#include "runner/desktop/X11UserTime.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr int kKeysBackRetriesMs[] = {100, 400};

} // namespace

std::optional<QString> QtFilePanels::run(QFileDialog& dialog, const FilePanelOptions& options) {
    QWindow* parent = m_parent;
    QString& lastFolder = m_lastFolder;
    // A panel of another toolkit takes no title from Qt unless one is given: a blank
    // entry in the task bar otherwise.
    dialog.setWindowTitle(dialog.acceptMode() == QFileDialog::AcceptSave ? QFileDialog::tr("Save As")
                                                                         : QFileDialog::tr("Open"));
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
    m_open = &dialog;
    bool accepted = false;
    {
        const X11PanelQuitKey quitKey(parent, [this] {
            // The panel's own loop ends first, then the application's.
            closeOpenPanel();
            if (m_quit)
                QTimer::singleShot(0, m_quit);
        });
        accepted = dialog.exec() == QDialog::Accepted;
    }
    m_open.clear();
    // The keys come back to the window: a window manager gives them back to the window a
    // panel was transient for, but not every session has one that does, and a window left
    // without them counts as left by the user and hides, once the panel's hold on its
    // hiding has ended (on a slow machine before the focus has settled). The user closed
    // the panel just now, in a window Qt may not have seen (another toolkit's).
    if (parent && parent->isVisible()) {
        X11UserTime::noteNow(X11Connection::current());
        parent->requestActivate();
        X11UserTime::activate(*parent);
        // A panel of another toolkit unmaps on its own connection, which it flushes later:
        // the window manager may hand the keys to another window when it sees that unmap,
        // after this request. Asked again while the window manager has not made it the
        // active window (Qt may count it active all along: the panel was modal to it).
        QPointer<QWindow> window(parent);
        for (const int ms : kKeysBackRetriesMs)
            QTimer::singleShot(ms, parent, [this, window] {
                const X11Connection x11 = X11Connection::current();
                if (window && window->isVisible() && !m_open && x11 &&
                    X11Queries::activeWindow(x11) != quint32(window->winId()))
                    X11UserTime::activate(*window);
            });
    }
    if (!accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

void QtFilePanels::closeOpenPanel() {
    if (m_open)
        m_open->reject();
}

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
    return run(dialog, options);
}

std::optional<QString> QtFilePanels::chooseOpenFile(const FilePanelOptions& options) {
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog, options);
}

} // namespace lw
