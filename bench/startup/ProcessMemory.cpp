// SPDX-License-Identifier: MIT
#include "bench/startup/ProcessMemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace lw::bench {

namespace {

std::optional<QByteArray> procFile(pid_t pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

std::optional<ProcessMemory> processMemory(pid_t pid) {
    const std::optional<QByteArray> rollup = procFile(pid, "smaps_rollup");
    if (!rollup || rollup->isEmpty())
        return std::nullopt;
    ProcessMemory memory;
    for (const QByteArray& line : rollup->split('\n')) {
        const double mib =
            line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong() / 1024.0;
        if (line.startsWith("Rss:"))
            memory.residentMiB = mib;
        else if (line.startsWith("Anonymous:"))
            memory.anonymousMiB = mib;
    }
    return memory;
}

std::optional<bool> mapsOpenGlDriver(pid_t pid) {
    const std::optional<QByteArray> maps = procFile(pid, "maps");
    if (!maps || maps->isEmpty())
        return std::nullopt;
    // libGL, libGLX and libOpenGL are glvnd's dispatchers, linked by Qt and loaded by every
    // Qt Quick program; the driver behind them loads with the first context.
    for (const char* driver : {"libGLX_mesa", "_dri.so", "libgallium", "libLLVM"}) {
        if (maps->contains(driver))
            return true;
    }
    return false;
}

} // namespace lw::bench
