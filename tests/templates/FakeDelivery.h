// SPDX-License-Identifier: MIT
#pragma once

#include "templates/HostPlatform.h"
#include "templates/OpenCommandRunner.h"
#include "templates/PromptClipboard.h"
#include "templates/UrlLauncher.h"

#include <QStringList>

#include <optional>
#include <stdexcept>

namespace lw::test {

// Recording stand-ins for what delivery hands a prompt to: the platform, the open command,
// the browser launcher and the clipboard; each can be told to fail.
class FakePlatform : public HostPlatform {
  public:
    bool mac = false;
    [[nodiscard]] bool isMacOS() const override { return mac; }
};

class FakeOpenCommand : public OpenCommandRunner {
  public:
    QList<QStringList> calls;
    bool byNameWorks = false;
    bool byAddressWorks = false;
    QCoro::Task<bool> runOpenCommand(const QStringList& arguments) override {
        calls.append(arguments);
        co_return arguments.first() == u"-a" ? byNameWorks : byAddressWorks;
    }
};

class FakeLauncher : public UrlLauncher {
  public:
    QStringList opened;
    bool works = true;
    QCoro::Task<bool> openExternal(const QString& address) override {
        opened.append(address);
        co_return works;
    }
};

class FakeClipboard : public PromptClipboard {
  public:
    std::optional<QString> text;
    bool throws = false;
    QCoro::Task<> setText(const QString& t) override {
        if (throws)
            throw std::runtime_error("clipboard busy");
        text = t;
        co_return;
    }
};

} // namespace lw::test
