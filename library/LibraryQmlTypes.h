// SPDX-License-Identifier: MIT
#pragma once

#include "library/rules/HomeBars.h"
#include "library/rules/HomeModes.h"
#include "library/rules/HomeNavigation.h"
#include "library/rules/ItemSelection.h"

#include <QObject>
#include <QtQml/qqml.h>

// The main page's parts from library/rules/ as QML names them. They are declared here,
// in the QML module, because the rules library links Qt Core only; the controller makes
// each part, so none can be created in QML.
namespace lw::qmltypes {

namespace HomeTabForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(lw::HomeTabs)
QML_NAMED_ELEMENT(HomeTab)
} // namespace HomeTabForeign

namespace HomeModeForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(lw::HomeModes)
QML_NAMED_ELEMENT(HomeMode)
} // namespace HomeModeForeign

struct HomeNavigationForeign {
    Q_GADGET
    QML_FOREIGN(lw::HomeNavigation)
    QML_NAMED_ELEMENT(HomeNavigation)
    QML_UNCREATABLE("The main page's controller makes its navigation.")
};

struct ItemSelectionForeign {
    Q_GADGET
    QML_FOREIGN(lw::ItemSelection)
    QML_NAMED_ELEMENT(ItemSelection)
    QML_UNCREATABLE("The main page's controller makes its selection.")
};

struct HomeBarsForeign {
    Q_GADGET
    QML_FOREIGN(lw::HomeBars)
    QML_NAMED_ELEMENT(HomeBars)
    QML_UNCREATABLE("The main page's controller makes its bars.")
};

} // namespace lw::qmltypes
