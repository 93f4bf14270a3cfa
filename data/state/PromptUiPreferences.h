// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lw {

class StatePreferences;
class RememberedInputsStore;

// The preferences that follow the prompt list: the collapsed prompt ids and the
// remembered send-page inputs ("prompt_inputs_" + prompt id).
namespace promptui {

inline const QString collapsedPromptIdsKey = QStringLiteral("collapsed_prompt_ids");

// The stored ids, each once, in stored order; none stored reads as empty.
[[nodiscard]] QStringList readCollapsedPromptIds(const StatePreferences& preferences);
QCoro::Task<> saveCollapsedPromptIds(StatePreferences& preferences, QStringList ids);

// Starts every removal at once and completes when all have finished; the first failure
// is thrown after all of them ended.
QCoro::Task<> removePreferenceKeys(RememberedInputsStore& store, QStringList keys);

// Removes the remembered inputs of the given prompts (empty ids ignored).
QCoro::Task<> removeRememberedInputs(StatePreferences& preferences, QSet<QString> ids);
// The prompts that have remembered inputs.
[[nodiscard]] QSet<QString> rememberedInputIds(StatePreferences& preferences);
// Removes the remembered inputs of every prompt not among `keep`.
QCoro::Task<> pruneRememberedInputs(StatePreferences& preferences, QSet<QString> keep);

// Removes "collapsed_prompt_ids" and every remembered input.
QCoro::Task<> clearPromptUiPreferences(StatePreferences& preferences);

} // namespace promptui
} // namespace lw
