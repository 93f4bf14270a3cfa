// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"
#include "engine/log/Logger.h"
#include "templatepages/DoubleTapTracker.h"
#include "templatepages/PromptMoveMachine.h"
#include "templatepages/SendBarModel.h"
#include "templatepages/SendFieldsSession.h"
#include "templatepages/SendNeighbourCache.h"
#include "templatepages/SendServiceChoice.h"
#include "templates/RememberedInputsStore.h"
#include "templates/TemplateSegment.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace lw {

class RememberedInputs;
class SendPageServices;
struct AiService;

// The send page: the prompt shown with its parse and field values, remembered inputs
// restored and saved, the composed text with its missing-field check, delivery by copy or
// to an AI service, reset, edit and delete, the navigation order with the two prepared
// neighbours, and moves between prompts with their queue. The page binds to it and forwards
// the user's actions; what the page must do in return comes back as signals.
// The field's hint: its label, the label marked optional, or "Optional".
[[nodiscard]] QString fieldHintText(const TemplateField& field);

class SendPageController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // Inputs of the opener; read once, when the page is built.
    Q_PROPERTY(QString promptId READ promptId WRITE setPromptId NOTIFY inputsChanged)
    Q_PROPERTY(QStringList promptIds READ promptIds WRITE setPromptIds NOTIFY inputsChanged)

    Q_PROPERTY(QString shownPromptId READ shownPromptId NOTIFY shownChanged)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY shownChanged)
    Q_PROPERTY(bool titleBlank READ titleBlank NOTIFY shownChanged)
    // {id, name, icon, glyph, color}: icon a code point of the Material Design Icons font, glyph its
    // glyph in the shipped icon font (0 for none), color 24-bit RGB.
    Q_PROPERTY(QVariantMap category READ category NOTIFY shownChanged)
    // The body: layout rows (see TemplateLayoutPlan::toVariant) and one {index, type} per field.
    Q_PROPERTY(QVariantList layoutRows READ layoutRows NOTIFY bodyChanged)
    Q_PROPERTY(QVariantList fields READ fields NOTIFY bodyChanged)
    Q_PROPERTY(int bodyGeneration READ bodyGeneration NOTIFY bodyChanged)
    // Positions of the fields marked as missing.
    Q_PROPERTY(QVariantList missingFields READ missingFieldList NOTIFY missingFieldsChanged)
    Q_PROPERTY(bool previousAvailable READ previousAvailable NOTIFY navigationChanged)
    Q_PROPERTY(bool nextAvailable READ nextAvailable NOTIFY navigationChanged)
    Q_PROPERTY(bool moving READ moving NOTIFY movingChanged)
    Q_PROPERTY(int moveDirection READ moveDirection NOTIFY movingChanged)
    // The bottom bar's services in table order: [{name, icon, mark}]; the chooser's: [{name,
    // icon, mark, enabled}]. The mark is the short start of the name that tells it apart.
    Q_PROPERTY(QVariantList enabledServices READ enabledServices NOTIFY servicesChanged)
    Q_PROPERTY(QVariantList chooserServices READ chooserServices NOTIFY chooserChanged)
    // The bottom bar's tiles: Copy, Share, the chosen services, More.
    Q_PROPERTY(lw::SendBarModel* barModel READ barModel CONSTANT)
    Q_PROPERTY(int slideDuration READ slideDuration CONSTANT)
    // Bottom clearance of the page's messages, set by the layout.
    Q_PROPERTY(qreal bottomMargin READ bottomMargin WRITE setBottomMargin NOTIFY bottomMarginChanged)

  public:
    static constexpr int kSlideMs = 700;
    static constexpr int kPrepareDelayMs = SendNeighbourCache::kPrepareDelayMs;
    static constexpr int kMoveQueueCapacity = PromptMoveMachine::kQueueCapacity;

    // A neighbour parsed ahead with its remembered inputs; its fields belong to it until shown.
    using PreparedPrompt = SendNeighbourCache::Prepared;

    // The page's: takes the services from its QML engine's ServiceRegistry as QML begins to
    // build it, before any binding reads it. Without them it shows nothing and does nothing
    // (and says so).
    explicit SendPageController(QObject* parent = nullptr);
    // Tests hand the services in.
    explicit SendPageController(SendPageServices& services, QObject* parent = nullptr);
    ~SendPageController() override;

    void classBegin() override;
    void componentComplete() override;

    // Builds the state for the prompt (done by componentComplete for the page); false when
    // the prompt is not in the store.
    bool start(const QString& promptId, const QStringList& promptIds);

    [[nodiscard]] QString promptId() const { return m_promptId; }
    void setPromptId(const QString& id);
    [[nodiscard]] QStringList promptIds() const { return m_promptIds; }
    void setPromptIds(const QStringList& ids);

    [[nodiscard]] QString shownPromptId() const { return m_shownEntry.id; }
    [[nodiscard]] const PromptEntry& shownEntry() const { return m_shownEntry; }
    [[nodiscard]] const PromptCategory& shownCategory() const { return m_shownCategory; }
    [[nodiscard]] QString displayTitle() const;
    [[nodiscard]] bool titleBlank() const { return m_shownEntry.title.trimmed().isEmpty(); }
    [[nodiscard]] QVariantMap category() const;
    [[nodiscard]] QVariantList layoutRows() const { return m_session->layoutRows(); }
    [[nodiscard]] QVariantList fields() const { return m_session->fieldDescriptors(); }
    [[nodiscard]] int bodyGeneration() const { return m_session->generation(); }
    [[nodiscard]] QVariantList missingFieldList() const { return m_session->missingFieldList(); }
    [[nodiscard]] bool previousAvailable() const { return hasAdjacentPrompt(-1); }
    [[nodiscard]] bool nextAvailable() const { return hasAdjacentPrompt(1); }
    [[nodiscard]] bool moving() const { return m_move.moving(); }
    // Set once the page has its picture, until the move ends.
    [[nodiscard]] int moveDirection() const;
    [[nodiscard]] PromptMoveMachine::State moveState() const { return m_move.state(); }
    [[nodiscard]] QVariantList enabledServices() const;
    [[nodiscard]] QVariantList chooserServices() const;
    [[nodiscard]] SendBarModel* barModel() const { return m_bar; }
    [[nodiscard]] int slideDuration() const { return kSlideMs; }
    [[nodiscard]] qreal bottomMargin() const { return m_bottomMargin; }
    void setBottomMargin(qreal margin);

    [[nodiscard]] const TemplateSegments& shownSegments() const { return m_session->segments(); }
    [[nodiscard]] const QList<TemplateFieldPtr>& shownFields() const { return m_session->fields(); }
    [[nodiscard]] QList<int> moveQueue() const { return m_move.queue(); }
    [[nodiscard]] const PreparedPrompt* preparedNeighbour(int direction) const;
    [[nodiscard]] RememberedInputs& rememberedInputs() const { return *m_remembered; }
    [[nodiscard]] SendPageServices& services() const { return *m_services; }

    // The navigation order: the opener's ids that are live, the shown prompt appended when missing.
    [[nodiscard]] QStringList navigablePromptIds() const;
    [[nodiscard]] std::optional<QString> adjacentPromptId(int n) const;
    [[nodiscard]] bool hasAdjacentPrompt(int n) const { return adjacentPromptId(n).has_value(); }

    // --- fields
    Q_INVOKABLE [[nodiscard]] QString fieldText(int index) const { return m_session->fieldText(index); }
    // Writes a field's raw text as a user change (see fieldChanged); nothing when it is unchanged.
    Q_INVOKABLE void setFieldText(int index, const QString& text);
    // An input control reports a user change of a field it has written already: schedules
    // the save of the inputs and clears the field's missing mark once it counts as filled.
    Q_INVOKABLE void fieldChanged(int index, const QString& text);
    // The composed prompt; none after marking the missing fields and reporting the error.
    std::optional<QString> composePromptText();

    // --- actions
    Q_INVOKABLE void copyPrompt();
    QCoro::Task<> copyPromptText();
    // The Share tile and Control+Shift+S.
    Q_INVOKABLE void sharePrompt();
    Q_INVOKABLE void sendToService(const QString& name);
    QCoro::Task<> sendToAiService(const AiService& service);
    Q_INVOKABLE void resetInputs();
    // The chooser's check box.
    Q_INVOKABLE void setServiceEnabled(const QString& name, bool enabled);
    // The chooser opens: it starts from the current setting.
    Q_INVOKABLE void openChooser();
    // After the editor closed: shows the saved version, or closes when the prompt is gone.
    Q_INVOKABLE void editFinished();
    QCoro::Task<> afterEdit();
    // After a confirmed delete: the shown prompt goes to the trash.
    Q_INVOKABLE void moveShownPromptToTrash();

    // --- moving between prompts
    Q_INVOKABLE void showAdjacentPrompt(int direction);
    // The page took its picture of the content (or could not): the move goes on.
    Q_INVOKABLE void snapshotTaken();
    QCoro::Task<> switchSendPagePrompt(PromptEntry entry, bool saveFirst, PromptCategory category,
                                       int direction);

    // Pointer events on the content outside controls and buttons (times in ms); a completed
    // double click asks the page to open the editor.
    Q_INVOKABLE void contentPointerDown(int pointer, bool primaryOnly, qint64 timeMs, QPointF position) {
        m_taps.pointerDown(pointer, primaryOnly, false, timeMs, position);
    }
    Q_INVOKABLE void contentPointerMove(int pointer, QPointF position) {
        m_taps.pointerMove(pointer, position);
    }
    Q_INVOKABLE void contentPointerUp(int pointer, qint64 timeMs) {
        if (m_taps.pointerUp(pointer, timeMs))
            Q_EMIT editRequested();
    }
    Q_INVOKABLE void contentPointerCancel(int pointer) { m_taps.pointerCancel(pointer); }

    // Closing, called by the page's owner when it pops the page: a pending save is written
    // now, and the page's memory goes back to the system once the page is gone.
    Q_INVOKABLE void finish();

  Q_SIGNALS:
    void inputsChanged();
    void shownChanged();
    void bodyChanged();
    void missingFieldsChanged();
    void navigationChanged();
    void movingChanged();
    void servicesChanged();
    void chooserChanged();
    void bottomMarginChanged();
    void infoMessage(const QString& message);
    void errorMessage(const QString& message);
    void hideMessage();
    // The page hides the toast, moves the focus to its shortcut scope and takes a picture
    // of its content, then calls snapshotTaken().
    void snapshotRequested(int direction);
    // The new prompt is shown: the page slides it in from the side of `direction`.
    void slideStarted(int direction);
    void closeRequested();
    void editRequested();

  private:
    // The services' store of remembered inputs once the page has its services; before (or
    // without them) a store that keeps nothing.
    class ServicesInputs final : public RememberedInputsStore {
      public:
        [[nodiscard]] std::optional<QString> readString(const QString& key) const override;
        QCoro::Task<> writeString(const QString& key, const QString& value) override;
        QCoro::Task<> remove(const QString& key) override;
        [[nodiscard]] QStringList keys() const override;

        SendPageServices* services = nullptr;
    };

    void attach(SendPageServices& services);
    void onStoresChanged();
    [[nodiscard]] std::optional<PromptEntry> findPromptById(const QString& id) const;
    [[nodiscard]] PromptCategory categoryOfPrompt(const PromptEntry& entry) const;
    void continueMove();
    QCoro::Task<> runMove(PromptEntry target, PromptCategory category, int direction);
    void endMove();
    // Back at idle: the page is told, and a queued move runs.
    void moveEnded();
    void runQueuedNavigation();
    void startDetached(QCoro::Task<> task, const QString& failure);
    void updateBar();
    // A neighbour parsed with its remembered inputs restored.
    TemplateSegments prepareSegments(const PromptEntry& entry);
    // A pending save written now, once (the destructor does it too).
    void saveOnce();

    SendPageServices* m_services = nullptr;
    Logger m_log{QStringLiteral("PromptSendPage")};
    ServicesInputs m_inputs;
    std::unique_ptr<RememberedInputs> m_remembered;

    QString m_promptId;
    QStringList m_promptIds;
    bool m_started = false;
    bool m_finished = false;
    bool m_closed = false;

    PromptEntry m_shownEntry;
    PromptCategory m_shownCategory;
    qreal m_bottomMargin = 100.0;
    SendFieldsSession* m_session;
    std::optional<SendServiceChoice> m_serviceChoice;
    SendBarModel* m_bar;
    SendNeighbourCache* m_neighbours;

    PromptMoveMachine m_move;
    std::optional<PromptEntry> m_moveTarget;
    PromptCategory m_moveCategory;
    QTimer m_snapshotTimer;
    QTimer m_slideTimer;
    DoubleTapTracker m_taps;
};

} // namespace lw
