// SPDX-License-Identifier: MIT
#include "library/rules/HomeBars.h"

namespace lw {

// Works out from scroll reports and the page's context which bars are shown. setContext(),
// scrolled() and showBottom() each take a snapshot with values(), change the state and hand the
// snapshot to emitChanges(), which signals just the values that differ. Values derived from
// several inputs are therefore signalled whichever input moved them.
HomeBars::HomeBars(QObject* parent) : QObject(parent) {}

void HomeBars::setContext(const Context& context) {
    const Values before = values();
    m_context = context;
    // A bar that never hides on scroll is always shown.
    if (!context.hideBottomOnScroll)
        m_bottomShown = true;
    emitChanges(before);
}

void HomeBars::scrolled(double offset, bool atStart, bool atEnd, int userDirection) {
    const Values before = values();
    // Going from offset 120 to 100 shows the bar and from 100 to 140 hides it, as does an
    // unchanged offset away from both ends. The comparison needs the previous offset, so
    // m_lastOffset is updated afterwards.
    m_bottomShown = !m_context.hideBottomOnScroll || atStart || atEnd || offset < m_lastOffset;
    m_lastOffset = offset;
    // The start of the list wins over the direction; a direction of 0 elsewhere leaves the top bar
    // as it was.
    if (!m_context.floatingTop || atStart)
        m_topHidden = false;
    else if (userDirection > 0)
        m_topHidden = true;
    else if (userDirection < 0)
        m_topHidden = false;
    emitChanges(before);
}

void HomeBars::showBottom() {
    const Values before = values();
    m_bottomShown = true;
    emitChanges(before);
}

bool HomeBars::bottomVisible() const {
    return m_context.browsing && (!m_context.hideBottomOnScroll || m_bottomShown);
}

bool HomeBars::stripVisible() const {
    // While browsing this is the exact opposite of bottomVisible(), so one of the two shows;
    // otherwise neither does.
    return m_context.browsing && m_context.hideBottomOnScroll && !m_bottomShown;
}

HomeBars::Values HomeBars::values() const {
    // The initialisers are positional, so their order must match the members of Values.
    return Values{m_bottomShown, m_topHidden, bottomVisible(), stripVisible(), floatingTop(),
                  pullToSync(),  keepOnTop(), signedIn(),      desktop()};
}

void HomeBars::emitChanges(const Values& before) {
    // The state is complete before the first signal goes out, so a handler that reads another
    // property already gets its new value.
    const Values now = values();
    if (now.bottomShown != before.bottomShown)
        Q_EMIT bottomShownChanged();
    if (now.topHidden != before.topHidden)
        Q_EMIT topHiddenChanged();
    if (now.bottomVisible != before.bottomVisible)
        Q_EMIT bottomVisibleChanged();
    if (now.stripVisible != before.stripVisible)
        Q_EMIT stripVisibleChanged();
    if (now.floatingTop != before.floatingTop)
        Q_EMIT floatingTopChanged();
    if (now.pullToSync != before.pullToSync)
        Q_EMIT pullToSyncChanged();
    if (now.keepOnTop != before.keepOnTop)
        Q_EMIT keepOnTopChanged();
    if (now.signedIn != before.signedIn)
        Q_EMIT signedInChanged();
    if (now.desktop != before.desktop)
        Q_EMIT desktopChanged();
}

} // namespace lw
