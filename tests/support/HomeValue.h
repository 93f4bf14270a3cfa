// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QVariant>

namespace lw::test {

// A value of the main page's controller by its path, "nav.tab" or "library.liveCount": the
// part's property, read the way the page's QML reads it.
inline QVariant homeValue(const QObject* home, const char* path) {
    const QList<QByteArray> names = QByteArray(path).split('.');
    const QObject* object = home;
    for (qsizetype i = 0; object && i + 1 < names.size(); ++i)
        object = object->property(names[i].constData()).value<QObject*>();
    return object ? object->property(names.last().constData()) : QVariant();
}

} // namespace lw::test
