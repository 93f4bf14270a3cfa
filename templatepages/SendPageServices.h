// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>

namespace lw {

class HostPlatform;
class OpenCommandRunner;
class PromptClipboard;
class PromptEditorServices;
class RememberedInputsStore;
class UrlLauncher;

// The settings the send page reads and the one it writes (the chooser's check boxes).
struct SendPageSettings {
    std::function<QStringList()> aiEngines;
    std::function<bool()> rememberInputs;
    std::function<void(const QString& name, bool enabled)> setAiEngineEnabled;
    // Runs an action while the docked window does not hide on losing the focus (the pickers
    // of the input controls); without one the action just runs.
    std::function<QCoro::Task<>(std::function<QCoro::Task<>()>)> withAutoHideSuppressed;
};

// What the send page needs of the application: the holders (through the editor's
// services), the store of remembered inputs, the clipboard, the URL launcher and the open
// command of delivery, and the settings. The application builds one at start-up with
// the real clipboard and launcher, each running while the window's auto-hide is suppressed.
class SendPageServices : public QObject {
    Q_OBJECT

  public:
    SendPageServices(PromptEditorServices& library, RememberedInputsStore& inputs, PromptClipboard& clipboard,
                     UrlLauncher& urlLauncher, OpenCommandRunner& openCommand, const HostPlatform& platform,
                     SendPageSettings settings, QObject* parent = nullptr);
    ~SendPageServices() override;

    [[nodiscard]] PromptEditorServices& library() const { return *m_library; }
    [[nodiscard]] RememberedInputsStore& inputs() const { return *m_inputs; }
    [[nodiscard]] PromptClipboard& clipboard() const { return *m_clipboard; }
    [[nodiscard]] UrlLauncher& urlLauncher() const { return *m_urlLauncher; }
    [[nodiscard]] OpenCommandRunner& openCommand() const { return *m_openCommand; }
    [[nodiscard]] const HostPlatform& platform() const { return *m_platform; }

    [[nodiscard]] QStringList aiEngines() const;
    [[nodiscard]] bool rememberInputs() const;
    void setAiEngineEnabled(const QString& name, bool enabled);
    [[nodiscard]] QCoro::Task<> withAutoHideSuppressed(std::function<QCoro::Task<>()> action) const;

  Q_SIGNALS:
    // The application calls it when the settings changed.
    void settingsChanged();

  private:
    PromptEditorServices* m_library;
    RememberedInputsStore* m_inputs;
    PromptClipboard* m_clipboard;
    UrlLauncher* m_urlLauncher;
    OpenCommandRunner* m_openCommand;
    const HostPlatform* m_platform;
    SendPageSettings m_settings;
};

} // namespace lw
