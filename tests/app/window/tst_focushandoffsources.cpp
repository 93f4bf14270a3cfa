// SPDX-License-Identifier: MIT
// Everything that hands the focus to another window starts through ExternalOpener, which
// keeps the docked window from hiding meanwhile. A page or service that opened a browser
// or a file panel on its own would bring the hiding back, so the application's sources
// are searched for such direct calls (the runner, which draws the panels, and the opener
// itself excepted).
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

class TestFocusHandoffSources : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void noActionBypassesTheOpener() {
        const QString root = QStringLiteral(LW_SOURCE_DIR);
        const QRegularExpression direct(QStringLiteral(
            R"(QDesktopServices::openUrl|Qt\.openUrlExternally|QFileDialog|\bFileDialog\s*\{|FolderDialog\s*\{|)"
            R"(showStandalone(Save|Open)Panel)"));
        const QStringList allowed{QStringLiteral("app/window/ExternalOpener.cpp")};
        QStringList offenders;
        for (const char* folder :
             {"app", "library", "templates", "templatepages", "i18n", "sync", "db", "data", "engine"}) {
            QDirIterator it(root + u'/' + QLatin1String(folder),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString relative = path.mid(root.size() + 1);
                if (allowed.contains(relative))
                    continue;
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
                for (int i = 0; i < lines.size(); ++i) {
                    const QString line = lines.at(i).trimmed();
                    if (line.startsWith(QLatin1String("//")) || line.startsWith(u'#') ||
                        line.startsWith(u'*'))
                        continue;
                    if (direct.match(line).hasMatch())
                        offenders << QStringLiteral("%1:%2: %3").arg(relative).arg(i + 1).arg(line);
                }
            }
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(QStringLiteral("open these through ExternalOpener "
                                                                "(externalOpenerProvider):\n") +
                                                 offenders.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestFocusHandoffSources)
#include "tst_focushandoffsources.moc"
