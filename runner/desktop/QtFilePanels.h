// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/FilePanels.h"

namespace lw {

// Modal QFileDialog panels.
class QtFilePanels final : public FilePanels {
public:
    QtFilePanels() = default;

    [[nodiscard]] std::optional<QString> chooseSaveFile(const FilePanelOptions& options) override;
    [[nodiscard]] std::optional<QString> chooseOpenFile(const FilePanelOptions& options) override;
};

} // namespace lw
