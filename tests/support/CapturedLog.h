// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/Logger.h"

#include <QStringList>

#include <algorithm>

namespace lw::test {

// Every record published to the log root while it lives, formatted as it would be printed.
struct CapturedLog {
    QStringList lines;
    CapturedLog() {
        LogRoot::setThreshold(LogLevel::All);
        LogRoot::setSink([this](const LogRecord& record) { lines.append(formatLogRecord(record)); });
    }
    ~CapturedLog() { LogRoot::setSink(printLogRecord); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    [[nodiscard]] QString all() const { return lines.join(u'\n'); }
    [[nodiscard]] bool contains(const QString& text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(text); });
    }
};

} // namespace lw::test
