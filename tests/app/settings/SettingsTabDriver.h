// SPDX-License-Identifier: MIT
#pragma once
// The settings tab of the whole application in the test's process, reached as a user
// reaches it: the Settings tab of the bottom bar, rows scrolled into sight and tapped,
// the mouse wheel over a list, the dialogs the rows open (they live in the window's
// overlay: found by the objectName of the Popup itself).
#include "tests/support/RunningApp.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QJsonValue>
#include <QQuickView>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

namespace lw::test {

// The Popup (dialog, sheet) named `name` that is open now; null when none is.
inline QObject* openPopup(const RunningApp& app, const QString& name) {
    for (QObject* popup : app.window().findChildren<QObject*>(name))
        if (popup->inherits("QQuickPopup") && popup->property("opened").toBool())
            return popup;
    return nullptr;
}

// Waits until the Popup named `name` is open and its entry transition has ended.
inline QObject* waitForPopup(const RunningApp& app, const QString& name, int ms = 10000) {
    QObject* found = nullptr;
    (void)waitUntil([&] { return (found = openPopup(app, name)) != nullptr; }, ms);
    return found;
}

// Waits until no Popup named `name` is visible any more (its exit transition included).
inline bool waitForPopupGone(const RunningApp& app, const QString& name, int ms = 10000) {
    return waitUntil(
        [&] {
            const QList<QObject*> popups = app.window().findChildren<QObject*>(name);
            return std::none_of(popups.begin(), popups.end(),
                                [](QObject* p) { return p->property("visible").toBool(); });
        },
        ms);
}

// The preference `key` as the file on disk holds it now.
inline QJsonValue storedPreference(const RunningApp& app, const QString& key) {
    return app.preferences().value(key);
}

// Waits until the file holds `value` under `key`.
inline bool waitForPreference(const RunningApp& app, const QString& key, const QJsonValue& value,
                              int ms = 10000) {
    return waitUntil([&] { return storedPreference(app, key) == value; }, ms);
}

// A Flickable (a list) at rest: not dragged, not flicked, not moving.
inline bool waitForRest(QQuickItem* flickable, int ms = 10000) {
    return waitUntil(
        [&] {
            return flickable && !flickable->property("moving").toBool() &&
                   !flickable->property("flicking").toBool() && !flickable->property("dragging").toBool();
        },
        ms);
}

// `notches` turns of a mouse wheel over the middle of `item` (positive: down the list).
inline void turnWheel(RunningApp& app, QQuickItem* item, int notches) {
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPointF global = app.window().mapToGlobal(at.toPoint());
    // A Flickable takes the wheel's speed from the events' times: they must move on, as
    // a real wheel's do, a notch every 20 ms.
    static ulong stamp = 0;
    for (int i = 0; i < std::abs(notches); ++i) {
        stamp += 20;
        QWheelEvent event(at, global, QPoint(), QPoint(0, notches > 0 ? -120 : 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setTimestamp(stamp);
        QGuiApplication::sendEvent(&app.window(), &event);
        QCoreApplication::processEvents();
    }
}

// Turns the wheel over the list until it rests at its end (or its start, `notches`
// negative); false when it never got there.
inline bool wheelToEnd(RunningApp& app, QQuickItem* list, int notches, int rounds = 20) {
    const char* end = notches > 0 ? "atYEnd" : "atYBeginning";
    for (int i = 0; i < rounds; ++i) {
        if (list->property(end).toBool() && waitForRest(list) && list->property(end).toBool())
            return true;
        turnWheel(app, list, notches);
        (void)waitForRest(list);
    }
    return list->property(end).toBool();
}

// The settings tab of a running application.
class SettingsTabDriver {
  public:
    explicit SettingsTabDriver(RunningApp& app) : m_app(app) {}

    // A click on the Settings tab; the list once it shows its sections, at rest.
    QQuickItem* open() {
        if (!m_app.waitForPage(QStringLiteral("homePage")))
            return nullptr;
        QQuickItem* tab = m_app.waitForItem(QStringLiteral("settingsTab"));
        // The bottom bar comes in from below the window once the page shows.
        if (!tab || !waitUntil([&] { return wholly(tab); }))
            return nullptr;
        m_app.click(tab);
        QQuickItem* list = m_app.waitForItem(QStringLiteral("settingsList"));
        if (!list || !waitUntil([&] { return list->property("count").toInt() > 0; }) || !waitForRest(list))
            return nullptr;
        return list;
    }

    [[nodiscard]] QQuickItem* list() const { return m_app.item(QStringLiteral("settingsList")); }
    [[nodiscard]] QObject* controller() const {
        QQuickItem* l = list();
        return l ? l->property("controller").value<QObject*>() : nullptr;
    }

    // The row of `key`, scrolled (as a drag would leave the list) until it stands wholly
    // between the list's top and the bottom bar; null when it never does.
    QQuickItem* showRow(const QString& key) {
        QQuickItem* l = list();
        if (!l)
            return nullptr;
        const QString name = QStringLiteral("row_") + key;
        for (int attempt = 0; attempt < 20; ++attempt) {
            (void)waitForRest(l);
            QQuickItem* row = m_app.item(name);
            if (!row) {
                // Not made yet: the section that holds it, brought to the top.
                const int section = sectionOf(key);
                if (section < 0)
                    return nullptr;
                QMetaObject::invokeMethod(l, "positionViewAtIndex", Q_ARG(int, section), Q_ARG(int, 0));
                QCoreApplication::processEvents();
                continue;
            }
            const qreal top = row->mapToItem(l, QPointF(0, 0)).y();
            const qreal bottom = top + row->height();
            const qreal limit = std::min(l->height() - l->property("bottomMargin").toReal(), barTop(l));
            if (top >= 0 && bottom <= limit)
                return row;
            const qreal shift = top < 0 ? top - 8 : bottom - limit + 8;
            const qreal first = l->property("originY").toReal() - l->property("topMargin").toReal();
            const qreal last =
                std::max(first, l->property("originY").toReal() + l->property("contentHeight").toReal() +
                                    l->property("bottomMargin").toReal() - l->height());
            l->setProperty("contentY", std::clamp(l->property("contentY").toReal() + shift, first, last));
            QCoreApplication::processEvents();
        }
        return nullptr;
    }

    // A tap on the row beside its controls (on its title).
    QQuickItem* tapRow(const QString& key) {
        QQuickItem* row = showRow(key);
        if (row)
            m_app.click(row, QPointF(48, row->height() / 2));
        return row;
    }

    // The index of the section that lists the row `key` (-1 when none does).
    [[nodiscard]] int sectionOf(const QString& key) const {
        QObject* page = controller();
        if (!page)
            return -1;
        // The page's section model: each section's rows are a model of their own.
        const auto* sections = page->property("sectionModel").value<QAbstractItemModel*>();
        if (!sections)
            return -1;
        const auto roleOf = [](const QAbstractItemModel* model, const QByteArray& name) {
            return model->roleNames().key(name, -1);
        };
        for (int i = 0; i < sections->rowCount(); ++i) {
            const auto* rows =
                sections->data(sections->index(i, 0), roleOf(sections, "rows")).value<QAbstractItemModel*>();
            for (int r = 0; rows && r < rows->rowCount(); ++r)
                if (rows->data(rows->index(r, 0), roleOf(rows, "rowKey")).toString() == key)
                    return i;
        }
        return -1;
    }

    // The item stands wholly inside the window.
    [[nodiscard]] bool wholly(QQuickItem* item) const {
        const QRectF place = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return QRectF(0, 0, m_app.window().width(), m_app.window().height()).contains(place);
    }

  private:
    // Where the bottom bar starts, in the list's coordinates (below the list when none shows).
    [[nodiscard]] qreal barTop(QQuickItem* l) const {
        QQuickItem* tab = m_app.item(QStringLiteral("settingsTab"));
        return tab ? tab->mapToItem(l, QPointF(0, 0)).y() : l->height();
    }

    RunningApp& m_app;
};

} // namespace lw::test
