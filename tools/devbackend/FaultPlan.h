// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lw::devbackend {

// One-shot faults for tests: the next request whose path starts with pathPrefix gets
// the fault instead of (or, for a delay, before) its normal answer.
struct Fault {
    QString pathPrefix;          // e.g. "/auth/v1/token", "/rest/v1/", "/sync/stream"
    int status = 0;              // answer with this status and an error body of the area
    QString code;                // the area's error code (error_code, SQLSTATE, PSYNC_…)
    QString message;             // its message
    bool omitCode = false;       // REST: a gateway-style body without "code"
    bool resetConnection = false; // close the connection without an answer
    int delayMs = 0;             // wait this long first
    int cutStreamAfterLines = -1; // sync stream: end it after this many lines, mid-line
    bool wrongChecksum = false;  // sync stream: the next checkpoint carries a wrong checksum
    int stallStreamAfterLines = -1; // sync stream: send nothing more after this many lines, keep it open
};

class FaultPlan {
public:
    void add(Fault fault) { m_faults.append(std::move(fault)); }
    void clear() { m_faults.clear(); }
    [[nodiscard]] std::optional<Fault> take(const QString& path) {
        for (qsizetype i = 0; i < m_faults.size(); ++i) {
            if (path.startsWith(m_faults[i].pathPrefix))
                return m_faults.takeAt(i);
        }
        return std::nullopt;
    }

private:
    QList<Fault> m_faults;
};

} // namespace lw::devbackend
