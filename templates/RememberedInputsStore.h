// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <optional>

namespace lw {

// The part of the preference store that remembered inputs use: string values under string keys.
// The application implements it over its preference service; writes and removals report failure
// by throwing from the awaited task.
class RememberedInputsStore {
  public:
    RememberedInputsStore() = default;
    RememberedInputsStore(const RememberedInputsStore&) = delete;
    RememberedInputsStore& operator=(const RememberedInputsStore&) = delete;
    virtual ~RememberedInputsStore() = default;

    // The string stored under the key; none when there is none or it is not a string.
    [[nodiscard]] virtual std::optional<QString> readString(const QString& key) const = 0;
    virtual QCoro::Task<> writeString(const QString& key, const QString& value) = 0;
    virtual QCoro::Task<> remove(const QString& key) = 0;
    // Every key in the store.
    [[nodiscard]] virtual QStringList keys() const = 0;
};

} // namespace lw
