// SPDX-License-Identifier: MIT
#include "data/state/PromptUiPreferences.h"

#include "data/state/StatePreferences.h"
#include "templates/PromptInputs.h"
#include "templates/RememberedInputsStore.h"

#include <exception>
#include <vector>

namespace lw::promptui {

namespace {

// Reads, saves and clears the interface state stored per prompt. The collapsed ids are one list
// under one key, read and written whole, while remembered inputs have a key per prompt. Removing
// inputs therefore takes two steps: promptInputKeys picks the keys whose prompt id passes a
// predicate, then removePreferenceKeys removes them together.
std::function<bool(const QString&)> inSet(QSet<QString> ids) {
    return [ids = std::move(ids)](const QString& id) { return ids.contains(id); };
}

std::function<bool(const QString&)> notInSet(QSet<QString> ids) {
    return [ids = std::move(ids)](const QString& id) { return !ids.contains(id); };
}

QCoro::Task<> awaitCatching(QCoro::Task<> task, std::exception_ptr* error) {
    try {
        co_await std::move(task);
    } catch (...) {
        // Later failures are dropped, so the caller rethrows the first. `error` must outlive the
        // task.
        if (!*error)
            *error = std::current_exception();
    }
}

} // namespace

QStringList readCollapsedPromptIds(const StatePreferences& preferences) {
    const QStringList stored = preferences.readStringList(collapsedPromptIdsKey).value_or(QStringList());
    QStringList ids;
    QSet<QString> seen;
    for (const QString& id : stored) {
        // The set answers the lookups and the list keeps the order: a, b, a reads as a, b.
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

QCoro::Task<> saveCollapsedPromptIds(StatePreferences& preferences, QStringList ids) {
    co_await preferences.writeStringList(collapsedPromptIdsKey, std::move(ids));
}

QCoro::Task<> removePreferenceKeys(RememberedInputsStore& store, QStringList keys) {
    std::exception_ptr error;
    std::vector<QCoro::Task<>> running;
    running.reserve(keys.size());
    // QCoro tasks run as soon as they are called, so every removal is under way before the first
    // await. The wrapper catches failures, so the second loop reaches each task and `error` stays
    // alive until the last has ended.
    for (const QString& key : keys)
        running.push_back(awaitCatching(store.remove(key), &error));
    for (auto& task : running)
        co_await std::move(task);
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> removeRememberedInputs(StatePreferences& preferences, QSet<QString> ids) {
    // Dropped before the emptiness test, so a set holding only the empty id ends without a key
    // scan.
    ids.remove(QString());
    if (ids.isEmpty())
        co_return;
    const QStringList keys = PromptInputs::promptInputKeys(preferences.keyStore(), inSet(std::move(ids)));
    co_await removePreferenceKeys(preferences.keyStore(), keys);
}

QSet<QString> rememberedInputIds(StatePreferences& preferences) {
    QSet<QString> ids;
    // The predicate is used for its side effect: it notes each id and refuses the key, so the
    // returned list is of no use.
    PromptInputs::promptInputKeys(preferences.keyStore(), [&ids](const QString& id) {
        ids.insert(id);
        return false;
    });
    return ids;
}

QCoro::Task<> pruneRememberedInputs(StatePreferences& preferences, QSet<QString> keep) {
    // An empty `keep` lets every id pass, which removes all remembered inputs.
    const QStringList keys = PromptInputs::promptInputKeys(preferences.keyStore(), notInSet(std::move(keep)));
    co_await removePreferenceKeys(preferences.keyStore(), keys);
}

QCoro::Task<> clearPromptUiPreferences(StatePreferences& preferences) {
    // If this removal throws, the remembered inputs are left untouched.
    co_await preferences.keyStore().remove(collapsedPromptIdsKey);
    const QStringList keys = PromptInputs::promptInputKeys(preferences.keyStore());
    co_await removePreferenceKeys(preferences.keyStore(), keys);
}

} // namespace lw::promptui
