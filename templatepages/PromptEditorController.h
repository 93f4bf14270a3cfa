// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/CategoriesState.h"
#include "data/state/PromptEntry.h"
#include "engine/log/Logger.h"
#include "templatepages/PromptEditorBody.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickTextDocument>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lw {

class PromptEditorServices;
struct InsertFieldEntry;

// The state of the prompt editor page: a new prompt or a copy of an existing one, its
// title, body and category, whether it may be saved, whether leaving loses edits, and
// the save itself through the prompt holder. The page binds to it and forwards the
// user's actions; what the page must do in return (ask before discarding, close with a
// result, show a message) comes back as signals.
class PromptEditorController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // Inputs of the opener; read once, when the page is built.
    Q_PROPERTY(QString promptId READ promptId WRITE setPromptId NOTIFY inputsChanged)
    Q_PROPERTY(QVariant initialText READ initialText WRITE setInitialText NOTIFY inputsChanged)
    Q_PROPERTY(
        QVariant initialCategoryId READ initialCategoryId WRITE setInitialCategoryId NOTIFY inputsChanged)

    Q_PROPERTY(bool isNew READ isNew NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    // The body as it would be saved. The page fills its body field from it once, then hands
    // over the field's document, whose edits the controller follows from there; the change
    // signal tells of replacements only, not of each keystroke (read it when it is needed).
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(
        QQuickTextDocument* bodyDocument READ bodyDocument WRITE setBodyDocument NOTIFY bodyDocumentChanged)
    Q_PROPERTY(QString selectedCategoryId READ selectedCategoryId WRITE setSelectedCategoryId NOTIFY
                   selectedCategoryChanged)
    Q_PROPERTY(int selectedCategoryIndex READ selectedCategoryIndex NOTIFY selectedCategoryChanged)
    Q_PROPERTY(QVariantMap selectedCategory READ selectedCategory NOTIFY selectedCategoryChanged)
    // Each live category as {id, name, glyph, color}: glyph is the code point that draws its
    // icon in the shipped icon font (0 without one), color 24-bit RGB.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(bool contentEmpty READ contentEmpty NOTIFY contentEmptyChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY canSaveChanged)
    Q_PROPERTY(bool allowPop READ allowPop NOTIFY allowPopChanged)
    // The tags that tie the title and body to the same texts of the card and send page.
    Q_PROPERTY(QString titleTag READ titleTag NOTIFY inputsChanged)
    Q_PROPERTY(QString contentTag READ contentTag NOTIFY inputsChanged)
    Q_PROPERTY(QString insertButtonTag READ insertButtonTag NOTIFY inputsChanged)

  public:
    explicit PromptEditorController(QObject* parent = nullptr);
    // Tests hand the services in; the page's instance takes them from its engine's
    // ServiceRegistry when complete.
    explicit PromptEditorController(PromptEditorServices& services, QObject* parent = nullptr);
    ~PromptEditorController() override;

    void classBegin() override {}
    void componentComplete() override;

    // Builds the state from the inputs (done by componentComplete for the page).
    void start(std::optional<PromptEntry> entry, std::optional<QString> initialText,
               std::optional<QString> initialCategoryId);

    [[nodiscard]] QString promptId() const { return m_promptId; }
    void setPromptId(const QString& id);
    [[nodiscard]] QVariant initialText() const {
        return m_initialText ? QVariant(*m_initialText) : QVariant();
    }
    void setInitialText(const QVariant& text);
    [[nodiscard]] QVariant initialCategoryId() const {
        return m_initialCategoryId ? QVariant(*m_initialCategoryId) : QVariant();
    }
    void setInitialCategoryId(const QVariant& id);

    [[nodiscard]] bool isNew() const { return !m_entry.has_value(); }
    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString& title);
    [[nodiscard]] QString content() const { return m_body.text(); }
    // Replaces the body (the body field shows the new text).
    void setContent(const QString& content);
    [[nodiscard]] QQuickTextDocument* bodyDocument() const { return m_bodyDocument; }
    void setBodyDocument(QQuickTextDocument* document);
    [[nodiscard]] QString selectedCategoryId() const { return m_selectedCategoryId.value_or(QString()); }
    void setSelectedCategoryId(const QString& id);
    [[nodiscard]] int selectedCategoryIndex() const;
    [[nodiscard]] QVariantMap selectedCategory() const;
    [[nodiscard]] QVariantList categories() const;
    [[nodiscard]] bool contentEmpty() const { return m_body.isEmpty(); }
    [[nodiscard]] bool canSave() const {
        return !contentEmpty() && m_selectedCategoryId.has_value() && !m_saving;
    }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] bool allowPop() const { return m_allowPop; }
    [[nodiscard]] QString titleTag() const;
    [[nodiscard]] QString contentTag() const;
    [[nodiscard]] QString insertButtonTag() const;

    // True when leaving now would lose something the user wrote.
    Q_INVOKABLE [[nodiscard]] bool hasUnsavedChanges() const;

    // Ctrl+S and the save button: nothing unless saving is allowed and no save runs.
    // A failed save keeps the page open with its edits and reports `saveFailed`.
    Q_INVOKABLE void save();
    QCoro::Task<> saveNow();

    // Escape, the close button and refused back requests: closes at once when nothing
    // would be lost, else asks through `discardConfirmationRequested`.
    Q_INVOKABLE void requestClose();
    // The user's answer to the discard question.
    Q_INVOKABLE void answerDiscard(bool discard);

    // Where the insert-field menu's entry `row` goes into the body, given the body's
    // selection: {start, end, snippet, selectionStart, selectionEnd}. The page replaces
    // start..end with the snippet (keeping its undo history) and selects the label.
    Q_INVOKABLE [[nodiscard]] QVariantMap snippetInsertion(int row, int selectionStart,
                                                           int selectionEnd) const;

    // The record a save of the current fields writes.
    [[nodiscard]] PromptEntry recordToSave() const;

  Q_SIGNALS:
    void inputsChanged();
    void titleChanged();
    void contentChanged();
    void bodyDocumentChanged();
    void contentEmptyChanged();
    void selectedCategoryChanged();
    void categoriesChanged();
    void canSaveChanged();
    void allowPopChanged();
    void discardConfirmationRequested(const QString& title, const QString& message);
    // `result` is the saved prompt's id, or undefined when the page closes without one.
    void closeRequested(const QVariant& result);
    void infoMessage(const QString& message);
    void saveFailed(const QString& message);

  private:
    void onCategories(const CategoriesState& state);
    void onBodyEmptyChanged();
    [[nodiscard]] QVariantMap categoryItem(const PromptCategory& category) const;
    void setSaving(bool saving);
    void setAllowPop();
    void closeEditorPage();
    void selectFirstCategoryIfNone();
    [[nodiscard]] bool isLive(const QString& categoryId) const;
    [[nodiscard]] QString firstLiveCategoryId() const;
    // The prompt being edited names a category that is not live, and that id is still chosen.
    [[nodiscard]] bool keepsMissingCategory() const;
    [[nodiscard]] QList<InsertFieldEntry> insertFieldEntries() const;

    PromptEditorServices* m_services = nullptr;
    Logger m_log{QStringLiteral("PromptEditPage")};

    QString m_promptId;
    std::optional<QString> m_initialText;
    std::optional<QString> m_initialCategoryId;

    std::optional<PromptEntry> m_entry;
    QString m_title;
    PromptEditorBody m_body;
    QPointer<QQuickTextDocument> m_bodyDocument;
    std::optional<QString> m_selectedCategoryId;
    QList<PromptCategory> m_liveCategories;
    bool m_categoryFixPending = false;
    bool m_allowPop = false;
    bool m_saving = false;
    bool m_started = false;
};

} // namespace lw
