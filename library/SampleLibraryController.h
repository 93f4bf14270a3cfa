// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/SampleCategory.h"
#include "engine/log/Logger.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace lw {

class HomeNavigator;
struct LibraryContext;

// The sample library page: which catalogue categories are chosen, the counters, and
// the add that copies them into the library. The page closes with closeRequested(true)
// after a successful add.
class SampleLibraryController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The page's navigator (a PageRequests) for the overwrite question.
    Q_PROPERTY(QObject* navigator READ navigatorObject WRITE setNavigatorObject NOTIFY navigatorChanged)
    // One map per catalogue category: id, name, icon (stored code point), glyph (in the
    // shipped icon font), color, promptCount, titles (joined by " • "), selected.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(int promptCount READ promptCount NOTIFY changed)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    // The select-all toggle: its icon code point and tooltip.
    Q_PROPERTY(int selectionIcon READ selectionIcon NOTIFY changed)
    Q_PROPERTY(QString toggleTooltip READ toggleTooltip NOTIFY changed)
    Q_PROPERTY(QString categoriesNoun READ categoriesNoun NOTIFY changed)
    Q_PROPERTY(QString promptsNoun READ promptsNoun NOTIFY changed)

  public:
    // QML's: takes the library's context from its engine's ServiceRegistry as QML begins
    // to build it; without one it does nothing (and says so).
    explicit SampleLibraryController(QObject* parent = nullptr);
    SampleLibraryController(LibraryContext& context, QObject* parent = nullptr);
    ~SampleLibraryController() override;

    void classBegin() override;
    void componentComplete() override {}

    [[nodiscard]] QVariantList categories() const;
    [[nodiscard]] QStringList selectedIds() const { return m_selected; }
    [[nodiscard]] int selectedCount() const { return int(m_selected.size()); }
    [[nodiscard]] int total() const { return int(m_catalogue.size()); }
    [[nodiscard]] int promptCount() const;
    [[nodiscard]] bool allSelected() const { return selectedCount() == total(); }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool canAdd() const { return !m_selected.isEmpty() && !m_busy; }
    [[nodiscard]] int selectionIcon() const;
    [[nodiscard]] QString toggleTooltip() const;
    [[nodiscard]] QString categoriesNoun() const;
    [[nodiscard]] QString promptsNoun() const;

    // After the page's first frame: every category becomes selected when any catalogue
    // item is already in the library.
    Q_INVOKABLE void firstFrameShown();
    // Ignored while busy.
    Q_INVOKABLE void toggleCategory(const QString& id);
    Q_INVOKABLE void toggleAll();
    Q_INVOKABLE void addSelected();
    // The add as a task; completes after the page was asked to close, or at once when
    // there is nothing to add. A write failure passes on with `busy` cleared.
    QCoro::Task<> addSelectedSamples();

    [[nodiscard]] QObject* navigatorObject() const { return m_navigatorObject; }
    void setNavigatorObject(QObject* navigator);
    void setNavigator(HomeNavigator* navigator) { m_navigator = navigator; }

  Q_SIGNALS:
    void changed();
    void navigatorChanged();
    void closeRequested(bool added);

  private:
    void attach(LibraryContext& context);
    [[nodiscard]] QList<SampleCategory> chosenCategories() const;
    void setBusy(bool busy);

    LibraryContext* m_context = nullptr;
    const Logger m_log{QStringLiteral("SampleLibraryPage")};
    QList<SampleCategory> m_catalogue;
    QStringList m_selected;
    bool m_busy = false;
    QPointer<QObject> m_navigatorObject;
    HomeNavigator* m_navigator = nullptr;
};

} // namespace lw
