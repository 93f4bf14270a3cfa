// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/FilePanels.h"

#include <QFileDialog>
#include <QPointer>
#include <QWindow>

#include <functional>

namespace lw {

// Modal QFileDialog panels, transient for the application's window: the window manager
// keeps them above it, also while that window stays on top of every other window. A panel
// opens in the folder asked for, else in the folder of the file last chosen, else in the
// user's home folder. The platform theme may draw it with another toolkit (Qt's GTK file
// chooser): Control+Q then still quits while the panel has the keys, and when it closes
// the window asks for the keys back as the user's wish, since the user's last clicks went
// to a window Qt did not see.
class QtFilePanels final : public FilePanels {
  public:
    // `parent` is the application's window (null: panels of their own).
    explicit QtFilePanels(QWindow* parent = nullptr) : m_parent(parent) {}

    [[nodiscard]] std::optional<QString> chooseSaveFile(const FilePanelOptions& options) override;
    [[nodiscard]] std::optional<QString> chooseOpenFile(const FilePanelOptions& options) override;

    // The first of `requested` and `lastFolder` that is an existing folder, else the home folder.
    [[nodiscard]] static QString startFolder(const QString& requested, const QString& lastFolder);

    // What Control+Q does while a panel has the keys (the termination request).
    void setQuitAction(std::function<void()> quit) { m_quit = std::move(quit); }
    // Closes the panel that is open, as a cancel (the application is ending: a panel of
    // another toolkit runs a loop of its own that would keep it from ending).
    void closeOpenPanel();

  private:
    std::optional<QString> run(QFileDialog& dialog, const FilePanelOptions& options);

    QPointer<QWindow> m_parent;
    QString m_lastFolder;
    std::function<void()> m_quit;
    QPointer<QFileDialog> m_open;
};

} // namespace lw
