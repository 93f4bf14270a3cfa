// SPDX-License-Identifier: MIT
// The pages draw the same under Qt Quick's software renderer and OpenGL: the whole
// application draws the home page with an open card menu and with the open filter list, the
// settings tab (its switches), a confirm dialog and the editor, once in a process drawing
// in software and once in one drawing through OpenGL (Mesa under Xvfb); each pair differs
// by anti-aliasing only. A surface drawn through a shader effect (Material's shadows) is
// missing under the software renderer, and with it most of the pixels of a popup.
//   tst_rendererparity_x11                 compares (runs itself twice with --draw)
//   tst_rendererparity_x11 --draw <dir>    draws the pages into <dir>
#include "tests/library/LibraryApp.h"
#include "tests/support/HomeValue.h"
#include "tests/support/RunningApp.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace lw::test;

namespace {

const QStringList kScenes{u"home-card-menu"_s, u"home-filter-list"_s, u"settings-switches"_s,
                          u"confirm-dialog"_s, u"editor"_s};
// ImageMagick's fuzz: two colours within 10 % of the largest distance count as the same.
constexpr double kFuzz = 0.10;
constexpr double kMostDifferentShare = 0.005;
// Of a control's own place: its edges' anti-aliasing (a thin ring at a fraction of a pixel
// is one crisp line in software, two half-tones through OpenGL), never a part missing. A
// finer fuzz there: a pale surface missing on a pale page is within 10 % of it.
constexpr double kMostDifferentInAControl = 0.20;
constexpr double kControlFuzz = 0.02;

QString seedSql(const QString& user) {
    QString sql = u"BEGIN;\n"_s + categoryRow(user, u"c0"_s, u"Writing"_s, 0) +
                  categoryRow(user, u"c1"_s, u"Coding"_s, 1, 15277667, 983627);
    for (int i = 0; i < 6; ++i)
        sql += promptRow(user, u"p"_s + QString::number(i), u"Proofread notes "_s + QString::number(i + 1),
                         u"Proofread {{text:text}} for {{audience:text}}, keeping the tone friendly."_s,
                         i % 2 ? u"c1"_s : u"c0"_s, i);
    return sql + u"COMMIT;\n"_s;
}

// A still frame: two grabs in a row give the same pixels.
bool stillFrame(QQuickWindow& window, QImage& frame) {
    frame = window.grabWindow();
    return !frame.isNull() && frame == window.grabWindow();
}

// Closes it and waits until it has gone or no longer shows (a menu goes once closed).
bool closePopup(QObject* popup) {
    if (!popup)
        return false;
    QPointer<QObject> watched(popup);
    QMetaObject::invokeMethod(popup, "close");
    return waitUntil([watched] { return !watched || !watched->property("visible").toBool(); });
}

// The drawing side: the pages, one PNG each, and the renderer that drew them.
class Drawer {
  public:
    explicit Drawer(QDir out) : m_out(std::move(out)) {}

    bool run() {
        if (!seedAfterFirstStart(m_app, seedSql) || !settledHome(m_app))
            return fail("no home page");
        QQuickView& window = m_app.window();
        // The newest popup the navigator opened, read through its list.
        QQmlComponent top(qmlEngine(window.rootObject()));
        top.setData("import QtQuick\nimport LanternWise.Controls\nQtObject {\n"
                    "  readonly property QtObject popup: Navigator.openPopups.length\n"
                    "    ? Navigator.openPopups[Navigator.openPopups.length - 1].popup : null\n}\n",
                    QUrl(u"qrc:/rendererparity/Top.qml"_s));
        m_top.reset(top.create());
        if (!m_top)
            return fail(qPrintable(top.errorString()));
        QQuickItem* list = m_app.waitForItem(u"promptList"_s);
        if (!list || !waitUntil([list] { return list->property("count").toInt() == 6; }))
            return fail("no cards");
        writeRenderer();

        // The pointer away from the window: nothing hovered, no tool tip fading in or out.
        QTest::mouseMove(&window, QPoint(-20, -20));
        QQuickItem* card = m_app.waitForItem(u"promptCard"_s);
        if (!card)
            return fail("no card");
        // The card's frame has the name; the card itself opens its menu.
        QMetaObject::invokeMethod(card->parentItem(), "openMenu");
        QObject* menu = openedPopup();
        if (!menu || !shot(u"home-card-menu"_s) || !closePopup(menu))
            return fail("no card menu");

        QQuickItem* chooser = m_app.waitForItem(u"filterChooser"_s);
        QObject* filterList = chooser ? chooser->property("popup").value<QObject*>() : nullptr;
        if (!filterList)
            return fail("no filter chooser");
        QMetaObject::invokeMethod(filterList, "open");
        if (!waitUntil([filterList] { return filterList->property("opened").toBool(); }) ||
            !shot(u"home-filter-list"_s) || !closePopup(filterList))
            return fail("no filter list");

        QQmlComponent confirm(qmlEngine(window.rootObject()));
        confirm.setData("import QtQuick\nimport LanternWise.Controls\nQtObject {\n"
                        "  Component.onCompleted: Navigator.showConfirmDialog(\"Move to trash?\",\n"
                        "    \"The prompt stays in the trash for 30 days.\", ok => {})\n}\n",
                        QUrl(u"qrc:/rendererparity/Confirm.qml"_s));
        std::unique_ptr<QObject> asking(confirm.create());
        QObject* dialog = openedPopup();
        if (!asking || !dialog || !shot(u"confirm-dialog"_s, {u"confirmOk"_s}) || !closePopup(dialog))
            return fail(qPrintable(u"no confirm dialog "_s + confirm.errorString()));

        QMetaObject::invokeMethod(m_app.home(), "selectHomeTab", Q_ARG(int, 2), Q_ARG(bool, false));
        if (!m_app.waitForItem(u"switch_rememberInputs"_s) ||
            !shot(u"settings-switches"_s, {u"switch_rememberInputs"_s, u"switch_newOnTop"_s}))
            return fail("no settings tab");
        QMetaObject::invokeMethod(m_app.home(), "selectHomeTab", Q_ARG(int, 0), Q_ARG(bool, false));

        QMetaObject::invokeMethod(lw::test::homeValue(m_app.home(), "actions").value<QObject*>(),
                                  "editPrompt", Q_ARG(QString, u"p0"_s));
        if (!m_app.waitForPage(u"promptEditPage"_s) || !shot(u"editor"_s, {u"insertButton"_s}))
            return fail("no editor");
        m_app.stop();
        return true;
    }

  private:
    // The popup on top once its opening has ended; null when none came within 10 s.
    QObject* openedPopup() {
        QObject* found = nullptr;
        (void)waitUntil([&] {
            found = m_top->property("popup").value<QObject*>();
            return found && found->property("opened").toBool();
        });
        return found;
    }

    bool fail(const char* what) {
        std::fprintf(stderr, "rendererparity: %s\n", what);
        return false;
    }

    void writeRenderer() {
        QFile file(m_out.filePath(u"renderer"_s));
        const QSGRendererInterface* renderer = m_app.window().rendererInterface();
        const bool software = renderer && renderer->graphicsApi() == QSGRendererInterface::Software;
        const bool openGl = renderer && renderer->graphicsApi() == QSGRendererInterface::OpenGL;
        if (file.open(QIODevice::WriteOnly))
            file.write(software ? "software" : openGl ? "opengl" : "other");
    }

    // The window once nothing moves any more, and where the named controls are in it (a
    // small control drawn wrong is a small part of the window, but most of its own place).
    bool shot(const QString& name, const QStringList& controls = {}) {
        QImage frame;
        if (!waitUntil([&] { return stillFrame(m_app.window(), frame); }, 20000))
            return false;
        QFile places(m_out.filePath(name + u".controls"_s));
        if (!places.open(QIODevice::WriteOnly))
            return false;
        for (const QString& control : controls) {
            QQuickItem* item = m_app.item(control);
            if (!item)
                return fail(qPrintable(u"no "_s + control));
            // A switch's place is its indicator: track and handle.
            if (auto* indicator = item->property("indicator").value<QQuickItem*>())
                item = indicator;
            const QRect r = item->mapRectToScene(item->boundingRect()).toAlignedRect();
            places.write(u"%1 %2 %3 %4 %5\n"_s.arg(control)
                             .arg(r.x())
                             .arg(r.y())
                             .arg(r.width())
                             .arg(r.height())
                             .toUtf8());
        }
        return frame.save(m_out.filePath(name + u".png"_s));
    }

    QDir m_out;
    RunningApp m_app;
    std::unique_ptr<QObject> m_top;
};

// The share of the pixels that differ by more than `fuzz` (of the largest distance).
double differentShare(const QImage& a, const QImage& b, QImage* differences, double fuzz = kFuzz) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    *differences = QImage(x.size(), QImage::Format_RGB32);
    differences->fill(Qt::white);
    qint64 different = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            const double dr = qRed(p[column]) - qRed(q[column]);
            const double dg = qGreen(p[column]) - qGreen(q[column]);
            const double db = qBlue(p[column]) - qBlue(q[column]);
            if (std::sqrt((dr * dr + dg * dg + db * db) / 3) > fuzz * 255) {
                ++different;
                differences->setPixel(column, row, qRgb(255, 0, 0));
            }
        }
    }
    return double(different) / (double(x.width()) * x.height());
}

} // namespace

class TestRendererParityX11 : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_software, m_openGl;

    // This program with --draw, in a process whose Qt Quick draws with `backend`.
    bool draw(const QString& out, const QString& backend) {
        QDir().mkpath(out);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"QT_QUICK_BACKEND"_s);
        environment.remove(u"QSG_RHI_BACKEND"_s);
        if (backend == u"software"_s)
            environment.insert(u"QT_QUICK_BACKEND"_s, u"software"_s);
        else
            environment.insert(u"QSG_RHI_BACKEND"_s, u"opengl"_s);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {u"--draw"_s, out});
        return child.waitForFinished(240000) && child.exitStatus() == QProcess::NormalExit &&
               child.exitCode() == 0;
    }

    static QString rendererOf(const QString& dir) {
        QFile file(dir + u"/renderer"_s);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

  private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb"_s)
            QSKIP("needs an X server (tests/support/run-with-xvfb)");
        QVERIFY(m_dir.isValid());
        m_software = m_dir.filePath(u"software"_s);
        m_openGl = m_dir.filePath(u"opengl"_s);
        QVERIFY2(draw(m_software, u"software"_s), "the pages were not drawn in software");
        QCOMPARE(rendererOf(m_software), u"software"_s);
        QVERIFY2(draw(m_openGl, u"opengl"_s), "the pages were not drawn through OpenGL");
        if (rendererOf(m_openGl) != u"opengl"_s)
            QSKIP("no OpenGL on this X server");
    }

    void drawsTheSameUnderBothRenderers_data() {
        QTest::addColumn<QString>("scene");
        for (const QString& scene : kScenes)
            QTest::newRow(qPrintable(scene)) << scene;
    }
    void drawsTheSameUnderBothRenderers() {
        QFETCH(QString, scene);
        const QImage software(m_software + u'/' + scene + u".png"_s);
        const QImage openGl(m_openGl + u'/' + scene + u".png"_s);
        QVERIFY(!software.isNull() && !openGl.isNull());
        QCOMPARE(software.size(), openGl.size());
        QImage differences;
        const double share = differentShare(software, openGl, &differences);
        std::printf("%s: %.3f %% of the pixels differ by more than %.0f %%\n", qPrintable(scene), share * 100,
                    kFuzz * 100);
        if (share > kMostDifferentShare) {
            differences.save(m_dir.filePath(scene + u"-differences.png"_s));
            m_dir.setAutoRemove(false);
        }
        QVERIFY2(share <= kMostDifferentShare,
                 qPrintable(u"%1 %: see %2"_s.arg(share * 100, 0, 'f', 3).arg(m_dir.path())));
        QFile places(m_software + u'/' + scene + u".controls"_s);
        QVERIFY(places.open(QIODevice::ReadOnly));
        for (const QByteArray& line : places.readAll().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() != 5)
                continue;
            const QRect place =
                QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()) & software.rect();
            QImage unused;
            const double inControl =
                differentShare(software.copy(place), openGl.copy(place), &unused, kControlFuzz);
            std::printf("  %s: %.1f %% of its pixels\n", f[0].constData(), inControl * 100);
            if (inControl > kMostDifferentInAControl) {
                // Both drawings of the control, eight times as large, to look at.
                for (const auto& [image, renderer] :
                     {std::pair{&software, "software"}, std::pair{&openGl, "opengl"}})
                    image->copy(place)
                        .scaled(place.size() * 8)
                        .save(m_dir.filePath(QString::fromUtf8(f[0]) + u'-' + QLatin1String(renderer) +
                                             u".png"_s));
                m_dir.setAutoRemove(false);
            }
            QVERIFY2(inControl <= kMostDifferentInAControl,
                     qPrintable(u"%1: %2 % of its pixels differ: see %3"_s.arg(QString::fromUtf8(f[0]))
                                    .arg(inControl * 100, 0, 'f', 1)
                                    .arg(m_dir.path())));
        }
    }
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == u"--draw"_s)
        return Drawer(QDir(arguments[2])).run() ? 0 : 1;
    TestRendererParityX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "x11_rendererparity.moc"
