// SPDX-License-Identifier: MIT
#include "controls/IconFont.h"

#include "engine/log/Logger.h"

#include <QFontDatabase>

namespace lw {

// Loads the icon font inside a static initialiser, so that the font database is changed once at
// most and every caller gets the same family name.
QString IconFont::registeredFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral(":/qt/qml/LanternWise/Controls/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            Logger(QStringLiteral("IconFont")).warning(QStringLiteral("The icon font could not be loaded"));
        // Empty after a failed load, which is remembered and not tried again.
        return families.value(0);
    }();
    return family;
}

} // namespace lw
