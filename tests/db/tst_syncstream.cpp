// SPDX-License-Identifier: MIT
// The download stream's reading: the answer's framings, and how much of a stream is
// read ahead while the thread that handles its lines is busy.
#include "db/SyncConnector.h"
#include "db/SyncDatabase.h"
#include "tests/support/AwaitTask.h"

#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using lw::test::awaitTask;

// Named: the sources of a test group build as one unit.
namespace streamtest {

SyncSchema schema() {
    SyncTable items;
    items.name = u"items"_s;
    items.columns = {{u"name"_s, SyncColumnType::Text, true}};
    return SyncSchema{{items}};
}

class FixedConnector final : public SyncConnector {
  public:
    explicit FixedConnector(QString endpoint) : m_endpoint(std::move(endpoint)) {}
    QCoro::Task<std::optional<SyncCredentials>> fetchCredentials() override {
        SyncCredentials credentials{m_endpoint, u"token"_s, u"user"_s, std::nullopt};
        co_return credentials;
    }
    void prefetchCredentials() override {}
    QCoro::Task<> uploadData(SyncDatabase&) override { co_return; }

  private:
    QString m_endpoint;
};

// A loopback HTTP server on a thread of its own, so that it goes on sending while the
// test's thread is busy. Each connection reads the request's head, then runs `answer`,
// which writes with send() and so counts every byte the client's side took.
class ThreadedServer {
  public:
    using Answer = std::function<void(ThreadedServer&, int socket)>;

    explicit ThreadedServer(Answer answer) : m_answer(std::move(answer)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~ThreadedServer() {
        stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    [[nodiscard]] QString url() const { return u"http://127.0.0.1:%1"_s.arg(m_port); }

    // Sends all of `data`, waiting while the peer takes nothing. False once the peer is
    // gone or the server stops; a wait of a second with nothing taken counts as stalled.
    bool sendAll(int socket, const std::string& data) {
        std::size_t done = 0;
        while (done < data.size() && !stop) {
            pollfd fd{socket, POLLOUT, 0};
            if (::poll(&fd, 1, 1000) == 0) {
                stalled = true;
                continue;
            }
            const ssize_t n =
                ::send(socket, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0) {
                qint64 none = -1;
                sentAtFirstClose.compare_exchange_strong(none, sent);
                peerClosed = true;
                return false;
            }
            stalled = false;
            done += static_cast<std::size_t>(n);
            sent += n;
        }
        return done == data.size();
    }

    std::atomic<bool> stop{false};
    std::atomic<bool> stalled{false};
    std::atomic<bool> peerClosed{false};
    std::atomic<qint64> sent{0};
    std::atomic<qint64> sentAtFirstClose{-1};
    std::atomic<int> connections{0};

  private:
    void run() {
        while (!stop) {
            const int socket = ::accept(m_listener, nullptr, nullptr);
            if (socket < 0)
                return;
            ++connections;
            // The server's own send queue stays small: what piles up is the client's.
            const int sendBuffer = 64 * 1024;
            ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                head.append(buffer, static_cast<std::size_t>(n));
            }
            m_answer(*this, socket);
            ::close(socket);
        }
    }

    Answer m_answer;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

std::string chunk(const std::string& data, const std::string& extension = {}) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx", data.size());
    return size + extension + "\r\n" + data + "\r\n";
}

const std::string checkpointLines = "{\"checkpoint\":{\"last_op_id\":\"0\",\"buckets\":[]}}\n"
                                    "{\"checkpoint_complete\":{\"last_op_id\":\"0\"}}\n";

class TestSyncStream : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<SyncDatabase> db;

    void connectTo(const ThreadedServer& server) {
        db = std::make_unique<SyncDatabase>(dir.filePath(u"s.db"_s), schema());
        awaitTask(db->open());
        awaitTask(db->connectToService(std::make_shared<FixedConnector>(server.url())));
    }

  private Q_SLOTS:
    void cleanup() {
        if (db)
            awaitTask(db->disconnect());
        db.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(dir.filePath(u"s.db"_s + QString::fromLatin1(suffix)));
    }

    // However the answer is framed, and wherever its pieces break a line, the lines
    // arrive whole: the checkpoint completes.
    void framingsCarryWholeLines_data() {
        QTest::addColumn<QByteArray>("answer");
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/x-ndjson\r\n";
        const std::string first = checkpointLines.substr(0, 17);
        const std::string rest = checkpointLines.substr(17);
        QTest::newRow("chunks that split a line, with an extension")
            << QByteArray::fromStdString(head + "Transfer-Encoding: chunked\r\n\r\n" + chunk(first, ";x=1") +
                                         chunk(rest.substr(0, 40)) + chunk(rest.substr(40)));
        QTest::newRow("a length") << QByteArray::fromStdString(
            head + "Content-Length: " + std::to_string(checkpointLines.size()) + "\r\n\r\n" +
            checkpointLines);
        QTest::newRow("up to the close") << QByteArray::fromStdString(head + "\r\n" + checkpointLines);
        QTest::newRow("after an interim answer") << QByteArray::fromStdString(
            "HTTP/1.1 100 Continue\r\n\r\n" + head + "Transfer-Encoding: chunked\r\n\r\n" +
            chunk(checkpointLines) + "0\r\n\r\n");
    }
    void framingsCarryWholeLines() {
        QFETCH(QByteArray, answer);
        const std::string text = answer.toStdString();
        ThreadedServer server([text](ThreadedServer& s, int socket) { s.sendAll(socket, text); });
        connectTo(server);
        QTRY_VERIFY_WITH_TIMEOUT(db->status().hasSynced, 10000);
        QVERIFY(!db->status().downloadError);
    }

    // A refusal's answer reaches the status with its code; an answer that is no HTTP a
    // stream can be read from ends the connection with why.
    void badAnswersAreReported_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        const std::string body = R"({"error":{"code":"PSYNC_S2101","description":"Token expired"}})";
        QTest::newRow("refused")
            << QByteArray::fromStdString(
                   "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body)
            << u"Sync service answered 401 PSYNC_S2101: Token expired"_s;
        QTest::newRow("a bad chunk size")
            << QByteArray::fromStdString("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                         chunk(checkpointLines) + "zz\r\n")
            << u"Sync stream ended: The sync service sent a malformed answer (a bad chunk size)"_s;
        QTest::newRow("cut in a chunk")
            << QByteArray::fromStdString("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n400\r\nabc")
            << u"Sync stream ended: The sync service closed the connection before the end of its answer"_s;
        QTest::newRow("no HTTP")
            << QByteArray("SSH-2.0-OpenSSH\r\n\r\n")
            << u"Sync stream failed: The sync service sent a malformed answer (no status line)"_s;
    }
    void badAnswersAreReported() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        const std::string text = answer.toStdString();
        ThreadedServer server([text](ThreadedServer& s, int socket) { s.sendAll(socket, text); });
        connectTo(server);
        QTRY_VERIFY_WITH_TIMEOUT(db->status().downloadError.has_value(), 10000);
        QCOMPARE(*db->status().downloadError, error);
    }

    // A stream that sends one line without end, as fast as it can, while the thread that
    // takes the lines is held busy: nothing is read ahead beyond the socket's own
    // buffers meanwhile, and once the thread runs again the line is cut at the cap, long
    // before the server gets its 384 MiB out.
    void endlessLineIsNotReadAheadWhileTheThreadIsBusy() {
        constexpr qint64 total = qint64(384) << 20;
        ThreadedServer server([](ThreadedServer& s, int socket) {
            if (!s.sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: application/x-ndjson\r\n"
                                   "Transfer-Encoding: chunked\r\n\r\n"))
                return;
            const std::string piece = chunk(std::string(64 * 1024, 'x'));
            while (s.sent < total && s.sendAll(socket, piece)) {
            }
        });
        connectTo(server);
        QTRY_VERIFY_WITH_TIMEOUT(server.sent > 0, 10000);
        // Busy: no event of this thread runs until the server can send no more (or has
        // sent everything).
        while (!server.stalled && server.sent < total && !server.peerClosed)
            std::this_thread::yield();
        const qint64 whileBusy = server.sent;
        qInfo("sent while busy: %lld KiB", whileBusy >> 10);
        // The kernel's receive buffer of a loopback socket grows to at most 32 MiB
        // (Debian's tcp_rmem); the cap is 16 MiB, the socket's read buffer 1 MiB.
        QVERIFY2(whileBusy < qint64(40) << 20, qPrintable(u"%1 KiB sent while busy"_s.arg(whileBusy >> 10)));
        QTRY_VERIFY_WITH_TIMEOUT(db->status().downloadError.value_or(QString()).contains(u"longer than"_s),
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(server.peerClosed, 10000);
        const qint64 beforeTheCut = server.sentAtFirstClose;
        qInfo("sent before the cut: %lld KiB", beforeTheCut >> 10);
        QVERIFY2(beforeTheCut < qint64(80) << 20, qPrintable(u"%1 KiB sent"_s.arg(beforeTheCut >> 10)));
    }
};

} // namespace streamtest

QTEST_GUILESS_MAIN(streamtest::TestSyncStream)
#include "tst_syncstream.moc"
