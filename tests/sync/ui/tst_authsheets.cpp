// SPDX-License-Identifier: MIT
// The sign-in sheets' requests: one made before the window's sheet host has loaded waits
// for the host and is shown then; without any host it ends without a result.
#include "sync/ui/AuthSheets.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace lw {
namespace {

struct Outcome {
    bool done = false;
    std::optional<AuthSheetResult> result;
};

QCoro::Task<> showInto(AuthSheets& sheets, Outcome& outcome) {
    outcome.result = co_await sheets.show(true);
    outcome.done = true;
}

} // namespace

class TestAuthSheets : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void aRequestBeforeTheHostWaitsForIt() {
        AuthSheets sheets(nullptr);
        QSignalSpy requested(&sheets, &AuthSheets::sheetRequested);
        Outcome outcome;
        QCoro::Task<> task = showInto(sheets, outcome);
        QCoreApplication::processEvents();
        QCOMPARE(requested.count(), 0);
        QVERIFY(!outcome.done);

        sheets.attachHost();
        QTRY_COMPARE(requested.count(), 1);
        QCOMPARE(requested.first().at(1).toBool(), true);
        sheets.finish(requested.first().at(0).toInt(), u"guest"_s);
        QTRY_VERIFY(outcome.done);
        QCOMPARE(outcome.result, std::optional(AuthSheetResult::Guest));
    }

    void withoutAHostTheRequestEndsWithoutAResult() {
        AuthSheets sheets(nullptr, std::chrono::milliseconds(50));
        QSignalSpy requested(&sheets, &AuthSheets::sheetRequested);
        Outcome outcome;
        QCoro::Task<> task = showInto(sheets, outcome);
        QTRY_VERIFY(outcome.done);
        QCOMPARE(outcome.result, std::nullopt);
        QCOMPARE(requested.count(), 0);
    }

    // A host that comes and goes leaves none: the next request waits again.
    void aDetachedHostIsNoHost() {
        AuthSheets sheets(nullptr);
        sheets.attachHost();
        sheets.detachHost();
        QSignalSpy requested(&sheets, &AuthSheets::sheetRequested);
        Outcome outcome;
        QCoro::Task<> task = showInto(sheets, outcome);
        QCoreApplication::processEvents();
        QCOMPARE(requested.count(), 0);
        sheets.attachHost();
        QTRY_COMPARE(requested.count(), 1);
        sheets.finish(requested.first().at(0).toInt(), u"signedIn"_s);
        QTRY_VERIFY(outcome.done);
        QCOMPARE(outcome.result, std::optional(AuthSheetResult::SignedIn));
    }
};

} // namespace lw

QTEST_GUILESS_MAIN(lw::TestAuthSheets)
#include "tst_authsheets.moc"
