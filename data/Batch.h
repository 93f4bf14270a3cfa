// SPDX-License-Identifier: MIT
#pragma once

#include "data/SqlStatement.h"

#include <QList>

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

  private:
    QList<SqlStatement> m_statements;
};

} // namespace lw
