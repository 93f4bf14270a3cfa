// SPDX-License-Identifier: MIT
#include "runner/PanelWindowManager.h"

#include "runner/MainPanelWindow.h"
#include "runner/X11PanelHints.h"
#include "runner/desktop/X11UserTime.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace lw {

PanelWindowManager::PanelWindowManager(MainPanelWindow& window) : m_window(window) {
    connect(&window, &QWindow::activeChanged, this, [this] {
        if (m_window.isActive())
            report(&WindowManager::focused, "focus");
        else
            report(&WindowManager::blurred, "blur");
    });
    connect(&window, &QWindow::xChanged, this, [this] { report(&WindowManager::moved, "move"); });
    connect(&window, &QWindow::yChanged, this, [this] { report(&WindowManager::moved, "move"); });
    connect(&window, &QWindow::widthChanged, this, [this] { report(&WindowManager::resized, "resize"); });
    connect(&window, &QWindow::heightChanged, this, [this] { report(&WindowManager::resized, "resize"); });
    connect(&window, &MainPanelWindow::closeRequested, this,
            [this] { report(&WindowManager::closeRequested, "close"); });
    connect(&window, &MainPanelWindow::systemResizeChanged, this, &WindowManager::systemResizeChanged);
    connect(&window, &MainPanelWindow::shown, this, [this] { Q_EMIT windowEvent(QStringLiteral("show")); });
    connect(&window, &MainPanelWindow::hidden, this, [this] { Q_EMIT windowEvent(QStringLiteral("hide")); });
    window.installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &WindowManager::displaysChanged);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &WindowManager::displaysChanged);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        followScreen(screen);
        Q_EMIT displaysChanged();
    });
    for (QScreen* screen : QGuiApplication::screens())
        followScreen(screen);
    if (X11PanelHints::isAvailable())
        qGuiApp->installNativeEventFilter(this);
}

PanelWindowManager::~PanelWindowManager() {
    if (qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool PanelWindowManager::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    X11PanelHints::noteUserInput(eventType, message);
    // Only looked at; Qt handles the event too. Told once the event has been handled, and
    // once for a burst (the client list changes with every window that maps).
    if (X11PanelHints::isWorkAreaChange(eventType, message) && !m_workAreaChangePending) {
        m_workAreaChangePending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_workAreaChangePending = false;
                Q_EMIT displaysChanged();
            },
            Qt::QueuedConnection);
    }
    return false;
}

void PanelWindowManager::followScreen(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &WindowManager::displaysChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &WindowManager::displaysChanged);
}

bool PanelWindowManager::eventFilter(QObject* watched, QEvent* event) {
    // Only looked at: the window's items still get the drag.
    if (watched == &m_window && event->type() == QEvent::DragEnter)
        report(&WindowManager::dragEntered, "drag");
    if (watched == &m_window && event->type() == QEvent::Expose && m_activateWhenExposed &&
        m_window.isExposed())
        activateAsUser();
    return false;
}

void PanelWindowManager::report(void (WindowManager::*signal)(), const char* name) {
    Q_EMIT(this->*signal)();
    Q_EMIT windowEvent(QString::fromLatin1(name));
}

QRectF PanelWindowManager::bounds() const {
    return QRectF(m_window.geometry());
}

void PanelWindowManager::setBounds(const QRectF& rect, bool) {
    m_window.setGeometry(rect.toRect());
}

void PanelWindowManager::setPosition(const QPointF& topLeft, bool) {
    m_window.setPosition(topLeft.toPoint());
}

void PanelWindowManager::setMinimumSize(const QSizeF& size) {
    m_window.setMinimumSize(size.toSize());
}

void PanelWindowManager::setMaximumSize(const QSizeF& size) {
    m_window.setMaximumSize(size.toSize());
}

void PanelWindowManager::show() {
    if (m_window.isVisible()) {
        X11PanelHints::requestWhileMapped(m_window);
    } else {
        X11PanelHints::applyBeforeMap(m_window, m_ordinary);
    }
    m_window.setWindowStates(m_window.windowStates() & ~Qt::WindowMinimized);
    m_window.show();
    m_window.raise();
    m_window.requestActivate();
    activateAsUser();
}

void PanelWindowManager::activateAsUser() {
    // A window not yet mapped asks once it shows (its first exposure).
    m_activateWhenExposed = !X11UserTime::activate(m_window) && X11PanelHints::isAvailable();
}

void PanelWindowManager::hide() {
    m_activateWhenExposed = false;
    m_window.hide();
    if (m_ordinary)
        dropNativeWindow();
}

void PanelWindowManager::setOrdinaryWindow(bool ordinary) {
    m_ordinary = ordinary;
    if (m_ordinary && !m_window.isVisible())
        dropNativeWindow();
}

void PanelWindowManager::dropNativeWindow() {
    // A window manager that places a window only when it maps it may keep a window it has
    // framed once where it was, whatever the window asks later: the next show makes a new
    // native window at the geometry given meanwhile (Qt keeps a geometry set while there
    // is no native window; with one it waits for the window manager's answer).
    if (m_window.handle())
        m_window.destroy();
}

void PanelWindowManager::focus() {
    m_window.raise();
    m_window.requestActivate();
    activateAsUser();
}

bool PanelWindowManager::isVisible() const {
    return m_window.isVisible();
}

void PanelWindowManager::setPreventClose(bool prevent) {
    m_window.setPreventClose(prevent);
}

double PanelWindowManager::devicePixelRatio() const {
    return m_window.devicePixelRatio();
}

bool PanelWindowManager::reportsPlacement() const {
    return X11PanelHints::isAvailable();
}

std::optional<QPointF> PanelWindowManager::placedPosition() const {
    const std::optional<QPoint> native = X11PanelHints::viewablePosition(m_window);
    if (!native)
        return std::nullopt;
    // Qt on X11 scales every screen by the same factor, so the window's ratio converts
    // the X server's pixels to the logical ones the window's geometry uses.
    const double ratio = m_window.devicePixelRatio() > 0 ? m_window.devicePixelRatio() : 1.0;
    return QPointF(*native) / ratio;
}

} // namespace lw
