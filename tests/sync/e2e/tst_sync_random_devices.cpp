// SPDX-License-Identifier: MIT
// Two devices of one account edit the same prompts in a seeded random order while each
// now and then loses its network (a relay between it and the backend is cut). Once both
// are back and settled, the backend and both devices must hold the same prompts, and
// every value a device wrote must still be there unless a later change of the same field
// (or a later permanent deletion) replaced it.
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

#include <cmath>
#include <map>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

constexpr int stepsPerSeed = 200;
constexpr int promptCount = 10;
const QStringList categories{u"c1"_s, u"c2"_s, u"c3"_s};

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

// The last write of one field: the step that made it and the value.
struct Written {
    int step = -1;
    QJsonValue value;
};

// What the devices wrote, field by field, in the order the steps ran (each step runs
// after the previous one answered, so step order is time order).
struct Ledger {
    std::map<QString, std::map<QString, Written>> fields; // prompt id -> field -> last write
    std::map<QString, int> purged;                        // prompt id -> step of the last permanent deletion

    void record(int step, const QJsonArray& changes) {
        for (const QJsonValue& change : changes) {
            const QJsonObject c = change.toObject();
            const QString id = c.value("id").toString();
            if (c.value("field").toString() == u"purged"_s)
                purged[id] = step;
            else
                fields[id][c.value("field").toString()] = {step, c.value("value")};
        }
    }

    // Why `rows` (id -> row) lose a write; empty when nothing is lost.
    [[nodiscard]] QString lostWrites(const std::map<QString, QJsonObject>& rows) const {
        QStringList lost;
        for (const auto& [id, written] : fields) {
            const int deletion = purged.contains(id) ? purged.at(id) : -1;
            int latest = -1;
            for (const auto& [field, w] : written)
                latest = std::max(latest, w.step);
            const bool present = rows.contains(id);
            if (present != (latest > deletion)) {
                lost.append(u"%1 %2 (last change at step %3, deleted at step %4)"_s
                                .arg(id, present ? u"present"_s : u"missing"_s)
                                .arg(latest)
                                .arg(deletion));
                continue;
            }
            if (!present)
                continue;
            const QJsonObject& row = rows.at(id);
            for (const auto& [field, w] : written) {
                if (w.step <= deletion)
                    continue;
                const QJsonValue have = row.value(field);
                const bool same = field == u"sort_order"_s || field == u"trashed"_s
                                      ? std::abs(have.toDouble() - w.value.toDouble()) < 1e-9
                                      : have == w.value;
                if (!same) {
                    lost.append(
                        u"%1.%2 = %3, written %4 at step %5"_s
                            .arg(id, field, have.toVariant().toString(), w.value.toVariant().toString())
                            .arg(w.step));
                }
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

    // One seed: two fresh devices on a fresh account.
    void runSeed(quint32 seed) {
        const QString email = u"random-%1@example.test"_s.arg(seed);
        const auto account = fx.signUp(email);
        const quint16 backendPort = static_cast<quint16>(QUrl(fx.backend->baseUrl()).port());
        std::unique_ptr<test::CuttableProxy> proxies[2]{std::make_unique<test::CuttableProxy>(backendPort),
                                                        std::make_unique<test::CuttableProxy>(backendPort)};
        std::unique_ptr<test::SyncInstanceProcess> devices[2];
        for (int d = 0; d < 2; ++d) {
            const QString home = homes.filePath(u"seed%1-%2"_s.arg(seed).arg(d));
            QDir().mkpath(home);
            devices[d] = std::make_unique<test::SyncInstanceProcess>(home, proxies[d]->baseUrl(),
                                                                     fx.backend->settings().publishableKey);
            QVERIFY(devices[d]->ready());
            QCOMPARE(devices[d]->command(u"signin %1 secret-pass"_s.arg(email)), QString());
            QVERIFY(devices[d]->waitFor(u"status"_s, test::settled, 20000));
        }
        QStringList ids;
        for (int i = 0; i < promptCount; ++i) {
            ids.append(u"s%1p%2"_s.arg(seed).arg(i));
            QCOMPARE(devices[0]->command(u"save %1 Start %2"_s.arg(ids.last()).arg(i)), QString());
        }
        QVERIFY(devices[1]->waitFor(
            u"count"_s, [](const QString& n) { return n.toInt() == promptCount; }, 20000));

        QRandomGenerator random(seed);
        Ledger ledger;
        QStringList trail;
        for (int step = 0; step < stepsPerSeed; ++step) {
            const int d = random.bounded(2);
            const QString id = ids.at(random.bounded(int(ids.size())));
            const int pick = random.bounded(100);
            QString line;
            if (pick < 22)
                line = u"edit %1 title T%2d%3"_s.arg(id).arg(step).arg(d);
            else if (pick < 44)
                line = u"edit %1 text X%2d%3"_s.arg(id).arg(step).arg(d);
            else if (pick < 54)
                line =
                    u"edit %1 category %2"_s.arg(id, categories.at(random.bounded(int(categories.size()))));
            else if (pick < 66)
                line = u"reorder %1 %2"_s.arg(id).arg(random.bounded(promptCount));
            else if (pick < 76)
                line = u"trash %1"_s.arg(id);
            else if (pick < 86)
                line = u"restore %1"_s.arg(id);
            else if (pick < 90)
                line = u"purge %1"_s.arg(id);
            if (line.isEmpty()) {
                // The network of the device goes away, or comes back.
                if (proxies[d]->isCut())
                    proxies[d]->mend();
                else
                    proxies[d]->cut();
                trail.append(u"%1: device %2 %3"_s.arg(step).arg(d).arg(proxies[d]->isCut() ? u"offline"_s
                                                                                            : u"online"_s));
                continue;
            }
            const QString reply = devices[d]->command(line);
            QVERIFY2(reply.startsWith(u'['),
                     qPrintable(u"step %1 on device %2: %3 -> %4\n%5"_s.arg(step).arg(d).arg(
                         line, reply, devices[d]->log().right(4000))));
            ledger.record(step, parsedArray(reply));
            trail.append(u"%1: device %2 %3 -> %4"_s.arg(step).arg(d).arg(line, reply));
            // Now and then a device gets a moment to upload and download.
            if (random.bounded(4) == 0)
                QTest::qWait(30);
        }

        for (int d = 0; d < 2; ++d)
            proxies[d]->mend();
        std::map<QString, QJsonObject> seen[2];
        std::map<QString, QJsonObject> server;
        const auto allEqual = [&] {
            for (int d = 0; d < 2; ++d) {
                const QString status = devices[d]->command(u"status"_s);
                if (!test::settled(status))
                    return false;
                seen[d] = rowsById(parsedArray(devices[d]->command(u"rows"_s)));
            }
            server = serverRows(account.id);
            return canonical(seen[0]) == canonical(server) && canonical(seen[1]) == canonical(server);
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
        QVERIFY2(equal, qPrintable(story + u"\nserver:\n"_s + canonical(server) + u"\ndevice 0:\n"_s +
                                   canonical(seen[0]) + u"\ndevice 1:\n"_s + canonical(seen[1])));
        int written = 0;
        for (const QString& line : std::as_const(trail))
            written += line.count(u"\"field\""_s);
        qInfo("seed %u: %d field writes and deletions recorded, %d prompts permanently deleted at some step, "
              "%d prompts at the end",
              seed, written, int(ledger.purged.size()), int(server.size()));
        const QString lost = ledger.lostWrites(server);
        // What was lost first: a failure message is cut after its first kilobytes.
        QVERIFY2(lost.isEmpty(),
                 qPrintable(u"lost: "_s + lost + u"\nserver:\n"_s + canonical(server) + u'\n' + story));
    }

  private Q_SLOTS:
    void initTestCase() { LW_START_FIXTURE(fx, 1000); }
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
