// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/CategoriesProvider.h"
#include "data/state/PromptsProvider.h"
#include "engine/ServiceRegistry.h"
#include "templatepages/PromptEditorServices.h"
#include "templatepages/SendPageServices.h"
#include "tests/data/state/StateFixture.h"
#include "tests/templates/FakeDelivery.h"
#include "tests/templates/FakeRememberedInputsStore.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace lw::test {

// A real library file with the two holders, and the send page's services around them with
// the recording stand-ins for the open command and the browser. The clipboard is a recording one
// unless the test hands the real one in.
struct SendPageFixture {
    StateFixture f;
    std::unique_ptr<CategoriesProvider> categories;
    std::unique_ptr<PromptsProvider> prompts;
    std::unique_ptr<PromptEditorServices> library;
    FakeRememberedInputsStore inputs;
    FakePlatform platform;
    FakeOpenCommand openCommand;
    FakeLauncher launcher;
    FakeClipboard recordingClipboard;
    QStringList aiEngines{QStringLiteral("ChatGPT"), QStringLiteral("Perplexity")};
    bool rememberInputs = true;
    // How many actions are running with the window kept from hiding (the input pickers).
    int windowHolds = 0;
    std::unique_ptr<SendPageServices> services;

    static inline const QString kDevice = QStringLiteral("device-1");

    explicit SendPageFixture(PromptClipboard* clipboard = nullptr) {
        f.insertCategory<PromptCategoriesLocalCompanion>(QStringLiteral("c1"), kDevice, 0);
        categories = std::make_unique<CategoriesProvider>(f.preferences, *f.db, *f.service, f.catalog);
        prompts = std::make_unique<PromptsProvider>(f.preferences, *f.db, *f.service, f.catalog);
        library =
            std::make_unique<PromptEditorServices>(*categories, *prompts, [] { return PromptSaveOptions{}; });
        SendPageSettings settings{
            [this] { return aiEngines; }, [this] { return rememberInputs; },
            [this](const QString& name, bool enabled) {
                aiEngines.removeAll(name);
                if (enabled)
                    aiEngines.append(name);
            },
            [this](std::function<QCoro::Task<>()> action) { return holdWindowWhile(std::move(action)); }};
        services =
            std::make_unique<SendPageServices>(*library, inputs, clipboard ? *clipboard : recordingClipboard,
                                               launcher, openCommand, platform, std::move(settings));
        // The pages QML makes find them in the application object's registry.
        QObject& scope = *QCoreApplication::instance();
        ServiceRegistry::provide(scope, library.get());
        ServiceRegistry::provide(scope, services.get());
        waitLoaded();
    }
    // A Quick Test's setup object goes after the application object, and its registry with
    // it; a fixture made to replace this one has put its own there already.
    ~SendPageFixture() {
        QObject* scope = QCoreApplication::instance();
        if (scope && ServiceRegistry::find<PromptEditorServices>(scope) == library.get())
            ServiceRegistry::provide<PromptEditorServices>(*scope, nullptr);
        if (scope && ServiceRegistry::find<SendPageServices>(scope) == services.get())
            ServiceRegistry::provide<SendPageServices>(*scope, nullptr);
    }
    SendPageFixture(const SendPageFixture&) = delete;
    SendPageFixture& operator=(const SendPageFixture&) = delete;

    QCoro::Task<> holdWindowWhile(std::function<QCoro::Task<>()> action) {
        ++windowHolds;
        co_await action();
        --windowHolds;
    }

    void waitLoaded() { QTRY_VERIFY(categories->state().loaded && prompts->state().loaded); }

    // A prompt with the given text; the holders publish it before this returns.
    void addPrompt(const QString& id, const QString& text, double order, bool trashed = false,
                   const QString& title = {}) {
        PromptEntriesLocalCompanion c;
        c.id = id;
        c.userId = kDevice;
        c.originId = id;
        c.categoryId = QStringLiteral("c1");
        c.title = title.isEmpty() ? QStringLiteral("Title ") + id : title;
        c.prompt = text;
        c.createdAt = StateFixture::at(QStringLiteral("2024-03-01T08:00:00Z"));
        c.updatedAt = StateFixture::at(QStringLiteral("2024-03-01T08:00:00Z"));
        if (trashed)
            c.deletedAt = StateFixture::at(QStringLiteral("2024-03-02T08:00:00Z"));
        c.sortOrder = order;
        awaitTask(f.db->insert(c));
        QTRY_VERIFY(hasPrompt(id));
    }

    [[nodiscard]] bool hasPrompt(const QString& id) const {
        for (const PromptEntry& p : prompts->state().prompts) {
            if (p.id == id)
                return true;
        }
        return false;
    }
};

} // namespace lw::test
