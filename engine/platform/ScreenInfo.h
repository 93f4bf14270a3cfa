// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <optional>

namespace lw {

// One display as the screen facility reports it, in logical pixels. The visible area is
// the display without panels and docks; the backend leaves out what it cannot tell.
struct DisplayInfo {
    QSizeF size;
    std::optional<QPointF> visiblePosition;
    std::optional<QSizeF> visibleSize;
    std::optional<double> scaleFactor;

    friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

// The displays of the desktop. Calls run on the UI thread and report failure by
// throwing. A backend without displays answers no primary display and an empty list.
class ScreenInfo {
  public:
    ScreenInfo() = default;
    ScreenInfo(const ScreenInfo&) = delete;
    ScreenInfo& operator=(const ScreenInfo&) = delete;
    virtual ~ScreenInfo() = default;

    [[nodiscard]] virtual bool isAvailable() const = 0;
    [[nodiscard]] virtual std::optional<DisplayInfo> primaryDisplay() const = 0;
    // Every display, the primary one included.
    [[nodiscard]] virtual QList<DisplayInfo> displays() const = 0;
};

} // namespace lw
