// SPDX-License-Identifier: MIT
#include "data/state/RestoredCountMessage.h"
#include "i18n/locale/TranslationSettings.h"

#include <QTest>

// Checks that restoredCountMessage leaves the number out for exactly one item and shows it
// otherwise, zero included: 1 gives "Restored", 0 gives "(0) Restored".
class TestRestoredCountMessage : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void englishTexts_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one item has no count") << qint64(1) << QStringLiteral("Restored");
        QTest::newRow("zero is counted") << qint64(0) << QStringLiteral("(0) Restored");
        QTest::newRow("several") << qint64(12) << QStringLiteral("(12) Restored");
    }

    void englishTexts() {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        // No language is chosen, so the expected texts hold only while fresh settings resolve to
        // English.
        lw::TranslationSettings settings;
        QCOMPARE(lw::restoredCountMessage(count, *settings.currentTranslations()), expected);
    }
};

QTEST_GUILESS_MAIN(TestRestoredCountMessage)
#include "tst_restoredcountmessage.moc"
