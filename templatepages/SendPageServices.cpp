// SPDX-License-Identifier: MIT
#include "templatepages/SendPageServices.h"

namespace lw {

// Gives the send page its access to the application's collaborators and settings. The
// collaborators are held by pointer and not owned, so they must outlive this object. Each settings
// callback may be empty: then there are no engines, inputs are remembered, a write is ignored and
// an action runs directly.
SendPageServices::SendPageServices(PromptEditorServices& library, RememberedInputsStore& inputs,
                                   PromptClipboard& clipboard, UrlLauncher& urlLauncher,
                                   OpenCommandRunner& openCommand, const HostPlatform& platform,
                                   SendPageSettings settings, QObject* parent)
    : QObject(parent), m_library(&library), m_inputs(&inputs), m_clipboard(&clipboard),
      m_urlLauncher(&urlLauncher), m_openCommand(&openCommand), m_platform(&platform),
      m_settings(std::move(settings)) {}

SendPageServices::~SendPageServices() = default;

QStringList SendPageServices::aiEngines() const {
    // Asked anew on each call and not cached, so a changed setting shows at the next read.
    return m_settings.aiEngines ? m_settings.aiEngines() : QStringList();
}

bool SendPageServices::rememberInputs() const {
    return m_settings.rememberInputs ? m_settings.rememberInputs() : true;
}

void SendPageServices::setAiEngineEnabled(const QString& name, bool enabled) {
    if (m_settings.setAiEngineEnabled)
        m_settings.setAiEngineEnabled(name, enabled);
}

QCoro::Task<> SendPageServices::withAutoHideSuppressed(std::function<QCoro::Task<>()> action) const {
    if (m_settings.withAutoHideSuppressed)
        return m_settings.withAutoHideSuppressed(std::move(action));
    return action();
}

} // namespace lw
