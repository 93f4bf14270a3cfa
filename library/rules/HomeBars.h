// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace lw {

// The main page's bars as the list's scrolling moves them: the bottom bar hides while
// the list moves on (when the setting says so) and shows at either end or when it moves
// back; the floating top bar hides while the user scrolls on and shows at the top. The
// page tells it what the bars (and the list's pull to sync) depend on besides the
// scrolling (setContext).
class HomeBars : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool bottomShown READ bottomShown NOTIFY bottomShownChanged)
    Q_PROPERTY(bool topHidden READ topHidden NOTIFY topHiddenChanged)
    // The bottom bar is laid out (the plain list, loaded, no drop), shown or not.
    Q_PROPERTY(bool bottomVisible READ bottomVisible NOTIFY bottomVisibleChanged)
    // The strip that stands in for a bottom bar hidden by scrolling.
    Q_PROPERTY(bool stripVisible READ stripVisible NOTIFY stripVisibleChanged)
    Q_PROPERTY(bool floatingTop READ floatingTop NOTIFY floatingTopChanged)
    // Pulling the list down past its top syncs (the plain list, no drop).
    Q_PROPERTY(bool pullToSync READ pullToSync NOTIFY pullToSyncChanged)
    // The pin and account items' states; the pin shows on the desktop only.
    Q_PROPERTY(bool keepOnTop READ keepOnTop NOTIFY keepOnTopChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(bool desktop READ desktop NOTIFY desktopChanged)

  public:
    struct Context {
        // The plain list, loaded, with no file dragged over it.
        bool browsing = false;
        bool hideBottomOnScroll = false;
        // The top bar hides on scroll (the setting, and no search open).
        bool floatingTop = false;
        bool pullToSync = false;
        bool keepOnTop = false;
        bool signedIn = false;
        bool desktop = false;
        friend bool operator==(const Context&, const Context&) = default;
    };

    explicit HomeBars(QObject* parent = nullptr);

    void setContext(const Context& context);
    // The outermost list's scroll update: offset, whether it is at either end of its
    // range, and the direction of a user scroll (1 the content moves up, -1 down, 0 idle).
    Q_INVOKABLE void scrolled(double offset, bool atStart, bool atEnd, int userDirection);
    Q_INVOKABLE void showBottom();

    [[nodiscard]] bool bottomShown() const { return m_bottomShown; }
    [[nodiscard]] bool topHidden() const { return m_topHidden; }
    [[nodiscard]] bool bottomVisible() const;
    [[nodiscard]] bool stripVisible() const;
    [[nodiscard]] bool floatingTop() const { return m_context.floatingTop; }
    [[nodiscard]] bool pullToSync() const { return m_context.pullToSync; }
    [[nodiscard]] bool keepOnTop() const { return m_context.keepOnTop; }
    [[nodiscard]] bool signedIn() const { return m_context.signedIn; }
    [[nodiscard]] bool desktop() const { return m_context.desktop; }

  Q_SIGNALS:
    void bottomShownChanged();
    void topHiddenChanged();
    void bottomVisibleChanged();
    void stripVisibleChanged();
    void floatingTopChanged();
    void pullToSyncChanged();
    void keepOnTopChanged();
    void signedInChanged();
    void desktopChanged();

  private:
    struct Values {
        bool bottomShown, topHidden, bottomVisible, stripVisible, floatingTop, pullToSync, keepOnTop,
            signedIn, desktop;
    };
    [[nodiscard]] Values values() const;
    // Signals each value that differs from `before`.
    void emitChanges(const Values& before);

    Context m_context;
    double m_lastOffset = 0;
    // The list starts at its top, where the bar shows: a bar that hides on scroll would
    // otherwise be missing from the start until the list first moves.
    bool m_bottomShown = true;
    bool m_topHidden = false;
};

} // namespace lw
