// SPDX-License-Identifier: MIT
#pragma once

#include "app/desktop/HotkeyRecorder.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace lw {

// The recorder lives with the desktop integration; the settings page's hotkey dialog
// creates its own instance under the QML name HotkeyRecorder.
struct HotkeyRecorderType {
    Q_GADGET
    QML_FOREIGN(lw::HotkeyRecorder)
    QML_NAMED_ELEMENT(HotkeyRecorder)
};

} // namespace lw
