// SPDX-License-Identifier: MIT
#include "controls/ControlsStyle.h"

#include <QQuickStyle>

namespace lw {

// Selects the Material style once per process through a static initialiser, unless the environment
// variable is non-empty.
void useMaterialControlsStyle() {
    static const bool chosen = [] {
        if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
            QQuickStyle::setStyle(QStringLiteral("Material"));
        return true;
    }();
    (void)chosen;
}

} // namespace lw
