// SPDX-License-Identifier: MIT
#pragma once

#include "app/preferences/InitPreferences.h"
#include "app/preferences/PersistenceService.h"
#include "app/preferences/SettingsEffects.h"
#include "app/preferences/SettingsNotifier.h"
#include "app/settings/LocalDataDeletion.h"
#include "app/settings/SettingsPageContext.h"
#include "app/settings/SettingsPageController.h"
#include "app/settings/SettingsPageServices.h"
#include "i18n/catalogue/TranslationSource.h"
#include "tests/app/FakeLanguageControl.h"
#include "tests/library/LibraryFixture.h"

#include <deque>
#include <stdexcept>

namespace lw::test {

// Puts a settings page controller on top of real preference and library files, with fakes for the
// account, the platform and the dialogs. A test sets the public fields of a fake as its canned
// answers, acts on the page, then reads the counters and argument lists the fake has filled. The
// fake coroutines never suspend, so their results are ready as soon as they are called. The
// fixture at the end wires everything in dependency order and offers lookups into the sections the
// page publishes.
class FakeSettingsAccount final : public SettingsAccount {
  public:
    [[nodiscard]] SyncStatusView syncStatus() const override { return status; }
    [[nodiscard]] std::optional<AccountUser> currentUser() const override { return user; }
    QCoro::Task<> showAuthSheet() override {
        ++authSheets;
        // Left unset, this acts like a sheet closed without signing in: only the counter changes.
        // Nothing else ties user to status.signedIn, so a test that starts signed in has to set
        // both.
        if (signInOnSheet) {
            user = *signInOnSheet;
            status.signedIn = true;
        }
        co_return;
    }
    QCoro::Task<bool> syncNow() override {
        ++syncs;
        // The attempt is counted before the throw, so a crashed sync still shows up in syncs.
        if (syncThrows)
            throw std::runtime_error("sync service crashed");
        co_return syncResult;
    }
    QCoro::Task<qint64> uploadBeforeSignOut() override {
        ++uploadsBeforeSignOut;
        co_return unsentAtSignOut;
    }
    // Only counts: user and status keep their values, so the account still reads as signed in
    // afterwards unless the test clears them.
    QCoro::Task<> signOutNow() override {
        ++signOuts;
        co_return;
    }
    QCoro::Task<> deleteOnlineData(bool account) override {
        onlineDeletes.append(account);
        // The text is both the switch and the message of the failure. The request is recorded
        // first, so a failed deletion still leaves its entry in onlineDeletes.
        if (!onlineError.isEmpty())
            throw std::runtime_error(onlineError.toStdString());
        co_return;
    }
    QCoro::Task<> clearSyncedCacheUnlessSyncing() override {
        ++cacheClears;
        co_return;
    }

    SyncStatusView status;
    std::optional<AccountUser> user;
    std::optional<AccountUser> signInOnSheet;
    bool syncResult = true;
    bool syncThrows = false;
    QString onlineError;
    int authSheets = 0;
    int syncs = 0;
    int signOuts = 0;
    int uploadsBeforeSignOut = 0;
    qint64 unsentAtSignOut = 0;
    int cacheClears = 0;
    QList<bool> onlineDeletes;
};

class FakeSettingsPlatform final : public SettingsPlatform {
  public:
    [[nodiscard]] bool isDesktop() const override { return desktop; }
    [[nodiscard]] bool isApplePlatform() const override { return apple; }
    [[nodiscard]] std::optional<quint32> systemAccentColor() const override { return systemAccent; }
    [[nodiscard]] QString appVersion() const override { return version; }
    // Records the requested state whatever the outcome; autostartWorks = false plays a system that
    // refuses the change.
    QCoro::Task<bool> applyAutostart(bool enable) override {
        autostartCalls.append(enable);
        co_return autostartWorks;
    }
    QCoro::Task<bool> openUrl(QUrl url) override {
        opened.append(url);
        co_return true;
    }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override {
        suggestedNames.append(suggestedName);
        // While savePath is unset the caller gets no path, as if the dialog had been cancelled.
        co_return savePath;
    }

    bool desktop = true;
    bool apple = false;
    std::optional<quint32> systemAccent;
    QString version = QStringLiteral("1.2.3");
    bool autostartWorks = true;
    QList<bool> autostartCalls;
    QList<QUrl> opened;
    std::optional<QString> savePath;
    QStringList suggestedNames;
};

// The view's dialogs, answered from queues.
class FakeSettingsRequests final : public SettingsRequests {
  public:
    QCoro::Task<bool> confirm(QString title, QString message) override {
        confirmations.append({title, message});
        // Answers are used up in order and an empty queue means yes: with {false} queued, the
        // first confirmation is declined and the second accepted.
        const bool answer = confirmAnswers.empty() ? true : confirmAnswers.front();
        // Checked again because pop_front on an empty deque is undefined behaviour.
        if (!confirmAnswers.empty())
            confirmAnswers.pop_front();
        co_return answer;
    }
    QCoro::Task<bool> openSampleLibrary() override {
        ++sampleLibraries;
        co_return samplesAdded;
    }
    QCoro::Task<std::optional<DeleteDataAction>> chooseDeleteData(bool hasUser) override {
        deleteChoices.append(hasUser);
        // Not consumed, unlike the confirm answers: each call gets the same choice until the test
        // changes it, and none while it is unset.
        co_return deleteChoice;
    }

    std::deque<bool> confirmAnswers;
    QList<QPair<QString, QString>> confirmations;
    int sampleLibraries = 0;
    bool samplesAdded = false;
    std::optional<DeleteDataAction> deleteChoice;
    QList<bool> deleteChoices;
};

class RecordingSettingsEffects final : public SettingsEffects {
  public:
    // The callback is ignored and never called, and success is reported for whatever text comes
    // in.
    QCoro::Task<bool> applyHotkeySetting(QString text, std::function<bool()>) override {
        hotkeys.append(text);
        co_return true;
    }
    QStringList hotkeys;
};

// A real settings holder over a preference file, a real library file, and the fakes.
struct SettingsPageFixture {
    // Declaration order matters: members are destroyed in reverse, so the page goes first, then
    // the context, while the fakes, the settings and the library they were built on still exist.
    LibraryFixture library;
    FakeLanguageControl language;
    RecordingSettingsEffects effects;
    std::unique_ptr<PersistenceService> persistence;
    std::unique_ptr<SettingsNotifier> settings;
    FakeSettingsAccount account;
    FakeSettingsPlatform platform;
    FakeSettingsRequests requests;
    std::unique_ptr<LocalDataDeletion> localData;
    ResourceTranslationSource files;
    std::unique_ptr<SettingsPageContext> context;
    std::unique_ptr<SettingsPageController> page;

    SettingsPageFixture() {
        const QString dir = library.state.dir.path();
        // A constructor cannot co_await, so awaitTask runs the loading to its end here. Both files
        // lie in the library fixture's own directory, next to the rest of its state.
        persistence = awaitTask(
            initPreferences(language, {dir + QStringLiteral("/p.json"), dir + QStringLiteral("/id")}));
        settings = std::make_unique<SettingsNotifier>(*persistence, effects);
        // Takes two preference objects, the persistence service made above and the library
        // fixture's own, so persistence must already be set.
        localData = std::make_unique<LocalDataDeletion>(*library.state.db, *persistence,
                                                        library.state.preferences, account);
        // Dereferences settings and localData, so both must exist by now. The braces
        // list-initialise the context, which make_unique cannot do.
        context.reset(new SettingsPageContext{*settings, account, platform, library.messages, *localData,
                                              library.translations, files});
        page = std::make_unique<SettingsPageController>(*context);
        // Passes the address of a member, so the fixture has to stay where it was built.
        page->setRequests(&requests);
    }

    [[nodiscard]] QString deviceId() const { return persistence->getOrCreateDeviceId(); }

    // Row keys of one section, or the section keys when `sectionKey` is empty.
    [[nodiscard]] QStringList keys(const QString& sectionKey = {}) const {
        // An unknown section key gives an empty list, just like a section without rows.
        QStringList out;
        for (const QVariant& s : page->sections()) {
            const QVariantMap section = s.toMap();
            if (sectionKey.isEmpty()) {
                out.append(section.value(QStringLiteral("key")).toString());
            } else if (section.value(QStringLiteral("key")).toString() == sectionKey) {
                for (const QVariant& r : section.value(QStringLiteral("rows")).toList())
                    out.append(r.toMap().value(QStringLiteral("key")).toString());
            }
        }
        return out;
    }

    // Searches the sections in order and returns the first match, so a key used in two sections
    // yields the earlier row. A missing key gives an empty map.
    [[nodiscard]] QVariantMap row(const QString& key) const {
        for (const QVariant& s : page->sections())
            for (const QVariant& r : s.toMap().value(QStringLiteral("rows")).toList())
                if (r.toMap().value(QStringLiteral("key")).toString() == key)
                    return r.toMap();
        return {};
    }
    [[nodiscard]] QString subtitle(const QString& key) const {
        // Empty both for a missing row and for a row without a subtitle; a test that must tell
        // them apart should check row() first.
        return row(key).value(QStringLiteral("subtitle")).toString();
    }
};

} // namespace lw::test
