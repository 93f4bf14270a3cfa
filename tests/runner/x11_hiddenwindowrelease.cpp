// SPDX-License-Identifier: MIT
// A window hidden long enough gives back its scene graph and graphics context and collects
// what scripts no longer hold, and draws the same home page when it is shown again: the
// real start-up and root view over a small library, in a window on a private X server drawn
// through OpenGL (Mesa under Xvfb), or with Qt Quick's software renderer when
// QT_QUICK_BACKEND says so. The editor and the send page, opened and closed, are gone after.
#include "data/NowUtc.h"
#include "runner/HiddenWindowRelease.h"

#include "app/core/Providers.h"
#include "app/settings/AppSettingsPlatform.h"
#include "app/startup/LibraryStartup.h"
#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "library/CategoryAppearance.h"
#include "tests/support/HomeValue.h"
#include "tests/support/ScreenshotSession.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using namespace lw::screenshots;

class TestHiddenWindowReleaseX11 : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<ScreenshotSession> m_session;
    std::unique_ptr<LibraryStartup> m_library;
    std::unique_ptr<SyncSettingsAccount> m_account;

    // A few prompts in two categories, as a user's library.
    void seed() {
        CategoriesProvider& categories = m_library->context().categories;
        PromptsProvider& prompts = m_library->context().prompts;
        QList<PromptCategory> list;
        for (int c = 0; c < 2; ++c) {
            const QString id = u"category-"_s + QString::number(c);
            list.append(PromptCategory{id, id, c == 0 ? u"Writing"_s : u"Coding"_s, categoryPalette()[c * 3],
                                       categoryIcons()[c * 4], std::nullopt});
        }
        wait(categories.dispatch(UpsertCategoriesAction{list, false, true}));
        QList<PromptEntry> entries;
        for (int i = 0; i < 12; ++i) {
            const QString id = u"prompt-"_s + QString::number(i);
            entries.append(
                PromptEntry{id, id, u"Proofread notes "_s + QString::number(i),
                            u"Proofread {{text:text}} for {{audience:text}}, keeping the tone friendly."_s,
                            u"category-"_s + QString::number(i % 2), nowUtc(), std::nullopt});
        }
        wait(prompts.dispatch(SavePromptsAction{entries, false, true, true}));
    }

    // Whether every card the list has made has come in (its add transition fades and grows it).
    static bool cardsSettled(QQuickItem& list) {
        const auto* content = list.property("contentItem").value<QQuickItem*>();
        if (!content)
            return false;
        const QList<QQuickItem*> items = content->childItems();
        return std::all_of(items.begin(), items.end(),
                           [](const QQuickItem* item) { return item->opacity() == 1 && item->scale() == 1; });
    }

    // A still frame: two grabs in a row give the same pixels.
    static bool stillFrame(QQuickWindow& window, QImage& frame) {
        frame = window.grabWindow();
        return !frame.isNull() && frame == window.grabWindow();
    }

  private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb"_s)
            QSKIP("needs an X server (tests/support/run-with-xvfb)");
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", m_home.filePath(u"cache"_s).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(u"config"_s).toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_home.filePath(u"data"_s).toLocal8Bit());
        const QByteArray out = m_home.filePath(u"shots"_s).toLocal8Bit();
        char program[] = "tst_runner_x11";
        QByteArray outArgument = out;
        char* argv[] = {program, outArgument.data(), nullptr};
        m_session = std::make_unique<ScreenshotSession>(2, argv, program);
        QVERIFY(m_session->usable());
        Container& container = *m_session->container;
        m_account = std::make_unique<SyncSettingsAccount>(*container.read(syncProvider),
                                                          *container.read(statePreferencesProvider));
        m_library = std::make_unique<LibraryStartup>(container, *m_account, nullptr, m_session->messages);
        QVERIFY(wait(waitForInitialData(m_library->context().categories, m_library->context().prompts,
                                        std::chrono::milliseconds(30000))));
        seed();
    }

    void cleanupTestCase() {
        m_library.reset();
        m_account.reset();
        m_session.reset();
    }

    void hiddenWindowReleasesAndDrawsTheSameHomePageAgain() {
        processFlags().isFirstRun = false;
        QQuickView& view = m_session->view;
        RootView root(m_session->host, *m_session->container);
        view.resize(480, 860);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, 30000));
        QQuickItem* list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (list = view.rootObject()->findChild<QQuickItem*>(u"promptList"_s)) != nullptr, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 12, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(cardsSettled(*list), 30000);
        // The settled page: the bottom bar shown and the floating button on it.
        QQuickItem* page = view.rootObject()->findChild<QQuickItem*>(u"homePage"_s);
        QVERIFY(page);
        QObject* home = page->property("home").value<QObject*>();
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(lw::test::homeValue(home, "bars.bottomShown").toBool(), 30000);
        QQuickItem* fab = view.rootObject()->findChild<QQuickItem*>(u"mainFab"_s);
        QVERIFY(fab);
        QTRY_VERIFY_WITH_TIMEOUT(fab->isVisible() && fab->opacity() == 1, 30000);
        QImage before;
        QTRY_VERIFY_WITH_TIMEOUT(stillFrame(view, before), 30000);

        // An object only a script held, as a closed page's are: a hidden window starts no
        // collection of its own, the release does.
        auto* dropped = new QObject;
        QQmlEngine::setObjectOwnership(dropped, QQmlEngine::JavaScriptOwnership);
        (void)view.engine()->newQObject(dropped);
        const QPointer<QObject> droppedWatch(dropped);

        HiddenWindowRelease release(view, std::chrono::milliseconds(0));
        QSignalSpy released(&release, &HiddenWindowRelease::released);
        QSignalSpy invalidated(&view, &QQuickWindow::sceneGraphInvalidated);
        view.hide();
        QTRY_COMPARE_WITH_TIMEOUT(released.count(), 1, 30000);
        QVERIFY2(droppedWatch.isNull(), "the release left an object only a script held");
        // Through OpenGL the scene graph went, and with it the context: the window keeps
        // neither. The software renderer keeps its nodes, which hold no graphics memory.
        const bool openGl = view.rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL;
        QCOMPARE(invalidated.count(), openGl ? 1 : 0);
        QVERIFY(view.isPersistentSceneGraph());
        QVERIFY(view.isPersistentGraphics());

        QSignalSpy frames(&view, &QQuickWindow::frameSwapped);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, 30000));
        // The render thread starts again with the first frame; grabs before it give nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 30000);
        // The items kept their state: nothing comes in again, the first frame is the page.
        QImage after;
        QTRY_VERIFY_WITH_TIMEOUT(stillFrame(view, after), 30000);
        if (after != before) {
            before.save(m_home.filePath(u"before.png"_s));
            after.save(m_home.filePath(u"after.png"_s));
            m_home.setAutoRemove(false);
        }
        QVERIFY2(after == before,
                 qPrintable(u"the re-shown window draws other pixels: see "_s + m_home.path()));
        QCOMPARE(released.count(), 1);

        // A page opened and left goes with what it made: the window keeps nothing of it
        // for the release to find.
        const std::pair<const char*, QString> pages[] = {{"editPrompt", u"promptEditPage"_s},
                                                         {"runPrompt", u"promptSendPage"_s}};
        QObject* actions = home->property("actions").value<QObject*>();
        QVERIFY(actions);
        for (const auto& [open, name] : pages) {
            QVERIFY(QMetaObject::invokeMethod(actions, open, Q_ARG(QString, u"prompt-0"_s)));
            QPointer<QQuickItem> opened;
            QTRY_VERIFY_WITH_TIMEOUT((opened = view.rootObject()->findChild<QQuickItem*>(name)) != nullptr,
                                     30000);
            QVERIFY(QMetaObject::invokeMethod(opened, "close", Q_ARG(QVariant, QVariant())));
            QTRY_VERIFY2_WITH_TIMEOUT(opened.isNull(), qPrintable(name + u" stayed after it closed"_s),
                                      30000);
            QTRY_VERIFY_WITH_TIMEOUT(page->isVisible(), 30000);
        }
        view.hide();
    }
};

int runHiddenWindowReleaseTests(int argc, char** argv) {
    TestHiddenWindowReleaseX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "x11_hiddenwindowrelease.moc"
