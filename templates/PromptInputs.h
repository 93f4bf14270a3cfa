// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lw {

class RememberedInputsStore;

// The stored form of a prompt's remembered inputs: under "prompt_inputs_" + id, the compact JSON
// {"hash": SHA-256 of the prompt text, "values": [raw value of every field, in order]}.
class PromptInputs {
  public:
    PromptInputs() = delete;

    [[nodiscard]] static QString promptInputsKey(const QString& id);
    // SHA-256 of the UTF-8 text as 64 lower-case hexadecimal digits.
    [[nodiscard]] static QString promptTextDigest(const QString& text);
    // None when nothing is stored, the entry does not decode or belongs to another prompt text.
    [[nodiscard]] static std::optional<QStringList>
    loadPromptInputs(const RememberedInputsStore& store, const QString& id, const QString& promptText);
    // Writes the entry, or removes it when there are no values. Nothing for an empty id.
    static QCoro::Task<> storePromptInputs(RememberedInputsStore& store, const QString& id,
                                           const QString& promptText, const QStringList& values);
    static QCoro::Task<> removePromptInputs(RememberedInputsStore& store, const QString& id);
    // Every stored key of remembered inputs with a non-empty id, limited to ids passing the filter.
    [[nodiscard]] static QStringList
    promptInputKeys(const RememberedInputsStore& store,
                    const std::function<bool(const QString& id)>& filter = {});
};

} // namespace lw
