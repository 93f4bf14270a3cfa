// SPDX-License-Identifier: MIT
#include "templatepages/ViewportProximity.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace lw {

namespace {

// Within this many view heights of the visible part an item is near; it stays near until
// it is farther than the second.
constexpr qreal kNearHeights = 1.0;
constexpr qreal kFarHeights = 3.0;

QQuickItem* scrollViewAround(QQuickItem* item) {
    for (QQuickItem* up = item ? item->parentItem() : nullptr; up; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable"))
            return up;
    }
    return nullptr;
}

} // namespace

// The tracker's measure as a layout step of the window (Qt Quick's polish): the step runs
// before the frame's scene is taken, and the layouts a measure starts (a control made, a
// row made or dropped, the paragraphs and the column placing them again) run in the same
// step. Measured after the layout instead, a control made there would show at the size and
// place its stand-in had, over the text and rows beside it, until the next frame.
class ViewportProximityTracker::Pass : public QQuickItem {
  public:
    Pass(ViewportProximityTracker* tracker, QQuickItem* view) : QQuickItem(view), m_tracker(tracker) {
        setVisible(false);
        setEnabled(false);
    }

  protected:
    void updatePolish() override { m_tracker->measure(); }

  private:
    ViewportProximityTracker* m_tracker;
};

ViewportProximityTracker* ViewportProximityTracker::of(QQuickItem* view) {
    if (auto* tracker = view->findChild<ViewportProximityTracker*>(QString(), Qt::FindDirectChildrenOnly))
        return tracker;
    return new ViewportProximityTracker(view);
}

ViewportProximityTracker::ViewportProximityTracker(QQuickItem* view)
    : QObject(view), m_view(view), m_pass(new Pass(this, view)) {
    connect(view, SIGNAL(contentYChanged()), this, SLOT(markDirty()));
    connect(view, SIGNAL(contentHeightChanged()), this, SLOT(markDirty()));
    connect(view, &QQuickItem::heightChanged, this, &ViewportProximityTracker::markDirty);
    m_pass->polish();
}

void ViewportProximityTracker::add(ViewportProximity* item) {
    if (!m_live.contains(item)) {
        m_live.insert(item);
        m_items.append(item);
    }
    if (QQuickItem* target = item->target()) {
        connect(target, &QQuickItem::yChanged, this, &ViewportProximityTracker::markDirty,
                Qt::UniqueConnection);
        connect(target, &QQuickItem::heightChanged, this, &ViewportProximityTracker::markDirty,
                Qt::UniqueConnection);
    }
    markDirty();
}

void ViewportProximityTracker::remove(ViewportProximity* item) {
    m_live.remove(item);
    m_items.removeOne(item);
    if (QQuickItem* target = item->target())
        target->disconnect(this);
}

void ViewportProximityTracker::markDirty() {
    if (m_dirty)
        return;
    m_dirty = true;
    // An item out of any window keeps its request until it is in one.
    m_pass->polish();
}

void ViewportProximityTracker::measure() {
    if (!m_dirty)
        return;
    m_dirty = false;
    const qreal height = std::max<qreal>(1, m_view->height());
    // Where each item's parent stands in the view: the items of a long body share a few
    // thousand parents (the column, the paragraphs), each worked out once from its own parent.
    QHash<QQuickItem*, std::optional<QPointF>> origins;
    const auto originOf = [&](auto&& self, QQuickItem* item) -> std::optional<QPointF> {
        if (item == m_view)
            return QPointF();
        if (!item)
            return std::nullopt;
        const auto known = origins.constFind(item);
        if (known != origins.cend())
            return *known;
        std::optional<QPointF> origin;
        // Only moved, not turned or scaled: its place is its parent's and its position.
        if (item->rotation() == 0 && item->scale() == 1) {
            if (const std::optional<QPointF> parent = self(self, item->parentItem()))
                origin = *parent + item->position();
        }
        origins.insert(item, origin);
        return origin;
    };
    QList<QPair<ViewportProximity*, qreal>> distances;
    distances.reserve(m_items.size());
    // The items around others first (the rows, then their fields).
    QList<ViewportProximity*> inside;
    const auto measureOne = [&](ViewportProximity* item) {
        QQuickItem* target = item->target();
        if (!target)
            return;
        const QRectF own(0, 0, target->width(), target->height());
        const std::optional<QPointF> origin = originOf(originOf, target);
        const QRectF rect = origin ? own.translated(*origin) : target->mapRectToItem(m_view, own);
        qreal distance = 0;
        if (rect.top() > height)
            distance = rect.top() - height;
        else if (rect.bottom() < 0)
            distance = -rect.bottom();
        distances.append({item, distance / height});
    };
    for (ViewportProximity* item : std::as_const(m_items)) {
        if (item->around())
            inside.append(item);
        else
            measureOne(item);
    }
    // What lies in an item that is far stays far: a long body's fields are measured only in
    // the rows near what shows (and in those that were).
    QSet<const ViewportProximity*> farAround;
    for (const auto& [item, distance] : std::as_const(distances)) {
        if (distance > kFarHeights)
            farAround.insert(item);
    }
    for (ViewportProximity* item : std::as_const(inside)) {
        const bool far = item->measured() && !item->near();
        if (!(far && farAround.contains(item->around())))
            measureOne(item);
    }
    // Applying a measure can make controls, which can add or take items (an item gone is no
    // longer live).
    for (const auto& [item, distance] : std::as_const(distances)) {
        if (m_live.contains(item))
            item->apply(distance);
    }
}

ViewportProximity::ViewportProximity(QObject* parent) : QObject(parent) {}

ViewportProximity::~ViewportProximity() {
    detach();
}

void ViewportProximity::setTarget(QQuickItem* target) {
    if (m_target == target)
        return;
    detach();
    m_target = target;
    Q_EMIT targetChanged();
    if (m_complete)
        attach();
}

void ViewportProximity::componentComplete() {
    m_complete = true;
    attach();
}

void ViewportProximity::attach() {
    if (m_target && !m_target->parentItem()) {
        // Not yet in its place: measured once it is.
        connect(m_target, &QQuickItem::parentChanged, this, [this] {
            if (m_target && m_target->parentItem() && !m_tracker && !m_measured) {
                m_target->disconnect(this);
                attach();
            }
        });
        return;
    }
    QQuickItem* view = scrollViewAround(m_target);
    if (!view) {
        // Nothing scrolls it out of sight.
        if (m_target)
            apply(0);
        return;
    }
    m_tracker = ViewportProximityTracker::of(view);
    for (QQuickItem* up = m_target->parentItem(); up && up != view && !m_around; up = up->parentItem()) {
        for (auto* other : up->findChildren<ViewportProximity*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other != this && other->target() == up && other->m_tracker == m_tracker)
                m_around = other;
        }
    }
    m_tracker->add(this);
}

void ViewportProximity::detach() {
    if (m_target)
        m_target->disconnect(this);
    if (m_tracker)
        m_tracker->remove(this);
    m_tracker = nullptr;
}

void ViewportProximity::apply(qreal distance) {
    const bool inView = distance <= 0;
    const bool near = distance <= kNearHeights || (m_near && distance <= kFarHeights);
    if (m_measured && inView == m_inView && near == m_near)
        return;
    m_measured = true;
    m_inView = inView;
    m_near = near;
    Q_EMIT changed();
}

} // namespace lw
