// SPDX-License-Identifier: MIT
#include "runner/ScreenStruts.h"

#include <algorithm>
#include <limits>

namespace lw {

ScreenStrut ScreenStrut::fromValues(const QList<quint32>& values) {
    const auto at = [&values](qsizetype i) { return int(std::min<quint32>(values.value(i), 1u << 30)); };
    constexpr int kWholeEdge = std::numeric_limits<int>::max();
    ScreenStrut strut;
    strut.left.thickness = at(0);
    strut.right.thickness = at(1);
    strut.top.thickness = at(2);
    strut.bottom.thickness = at(3);
    if (values.size() >= 12) {
        strut.left = {at(0), at(4), at(5)};
        strut.right = {at(1), at(6), at(7)};
        strut.top = {at(2), at(8), at(9)};
        strut.bottom = {at(3), at(10), at(11)};
    } else {
        for (Edge* edge : {&strut.left, &strut.right, &strut.top, &strut.bottom}) {
            edge->start = 0;
            edge->end = kWholeEdge;
        }
    }
    return strut;
}

QRect ScreenStruts::workArea(const QRect& output, const QSize& root, const QList<ScreenStrut>& struts) {
    // Edges as coordinates one past the last pixel, so a strut's thickness compares
    // directly.
    int left = output.left();
    int top = output.top();
    int right = output.left() + output.width();
    int bottom = output.top() + output.height();
    const auto spans = [](const ScreenStrut::Edge& edge, int from, int to) {
        // [from, to) of the output along the edge against the strut's [start, end].
        return edge.thickness > 0 && edge.start < to && edge.end >= from;
    };
    for (const ScreenStrut& strut : struts) {
        // Each reserved band is a rectangle of the root window; only what of it lies on
        // the output moves the output's edge.
        if (spans(strut.left, output.top(), output.top() + output.height()) && strut.left.thickness > left)
            left = std::max(left, strut.left.thickness);
        if (spans(strut.right, output.top(), output.top() + output.height()) &&
            root.width() - strut.right.thickness < output.left() + output.width())
            right = std::min(right, root.width() - strut.right.thickness);
        if (spans(strut.top, output.left(), output.left() + output.width()) && strut.top.thickness > top)
            top = std::max(top, strut.top.thickness);
        if (spans(strut.bottom, output.left(), output.left() + output.width()) &&
            root.height() - strut.bottom.thickness < output.top() + output.height())
            bottom = std::min(bottom, root.height() - strut.bottom.thickness);
    }
    // A band that covers the whole output (a strut from a far edge, or a broken one)
    // leaves the output as it is rather than nothing to dock in.
    if (right <= left || bottom <= top)
        return output;
    return QRect(left, top, right - left, bottom - top);
}

} // namespace lw
