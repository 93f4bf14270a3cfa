// SPDX-License-Identifier: MIT
#pragma once

// One lw_sync_instance process (its own XDG directories) driven by its line commands.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <functional>

#include <signal.h>

namespace lw::test {

using namespace Qt::Literals::StringLiterals;

class SyncInstanceProcess {
  public:
    // `clockOffsetSeconds`: how far the instance's own clock is off the right time.
    SyncInstanceProcess(const QString& home, const QString& backend, const QString& key,
                        qint64 clockOffsetSeconds = 0) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
        env.insert(u"XDG_DATA_HOME"_s, home + u"/data"_s);
        env.insert(u"XDG_CACHE_HOME"_s, home + u"/cache"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // No keyring: the session goes to the 0600 file in the instance's data directory.
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/bus"_s);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(home + u"/log.txt"_s, QIODevice::Append);
        m_logPath = home + u"/log.txt"_s;
        m_process.start(QStringLiteral(LW_SYNC_INSTANCE_PROGRAM),
                        {u"--backend"_s, backend, u"--key"_s, key, u"--clock-offset"_s,
                         QString::number(clockOffsetSeconds)});
        m_ready = m_process.waitForStarted(10000) && readLine(60000) == u"ready"_s;
    }
    ~SyncInstanceProcess() {
        if (m_process.state() == QProcess::Running) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    [[nodiscard]] bool ready() const { return m_ready; }

    // Sends one command and returns the reply after "ok" (the in-process backend keeps
    // serving meanwhile); "error …" when the instance reported one.
    QString command(const QString& line, int ms = 30000) {
        m_process.write((line + u'\n').toUtf8());
        const QString reply = readLine(ms);
        if (reply.startsWith(u"ok"_s))
            return reply.mid(3);
        return reply.isEmpty() ? u"error no answer"_s : reply;
    }

    // True once `expectation` holds for the reply to `line`, polled until `ms` passed.
    bool waitFor(const QString& line, const std::function<bool(const QString&)>& expectation, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            if (expectation(command(line)))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    void kill9() {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000);
    }

    [[nodiscard]] QString log() const {
        QFile file(m_logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

  private:
    QString readLine(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            const qsizetype end = m_buffer.indexOf('\n');
            if (end >= 0) {
                const QString line = QString::fromUtf8(m_buffer.left(end));
                m_buffer.remove(0, end + 1);
                return line;
            }
            if (m_process.state() != QProcess::Running)
                return {};
            QTest::qWait(5);
            m_buffer += m_process.readAllStandardOutput();
        }
        return {};
    }

    QProcess m_process;
    QByteArray m_buffer;
    QString m_logPath;
    bool m_ready = false;
};

// What the "status" command answers for an instance whose sync is on and connected, and
// for one that is moreover done with its transfers without an error.
inline bool connected(const QString& status) {
    return status.contains(u"enabled=1"_s) && status.contains(u"connected=1"_s);
}
inline bool settled(const QString& status) {
    return connected(status) && status.contains(u"downloading=0"_s) && status.contains(u"uploading=0"_s) &&
           status.contains(u"error=0"_s);
}

} // namespace lw::test
