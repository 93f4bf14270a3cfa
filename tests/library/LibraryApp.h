// SPDX-License-Identifier: MIT
#pragma once
// What the tests of the library pages in the whole application (RunningApp) share: the
// library file read as the application left it, rows written into it while the
// application is stopped, and the pointer gestures the pages answer (a long press, a
// drag in steps) with the items of a page found below another item.
#include "tests/support/HomeValue.h"
#include "tests/support/RunningApp.h"

#include <QAbstractItemModel>
#include <QDeadlineTimer>
#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

#include <functional>

namespace lw::test {

// The library file of a profile. Each query opens it read-only and closes it again, so
// the test never holds a lock that the application's writes would wait for.
class LibraryFile {
  public:
    explicit LibraryFile(QString path) : m_path(std::move(path)) {}

    // The rows of `sql`, each row's columns joined by '|'.
    [[nodiscard]] QStringList rows(const QString& sql) const {
        QStringList out;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            qWarning("cannot open %s: %s", qPrintable(m_path), db ? sqlite3_errmsg(db) : "no memory");
            sqlite3_close(db);
            return out;
        }
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
            qWarning("%s: %s", qPrintable(sql), sqlite3_errmsg(db));
        } else {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                QStringList columns;
                for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                    columns.append(text ? QString::fromUtf8(text) : QString());
                }
                out.append(columns.join(u'|'));
            }
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return out;
    }
    // The first column of the first row ("" without one).
    [[nodiscard]] QString value(const QString& sql) const {
        const QStringList found = rows(sql);
        return found.isEmpty() ? QString() : found.first();
    }
    [[nodiscard]] qint64 number(const QString& sql) const { return value(sql).toLongLong(); }

    // Only while the application is stopped: runs `sql` (several statements) in one go.
    [[nodiscard]] bool write(const QString& sql) const {
        sqlite3* db = nullptr;
        bool ok =
            sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        char* error = nullptr;
        if (ok && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            qWarning("seeding failed: %s", error);
            ok = false;
        }
        sqlite3_free(error);
        sqlite3_close(db);
        return ok;
    }

  private:
    QString m_path;
};

// SQL text literal.
inline QString sqlText(const QString& text) {
    QString quoted = text;
    return QStringLiteral("'") + quoted.replace(QStringLiteral("'"), QStringLiteral("''")) +
           QStringLiteral("'");
}

// The device id a first start wrote: the user of the rows of a library without account.
inline QString deviceIdOf(const RunningApp& app) {
    QFile file(app.profilePath() + QStringLiteral("/data/LanternWise/device_id"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// A first start past the welcome page makes the library file and the device id; then,
// with the application stopped, the rows `seed` gives for that device are written in.
inline bool seedAfterFirstStart(RunningApp& app, const std::function<QString(const QString&)>& seed) {
    app.writePreferences({});
    if (!app.start() || !app.waitForPage(QStringLiteral("homePage")))
        return false;
    app.stop();
    const QString device = deviceIdOf(app);
    return !device.isEmpty() && LibraryFile(app.databasePath()).write(seed(device));
}

// The home controller once the home page is on top with both lists loaded and the bottom
// bar shown (the application started first when it is not running); null if it never is.
inline QObject* settledHome(RunningApp& app) {
    if (!app.running() && !app.start())
        return nullptr;
    if (!app.waitForPage(QStringLiteral("homePage")))
        return nullptr;
    QObject* home = app.home();
    const bool settled = home && waitUntil([home] {
                             return homeValue(home, "library.promptsLoaded").toBool() &&
                                    homeValue(home, "library.categoriesLoaded").toBool() &&
                                    homeValue(home, "bars.bottomShown").toBool();
                         });
    return settled ? home : nullptr;
}

// Rows of this device's user, as an earlier run would have written them.
inline QString categoryRow(const QString& user, const QString& id, const QString& name, int sortOrder,
                           qint64 color = 2201331, qint64 icon = 983401) {
    const QString t = QStringLiteral("'2024-05-01T08:00:00.000Z'");
    return QStringLiteral(
               "INSERT INTO prompt_categories_local (id, user_id, origin_id, name, color, icon, created_at, "
               "updated_at, deleted_at, sort_order, last_modified_by) VALUES (%1, %2, %1, %3, %4, %5, %6, "
               "%6, "
               "NULL, %7, %2);\n")
        .arg(sqlText(id), sqlText(user), sqlText(name))
        .arg(color)
        .arg(icon)
        .arg(t)
        .arg(sortOrder);
}
inline QString promptRow(const QString& user, const QString& id, const QString& title, const QString& text,
                         const QString& categoryId, double sortOrder, const QString& deletedAt = {}) {
    const QString t = QStringLiteral("'2024-05-01T08:00:00.000Z'");
    return QStringLiteral("INSERT INTO prompt_entries_local (id, user_id, origin_id, title, prompt, "
                          "category_id, created_at, "
                          "updated_at, deleted_at, sort_order, last_modified_by) VALUES (%1, %2, %1, %3, %4, "
                          "%5, %6, %6, %7, "
                          "%8, %2);\n")
        .arg(sqlText(id), sqlText(user), sqlText(title), sqlText(text), sqlText(categoryId), t,
             deletedAt.isEmpty() ? QStringLiteral("NULL") : sqlText(deletedAt))
        .arg(sortOrder);
}

// Items below `root` by objectName, in the item tree (a list's delegates are not its
// children in the object tree); visible ones only unless told.
inline void collectIn(QQuickItem* item, const QString& name, bool visibleOnly, QList<QQuickItem*>& out) {
    if (!item || (visibleOnly && !item->isVisible()))
        return;
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem* child : item->childItems())
        collectIn(child, name, visibleOnly, out);
}
inline QList<QQuickItem*> itemsIn(QQuickItem* root, const QString& name, bool visibleOnly = true) {
    QList<QQuickItem*> out;
    collectIn(root, name, visibleOnly, out);
    return out;
}
inline QQuickItem* itemIn(QQuickItem* root, const QString& name, bool visibleOnly = true) {
    const QList<QQuickItem*> found = itemsIn(root, name, visibleOnly);
    return found.isEmpty() ? nullptr : found.first();
}

// One role of every row of a model (the home controller's `prompts`, `categories`, …).
inline QVariantList column(QObject* modelObject, const QByteArray& role) {
    QVariantList out;
    auto* model = qobject_cast<QAbstractItemModel*>(modelObject);
    if (!model)
        return out;
    const int id = model->roleNames().key(role, -1);
    for (int row = 0; row < model->rowCount(); ++row)
        out.append(model->data(model->index(row, 0), id));
    return out;
}
inline QStringList idsIn(QObject* modelObject, const QByteArray& role) {
    QStringList out;
    for (const QVariant& value : column(modelObject, role))
        out.append(value.toString());
    return out;
}

// The card of a prompt in the prompt list (its frame, named "promptCard"), or null while
// none shows it.
inline QQuickItem* cardOf(const RunningApp& app, const QString& promptId) {
    for (QQuickItem* frame : app.items(QStringLiteral("promptCard"))) {
        QQuickItem* card = frame->parentItem();
        auto* row = card ? card->property("row").value<QObject*>() : nullptr;
        if (row && row->property("promptId").toString() == promptId)
            return frame;
    }
    return nullptr;
}

// Returns once the window has drawn a frame after now: what a change of state moved
// (a bar's buttons laid out for a new mode) stands where it is drawn.
inline bool nextFrame(RunningApp& app) {
    QSignalSpy swapped(&app.window(), &QQuickWindow::frameSwapped);
    app.window().update();
    return swapped.wait(5000);
}
// A click on `item` (its middle, or `at` in its coordinates) where the window draws it.
inline void tap(RunningApp& app, QQuickItem* item, std::optional<QPointF> at = std::nullopt) {
    if (!nextFrame(app))
        qWarning("no frame drawn within 5 s");
    app.click(item, at);
}

// The item's middle in window coordinates.
inline QPoint middleOf(QQuickItem* item, QPointF offset = {}) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2) + offset).toPoint();
}

// A point in the header of a prompt card (its frame): where a tap or a long press is the
// card's own (on an expanded card's text a long press runs the prompt).
inline QPoint headerOf(QQuickItem* card) {
    return card->mapToScene(QPointF(card->width() / 3, 28)).toPoint();
}

// A press held until `held` is true (the page's answer to a long press), then released.
inline bool longPress(RunningApp& app, QPoint at, const std::function<bool()>& held) {
    nextFrame(app);
    QTest::mousePress(&app.window(), Qt::LeftButton, Qt::NoModifier, at);
    const bool answered = waitUntil(held, 10000);
    QTest::mouseRelease(&app.window(), Qt::LeftButton, Qt::NoModifier, at);
    return answered;
}

// A press at `from`, moved to `to` in `steps` events a frame apart, held there, released.
inline void dragInSteps(RunningApp& app, QPoint from, QPoint to, int steps = 12) {
    QQuickView* window = &app.window();
    nextFrame(app);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(window, from + (to - from) * i / steps, 16);
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to, 16);
}

// Whether the focus ring of `control` (a FocusRing below it whose control it is) shows.
inline bool ringShows(QQuickItem* control) {
    std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
        if (item != control && item->property("control").value<QObject*>() == control)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find(child))
                return found;
        return nullptr;
    };
    QQuickItem* ring = control ? find(control) : nullptr;
    return ring && ring->isVisible() && ring->opacity() > 0;
}

// The bottom bar's item `barItem` stands wholly in the window, the bar's show animation
// over (the bar grows from the window's bottom edge).
inline bool barSettled(const RunningApp& app, QQuickItem* barItem) {
    const QRectF box = barItem->mapRectToScene(QRectF(0, 0, barItem->width(), barItem->height()));
    return barItem->isVisible() && qAbs(box.bottom() - app.window().height()) < 0.5;
}

// A click on the bottom bar's item `name` once the bar stands in place; while the bar is
// hidden (it hides on scroll), a click on the strip in its place brings it back first.
inline bool clickBarTab(RunningApp& app, const QString& name) {
    QObject* home = app.home();
    QQuickItem* item = app.item(name, false);
    if (!home || !item)
        return false;
    if (!homeValue(home, "bars.bottomVisible").toBool()) {
        if (!waitUntil([&] { return homeValue(home, "bars.stripVisible").toBool(); })) {
            qWarning("neither the bottom bar nor the strip in its place shows");
            return false;
        }
        QQuickItem* strip = app.item(QStringLiteral("bottomStrip"));
        tap(app, strip, QPointF(strip->width() / 4, strip->height() - 8));
        if (!waitUntil([&] { return homeValue(home, "bars.bottomVisible").toBool(); })) {
            qWarning("a click on the strip did not bring the bottom bar back");
            return false;
        }
    }
    if (!waitUntil([&] { return barSettled(app, item); })) {
        qWarning("the bottom bar did not come to rest");
        return false;
    }
    tap(app, item);
    return true;
}

// The toast the window shows now: its text, "" while none shows.
inline QString toastText(const RunningApp& app) {
    QQuickItem* text = app.item(QStringLiteral("toastText"));
    QQuickItem* toast = app.item(QStringLiteral("toast"));
    return text && toast && toast->opacity() > 0 ? text->property("text").toString() : QString();
}
// The toast's action button, when it shows one.
inline QQuickItem* toastAction(const RunningApp& app) {
    QQuickItem* toast = app.item(QStringLiteral("toast"));
    if (!toast)
        return nullptr;
    std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
        if (item->isVisible() && item->inherits("QQuickButton") &&
            !item->property("text").toString().isEmpty())
            return item;
        for (QQuickItem* child : item->childItems())
            if (child->isVisible())
                if (QQuickItem* found = find(child))
                    return found;
        return nullptr;
    };
    return find(toast);
}

} // namespace lw::test
