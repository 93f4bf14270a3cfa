// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QList>

namespace lw::test {

// This process's resident memory in MB (VmRSS), 0 where /proc does not tell.
inline double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

} // namespace lw::test
