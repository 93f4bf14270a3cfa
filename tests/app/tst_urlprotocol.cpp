// SPDX-License-Identifier: MIT
#include "app/startup/UrlProtocolRegistration.h"
#include "app/startup/UrlSchemeRegistry.h"
#include "engine/Errors.h"
#include "engine/log/Logger.h"

#include <QDir>
#include <QMap>
#include <QTest>

using namespace lw;

namespace {

// The user's scheme keys in memory; counts writes and can refuse them.
class FakeRegistry final : public UrlSchemeRegistry {
  public:
    // Entries are keyed by the key path, a '|' and the value name. A key's default value has an
    // empty name, so its entry ends in the bar, as in "lanternwise|".
    QMap<QString, QString> values;
    int writes = 0;
    bool refuse = false;

    std::optional<QString> value(const QString& key, const QString& name) const override {
        const auto it = values.constFind(key + QLatin1Char('|') + name);
        // A missing value gives nullopt, not an empty string, so the "URL Protocol" check fails if
        // that empty value was never written.
        if (it == values.cend())
            return std::nullopt;
        return *it;
    }
    void setValue(const QString& key, const QString& name, const QString& value) override {
        // Throws before counting or storing, so a refused write leaves both `writes` and `values`
        // unchanged.
        if (refuse)
            throw StateError(QStringLiteral("access denied"));
        ++writes;
        values.insert(key + QLatin1Char('|') + name, value);
    }
};

const QString kExe = QStringLiteral("C:/Program Files/LanternWise/LanternWise.exe");

} // namespace

class TestUrlProtocol : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void writesTheSchemeKeys() {
        FakeRegistry registry;
        registerUrlProtocol(registry, kExe);
        // The path contains a space, so it must be quoted. The separators are converted here too
        // because the result depends on the platform.
        const QString exe = QLatin1Char('"') + QDir::toNativeSeparators(kExe) + QLatin1Char('"');
        QCOMPARE(registry.value(QStringLiteral("lanternwise"), {}),
                 QStringLiteral("URL:lanternwise Protocol"));
        QCOMPARE(registry.value(QStringLiteral("lanternwise"), QStringLiteral("URL Protocol")), QString());
        QCOMPARE(registry.value(QStringLiteral("lanternwise\\DefaultIcon"), {}), exe + QStringLiteral(",1"));
        QCOMPARE(registry.value(QStringLiteral("lanternwise\\shell\\open\\command"), {}),
                 exe + QStringLiteral(" \"%1\""));
    }

    void anUnchangedCommandIsNotWrittenAgain() {
        FakeRegistry registry;
        registerUrlProtocol(registry, kExe);
        const int first = registry.writes;
        registerUrlProtocol(registry, kExe);
        // The second pass must make exactly one write fewer: if the first made 4, the total is 7.
        QCOMPARE(registry.writes, first * 2 - 1);
    }

    void failureIsLoggedNotThrown() {
        FakeRegistry registry;
        registry.refuse = true;
        QList<LogRecord> records;
        LogRoot::setSink([&](const LogRecord& r) { records << r; });
        registerUrlProtocol(registry, kExe);
        // The sink holds a reference to the local `records`, so it is removed before the
        // comparisons, where a failing QCOMPARE returns at once.
        LogRoot::setSink({});
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].loggerName, QStringLiteral("WindowsProtocolHelper"));
        QCOMPARE(records[0].level, LogLevel::Warning);
        QCOMPARE(records[0].message, QStringLiteral("Failed to register Windows protocol"));
        // This is the text the fake threw, carried into the record.
        QCOMPARE(records[0].error, std::optional<QString>(QStringLiteral("access denied")));
    }
};

QTEST_GUILESS_MAIN(TestUrlProtocol)
#include "tst_urlprotocol.moc"
