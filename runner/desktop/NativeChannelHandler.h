// SPDX-License-Identifier: MIT
#pragma once

#include "engine/channel/MethodCall.h"
#include "engine/platform/FilePanels.h"

#include <QPointer>
#include <QWindow>

namespace lw {

class MethodChannel;
class NativeServices;

// Answers the app's calls on the native channel: every call exactly once, never with an
// error. Method names match exactly (letter case included); an unknown name, or any call
// once the window is gone, answers "not implemented"; missing or mistyped arguments get
// the method's neutral answer.
class NativeChannelHandler {
  public:
    static inline const QString kChannelName = QStringLiteral("lanternwise.bramix/macos");

    NativeChannelHandler(NativeServices& services, QWindow* window)
        : m_services(services), m_window(window) {}

    [[nodiscard]] MethodResult handle(const MethodCall& call);
    void install(MethodChannel& channel);

    // The panel arguments that fit: non-empty texts and a list of texts; the suggested
    // name only for a save panel.
    [[nodiscard]] static FilePanelOptions panelOptions(const QVariant& arguments, bool forSave);

  private:
    NativeServices& m_services;
    QPointer<QWindow> m_window;
};

} // namespace lw
