// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw::prefkeys {

// Gives the names under which the settings and ids are stored, together with the default hotkey
// and accent colour. A name is what ties the code to values already in a user's file: with a
// changed text the old value is no longer found under it. The C++ name and the stored text may
// therefore part ways, but the text has to stay.
inline const QString themeMode = QStringLiteral("theme_mode");
inline const QString primaryColor = QStringLiteral("primary_color");
inline const QString locale = QStringLiteral("locale");
inline const QString autostart = QStringLiteral("autostart");
inline const QString keepOnTop = QStringLiteral("keep_on_top");
// Holds a bool, not the name of a side: true puts the window on the right.
inline const QString windowSide = QStringLiteral("window_side");
inline const QString edgeTrigger = QStringLiteral("edge_trigger");
inline const QString slideAnimation = QStringLiteral("slide_animation");
inline const QString showHideHotkey = QStringLiteral("show_hide_hotkey");
inline const QString newOnTop = QStringLiteral("new_on_top");
inline const QString expandDef = QStringLiteral("expand_def");
inline const QString rememberInputs = QStringLiteral("remember_inputs");
inline const QString hideTopBarOnScroll = QStringLiteral("hide_top_bar_on_scroll");
inline const QString hideBottomBarOnScroll = QStringLiteral("hide_bottom_bar_on_scroll");
inline const QString aiEngines = QStringLiteral("ai_engines");
inline const QString windowWidth = QStringLiteral("window_width");
inline const QString version = QStringLiteral("version");
inline const QString deviceId = QStringLiteral("device_id");
inline const QString activeUserId = QStringLiteral("active_user_id");

// Command+Shift+P (Super+Shift+P on Linux), compact, keys in this order.
inline const QString defaultShowHideHotkey =
    QStringLiteral(R"({"usageCode":458771,"modifiers":["meta","shift"]})");
// 0xFF0097A7
inline constexpr quint32 defaultAccentColor = 0xFF0097A7u;

} // namespace lw::prefkeys
