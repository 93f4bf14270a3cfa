// SPDX-License-Identifier: MIT
#pragma once

#include "engine/platform/WindowManager.h"

#include <QStringList>

#include <optional>

#include <stdexcept>

namespace lw::test {

// A window that keeps the bounds and visibility it is given and records every call as
// one line ("bounds 0,0 480x800", "position 10,0", "min 360x800", "show", ...). Tests fire
// window events by emitting the signals.
// No Q_OBJECT: it adds no signals, so tests need not run moc over this header.
class FakeWindowManager final : public WindowManager {
  public:
    QStringList calls;
    QRectF rect{0, 0, 480, 800};
    bool visible = false;
    double ratio = 1.0;
    // Changes the ratio when the window is shown, as a move onto another display would.
    std::optional<double> ratioAfterShow;
    // Calls by name ("show", "position", ...) that throw.
    QStringList failing;

    // A window manager that says where it put the window (none: the fake tells nothing).
    struct Placement {
        // Follows moves of the mapped window; else it stays where it was mapped.
        bool followsMoves = true;
        // Added to the place asked at the map.
        QPointF mapOffset;
        // Where it puts a tool window, whatever was asked; none: like any other.
        std::optional<QPointF> toolWindowAt;
        // Reads that answer "not mapped yet" after each show.
        int unmappedReads = 0;
    };
    std::optional<Placement> placement;
    bool ordinary = false;
    QPointF mappedAt;
    mutable int unmappedReadsLeft = 0;

    [[nodiscard]] bool isAvailable() const override { return true; }
    [[nodiscard]] QRectF bounds() const override { return rect; }
    void setBounds(const QRectF& r, bool animate) override {
        record(
            QStringLiteral("bounds"),
            QStringLiteral("bounds %1%2").arg(format(r), animate ? QStringLiteral(" animated") : QString()));
        rect = r;
    }
    void setPosition(const QPointF& p, bool) override {
        record(QStringLiteral("position"), QStringLiteral("position %1,%2").arg(p.x()).arg(p.y()));
        rect.moveTopLeft(p);
    }
    void setMinimumSize(const QSizeF& s) override {
        record(QStringLiteral("min"), QStringLiteral("min %1x%2").arg(s.width()).arg(s.height()));
    }
    void setMaximumSize(const QSizeF& s) override {
        record(QStringLiteral("max"), QStringLiteral("max %1x%2").arg(s.width()).arg(s.height()));
    }
    void show() override {
        record(QStringLiteral("show"), QStringLiteral("show"));
        if (!visible) {
            mappedAt = rect.topLeft();
            unmappedReadsLeft = placement ? placement->unmappedReads : 0;
        }
        visible = true;
        if (ratioAfterShow)
            ratio = *ratioAfterShow;
    }
    void hide() override {
        record(QStringLiteral("hide"), QStringLiteral("hide"));
        visible = false;
    }
    void focus() override { record(QStringLiteral("focus"), QStringLiteral("focus")); }
    [[nodiscard]] bool isVisible() const override { return visible; }
    void setPreventClose(bool prevent) override {
        record(QStringLiteral("preventClose"), QStringLiteral("preventClose %1").arg(prevent));
    }
    [[nodiscard]] double devicePixelRatio() const override { return ratio; }
    [[nodiscard]] bool reportsPlacement() const override { return placement.has_value(); }
    [[nodiscard]] std::optional<QPointF> placedPosition() const override {
        if (!placement || !visible || unmappedReadsLeft-- > 0)
            return std::nullopt;
        if (placement->toolWindowAt && !ordinary)
            return placement->toolWindowAt;
        return (placement->followsMoves ? rect.topLeft() : mappedAt) + placement->mapOffset;
    }
    void setOrdinaryWindow(bool o) override {
        record(QStringLiteral("ordinary"), QStringLiteral("ordinary %1").arg(o));
        ordinary = o;
    }

    // The calls whose line starts with `prefix`.
    [[nodiscard]] QStringList callsOf(const QString& prefix) const {
        QStringList out;
        for (const QString& c : calls)
            if (c.startsWith(prefix))
                out << c;
        return out;
    }

    static QString format(const QRectF& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
    }

  private:
    void record(const QString& name, const QString& line) {
        if (failing.contains(name))
            throw std::runtime_error("window call failed: " + name.toStdString());
        calls << line;
    }
};

} // namespace lw::test
