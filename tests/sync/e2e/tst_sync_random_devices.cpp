// SPDX-License-Identifier: MIT
// Three devices of one account, each with a clock of its own (between 31 days behind and
// a day ahead, set anew now and then), edit the same prompts and sample copies in a
// seeded random order while each now and then loses its network (a relay between it and
// the backend is cut); now and then one imports an export of its library, signs out
// with a change the account has not received and signs in again, or deletes all the
// account's data ("Data only") and saves its prompts again. Once all are back and
// settled, the backend and every device must hold the same prompts; every field keeps
// the value written last in real time, and a deletion made after every write of its row
// holds. Writes of one field less than `ambiguityMs` apart may end either way: that is
// how closely the devices' clocks agree with the server's.
//
// LW_SYNC_SEEDS picks the seeds ("1-20", "7", "3,5"); without it, the seeds 1 and 2.
#include "tests/backend/DevBackendFixture.h"
#include "tests/sync/e2e/CuttableProxy.h"
#include "tests/sync/e2e/SyncInstanceProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cmath>
#include <map>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

constexpr int stepsPerSeed = 200;
constexpr int deviceCount = 3;
constexpr int promptCount = 8;
constexpr int sampleCopyCount = 3;
constexpr qint64 ambiguityMs = 150;
constexpr qint64 daySeconds = 86'400;
// Ids are one key across all accounts: each seed's account has categories of its own.
QStringList categoriesOf(quint32 seed) {
    return {u"s%1c1"_s.arg(seed), u"s%1c2"_s.arg(seed), u"s%1c3"_s.arg(seed)};
}

QList<quint32> seedsToRun() {
    const QString wanted = qEnvironmentVariable("LW_SYNC_SEEDS", u"1-2"_s);
    QList<quint32> seeds;
    for (const QString& part : wanted.split(u',', Qt::SkipEmptyParts)) {
        const QStringList range = part.split(u'-');
        const quint32 first = range.value(0).toUInt();
        const quint32 last = range.size() > 1 ? range.value(1).toUInt() : first;
        for (quint32 seed = first; seed <= last; ++seed)
            seeds.append(seed);
    }
    return seeds;
}

// One write or deletion: the step that made it, when that step ran (test time, ms), and
// the value written.
struct Event {
    int step = -1;
    qint64 start = 0;
    qint64 end = 0;
    QJsonValue value;
};

// Surely earlier: the devices' clocks cannot have put them the other way round.
bool before(const Event& a, const Event& b) {
    return a.end + ambiguityMs < b.start;
}

bool sameValue(const QString& field, const QJsonValue& a, const QJsonValue& b) {
    if (field == u"sort_order"_s || field == u"trashed"_s)
        return std::abs(a.toDouble() - b.toDouble()) < 1e-9;
    return a == b;
}

// What the devices wrote, in the order the steps ran (each step runs after the previous
// one answered, so step order is time order).
struct Ledger {
    std::map<QString, std::map<QString, std::vector<Event>>> fields; // id -> field -> writes
    std::map<QString, std::vector<Event>> puts;                      // id -> writes of the whole row
    std::map<QString, std::vector<Event>> purges;                    // id -> permanent deletions
    std::vector<Event> wipes;                                        // deletions of all data
    // id -> field -> the sample's text that a sample copy's empty text stands for
    std::map<QString, std::map<QString, QJsonValue>> sampleTexts;

    void record(const Event& when, const QJsonArray& changes) {
        for (const QJsonValue& change : changes) {
            const QJsonObject c = change.toObject();
            const QString id = c.value("id").toString();
            const QString field = c.value("field").toString();
            if (field == u"purged"_s)
                purges[id].push_back(when);
            else if (field == u"wiped"_s)
                wipes.push_back(when);
            else if (field == u"put"_s)
                puts[id].push_back(when);
            else if (c.value("sample").toBool())
                sampleTexts[id][field] = c.value("value");
            else
                fields[id][field].push_back(Event{when.step, when.start, when.end, c.value("value")});
        }
    }

    [[nodiscard]] std::vector<Event> writesOf(const QString& id) const {
        std::vector<Event> all;
        if (const auto f = fields.find(id); f != fields.end()) {
            for (const auto& [field, writes] : f->second)
                all.insert(all.end(), writes.begin(), writes.end());
        }
        if (const auto p = puts.find(id); p != puts.end())
            all.insert(all.end(), p->second.begin(), p->second.end());
        return all;
    }

    // Whether the row must be there (true), must be gone (false), or may be either.
    [[nodiscard]] std::optional<bool> presence(const QString& id) const {
        const std::vector<Event> writes = writesOf(id);
        const std::vector<Event> noPuts;
        const std::vector<Event>& rowPuts = puts.contains(id) ? puts.at(id) : noPuts;
        const std::vector<Event>& rowPurges = purges.contains(id) ? purges.at(id) : noPuts;
        // A write brings the row back after a permanent deletion; after a deletion of all
        // data only a write of the whole row does (and the writes after it).
        const auto keeps = [&](const Event& w) {
            for (const Event& p : rowPurges) {
                if (!before(p, w))
                    return false;
            }
            for (const Event& x : wipes) {
                const bool putAfter = std::any_of(rowPuts.begin(), rowPuts.end(), [&](const Event& q) {
                    return before(x, q) && q.start <= w.start;
                });
                if (!putAfter)
                    return false;
            }
            return true;
        };
        const bool present = std::any_of(writes.begin(), writes.end(), keeps);
        bool gone = false;
        for (const Event& p : rowPurges)
            gone = gone ||
                   std::all_of(writes.begin(), writes.end(), [&](const Event& w) { return before(w, p); });
        for (const Event& x : wipes)
            gone = gone ||
                   std::all_of(rowPuts.begin(), rowPuts.end(), [&](const Event& q) { return before(q, x); });
        if (present == gone)
            return std::nullopt;
        return present;
    }

    // Why `rows` (id -> row) lose a write; empty when nothing is lost.
    [[nodiscard]] QString lostWrites(const std::map<QString, QJsonObject>& rows) const {
        QSet<QString> ids;
        for (const auto& [id, f] : fields)
            ids.insert(id);
        for (const auto& [id, p] : puts)
            ids.insert(id);
        QStringList lost;
        for (const QString& id : ids) {
            const std::optional<bool> expected = presence(id);
            if (!expected)
                continue;
            const bool present = rows.contains(id);
            if (present != *expected) {
                lost.append(u"%1 %2"_s.arg(id, present ? u"present, deleted after its last write"_s
                                                       : u"missing, written after its last deletion"_s));
                continue;
            }
            if (!present || !fields.contains(id))
                continue;
            qint64 lastDeletion = std::numeric_limits<qint64>::min();
            if (purges.contains(id)) {
                for (const Event& p : purges.at(id))
                    lastDeletion = std::max(lastDeletion, p.end);
            }
            for (const Event& x : wipes)
                lastDeletion = std::max(lastDeletion, x.end);
            const QJsonObject& row = rows.at(id);
            for (const auto& [field, writes] : fields.at(id)) {
                std::vector<Event> live;
                for (const Event& w : writes) {
                    if (lastDeletion == std::numeric_limits<qint64>::min() ||
                        lastDeletion + ambiguityMs < w.start)
                        live.push_back(w);
                }
                if (live.empty())
                    continue;
                const Event& last = *std::max_element(
                    live.begin(), live.end(), [](const Event& a, const Event& b) { return a.step < b.step; });
                const QJsonValue have = row.value(field);
                const auto texts = sampleTexts.find(id);
                const auto sample = texts == sampleTexts.end()
                                        ? std::map<QString, QJsonValue>::const_iterator()
                                        : texts->second.find(field);
                const bool hasSample = texts != sampleTexts.end() && sample != texts->second.end();
                const bool kept = std::any_of(live.begin(), live.end(), [&](const Event& w) {
                    const bool same =
                        sameValue(field, have, w.value) ||
                        (hasSample && w.value == QJsonValue(QString()) && have == sample->second);
                    return !before(w, last) && same;
                });
                if (!kept)
                    lost.append(
                        u"%1.%2 = %3, written %4 at step %5"_s
                            .arg(id, field, have.toVariant().toString(), last.value.toVariant().toString())
                            .arg(last.step));
            }
        }
        return lost.join(u"; "_s);
    }
};

std::map<QString, QJsonObject> rowsById(const QJsonArray& rows) {
    std::map<QString, QJsonObject> byId;
    for (const QJsonValue& row : rows)
        byId[row.toObject().value("id").toString()] = row.toObject();
    return byId;
}

QJsonArray parsedArray(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

// The rows as one comparable text: fields in a fixed order, numbers rounded.
QString canonical(const std::map<QString, QJsonObject>& rows) {
    QStringList lines;
    for (const auto& [id, row] : rows) {
        lines.append(u"%1|%2|%3|%4|%5|%6"_s
                         .arg(id, row.value("title").toString(), row.value("prompt").toString(),
                              row.value("category_id").toString())
                         .arg(row.value("sort_order").toDouble(), 0, 'f', 6)
                         .arg(row.value("trashed").toInt()));
    }
    return lines.join(u'\n');
}

} // namespace

class TestSyncRandomDevices : public QObject {
    Q_OBJECT

    test::DevBackendFixture fx;
    QTemporaryDir homes;

    std::map<QString, QJsonObject> serverRows(const QString& userId) {
        const devbackend::PgResult r = fx.db->connection().exec(
            u"SELECT coalesce(json_agg(json_build_object('id', id, 'title', title, 'prompt', prompt, "
            u"'category_id', category_id, "
            u"'sort_order', sort_order, 'trashed', (deleted_at IS NOT NULL)::int) ORDER BY id), '[]')::text "
            u"FROM public.prompt_entries WHERE user_id = $1::uuid"_s,
            {userId});
        return rowsById(parsedArray(r.text()));
    }

    // One seed: fresh devices on a fresh account.
    void runSeed(quint32 seed) {
        const QString email = u"random-%1@example.test"_s.arg(seed);
        const auto account = fx.signUp(email);
        const quint16 backendPort = static_cast<quint16>(QUrl(fx.backend->baseUrl()).port());
        QRandomGenerator random(seed);
        const QStringList categories = categoriesOf(seed);
        QElapsedTimer time;
        time.start();
        Ledger ledger;
        QStringList trail;
        std::array<std::unique_ptr<test::CuttableProxy>, deviceCount> proxies;
        std::array<std::unique_ptr<test::SyncInstanceProcess>, deviceCount> devices;
        const auto clockOffset = [&random] { return qint64(random.bounded(32 * 86'400)) - 31 * daySeconds; };
        for (int d = 0; d < deviceCount; ++d) {
            proxies[d] = std::make_unique<test::CuttableProxy>(backendPort);
            const QString home = homes.filePath(u"seed%1-%2"_s.arg(seed).arg(d));
            QDir().mkpath(home);
            devices[d] = std::make_unique<test::SyncInstanceProcess>(home, proxies[d]->baseUrl(),
                                                                     fx.backend->settings().publishableKey);
            QVERIFY(devices[d]->ready());
            const qint64 offset = clockOffset();
            QCOMPARE(devices[d]->command(u"clock %1"_s.arg(offset)), QString());
            QCOMPARE(devices[d]->command(u"defaultcategory "_s + categories.first()), QString());
            trail.append(u"device %1 clock %2 s"_s.arg(d).arg(offset));
            QCOMPARE(devices[d]->command(u"signin %1 secret-pass"_s.arg(email)), QString());
            QVERIFY(devices[d]->waitFor(u"status"_s, test::settled, 20000));
        }
        QStringList ids;
        const auto saveAll = [&](int d, int step) {
            const Event start{step, time.elapsed(), 0, {}};
            for (const QString& category : categories) {
                if (devices[d]->command(u"category %1 Category %1"_s.arg(category)) != QString())
                    return false;
            }
            QJsonArray saved;
            for (int i = 0; i < promptCount; ++i) {
                const QString id = u"s%1p%2"_s.arg(seed).arg(i);
                const QString title = u"Start %1 at %2"_s.arg(i).arg(step);
                if (devices[d]->command(u"save %1 %2"_s.arg(id, title)) != QString())
                    return false;
                saved.append(QJsonObject{{"id", id}, {"field", "put"}});
                saved.append(QJsonObject{{"id", id}, {"field", "title"}, {"value", title}});
            }
            ledger.record(Event{step, start.start, time.elapsed(), {}}, saved);
            return true;
        };
        QVERIFY(saveAll(0, -1));
        for (int i = 0; i < promptCount; ++i)
            ids.append(u"s%1p%2"_s.arg(seed).arg(i));
        for (int k = 0; k < sampleCopyCount; ++k) {
            const QString id = u"s%1q%2"_s.arg(seed).arg(k);
            const qint64 at = time.elapsed();
            QCOMPARE(devices[0]->command(u"addsample %1 %2"_s.arg(id).arg(k * 7 + int(seed))), QString());
            ledger.record(Event{-1, at, time.elapsed(), {}},
                          QJsonArray{QJsonObject{{"id", id}, {"field", "put"}}});
            ids.append(id);
        }
        for (int d = 1; d < deviceCount; ++d) {
            QVERIFY2(
                devices[d]->waitFor(
                    u"count"_s, [&](const QString& n) { return n.toInt() == int(ids.size()); }, 20000),
                qPrintable(u"device %1 holds %2 prompts\n"_s.arg(d).arg(devices[d]->command(u"count"_s)) +
                           devices[d]->log().right(3000)));
        }

        bool wiped = false;
        for (int step = 0; step < stepsPerSeed; ++step) {
            const int d = random.bounded(deviceCount);
            const QString id = ids.at(random.bounded(int(ids.size())));
            const int pick = random.bounded(1000);
            QString line;
            if (pick < 200)
                line = u"edit %1 title T%2d%3"_s.arg(id).arg(step).arg(d);
            else if (pick < 400)
                line = u"edit %1 text X%2d%3"_s.arg(id).arg(step).arg(d);
            else if (pick < 480)
                line =
                    u"edit %1 category %2"_s.arg(id, categories.at(random.bounded(int(categories.size()))));
            else if (pick < 580)
                line = u"reorder %1 %2"_s.arg(id).arg(random.bounded(int(ids.size())));
            else if (pick < 660)
                line = u"trash %1"_s.arg(id);
            else if (pick < 740)
                line = u"restore %1"_s.arg(id);
            else if (pick < 780)
                line = u"purge %1"_s.arg(id);
            else if (pick < 800)
                line = u"reimport"_s;
            if (!line.isEmpty()) {
                const qint64 start = time.elapsed();
                const QString reply = devices[d]->command(line);
                QVERIFY2(reply.startsWith(u'['),
                         qPrintable(u"step %1 on device %2: %3 -> %4\n%5"_s.arg(step).arg(d).arg(
                             line, reply, devices[d]->log().right(4000))));
                ledger.record(Event{step, start, time.elapsed(), {}}, parsedArray(reply));
                trail.append(u"%1: device %2 %3 -> %4"_s.arg(step).arg(d).arg(line, reply));
                // Now and then a device gets a moment to upload and download.
                if (random.bounded(4) == 0)
                    QTest::qWait(30);
                continue;
            }
            if (pick < 812) {
                // An edit the account has not received when the device signs out; the
                // device signs in again.
                proxies[d]->cut();
                const QString edit =
                    u"edit %1 %2 L%3d%4"_s.arg(id, random.bounded(2) ? u"title"_s : u"text"_s)
                        .arg(step)
                        .arg(d);
                const qint64 start = time.elapsed();
                const QString reply = devices[d]->command(edit);
                QVERIFY2(reply.startsWith(u'['), qPrintable(reply));
                ledger.record(Event{step, start, time.elapsed(), {}}, parsedArray(reply));
                QCOMPARE(devices[d]->command(u"signout"_s, 60000), QString());
                QVERIFY(devices[d]->waitFor(
                    u"status"_s, [](const QString& s) { return s.contains(u"enabled=0"_s); }, 20000));
                proxies[d]->mend();
                QCOMPARE(devices[d]->command(u"signin %1 secret-pass"_s.arg(email)), QString());
                QVERIFY2(devices[d]->waitFor(u"status"_s, test::settled, 30000),
                         qPrintable(devices[d]->log().right(4000)));
                trail.append(
                    u"%1: device %2 %3 -> %4, signed out and in again"_s.arg(step).arg(d).arg(edit, reply));
                continue;
            }
            if (pick < 817 && !wiped && !proxies[d]->isCut()) {
                // "Delete all data → Data only", then the prompts are saved again.
                wiped = true;
                const qint64 start = time.elapsed();
                const QString reply = devices[d]->command(u"wipe"_s, 60000);
                QVERIFY2(reply.startsWith(u'['), qPrintable(reply + devices[d]->log().right(4000)));
                ledger.record(Event{step, start, time.elapsed(), {}}, parsedArray(reply));
                QVERIFY(devices[d]->waitFor(u"status"_s, test::settled, 20000));
                QVERIFY(saveAll(d, step));
                trail.append(
                    u"%1: device %2 deleted all data and saved the prompts again"_s.arg(step).arg(d));
                continue;
            }
            if (pick < 850 && !proxies[d]->isCut()) {
                const qint64 offset = clockOffset();
                QCOMPARE(devices[d]->command(u"clock %1"_s.arg(offset)), QString());
                trail.append(u"%1: device %2 clock %3 s"_s.arg(step).arg(d).arg(offset));
                continue;
            }
            // The network of the device goes away, or comes back.
            if (proxies[d]->isCut())
                proxies[d]->mend();
            else
                proxies[d]->cut();
            trail.append(
                u"%1: device %2 %3"_s.arg(step).arg(d).arg(proxies[d]->isCut() ? u"offline"_s : u"online"_s));
        }

        for (int d = 0; d < deviceCount; ++d)
            proxies[d]->mend();
        std::map<QString, QJsonObject> seen[deviceCount];
        std::map<QString, QJsonObject> server;
        const auto allEqual = [&] {
            for (int d = 0; d < deviceCount; ++d) {
                const QString status = devices[d]->command(u"status"_s);
                if (!test::settled(status))
                    return false;
                seen[d] = rowsById(parsedArray(devices[d]->command(u"rows"_s)));
            }
            server = serverRows(account.id);
            for (int d = 0; d < deviceCount; ++d) {
                if (canonical(seen[d]) != canonical(server))
                    return false;
            }
            return true;
        };
        QElapsedTimer clock;
        clock.start();
        bool equal = false;
        while (!equal && clock.elapsed() < 60000) {
            equal = allEqual();
            if (!equal)
                QTest::qWait(200);
        }
        const QString story = u"seed %1\n"_s.arg(seed) + trail.join(u'\n');
        QString devicesText;
        for (int d = 0; d < deviceCount; ++d)
            devicesText += u"\ndevice %1:\n"_s.arg(d) + canonical(seen[d]);
        if (!equal) {
            // The state first: a failure message is cut after its first kilobytes.
            for (int d = 0; d < deviceCount; ++d)
                qInfo("device %d status: %s", d, qPrintable(devices[d]->command(u"status"_s)));
            qInfo("server:\n%s%s", qPrintable(canonical(server)), qPrintable(devicesText));
            for (const QString& line : std::as_const(trail))
                qInfo("%s", qPrintable(line));
        }
        QVERIFY2(equal, qPrintable(story + u"\nserver:\n"_s + canonical(server) + devicesText));
        int written = 0;
        for (const QString& line : std::as_const(trail))
            written += line.count(u"\"field\""_s);
        qInfo("seed %u: %d field writes and deletions recorded, %d prompts permanently deleted at some step, "
              "%d prompts at the end",
              seed, written, int(ledger.purges.size()), int(server.size()));
        const QString lost = ledger.lostWrites(server);
        // The whole story, which a failure message would cut.
        if (!lost.isEmpty() || qEnvironmentVariableIsSet("LW_SYNC_TRAIL")) {
            for (const QString& line : std::as_const(trail))
                qInfo("%s", qPrintable(line));
        }
        // What was lost first: a failure message is cut after its first kilobytes.
        QVERIFY2(lost.isEmpty(),
                 qPrintable(u"lost: "_s + lost + u"\nserver:\n"_s + canonical(server) + u'\n' + story));
    }

  private Q_SLOTS:
    void initTestCase() {
        // LW_SYNC_KEEP keeps the devices' directories (their logs) for a look afterwards.
        if (qEnvironmentVariableIsSet("LW_SYNC_KEEP")) {
            homes.setAutoRemove(false);
            qInfo("devices' directories in %s", qPrintable(homes.path()));
        }
        LW_START_FIXTURE(fx, 1000);
    }
    void cleanupTestCase() { fx.stop(); }

    void nothingWrittenIsLost_data() {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : seedsToRun())
            QTest::newRow(qPrintable(u"seed %1"_s.arg(seed))) << seed;
    }
    void nothingWrittenIsLost() {
        QFETCH(quint32, seed);
        runSeed(seed);
    }
};

QTEST_GUILESS_MAIN(TestSyncRandomDevices)
#include "tst_sync_random_devices.moc"
