// SPDX-License-Identifier: MIT
#pragma once

#include "data/SqlStatement.h"

#include <QList>

#include <functional>

namespace lw {

// The statements of one batch, run in the order added as one unit: all apply or none.
// A companion refused by the integrity check throws while the batch is built, before
// anything runs.
class Batch {
  public:
    template <typename Companion>
    void insert(const Companion& companion, InsertMode mode = InsertMode::Insert) {
        m_statements.append(SqlStatement::insert(companion, mode));
    }

    template <typename Companion> void update(const Filter& filter, const Companion& companion) {
        if (auto statement = SqlStatement::update(filter, companion))
            m_statements.append(std::move(*statement));
    }

    // Room for `count` statements, for a batch whose size is known before it is built.
    void reserve(qsizetype count) { m_statements.reserve(count); }

    [[nodiscard]] const QList<SqlStatement>& statements() const { return m_statements; }

    // Told, on the database's thread, how many statements each step of the run has
    // carried out: for a progress bar over a long batch.
    void followRuns(std::function<void(qsizetype)> ran) { m_ran = std::move(ran); }
    [[nodiscard]] const std::function<void(qsizetype)>& runsFollower() const { return m_ran; }

  private:
    QList<SqlStatement> m_statements;
    std::function<void(qsizetype)> m_ran;
};

} // namespace lw
