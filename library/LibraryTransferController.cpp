// SPDX-License-Identifier: MIT
#include "library/LibraryTransferController.h"

#include "engine/ServiceRegistry.h"
#include "library/HomeServices.h"
#include "library/LibraryContext.h"
#include "library/LibraryTransfer.h"
#include "library/UiTask.h"

#include <QFileInfo>
#include <QQmlEngine>

namespace lw {

using namespace Qt::Literals::StringLiterals;

namespace {

// Asked again at each message, so leaving the settings tab midway silences the flow. The pointer
// is tested first because the controller may be gone by then; the flag is read as a property
// because its member is private.
PageShown whileSettingsShown(QPointer<LibraryTransferController> self) {
    return [self] { return self && self->property("settingsShown").toBool(); };
}

} // namespace

LibraryTransferController::LibraryTransferController(QObject* parent) : QObject(parent) {}

LibraryTransferController::LibraryTransferController(LibraryContext& context, QObject* parent)
    : QObject(parent), m_context(&context) {}

// The lookup waits for this call because an object has no QML engine yet in its constructor. The
// context stays null when none is found, so each action tests it.
void LibraryTransferController::classBegin() {
    m_context = ServiceRegistry::findFor<LibraryContext>(
        qmlEngine(this), u"The library's export and import"_s, u"the library's context"_s);
}

LibraryTransferController::~LibraryTransferController() = default;

void LibraryTransferController::setNavigatorObject(QObject* navigator) {
    if (navigator == m_navigatorObject)
        return;
    m_navigatorObject = navigator;
    // The interface is looked for on the object itself; one that does not implement it, or null,
    // leaves m_navigator null, and imports then stop at hasNavigator().
    m_navigator = dynamic_cast<HomeNavigator*>(navigator);
    Q_EMIT navigatorChanged();
}

bool LibraryTransferController::hasNavigator() const {
    if (!m_navigator)
        m_log.warning(QStringLiteral("HomePage navigator not initialized"));
    return m_navigator != nullptr;
}

// Dereferences the context, so callers check it first.
void LibraryTransferController::start(QCoro::Task<> task) {
    runUiTask(QPointer<QObject>(this), m_log, m_context->messages, std::move(task));
}

void LibraryTransferController::exportData() {
    if (!m_context)
        return;
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function. An export replaces nothing in the library, so it needs no navigator to confirm it.
    start(lw::exportData(*m_context, whileSettingsShown(this)));
}

void LibraryTransferController::importData() {
    if (m_context && hasNavigator())
        start(importDataFromFile(*m_context, *m_navigator, whileSettingsShown(this)));
}

void LibraryTransferController::importDropped(const QList<QUrl>& urls) {
    if (!m_context || !hasNavigator())
        return;
    QList<DroppedFile> dropped;
    for (const QUrl& url : urls) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        dropped.append(DroppedFile{url.fileName(), path});
    }
    // A drop can land on any tab, so its messages depend on the controller being alive and not on
    // the settings tab being shown.
    start(importDroppedFiles(*m_context, *m_navigator, std::move(dropped), whileAlive(this)));
}

} // namespace lw
