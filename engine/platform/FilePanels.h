// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lw {

// What a file panel is opened with; empty members keep the panel's defaults.
struct FilePanelOptions {
    QString suggestedName;
    QString confirmButtonText;
    QString directoryPath;
    // File-name extensions without the dot.
    QStringList allowedExtensions;

    friend bool operator==(const FilePanelOptions&, const FilePanelOptions&) = default;
};

// Modal save and open panels. Each answers the chosen file's path, or nullopt when the
// user cancelled (or the platform has no panels).
class FilePanels {
  public:
    FilePanels() = default;
    FilePanels(const FilePanels&) = delete;
    FilePanels& operator=(const FilePanels&) = delete;
    virtual ~FilePanels() = default;

    [[nodiscard]] virtual std::optional<QString> chooseSaveFile(const FilePanelOptions& options) = 0;
    // Picks one existing file; the suggested name does not apply.
    [[nodiscard]] virtual std::optional<QString> chooseOpenFile(const FilePanelOptions& options) = 0;
};

} // namespace lw
