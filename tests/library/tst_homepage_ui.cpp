// SPDX-License-Identifier: MIT
// The real home page in Qt Quick over the real start-up and a library file: what a
// library shared by someone else brings. Names and titles that look like markup (with
// an image on a loopback server of this test's) are drawn as the text they are, in every
// place they show, and nothing asks that server for anything.
#include "app/core/ProcessFlags.h"
#include "app/core/Providers.h"
#include "app/settings/AppSettingsPlatform.h"
#include "app/startup/LibraryStartup.h"
#include "data/NowUtc.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ResidentMemory.h"
#include "tests/support/ScreenshotSession.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

// Answers every request with 404 and keeps the request lines it saw.
class LoopbackImageServer : public QObject {
  public:
    LoopbackImageServer() {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head = socket->readAll();
                    m_requests.append(QString::fromLatin1(head.left(head.indexOf('\r'))));
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    [[nodiscard]] QString url(const QString& path) const {
        return u"http://127.0.0.1:%1/%2"_s.arg(m_server.serverPort()).arg(path);
    }
    [[nodiscard]] const QStringList& requests() const { return m_requests; }

  private:
    QTcpServer m_server;
    QStringList m_requests;
};

// Every text item below `item` (popups included: they live in the window's overlay).
void collectTexts(QQuickItem* item, QList<QQuickItem*>& out) {
    if (!item || !item->isVisible())
        return;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit"))
        out.append(item);
    for (QQuickItem* child : item->childItems())
        collectTexts(child, out);
}

struct MarkupSeen {
    int shown = 0;
    QStringList drawnAsMarkup;
};

// The text items that show `marker`; those that would draw it as markup (anything but
// plain text: rich text, styled text or the automatic choice) are named.
MarkupSeen markupIn(QQuickWindow& window, const QString& marker) {
    QList<QQuickItem*> texts;
    collectTexts(window.contentItem(), texts);
    MarkupSeen seen;
    for (QQuickItem* text : std::as_const(texts)) {
        const QString value = text->property("text").toString();
        if (!value.contains(marker))
            continue;
        ++seen.shown;
        if (text->property("textFormat").toInt() != 0)
            seen.drawnAsMarkup.append(text->objectName() + u": "_s + value.left(60));
    }
    return seen;
}

// By the item tree, not the object tree: a list's delegates are not its children.
QQuickItem* findIn(QQuickItem* item, const QString& name) {
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findIn(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem* findItem(QQuickWindow& window, const QString& name) {
    return findIn(window.contentItem(), name);
}

int countIn(QQuickItem* item, const QString& name) {
    int n = item->objectName() == name ? 1 : 0;
    for (QQuickItem* child : item->childItems())
        n += countIn(child, name);
    return n;
}

// The real start-up on a fresh profile of its own, with the root view not yet shown.
struct HomePageSession {
    QTemporaryDir profile;
    QByteArray dir;
    char program[16] = "tst_homepage_ui";
    char* args[3] = {program, nullptr, nullptr};
    std::unique_ptr<screenshots::ScreenshotSession> session;
    std::unique_ptr<SyncSettingsAccount> account;
    std::unique_ptr<LibraryStartup> library;

    HomePageSession() {
        qputenv("XDG_CONFIG_HOME", profile.filePath(u"config"_s).toUtf8());
        qputenv("XDG_DATA_HOME", profile.filePath(u"data"_s).toUtf8());
        dir = profile.path().toLocal8Bit();
        args[1] = dir.data();
        session = std::make_unique<screenshots::ScreenshotSession>(2, args, "tst_homepage_ui");
        if (!session->usable())
            return;
        Container& container = *session->container;
        account = std::make_unique<SyncSettingsAccount>(*container.read(syncProvider),
                                                        *container.read(statePreferencesProvider));
        library = std::make_unique<LibraryStartup>(container, *account, nullptr, session->messages);
    }
    ~HomePageSession() {
        if (session)
            session->finish();
    }
    CategoriesProvider& categories() { return library->context().categories; }
    PromptsProvider& prompts() { return library->context().prompts; }
};

} // namespace

class TestHomePageUi : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Reorder mode over a category of 2,000 prompts makes the cards in sight, not one per
    // prompt: it once made all 2,000 at once (22 s, 1.6 GB more).
    void reorderMakesOnlyTheCardsInSight() {
        HomePageSession s;
        QVERIFY(s.session && s.session->usable());
        QVERIFY(test::awaitTask(
            waitForInitialData(s.categories(), s.prompts(), std::chrono::milliseconds(5000))));
        test::awaitTask(s.categories().dispatch(UpsertCategoriesAction{
            {PromptCategory{u"c1"_s, u"c1"_s, u"Big"_s, 0x2196F3, 0xE2C7, std::nullopt}}, false, true}));
        const DateTime now = nowUtc();
        QList<PromptEntry> entries;
        for (int i = 0; i < 2000; ++i) {
            const QString id = u"p"_s + QString::number(i);
            entries.append(PromptEntry{id, id, u"Prompt "_s + QString::number(i),
                                       u"Text of prompt "_s + QString::number(i), u"c1"_s, now,
                                       std::nullopt});
        }
        test::awaitTask(s.prompts().dispatch(SavePromptsAction{entries, false, true, true}));
        QTRY_COMPARE(s.prompts().state().prompts.size(), entries.size());
        processFlags().isFirstRun = false;
        HomeController* home = s.session->showRootView();
        QVERIFY(home);
        QQuickWindow& window = s.session->view;
        const double before = test::residentMb();

        home->enterReorderMode();
        QTRY_COMPARE(home->nav()->modeIndex(), 2);
        QQuickItem* list = nullptr;
        QTRY_VERIFY((list = findItem(window, u"reorderList"_s)));
        QTRY_VERIFY(countIn(list, u"cardDragHandle"_s) > 5);
        const int cards = countIn(list, u"cardDragHandle"_s);
        QVERIFY2(cards < 100, qPrintable(QString::number(cards)));
        // Down to the end of the group: still only what is in sight.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        auto lastRowInSight = [list] {
            QQuickItem* last = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, last),
                                      Q_ARG(int, list->property("count").toInt() - 1));
            return last && last->y() < list->property("contentY").toDouble() + list->height();
        };
        QTRY_VERIFY(lastRowInSight());
        QVERIFY(countIn(list, u"cardDragHandle"_s) < 100);
        home->finishReorder();
        QTRY_COMPARE(home->nav()->modeIndex(), 0);
        const double after = test::residentMb();
        QVERIFY2(after - before <= 100, qPrintable(u"%1 MB before, %2 MB after"_s.arg(before).arg(after)));
    }

    void markupInNamesAndTitlesIsShownAsTyped() {
        QTemporaryDir profile;
        qputenv("XDG_CONFIG_HOME", profile.filePath(u"config"_s).toUtf8());
        qputenv("XDG_DATA_HOME", profile.filePath(u"data"_s).toUtf8());
        LoopbackImageServer server;

        QByteArray dir = profile.path().toLocal8Bit();
        char program[] = "tst_homepage_ui";
        char* args[] = {program, dir.data(), nullptr};
        screenshots::ScreenshotSession session(2, args, "tst_homepage_ui");
        QVERIFY(session.usable());
        // A name this long once sized its row's label in a loop (the start-up has set the
        // log's sink by now).
        const test::CapturedLog log;
        Container& container = *session.container;
        SyncSettingsAccount account(*container.read(syncProvider), *container.read(statePreferencesProvider));
        LibraryStartup library(container, account, nullptr, session.messages);
        CategoriesProvider& categories = library.context().categories;
        PromptsProvider& prompts = library.context().prompts;
        QVERIFY(test::awaitTask(waitForInitialData(categories, prompts, std::chrono::milliseconds(5000))));

        const QString categoryName =
            u"<img src=\"%1\" width=40 height=40>Img <a href=\"%2\">link</a> <font color=red size=7>BIG</font> <b>html</b>"_s
                .arg(server.url(u"category.png"_s), server.url(u"link"_s));
        const QString title = u"<img src=\"%1\"><b>bold title</b>"_s.arg(server.url(u"title.png"_s));
        const QString text = u"<img src=\"%1\"> <i>slanted</i> text"_s.arg(server.url(u"text.png"_s));
        test::awaitTask(categories.dispatch(UpsertCategoriesAction{
            {PromptCategory{u"c1"_s, u"c1"_s, categoryName, 0x2196F3, 0xE2C7, std::nullopt}}, false, true}));
        const DateTime now = nowUtc();
        QList<PromptEntry> entries;
        for (int i = 0; i < 3; ++i) {
            const QString id = u"p"_s + QString::number(i);
            entries.append(PromptEntry{id, id, title, text, u"c1"_s, now, std::nullopt});
        }
        test::awaitTask(prompts.dispatch(SavePromptsAction{entries, false, true, true}));
        QTRY_COMPARE(prompts.state().prompts.size(), entries.size());

        processFlags().isFirstRun = false;
        HomeController* home = session.showRootView();
        QVERIFY(home);
        QQuickWindow& window = session.view;
        const QString marker = u"<img"_s;
        auto expectPlain = [&](const char* where, int atLeast) {
            const MarkupSeen seen = markupIn(window, marker);
            QVERIFY2(seen.drawnAsMarkup.isEmpty(),
                     qPrintable(QString::fromLatin1(where) + u": "_s + seen.drawnAsMarkup.join(u"; "_s)));
            QVERIFY2(seen.shown >= atLeast,
                     qPrintable(QString::fromLatin1(where) + u": shown "_s + QString::number(seen.shown)));
        };

        // The cards: title and text.
        QTRY_VERIFY(markupIn(window, marker).shown >= 6);
        expectPlain("cards", 6);
        if (QTest::currentTestFailed())
            return;

        // The filter drop-down, open.
        QObject* chooser = findItem(window, u"filterChooser"_s);
        QVERIFY(chooser);
        QObject* popup = chooser->property("popup").value<QObject*>();
        QVERIFY(popup);
        QMetaObject::invokeMethod(popup, "open");
        QTRY_VERIFY(popup->property("opened").toBool());
        expectPlain("filter drop-down", 1);
        if (QTest::currentTestFailed())
            return;
        QMetaObject::invokeMethod(popup, "close");
        QTRY_VERIFY(!popup->property("visible").toBool());

        // The search in that category: its hint quotes the name.
        home->showCategoryPrompts(u"c1"_s);
        home->openSearch();
        QTRY_VERIFY(home->nav()->searchOpen());
        expectPlain("search hint", 1);
        if (QTest::currentTestFailed())
            return;
        home->closeSearch();

        // Reorder mode: the group's row.
        home->enterReorderMode();
        QTRY_COMPARE(home->nav()->modeIndex(), 2);
        expectPlain("reorder", 1);
        if (QTest::currentTestFailed())
            return;
        home->cancelReorder();
        QTRY_COMPARE(home->nav()->modeIndex(), 0);

        // The categories tab, then the delete question, which quotes the name.
        home->selectHomeTab(1);
        QTRY_VERIFY(findItem(window, u"categoryRowName"_s));
        expectPlain("categories tab", 1);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!log.contains(u"Binding loop"_s), qPrintable(log.all().right(600)));
        home->actions()->deleteCategoryFromRow(u"c1"_s);
        QTRY_VERIFY(findItem(window, u"confirmMessage"_s) &&
                    findItem(window, u"confirmMessage"_s)->isVisible());
        expectPlain("delete question", 1);
        if (QTest::currentTestFailed())
            return;
        QQuickItem* cancel = findItem(window, u"confirmCancel"_s);
        QVERIFY(cancel);
        QMetaObject::invokeMethod(cancel, "clicked");

        // A rich text of the same engine asking the same server: once its request has
        // arrived, any earlier one would have too.
        QQmlComponent component(session.view.engine());
        component.setData("import QtQuick\nText { textFormat: Text.RichText }", QUrl());
        std::unique_ptr<QObject> probe(component.create());
        QVERIFY(probe);
        auto* probeItem = qobject_cast<QQuickItem*>(probe.get());
        probeItem->setParentItem(window.contentItem());
        probeItem->setProperty("text", u"<img src=\"%1\">"_s.arg(server.url(u"probe.png"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(!server.requests().isEmpty(), 10000);
        QCOMPARE(server.requests(), QStringList{u"GET /probe.png HTTP/1.1"_s});
        probe.reset();
        QCOMPARE(session.finish(), 0);
    }
};

QTEST_MAIN(TestHomePageUi)
#include "tst_homepage_ui.moc"
