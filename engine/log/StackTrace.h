// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <vector>

namespace lw {

// The calls that led to a point of the program, taken where an error is raised and
// written out with function names, files and lines when the record is logged.
// Capturing only walks the stack (a few microseconds); naming the frames reads the
// debug information and is left to toString().
class StackTrace {
  public:
    StackTrace() = default;

    // The calls leading to the caller of capture(), innermost first, without the
    // `skip` innermost of them.
    [[nodiscard]] static StackTrace capture(int skip = 0);

    [[nodiscard]] bool empty() const { return m_frames.empty(); }
    [[nodiscard]] qsizetype size() const { return qsizetype(m_frames.size()); }

    // One line per frame: "#0  lw::readImportFile(QString const&, long long) at
    // library/LibraryFiles.cpp:19", or the module and offset where no name is known.
    [[nodiscard]] QString toString() const;

  private:
    std::vector<void*> m_frames;
};

} // namespace lw
