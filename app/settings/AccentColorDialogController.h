// SPDX-License-Identifier: MIT
#pragma once

#include "templatepages/inputs/ColorPickerModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lw {

struct SettingsPageContext;

// The accent colour dialog of the settings page: its palette and wheel show the colour in
// effect, each pick is stored at once, "Dynamic color" toggles the system's accent, and
// Cancel puts back the colour the dialog opened with.
class AccentColorDialogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings page's controller makes its dialog's.")
    Q_PROPERTY(lw::ColorPickerModel* picker READ picker CONSTANT)
    Q_PROPERTY(bool dynamicColor READ dynamicColor NOTIFY changed)

  public:
    AccentColorDialogController(SettingsPageContext& context, QObject* parent = nullptr);

    [[nodiscard]] ColorPickerModel* picker() const { return m_picker; }
    [[nodiscard]] bool dynamicColor() const;
    // The colour in effect: the chosen one, else the system's accent, else the default.
    [[nodiscard]] quint32 colorInEffect() const;

    // The dialog opens: the colour Cancel restores is fixed for the dialog's life.
    Q_INVOKABLE void open();
    Q_INVOKABLE void pick(const QColor& color);
    Q_INVOKABLE void toggleDynamic();
    Q_INVOKABLE void cancel();

    // As tasks, awaited by the tests.
    QCoro::Task<> cancelTask();
    // A pick on the picker, stored as the accent colour.
    QCoro::Task<> storePicked(quint32 argb);

  Q_SIGNALS:
    // The settings changed (the page passes its own change on): the picker follows.
    void changed();

  private:
    void start(QCoro::Task<> task);
    // The picker shows the colour in effect, except while its own picks are being stored:
    // a colour published for an earlier pick would pull it back mid-drag.
    void follow();

    SettingsPageContext& m_context;
    ColorPickerModel* m_picker;
    std::optional<quint32> m_restoreColor;
    int m_picksInFlight = 0;
};

} // namespace lw
