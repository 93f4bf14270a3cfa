// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QQmlIncubator>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "templatepages/ViewportProximity.h"

#include <memory>

namespace lw {

// A field's place in the template body, which makes the field's control by its kind.
// The control is made while the place is near the visible part of the page, or has the
// keys; elsewhere the place is an empty stand-in of the control's last size (a page of a
// thousand fields makes the few a reader sees). The value lives in the field, so a control
// made again shows it. The stand-in is a Tab stop: the keys reaching it make the control at
// once and pass on to it, so Tab goes through every field in order.
// A page has one of these per field, so a stand-in holds no bindings: its state and sizes
// are worked out here, and the control gets its inputs from here as it is made (the page,
// the field's position, the preview switch and the width of the window), and again
// whenever they change.
class FieldInput : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    // The field's view descriptor: {index, type, block}.
    Q_PROPERTY(QVariantMap field READ field WRITE setField NOTIFY fieldChanged)
    Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool preview READ preview WRITE setPreview NOTIFY previewChanged)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    // -1 while the place is still waiting for its field.
    Q_PROPERTY(int fieldIndex READ fieldIndex NOTIFY fieldChanged)
    // The made control, null while the place stands in for it.
    Q_PROPERTY(QQuickItem* item READ item NOTIFY itemChanged)
    Q_PROPERTY(ViewportProximity* proximity READ proximity CONSTANT)
    // The size of the control, or the stand-in's: the control's last, or a guess before it
    // was ever made. It is also the place's implicit size (the width no wider than the window).
    Q_PROPERTY(qreal controlWidth READ controlWidth NOTIFY controlSizeChanged)
    Q_PROPERTY(qreal controlHeight READ controlHeight NOTIFY controlSizeChanged)

  public:
    explicit FieldInput(QQuickItem* parent = nullptr);
    ~FieldInput() override;

    [[nodiscard]] QVariantMap field() const { return m_field; }
    void setField(const QVariantMap& field);
    [[nodiscard]] QObject* controller() const { return m_controller; }
    void setController(QObject* controller);
    [[nodiscard]] bool preview() const { return m_preview; }
    void setPreview(bool preview);
    [[nodiscard]] qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    [[nodiscard]] int fieldIndex() const;
    [[nodiscard]] QQuickItem* item() const { return m_item; }
    [[nodiscard]] ViewportProximity* proximity() const { return m_proximity; }
    [[nodiscard]] qreal controlWidth() const;
    [[nodiscard]] qreal controlHeight() const;

    // The control's file for a field type (the text control for an unknown one); a text
    // field on a row of its own is a text area, which has a file of its own.
    [[nodiscard]] static QUrl controlUrl(const QString& type, bool block = false);

  Q_SIGNALS:
    void fieldChanged();
    void controllerChanged();
    void previewChanged();
    void windowWidthChanged();
    void itemChanged();
    void controlSizeChanged();

  protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

  private:
    class Incubator;

    // Makes, finishes or drops the control as the place's field, view and keys now ask.
    void refreshControl();
    void make(bool now);
    void prepare(QObject* object);
    void made();
    void clear();
    void activeFocusMoved();
    void sizeChanged();

    QVariantMap m_field;
    QUrl m_url;
    QPointer<QObject> m_controller;
    bool m_preview = false;
    qreal m_windowWidth = 640;
    ViewportProximity* m_proximity = nullptr;
    std::unique_ptr<Incubator> m_incubator;
    QPointer<QQuickItem> m_item;
    // The control the incubator is making, from its first state on.
    QPointer<QQuickItem> m_making;
    // The keys came to the stand-in: the control is made now, not in the background.
    bool m_held = false;
    qreal m_madeWidth = -1;
    qreal m_madeHeight = -1;
    qreal m_shownWidth = -1;
    qreal m_shownHeight = -1;
};

} // namespace lw
