// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace lw {

class ViewportProximity;

// The measure of one scroll view (a Flickable) for all the items that stand in it, made
// while the scene is laid out in every frame in which the view scrolled, resized or its
// content changed.
class ViewportProximityTracker : public QObject {
    Q_OBJECT

  public:
    // The view's tracker, made on first use; it lives as long as the view.
    [[nodiscard]] static ViewportProximityTracker* of(QQuickItem* view);

    void add(ViewportProximity* item);
    void remove(ViewportProximity* item);

  public Q_SLOTS:
    void markDirty();

  private:
    class Pass;

    explicit ViewportProximityTracker(QQuickItem* view);
    void measure();

    QQuickItem* m_view;
    // An item of the view's whose layout step is the measure.
    Pass* m_pass;
    QList<ViewportProximity*> m_items;
    // The same items, for the membership checks made once per item and frame.
    QSet<ViewportProximity*> m_live;
    bool m_dirty = true;
};

// How near an item is to the visible part of the scroll view it stands in, so that a view
// with very many controls makes only those a reader can reach soon: `inView` while any of
// the item shows, `near` while it is within one view height of the visible part (and until
// it is three view heights away, so that a control does not come and go at one edge).
// Measured in the frame's layout step, so that what a measure makes or drops is laid out
// and placed before that frame is drawn; one tracker per scroll view does it for all of its
// items. An item outside any scroll view counts as in view.
class ViewportProximity : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool inView READ inView NOTIFY changed)
    Q_PROPERTY(bool near READ near NOTIFY changed)
    // False until the first measure after the item found its scroll view.
    Q_PROPERTY(bool measured READ measured NOTIFY changed)

  public:
    explicit ViewportProximity(QObject* parent = nullptr);
    ~ViewportProximity() override;

    [[nodiscard]] QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* target);
    [[nodiscard]] bool inView() const { return m_inView; }
    [[nodiscard]] bool near() const { return m_near; }
    [[nodiscard]] bool measured() const { return m_measured; }

    void classBegin() override {}
    void componentComplete() override;

    // The tracker's measure: the item's vertical distance to the visible part, in view heights.
    void apply(qreal distance);
    // The measured item around this one in the same view (a row around its fields), if any:
    // what lies in a far row is far too.
    [[nodiscard]] ViewportProximity* around() const { return m_around; }

  Q_SIGNALS:
    void targetChanged();
    void changed();

  private:
    void attach();
    void detach();

    QPointer<QQuickItem> m_target;
    QPointer<ViewportProximityTracker> m_tracker;
    QPointer<ViewportProximity> m_around;
    bool m_complete = false;
    bool m_inView = false;
    bool m_near = false;
    bool m_measured = false;
};

} // namespace lw
