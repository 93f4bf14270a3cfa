// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/FilePanels.h"

#include <QPointer>
#include <QWindow>

namespace lw {

// Modal QFileDialog panels, transient for the application's window: the window manager
// keeps them above it, also while that window stays on top of every other window.
class QtFilePanels final : public FilePanels {
public:
    // `parent` is the application's window (null: panels of their own).
    explicit QtFilePanels(QWindow* parent = nullptr) : m_parent(parent) {}

    [[nodiscard]] std::optional<QString> chooseSaveFile(const FilePanelOptions& options) override;
    [[nodiscard]] std::optional<QString> chooseOpenFile(const FilePanelOptions& options) override;

private:
    QPointer<QWindow> m_parent;
};

} // namespace lw
