// SPDX-License-Identifier: MIT
#include "library/rules/ListKeyNavigation.h"

#include <Qt>

#include <algorithm>

namespace lw {

int listKeyTarget(int key, int modifiers, int current, int count, int firstInView, int lastInView) {
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down;
    if (count <= 0 || (!arrow && (modifiers & ~Qt::KeypadModifier) != Qt::NoModifier))
        return -1;
    const int last = count - 1;
    const int first = std::clamp(firstInView, 0, last);
    // A page is the items in view less one, so that the item at the edge stays in sight.
    const int page = std::max(1, (lastInView >= 0 ? std::min(lastInView, last) : last) - first);
    const int from = current >= 0 ? std::min(current, last) : first;
    switch (key) {
    case Qt::Key_Down:
        return current >= 0 ? std::min(last, from + 1) : first;
    case Qt::Key_Up:
        return current >= 0 ? std::max(0, from - 1) : first;
    case Qt::Key_PageDown:
        return std::min(last, from + page);
    case Qt::Key_PageUp:
        return std::max(0, from - page);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return last;
    default:
        return -1;
    }
}

} // namespace lw
