// SPDX-License-Identifier: MIT
#include "controls/AccessibleItems.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qaccessiblequickview_p.h>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace lw {

namespace {

bool shown(const QQuickItem* item) {
    return item->isVisible() && !qFuzzyIsNull(item->opacity());
}

// The nearest accessible items below `item` that show: a hidden item takes its whole
// subtree out, an item that is not accessible itself (a layout, a plain Item) hands on
// its children.
void shownAccessibleChildren(const QQuickItem* item, QList<QQuickItem*>& out) {
    for (QQuickItem* child : item->childItems()) {
        if (!shown(child))
            continue;
        if (QQuickItemPrivate::get(child)->isAccessible)
            out.append(child);
        else
            shownAccessibleChildren(child, out);
    }
}

QList<QQuickItem*> shownAccessibleChildren(const QQuickItem* item) {
    QList<QQuickItem*> out;
    if (item)
        shownAccessibleChildren(item, out);
    return out;
}

// Qt's interface with only the children that show.
template <typename QtInterface> class ShownChildrenOnly : public QtInterface {
  public:
    using QtInterface::QtInterface;

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QQuickItem*> kids = children();
        return index >= 0 && index < kids.size() ? QAccessible::queryAccessibleInterface(kids.at(index))
                                                 : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* iface) const override {
        return iface ? int(children().indexOf(qobject_cast<QQuickItem*>(iface->object()))) : -1;
    }

  protected:
    // The item whose children are this node's.
    [[nodiscard]] virtual QQuickItem* childrenOf() const = 0;

  private:
    [[nodiscard]] QList<QQuickItem*> children() const { return shownAccessibleChildren(childrenOf()); }
};

class AccessibleItem final : public ShownChildrenOnly<QAccessibleQuickItem> {
  public:
    using ShownChildrenOnly::ShownChildrenOnly;

    // The role QML gives (Accessible.role) before the one of the control's kind, which
    // Qt 6.4 reports for every control: a tap row made of an item delegate is a button.
    QAccessible::Role role() const override {
        const QAccessible::Role own = QAccessibleQuickItem::role();
        if (own == QAccessible::StaticText)
            return own;
        const QQuickAccessibleAttached* attached = QQuickAccessibleAttached::attachedProperties(item());
        const QAccessible::Role chosen = attached ? attached->role() : QAccessible::NoRole;
        return chosen != QAccessible::NoRole ? chosen : own;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (!item()->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        return state;
    }

  private:
    [[nodiscard]] QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }
    [[nodiscard]] QQuickItem* childrenOf() const override { return item(); }
};

class AccessibleWindow final : public ShownChildrenOnly<QAccessibleQuickWindow> {
  public:
    using ShownChildrenOnly::ShownChildrenOnly;

  private:
    [[nodiscard]] QQuickItem* childrenOf() const override {
        auto* window = qobject_cast<QQuickWindow*>(object());
        return window ? window->contentItem() : nullptr;
    }
};

QAccessibleInterface* accessibleItemFactory(const QString& className, QObject* object) {
    if (!object)
        return nullptr;
    if (object->isQuickItemType()) {
        auto* item = static_cast<QQuickItem*>(object);
        return QQuickItemPrivate::get(item)->isAccessible ? new AccessibleItem(item) : nullptr;
    }
    if (className == QLatin1String("QQuickWindow"))
        return new AccessibleWindow(static_cast<QQuickWindow*>(object));
    return nullptr;
}

} // namespace

void installAccessibleItems() {
    QAccessible::removeFactory(accessibleItemFactory);
    QAccessible::installFactory(accessibleItemFactory);
}

void uninstallAccessibleItems() {
    QAccessible::removeFactory(accessibleItemFactory);
}

} // namespace lw
