// SPDX-License-Identifier: MIT
#include "templatepages/FieldInput.h"

#include "engine/log/Logger.h"
#include "templatepages/ViewportProximity.h"

#include <QHash>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

Logger kFieldInputLog{QStringLiteral("FieldInput")};

// The guesses for a control never made yet.
constexpr qreal kStandInWidth = 160;
constexpr qreal kStandInHeight = 44;
constexpr qreal kStandInBlockHeight = 60;

// One component per control file, shared by every place of the engine and kept as long as it.
class ControlComponents : public QObject {
  public:
    explicit ControlComponents(QQmlEngine* engine) : QObject(engine) {
        setObjectName(u"lwFieldControlComponents"_s);
    }
    static QQmlComponent* of(QQmlEngine* engine, const QUrl& url) {
        auto* components =
            engine->findChild<ControlComponents*>(u"lwFieldControlComponents"_s, Qt::FindDirectChildrenOnly);
        if (!components)
            components = new ControlComponents(engine);
        QQmlComponent*& component = components->m_components[url];
        if (!component)
            component = new QQmlComponent(engine, url, QQmlComponent::PreferSynchronous, components);
        return component;
    }

  private:
    QHash<QUrl, QQmlComponent*> m_components;
};

QString fieldControlErrors(const QList<QQmlError>& errors) {
    QStringList out;
    for (const QQmlError& e : errors)
        out.append(e.toString());
    return out.join(u'\n');
}

} // namespace

class FieldInput::Incubator : public QQmlIncubator {
  public:
    Incubator(FieldInput* place, IncubationMode mode) : QQmlIncubator(mode), m_place(place) {}

  protected:
    void setInitialState(QObject* object) override { m_place->prepare(object); }
    void statusChanged(Status status) override {
        if (status == Ready || status == Error)
            m_place->made();
    }

  private:
    FieldInput* m_place;
};

FieldInput::FieldInput(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemIsFocusScope);
    setActiveFocusOnTab(true);
    m_proximity = new ViewportProximity(this);
    m_proximity->setTarget(this);
    connect(m_proximity, &ViewportProximity::changed, this, &FieldInput::refreshControl);
    connect(this, &QQuickItem::activeFocusChanged, this, &FieldInput::activeFocusMoved);
    connect(this, &QQuickItem::windowChanged, this, &FieldInput::refreshControl);
    setImplicitSize(kStandInWidth, kStandInHeight);
}

FieldInput::~FieldInput() {
    // The item's own destructor still takes the keys away and leaves the window, which
    // signals this place's focus and its proximity: nothing of this place may answer by then.
    disconnect(this, nullptr, this, nullptr);
    m_proximity->disconnect(this);
    if (m_item)
        m_item->disconnect(this);
    if (m_incubator)
        m_incubator->clear();
}

QUrl FieldInput::controlUrl(const QString& type, bool block) {
    static const QHash<QString, QString> files{
        {u"dropdown"_s, u"DropdownFieldInput"_s},
        {u"select"_s, u"SelectFieldInput"_s},
        {u"radio"_s, u"RadioFieldInput"_s},
        {u"cycler"_s, u"CyclerFieldInput"_s},
        {u"multiselect"_s, u"MultiSelectFieldInput"_s},
        {u"slider"_s, u"SliderFieldInput"_s},
        {u"checkbox"_s, u"BooleanFieldInput"_s},
        {u"switchbox"_s, u"BooleanFieldInput"_s},
        {u"toggle"_s, u"BooleanFieldInput"_s},
        {u"date"_s, u"DateTimeFieldInput"_s},
        {u"time"_s, u"DateTimeFieldInput"_s},
        {u"datetime"_s, u"DateTimeFieldInput"_s},
        {u"color"_s, u"ColorFieldInput"_s},
    };
    QString file = files.value(type, u"TextFieldInput"_s);
    // Numbers keep their one-line box on a row of their own.
    if (block && file == u"TextFieldInput"_s && type != u"number"_s && type != u"stepper"_s)
        file = u"TextAreaFieldInput"_s;
    return QUrl(u"qrc:/qt/qml/LanternWise/Templates/inputs/qml/"_s + file + u".qml"_s);
}

int FieldInput::fieldIndex() const {
    const QVariant index = m_field.value(u"index"_s);
    return index.isValid() ? index.toInt() : -1;
}

void FieldInput::setField(const QVariantMap& field) {
    if (field == m_field)
        return;
    const int before = fieldIndex();
    m_field = field;
    const QUrl url = controlUrl(m_field.value(u"type"_s).toString(), m_field.value(u"block"_s).toBool());
    // A field of another kind needs another control.
    if (url != m_url && (m_item || m_incubator))
        clear();
    m_url = url;
    if (m_item && fieldIndex() != before)
        m_item->setProperty("fieldIndex", fieldIndex());
    Q_EMIT fieldChanged();
    sizeChanged();
    refreshControl();
}

void FieldInput::setController(QObject* controller) {
    if (m_controller == controller)
        return;
    m_controller = controller;
    if (m_item)
        m_item->setProperty("page", QVariant::fromValue(controller));
    Q_EMIT controllerChanged();
}

void FieldInput::setPreview(bool preview) {
    if (m_preview == preview)
        return;
    m_preview = preview;
    if (m_item)
        m_item->setProperty("preview", preview);
    Q_EMIT previewChanged();
}

void FieldInput::setWindowWidth(qreal width) {
    if (qFuzzyCompare(m_windowWidth, width))
        return;
    m_windowWidth = width;
    if (m_item)
        m_item->setProperty("windowWidth", width);
    Q_EMIT windowWidthChanged();
    sizeChanged();
}

qreal FieldInput::controlWidth() const {
    if (m_item)
        return m_item->implicitWidth();
    if (m_madeWidth >= 0)
        return m_madeWidth;
    return m_field.value(u"block"_s).toBool() ? m_windowWidth : kStandInWidth;
}

qreal FieldInput::controlHeight() const {
    if (m_item)
        return m_item->implicitHeight();
    if (m_madeHeight >= 0)
        return m_madeHeight;
    return m_field.value(u"block"_s).toBool() ? kStandInBlockHeight : kStandInHeight;
}

void FieldInput::componentComplete() {
    QQuickItem::componentComplete();
    m_proximity->componentComplete();
    sizeChanged();
    refreshControl();
}

void FieldInput::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_item && newGeometry.size() != oldGeometry.size())
        m_item->setSize(newGeometry.size());
}

void FieldInput::refreshControl() {
    if (!isComponentComplete())
        return;
    // A place out of the window is a row on its way out: a new body's fields reach the rows
    // it replaces before they are deleted, and their places make nothing for them.
    const bool wanted = window() && fieldIndex() >= 0 && (m_proximity->near() || m_held || hasActiveFocus());
    if (!wanted) {
        clear();
        return;
    }
    if (m_item)
        return;
    // Only what shows is made before the frame; the rest near it in the frames' spare time.
    const bool now = m_proximity->inView() || m_held;
    if (m_incubator) {
        if (now && m_incubator->isLoading())
            m_incubator->forceCompletion();
        return;
    }
    make(now);
}

void FieldInput::make(bool now) {
    QQmlEngine* engine = qmlEngine(this);
    if (!engine)
        return;
    QQmlComponent* component = ControlComponents::of(engine, m_url);
    if (!component->isReady()) {
        kFieldInputLog.warning(u"The control of a field could not be made"_s,
                               fieldControlErrors(component->errors()));
        return;
    }
    m_incubator =
        std::make_unique<Incubator>(this, now ? QQmlIncubator::Synchronous : QQmlIncubator::Asynchronous);
    QQmlContext* context = qmlContext(this);
    component->create(*m_incubator, context ? context : engine->rootContext());
}

void FieldInput::prepare(QObject* object) {
    // Before the control's bindings first run: it is in its place, of its place's size, and
    // bound to its field at once.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    object->setParent(this);
    if (auto* control = qobject_cast<QQuickItem*>(object)) {
        m_making = control;
        control->setParentItem(this);
        control->setSize(size());
    }
    object->setProperty("page", QVariant::fromValue(m_controller.data()));
    object->setProperty("fieldIndex", fieldIndex());
    object->setProperty("preview", m_preview);
    object->setProperty("windowWidth", m_windowWidth);
}

void FieldInput::made() {
    if (m_incubator->isError()) {
        kFieldInputLog.warning(u"The control of a field could not be made"_s,
                               fieldControlErrors(m_incubator->errors()));
        return;
    }
    auto* control = qobject_cast<QQuickItem*>(m_incubator->object());
    if (!control) {
        delete m_incubator->object();
        return;
    }
    m_item = control;
    m_making = nullptr;
    connect(control, &QQuickItem::implicitWidthChanged, this, &FieldInput::sizeChanged);
    connect(control, &QQuickItem::implicitHeightChanged, this, &FieldInput::sizeChanged);
    sizeChanged();
    Q_EMIT itemChanged();
    // A made control is its own Tab stop; the place that has the keys cannot stop being one.
    if (!window() || window()->activeFocusItem() != this)
        setActiveFocusOnTab(false);
}

void FieldInput::clear() {
    if (m_incubator) {
        // A control still being made goes later, as the incubator drops it: out of sight now.
        if (m_incubator->isLoading() && m_making) {
            m_making->setParentItem(nullptr);
            m_making->setVisible(false);
        }
        m_incubator->clear();
        m_incubator.reset();
    }
    if (!m_item)
        return;
    QQuickItem* control = m_item;
    m_item = nullptr;
    m_madeWidth = control->implicitWidth();
    m_madeHeight = control->implicitHeight();
    control->disconnect(this);
    control->setParentItem(nullptr);
    control->setVisible(false);
    control->deleteLater();
    Q_EMIT itemChanged();
    sizeChanged();
    if (!window() || window()->activeFocusItem() != this)
        setActiveFocusOnTab(true);
}

void FieldInput::activeFocusMoved() {
    if (!hasActiveFocus()) {
        m_held = false;
        refreshControl();
        return;
    }
    // The keys went into the control itself.
    if (!window() || window()->activeFocusItem() != this)
        return;
    m_held = true;
    refreshControl();
    if (m_item)
        m_item->forceActiveFocus(Qt::TabFocusReason);
    setActiveFocusOnTab(m_item == nullptr);
}

void FieldInput::sizeChanged() {
    const qreal width = controlWidth();
    const qreal height = controlHeight();
    if (width == m_shownWidth && height == m_shownHeight)
        return;
    m_shownWidth = width;
    m_shownHeight = height;
    setImplicitSize(std::min(width, std::max<qreal>(m_windowWidth, 0)), height);
    Q_EMIT controlSizeChanged();
}

} // namespace lw
