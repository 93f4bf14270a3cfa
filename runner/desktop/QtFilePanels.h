// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/FilePanels.h"

#include <QPointer>
#include <QWindow>

namespace lw {

// Modal QFileDialog panels, transient for the application's window: the window manager
// keeps them above it, also while that window stays on top of every other window. A panel
// opens in the folder asked for, else in the folder of the file last chosen, else in the
// user's home folder.
class QtFilePanels final : public FilePanels {
  public:
    // `parent` is the application's window (null: panels of their own).
    explicit QtFilePanels(QWindow* parent = nullptr) : m_parent(parent) {}

    [[nodiscard]] std::optional<QString> chooseSaveFile(const FilePanelOptions& options) override;
    [[nodiscard]] std::optional<QString> chooseOpenFile(const FilePanelOptions& options) override;

    // The first of `requested` and `lastFolder` that is an existing folder, else the home folder.
    [[nodiscard]] static QString startFolder(const QString& requested, const QString& lastFolder);

  private:
    QPointer<QWindow> m_parent;
    QString m_lastFolder;
};

} // namespace lw
