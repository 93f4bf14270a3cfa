// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace lw::devbackend {

// One-shot faults for tests: the next request whose path starts with pathPrefix gets
// the fault instead of (or, for a delay, before) its normal answer.
struct Fault {
    QString pathPrefix;             // e.g. "/auth/v1/token", "/rest/v1/", "/sync/stream"
    int status = 0;                 // answer with this status and an error body of the area
    QString code;                   // the area's error code (error_code, SQLSTATE, PSYNC_…)
    QString message;                // its message
    bool omitCode = false;          // REST: a gateway-style body without "code"
    bool resetConnection = false;   // close the connection without an answer
    int delayMs = 0;                // wait this long first
    int cutStreamAfterLines = -1;   // sync stream: end it after this many lines, mid-line
    bool wrongChecksum = false;     // sync stream: the next checkpoint carries a wrong checksum
    int stallStreamAfterLines = -1; // sync stream: send nothing more after this many lines, keep it open
};

// A fault written as comma-separated settings, for the command line:
//   path=/rest/v1/rpc/apply_upload_transaction,status=400,code=23502,times=5
// Settings: path (required), status, code, message, omit-code, reset, delay=<ms>,
// cut-after=<lines>, stall-after=<lines>, wrong-checksum, times=<n> (default 1).
// Yields the fault and how many times to plan it, or none for a malformed text.
[[nodiscard]] inline std::optional<std::pair<Fault, int>> parseFault(const QString& text) {
    Fault fault;
    int times = 1;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const QString key = part.left(equals < 0 ? part.size() : equals).trimmed();
        const QString value = equals < 0 ? QString() : part.mid(equals + 1).trimmed();
        bool ok = true;
        if (key == QLatin1String("path"))
            fault.pathPrefix = value;
        else if (key == QLatin1String("status"))
            fault.status = value.toInt(&ok);
        else if (key == QLatin1String("code"))
            fault.code = value;
        else if (key == QLatin1String("message"))
            fault.message = value;
        else if (key == QLatin1String("omit-code") && equals < 0)
            fault.omitCode = true;
        else if (key == QLatin1String("reset") && equals < 0)
            fault.resetConnection = true;
        else if (key == QLatin1String("wrong-checksum") && equals < 0)
            fault.wrongChecksum = true;
        else if (key == QLatin1String("delay"))
            fault.delayMs = value.toInt(&ok);
        else if (key == QLatin1String("cut-after"))
            fault.cutStreamAfterLines = value.toInt(&ok);
        else if (key == QLatin1String("stall-after"))
            fault.stallStreamAfterLines = value.toInt(&ok);
        else if (key == QLatin1String("times"))
            times = value.toInt(&ok);
        else
            return std::nullopt;
        if (!ok)
            return std::nullopt;
    }
    if (!fault.pathPrefix.startsWith(QLatin1Char('/')) || times < 1)
        return std::nullopt;
    return std::pair<Fault, int>{fault, times};
}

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
