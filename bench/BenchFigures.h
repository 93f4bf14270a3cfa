// SPDX-License-Identifier: MIT
#pragma once

#include "tests/support/ResidentMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

namespace lw::bench {

// The end of a figure's line: whether it met its target.
inline const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

// The median and the largest of some samples; 0 without any.
inline double median(QList<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
inline double maxOf(const QList<double>& values) {
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Resident memory of this process in MB, as the tests read it.
using test::residentMb;

// User and system CPU time of this process so far, in seconds.
inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs this program again with `arguments`, in a fresh profile of its own (home, XDG folders)
// and with the basic render loop, and reads the "key value" lines it prints; empty (with a
// message naming `what`) when it fails or takes longer than `timeoutMs`.
inline QHash<QString, double> runChildWithFreshProfile(const QStringList& arguments, const QString& what,
                                                       int timeoutMs = 300000) {
    QTemporaryDir profile;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.insert(QString::fromLatin1(name), profile.filePath(QString::fromLatin1(name)));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), profile.path());
    env.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("basic"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QHash<QString, double> figures;
    if (!child.waitForFinished(timeoutMs) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s failed\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(what));
        return figures;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            figures.insert(QString::fromLatin1(parts[0]), parts[1].toDouble());
    }
    return figures;
}

} // namespace lw::bench
