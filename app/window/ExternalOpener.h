// SPDX-License-Identifier: MIT
#pragma once

#include "app/window/WindowWatcher.h"
#include "templates/UrlLauncher.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>
#include <type_traits>

namespace lw {

class MethodChannel;

// The one way to start an action that hands the keyboard focus to another window: a web
// page in the browser (the about page's links, an AI service's page), the runner's save
// and open panels, and any other window the user works in before coming back. Each runs
// inside the window watcher's withAutoHideSuppressed, so the docked window does not hide
// while the other window has the focus (and for 600 ms after). QML reaches it through
// the shell's openUrl, the send page as its URL launcher, the library pages through
// showSavePanel / showOpenPanel.
class ExternalOpener final : public QObject, public UrlLauncher {
    Q_OBJECT

  public:
    // `channel` is the app's end of the runner's native channel (null: no file panels).
    ExternalOpener(WindowWatcher& watcher, MethodChannel* channel, QObject* parent = nullptr);

    // Opens the address the desktop's default way (the browser for web pages) through xdg-open,
    // waiting for its exit status; false when nothing could open it or xdg-open failed. Without
    // xdg-open, the platform's desktop services, which only tell whether they could start.
    QCoro::Task<bool> openUrl(QString address);
    QCoro::Task<bool> openExternal(const QString& address) override { return openUrl(address); }
    // For views: opens without waiting; a refusal or failure is logged.
    void openUrlDetached(const QString& address);

    // The address as the log may name it: where it leads, without its query, fragment and
    // user part (a service's address carries the composed prompt in its query).
    [[nodiscard]] static QString loggedAddress(const QString& address);

    // The runner's save and open panels with their arguments (suggestedName,
    // confirmButtonText, directoryPath, allowedExtensions); the chosen path, or none
    // when the user cancelled.
    QCoro::Task<std::optional<QString>> showSavePanel(QVariantMap arguments);
    QCoro::Task<std::optional<QString>> showOpenPanel(QVariantMap arguments);

    // Any other action (returning a QCoro::Task) that brings another window forward.
    template <typename Action> auto run(Action action) -> std::invoke_result_t<Action> {
        return m_watcher.withAutoHideSuppressed(std::move(action));
    }

  private:
    QCoro::Task<std::optional<QString>> choosePath(QString method, QVariantMap arguments);

    WindowWatcher& m_watcher;
    MethodChannel* m_channel;
};

} // namespace lw
