// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptsState.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace lw {

class HomeNavigator;
struct LibraryContext;

// The first run's flow: the welcome page and then the offer of the sample library.
// While it is under way, the start-up dialogs that would interrupt it wait for it.

// A new pending gate, unless one is still pending.
void beginFirstRunFlow();
// Completes the gate when it is pending; otherwise does nothing.
void finishFirstRunFlow();
[[nodiscard]] bool firstRunFlowPending();
// Returns at once without a pending gate, else when it completes.
QCoro::Task<> awaitFirstRunFlow();

// True when the state holds a prompt outside the trash.
[[nodiscard]] bool hasActivePrompts(const PromptsState& state);

// What the decision reads of the account and the page.
struct SampleOfferInputs {
    // The signed-in backend user's id; none when nobody is signed in.
    std::optional<QString> signedInUserId;
    bool syncEnabled = false;
    // Whether that user has a prompt outside the trash on the server; throws on failure
    // (a SessionEndedError when the session is gone).
    std::function<QCoro::Task<bool>(QString)> remoteHasPrompts;
    std::function<bool()> pageShown;
};

// Whether to offer the samples after the welcome page: always without an account; for a
// synced account by the server's prompts (none on an authentication failure, the local
// rule on any other failure); else by the local rule (the prompts have loaded and none is
// live).
QCoro::Task<bool> shouldOfferSamples(const LibraryContext& context, SampleOfferInputs inputs);

// After the welcome page closed (`finished` when the user went through it): the sample
// library when shouldOfferSamples says so; the gate completes in every case, and a
// failure is passed on after that.
QCoro::Task<> offerSamplesAfterWelcome(const LibraryContext& context, HomeNavigator& navigator, bool finished,
                                       SampleOfferInputs inputs);

// The main page's part of the first run: begin() when the first-run flag is raised,
// welcomeClosed() once the welcome page has closed.
class FirstRunController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The page's navigator (a PageRequests) that opens the sample library.
    Q_PROPERTY(QObject* navigator READ navigatorObject WRITE setNavigatorObject NOTIFY navigatorChanged)

  public:
    // QML's: takes the library's context from its engine's ServiceRegistry as QML begins
    // to build it; without one it does nothing (and says so).
    explicit FirstRunController(QObject* parent = nullptr);
    FirstRunController(LibraryContext& context, QObject* parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    Q_INVOKABLE void begin();
    Q_INVOKABLE void welcomeClosed(bool finished);

    [[nodiscard]] QObject* navigatorObject() const { return m_navigatorObject; }
    void setNavigatorObject(QObject* navigator);

  Q_SIGNALS:
    void navigatorChanged();

  private:
    LibraryContext* m_context = nullptr;
    QObject* m_navigatorObject = nullptr;
    HomeNavigator* m_navigator = nullptr;
};

} // namespace lw
