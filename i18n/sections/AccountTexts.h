// SPDX-License-Identifier: MIT
#pragma once

#include "i18n/sections/TranslationSection.h"

#include <memory>

namespace lw {

// The status texts of the sync row, chosen from the sync state.
class SyncStatusTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;

    // This class holds no sync state: the caller picks the method that fits, and the text is
    // looked up anew on each call.
    [[nodiscard]] QString notConfigured() const { return text(QStringLiteral("syncStatusNotConfigured")); }
    [[nodiscard]] QString disabled() const { return text(QStringLiteral("syncStatusDisabled")); }
    [[nodiscard]] QString error() const { return text(QStringLiteral("syncStatusError")); }
    [[nodiscard]] QString syncing() const { return text(QStringLiteral("syncStatusSyncing")); }
    [[nodiscard]] QString ready() const { return text(QStringLiteral("syncStatusReady")); }
    // This key does not begin with "syncStatus" like the others here, so a search of the language
    // files for that prefix misses it.
    [[nodiscard]] QString off() const { return text(QStringLiteral("syncOffNotice")); }
};

// The account and sync rows of the settings list and the deletion of data.
class AccountTexts : public TranslationSection {
  public:
    using TranslationSection::TranslationSection;
    // The destructor overrides a virtual one, so deleting the object through a TranslationSection
    // pointer also frees m_syncStatus.
    ~AccountTexts() override;

    [[nodiscard]] const SyncStatusTexts& syncStatus() const;

    [[nodiscard]] QString localUser() const { return text(QStringLiteral("accountLocalUser")); }
    [[nodiscard]] QString thisDeviceOnly() const { return text(QStringLiteral("accountThisDeviceOnly")); }
    [[nodiscard]] QString signIn() const { return text(QStringLiteral("accountSignInTitle")); }
    [[nodiscard]] QString signOut() const { return text(QStringLiteral("accountSignOut")); }
    [[nodiscard]] QString signOutConfirm() const { return text(QStringLiteral("accountSignOutConfirm")); }
    [[nodiscard]] QString signedOut() const { return text(QStringLiteral("accountSignedOut")); }
    // The key is shorter than the method's name and has no second "Account", so search the
    // language files for the key as written here.
    [[nodiscard]] QString signedOutAccountDeleted() const {
        return text(QStringLiteral("accountSignedOutDeleted"));
    }
    // The device's clock is far off the server's: "… Check this device's date and time."
    [[nodiscard]] QString clockFarOff() const { return text(QStringLiteral("accountClockFarOff")); }
    // From here to syncFailed() the keys begin with "sync" and not "account", although the methods
    // belong to this class.
    [[nodiscard]] QString syncStatusTitle() const { return text(QStringLiteral("syncStatusTitle")); }
    [[nodiscard]] QString syncNow() const { return text(QStringLiteral("syncNowButton")); }
    [[nodiscard]] QString synced() const { return text(QStringLiteral("syncSucceeded")); }
    [[nodiscard]] QString syncFailed() const { return text(QStringLiteral("syncFailed")); }
    [[nodiscard]] QString deleteAllData() const { return text(QStringLiteral("accountDeleteAllData")); }
    // Takes no argument and so cannot name the account; deleteDataFor() is the wording that does.
    [[nodiscard]] QString deleteDataConfirm() const {
        return text(QStringLiteral("accountDeleteDataConfirm"));
    }
    [[nodiscard]] QString deleteDataWarning() const {
        return text(QStringLiteral("accountDeleteDataWarning"));
    }
    // The wording for deleting the account itself, kept under a key apart from deleteDataWarning()
    // so that the two can warn of different things. deleteAccountFor() is the one that names the
    // account.
    [[nodiscard]] QString deleteAccountWarning() const {
        return text(QStringLiteral("accountDeleteAccountWarning"));
    }
    // The three success texts tell apart local data, all data and the account. The failure texts
    // below are divided into local, online and account, so the two groups do not pair up one to
    // one.
    [[nodiscard]] QString localDataDeleted() const { return text(QStringLiteral("accountLocalDataDeleted")); }
    [[nodiscard]] QString allDataDeleted() const { return text(QStringLiteral("accountAllDataDeleted")); }
    [[nodiscard]] QString accountDeleted() const { return text(QStringLiteral("accountDeleted")); }
    [[nodiscard]] QString deleteLocalFailed() const {
        return text(QStringLiteral("accountDeleteLocalFailed"));
    }
    [[nodiscard]] QString deleteOnlineFailed() const {
        return text(QStringLiteral("accountDeleteOnlineFailed"));
    }
    [[nodiscard]] QString deleteAccountFailed() const {
        return text(QStringLiteral("accountDeleteAccountFailed"));
    }
    // The choice about another account's data left on the device.
    [[nodiscard]] QString importLocalTitle() const { return text(QStringLiteral("syncImportLocalTitle")); }
    [[nodiscard]] QString importLocalBody() const { return text(QStringLiteral("syncImportLocalBody")); }
    [[nodiscard]] QString importLocalFailed() const { return text(QStringLiteral("syncImportLocalFailed")); }
    // Has its own key beside importLocalFailed(), so a failure can say which of the two answers to
    // the choice did not work.
    [[nodiscard]] QString discardLocalFailed() const {
        return text(QStringLiteral("syncDiscardLocalFailed"));
    }
    // The argument's name must match the "{account}" written in every language file, because
    // formatMessage() leaves a placeholder as written when no argument bears its name. Renaming it
    // here means changing all those files.
    [[nodiscard]] QString signOutAccount(const QString& account) const {
        return format(QStringLiteral("accountSignOutAccount"), {{QStringLiteral("account"), account}});
    }
    [[nodiscard]] QString serverNeedsUpdate() const {
        return text(QStringLiteral("accountServerNeedsUpdate"));
    }
    // Shares its single argument, "name", with changeYielded(); the two differ only in the key, so
    // mixing them up would still compile and fill in the name.
    [[nodiscard]] QString changeRefused(const QString& name) const {
        return format(QStringLiteral("accountChangeRefused"), {{QStringLiteral("name"), name}});
    }
    [[nodiscard]] QString changeYielded(const QString& name) const {
        return format(QStringLiteral("accountChangeYielded"), {{QStringLiteral("name"), name}});
    }
    // "{count} changes have not reached the account yet. …"
    [[nodiscard]] QString signOutUnsent(qint64 count) const {
        // Uses plural() and not format() because the wording depends on the number: under the
        // English rules 1 selects `one` and 5 selects `other`, while 0 takes the message's zero
        // wording if it has one. No argument besides the count is passed, so the text can name
        // nothing else.
        return plural(QStringLiteral("accountSignOutUnsent"), count);
    }
    [[nodiscard]] QString deleteDataFor(const QString& account) const {
        return format(QStringLiteral("accountDeleteDataFor"), {{QStringLiteral("account"), account}});
    }
    // Takes the same argument as deleteDataFor() but reads another key; the caller must choose by
    // whether the account itself goes or only its data.
    [[nodiscard]] QString deleteAccountFor(const QString& account) const {
        return format(QStringLiteral("accountDeleteAccountFor"), {{QStringLiteral("account"), account}});
    }

  private:
    // Mutable so that the const syncStatus() may set it. As a unique_ptr it is the sole owner of
    // the status texts, and it also makes this class impossible to copy.
    mutable std::unique_ptr<SyncStatusTexts> m_syncStatus;
};

} // namespace lw
