// SPDX-License-Identifier: MIT
#pragma once
// What the send page's tests over the whole application share: prompts written into the
// profile's library file before a start, the desktop's browser as a recording `xdg-open`
// first on PATH, and the send page's controller read through its properties.
#include "tests/support/RunningApp.h"

#include <QByteArray>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sqlite3.h>

namespace lw::test {

struct SeedPrompt {
    QString id;
    QString title;
    QString prompt;
};

// Starts the application once so that it makes the profile and its library file, stops
// it, and writes one category ("Samples") with `prompts` in their order into the file.
inline bool seedPrompts(RunningApp& app, const QList<SeedPrompt>& prompts) {
    if (!app.start())
        return false;
    app.stop();
    QFile deviceFile(QFileInfo(app.databasePath()).path() + QStringLiteral("/device_id"));
    if (!deviceFile.open(QIODevice::ReadOnly)) {
        qWarning("no device id in the profile");
        return false;
    }
    const QByteArray device = deviceFile.readAll().trimmed();
    sqlite3* db = nullptr;
    if (sqlite3_open(app.databasePath().toUtf8().constData(), &db) != SQLITE_OK) {
        qWarning("cannot open the library file: %s", sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    const auto run = [db](const char* sql, const QList<QByteArray>& values) {
        sqlite3_stmt* statement = nullptr;
        bool ok = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
        for (int i = 0; ok && i < values.size(); ++i)
            ok = sqlite3_bind_text(statement, i + 1, values[i].constData(), int(values[i].size()),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
        ok = ok && sqlite3_step(statement) == SQLITE_DONE;
        if (!ok)
            qWarning("writing the library file: %s", sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        return ok;
    };
    const QByteArray at = "2024-05-01T08:00:00.000Z";
    bool ok =
        run("INSERT INTO prompt_categories_local (id, user_id, origin_id, name, color, icon, created_at, "
            "updated_at, deleted_at, sort_order, last_modified_by) VALUES ('c-samples', ?1, 'c-samples', "
            "'Samples', 2201331, 984042, ?2, ?2, NULL, 0, ?1)",
            {device, at});
    for (qsizetype order = 0; ok && order < prompts.size(); ++order) {
        const SeedPrompt& p = prompts[order];
        ok = run(
            "INSERT INTO prompt_entries_local (id, user_id, origin_id, title, prompt, category_id, "
            "created_at, updated_at, deleted_at, sort_order, last_modified_by) VALUES (?1, ?2, ?1, ?3, ?4, "
            "'c-samples', ?5, ?5, NULL, ?6, ?2)",
            {p.id.toUtf8(), device, p.title.toUtf8(), p.prompt.toUtf8(), at, QByteArray::number(order)});
    }
    sqlite3_close(db);
    return ok;
}

// One column of one row of the library file as it is on disk now (null when there is none).
inline QString libraryValue(const RunningApp& app, const QString& sql) {
    sqlite3* db = nullptr;
    QString value;
    if (sqlite3_open_v2(app.databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

// The desktop's browser: the application opens web pages through the `xdg-open` it finds on
// PATH. This one writes each address it is given to a file and exits with `exitStatus`
// (xdg-open exits 3 when no application handles the address).
class RecordingBrowser {
  public:
    RecordingBrowser() {
        QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
        if (script.open(QIODevice::WriteOnly))
            // The status is read first: once the address is written, how it ends is settled.
            // Only the shell's own commands, so that it ends quickly on a loaded machine too:
            // the application takes one still running after 5 s for a browser that opened.
            script.write(QStringLiteral("#!/bin/sh\nstatus=0\n[ -r '%2' ] && read -r status <'%2'\n"
                                        "printf '%s\\n' \"$1\" >>'%1'\nexit $status\n")
                             .arg(openedPath(), statusPath())
                             .toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_path = qgetenv("PATH");
        qputenv("PATH", m_dir.path().toUtf8() + ':' + m_path);
    }
    ~RecordingBrowser() { qputenv("PATH", m_path); }
    RecordingBrowser(const RecordingBrowser&) = delete;
    RecordingBrowser& operator=(const RecordingBrowser&) = delete;

    // The addresses opened since the last clear(), in their order.
    [[nodiscard]] QStringList opened() const {
        QFile file(openedPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    void clear() const { QFile::remove(openedPath()); }
    void setExitStatus(int status) const {
        QFile file(statusPath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray::number(status) + '\n');
    }

  private:
    [[nodiscard]] QString openedPath() const { return m_dir.filePath(QStringLiteral("opened.txt")); }
    [[nodiscard]] QString statusPath() const { return m_dir.filePath(QStringLiteral("status")); }
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// A text as the services' addresses carry it in their query: form-encoded, a space as "+".
inline QString formEncoded(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toPercentEncoding().replace("%20", "+"));
}

// The send page on top of the page stack and its controller (null while there is none).
inline QObject* sendController(const RunningApp& app) {
    QQuickItem* page = app.currentPage();
    if (!page || page->objectName() != QStringLiteral("promptSendPage"))
        return nullptr;
    return page->property("controller").value<QObject*>();
}

inline QString shownPromptId(const RunningApp& app) {
    QObject* send = sendController(app);
    return send ? send->property("shownPromptId").toString() : QString();
}

inline QString fieldText(QObject* send, int index) {
    QString text;
    QMetaObject::invokeMethod(send, "fieldText", Q_RETURN_ARG(QString, text), Q_ARG(int, index));
    return text;
}

// The places of the shown prompt's fields (each holds its control while it is near the view).
inline QList<QQuickItem*> fieldPlaces(const RunningApp& app) {
    QList<QQuickItem*> places;
    QQuickItem* page = app.currentPage();
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item->isVisible())
            return;
        if (item->inherits("lw::FieldInput")) {
            places.append(item);
            return;
        }
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    if (page)
        walk(page);
    return places;
}

// True when the shown prompt has a place for each of its fields and each place in view has
// its control.
inline bool controlsInViewMade(const RunningApp& app) {
    QObject* send = sendController(app);
    const QList<QQuickItem*> places = fieldPlaces(app);
    if (!send || places.size() != send->property("fields").toList().size())
        return false;
    for (QQuickItem* place : places) {
        auto* proximity = place->property("proximity").value<QObject*>();
        if (!proximity ||
            (proximity->property("inView").toBool() && !place->property("item").value<QQuickItem*>()))
            return false;
    }
    return true;
}

inline QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

// The toast's message while one shows, else empty.
inline QString toastText(const RunningApp& app) {
    QQuickItem* text = app.item(QStringLiteral("toastText"));
    return text ? text->property("text").toString() : QString();
}

// True once the send page shows the prompt `id` and no move runs.
inline bool settled(const RunningApp& app, const QString& id) {
    QObject* send = sendController(app);
    return send && send->property("shownPromptId").toString() == id && !send->property("moving").toBool();
}

// What the send page shows and does now, for a failure's message.
inline QString sendState(const RunningApp& app) {
    QObject* send = sendController(app);
    if (!send) {
        QQuickItem* page = app.currentPage();
        return QStringLiteral("no send page on top (%1)")
            .arg(page ? page->objectName() : QStringLiteral("the stack is moving"));
    }
    return QStringLiteral("shows %1, moving %2, next %3, keys at %4")
        .arg(send->property("shownPromptId").toString())
        .arg(send->property("moving").toBool())
        .arg(send->property("nextAvailable").toBool())
        .arg(app.focusName());
}

// The run button of the card titled `title` on the home page.
inline QQuickItem* runButtonOf(const RunningApp& app, const QString& title) {
    for (QQuickItem* card : app.items(QStringLiteral("promptCard"))) {
        QList<QQuickItem*> found;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            if (item->objectName() == QStringLiteral("cardTitle") &&
                item->property("text").toString() == title) {
                found.append(item);
            }
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(card);
        if (found.isEmpty())
            continue;
        const std::function<QQuickItem*(QQuickItem*)> runIn = [&](QQuickItem* item) -> QQuickItem* {
            if (item->isVisible() && item->objectName() == QStringLiteral("runButton"))
                return item;
            for (QQuickItem* child : item->childItems())
                if (QQuickItem* hit = runIn(child))
                    return hit;
            return nullptr;
        };
        return runIn(card);
    }
    return nullptr;
}

// Opens the send page of the prompt titled `title` from its card.
inline bool openFromCard(RunningApp& app, const QString& title, const QString& id) {
    if (!app.waitForPage(QStringLiteral("homePage"))) {
        qWarning("not on the home page");
        return false;
    }
    QQuickItem* run = nullptr;
    if (!waitUntil([&] { return (run = runButtonOf(app, title)) != nullptr; })) {
        qWarning("no card titled %s", qPrintable(title));
        return false;
    }
    app.click(run);
    return app.waitForPage(QStringLiteral("promptSendPage")) && waitUntil([&] { return settled(app, id); });
}

} // namespace lw::test
