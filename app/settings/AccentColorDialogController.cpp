// SPDX-License-Identifier: MIT
#include "app/settings/AccentColorDialogController.h"

#include "app/preferences/SettingsNotifier.h"
#include "app/settings/SettingsPageContext.h"
#include "app/settings/SettingsPageServices.h"
#include "app/settings/SettingsRows.h"
#include "engine/log/Logger.h"
#include "library/UiTask.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Writes each colour choice straight to the settings and lets the picker follow what they hold.
// Choices made in the dialog run as UI tasks through start(). Picks from the picker are counted in
// m_picksInFlight while they are being written, and follow() leaves the picker alone until that
// count is back to zero. open() has to come before cancel(), since it records the colour that
// cancel() writes back.
const Logger kAccentLog{u"SettingsSliverList"_s};

} // namespace

AccentColorDialogController::AccentColorDialogController(SettingsPageContext& context, QObject* parent)
    : QObject(parent), m_context(context), m_picker(new ColorPickerModel(this)) {
    connect(this, &AccentColorDialogController::changed, this, &AccentColorDialogController::follow);
    connect(m_picker, &ColorPickerModel::picked, this,
            [this] { start(storePicked(m_picker->currentColor())); });
    follow();
}

bool AccentColorDialogController::dynamicColor() const {
    return !m_context.settings.state().primaryColor.has_value();
}

quint32 AccentColorDialogController::colorInEffect() const {
    return accentColorInEffect(m_context.settings.state().primaryColor,
                               m_context.platform.systemAccentColor());
}

void AccentColorDialogController::start(QCoro::Task<> task) {
    runUiTask(this, kAccentLog, m_context.messages, std::move(task));
}

void AccentColorDialogController::open() {
    m_restoreColor = m_context.settings.state().primaryColor;
    follow();
}

void AccentColorDialogController::pick(const QColor& color) {
    if (!color.isValid())
        return;
    // The accent is stored opaque: 0x80336699 becomes 0xFF336699. The picker shows it at once,
    // without waiting for the write.
    const quint32 argb = color.rgba() | 0xFF000000u;
    m_picker->showColor(argb);
    start(m_context.settings.setPrimaryColor(argb));
}

QCoro::Task<> AccentColorDialogController::storePicked(quint32 argb) {
    QPointer<AccentColorDialogController> self(this);
    ++m_picksInFlight;
    // Counted down however the write ends; a failed one leaves the picker on the colour
    // still in effect.
    struct Settle {
        QPointer<AccentColorDialogController> dialog;
        ~Settle() {
            // With two picks in flight, the first to end lowers the count to 1 and changes
            // nothing; the second brings it to 0 and the picker catches up. The destructor also
            // runs when the write throws, and the QPointer covers a dialog destroyed meanwhile.
            if (dialog && --dialog->m_picksInFlight == 0)
                dialog->follow();
        }
    } settle{self};
    co_await m_context.settings.setPrimaryColor(argb | 0xFF000000u);
}

void AccentColorDialogController::follow() {
    if (m_picksInFlight == 0)
        m_picker->showColor(colorInEffect());
}

void AccentColorDialogController::toggleDynamic() {
    start(m_context.settings.toggleDynamicColor());
}

void AccentColorDialogController::cancel() {
    start(cancelTask());
}

QCoro::Task<> AccentColorDialogController::cancelTask() {
    // Kept in the coroutine's frame, so a later open() cannot change it during the write. An empty
    // value is a valid one to restore: it brings dynamic colour back.
    const std::optional<quint32> restore = m_restoreColor;
    co_await m_context.settings.setPrimaryColor(restore);
}

} // namespace lw
