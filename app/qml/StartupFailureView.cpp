// SPDX-License-Identifier: MIT
#include "app/qml/StartupFailureView.h"

#include "controls/ButtonEnterKeys.h"
#include "controls/ControlsStyle.h"

#include "engine/log/Logger.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/locale/TranslationSettings.h"

#include <QEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

namespace lw {

namespace {

// Puts an error page in a window with a QML engine of its own and reports its closing through one
// callback. The constructor does all the loading, so show() only brings the finished window to the
// front. Both ways of closing, the page's closeRequested() signal and the window's Close event,
// meet in close().
const Logger kStartupFailureViewLog{QStringLiteral("Init")};

// Falls back to the English word when there are no current translations or the text is empty, as a
// start-up that failed early may leave it.
QString closeLabel() {
    const auto texts = TranslationSettings::instance().currentTranslations();
    const QString label = texts ? texts->text(QStringLiteral("commonClose")) : QString();
    return label.isEmpty() ? QStringLiteral("Close") : label;
}

} // namespace

StartupFailureView::StartupFailureView(QString message, QString filePath, std::function<void()> onClosed,
                                       QObject* parent)
    : QObject(parent), m_view(std::make_unique<QQuickView>()), m_onClosed(std::move(onClosed)) {
    // The style has to be chosen before any QML that imports the controls is loaded, so this stays
    // ahead of setSource().
    useMaterialControlsStyle();
    m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_view->setTitle(QStringLiteral("LanternWise"));
    new ButtonEnterKeys(*m_view); // owned by the window
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    // Initial properties are applied while the root object is created, so they must be set before
    // setSource(); set later, they would miss this page.
    m_view->setInitialProperties({{QStringLiteral("heading"), title()},
                                  {QStringLiteral("message"), message},
                                  {QStringLiteral("filePath"), filePath},
                                  {QStringLiteral("closeLabel"), closeLabel()}});
    m_view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/LanternWise/App/StartupFailurePage.qml")));
    // A page that fails to load is only logged. The window then has no root object, but the event
    // filter below still turns its closing into the callback.
    for (const QQmlError& error : m_view->errors())
        kStartupFailureViewLog.severe(QStringLiteral("Loading the start-up failure view failed: ") +
                                      error.toString());
    if (QQuickItem* root = m_view->rootObject()) {
        // The page's Close button.
        connect(root, SIGNAL(closeRequested()), this, SLOT(close()));
        // The view sizes the page to the window, so the window first takes the page's implicit
        // size; int() drops the fraction, 480.6 becoming 480.
        m_view->resize(int(root->implicitWidth()), int(root->implicitHeight()));
    }
    // The window manager's close button.
    m_view->installEventFilter(this);
}

StartupFailureView::~StartupFailureView() = default;

void StartupFailureView::show() {
    m_view->show();
    m_view->raise();
    m_view->requestActivate();
}

bool StartupFailureView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view.get() && event->type() == QEvent::Close)
        close();
    // The event is passed on, not consumed, so the window still closes by itself.
    return QObject::eventFilter(watched, event);
}

void StartupFailureView::close() {
    if (!m_onClosed)
        return;
    // The member is emptied before the call, so a second close, even one arriving while the
    // callback runs, finds nothing to call. A moved-from std::function is in an unspecified state,
    // hence the explicit nullptr.
    auto onClosed = std::move(m_onClosed);
    m_onClosed = nullptr;
    onClosed();
}

} // namespace lw
