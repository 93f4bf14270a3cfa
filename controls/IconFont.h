// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lw {

// The views' icon font (Material Icons, in the resources under a family of its own, "LanternWise
// Icons", so that no system font of the original family is drawn instead) in the application's font
// database. Every window drops its fonts and lays out all of its text again at its next
// frame when the font database changes, so the font goes in once, before the first window
// is made, rather than from QML once the home page's first icon is created.
class IconFont : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)

  public:
    using QObject::QObject;

    // Adds the font on the first call; later calls only return its family.
    [[nodiscard]] static QString registeredFamily();

    [[nodiscard]] QString family() const { return registeredFamily(); }
};

} // namespace lw
