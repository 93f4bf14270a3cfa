// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/SamplePrompt.h"

#include <QList>
#include <QString>

namespace lw {

// One category of the sample catalogue, in the current interface language.
struct SampleCategory {
    // "sample:" + category key.
    QString id;
    QString name;
    qint64 icon = 0;
    // 24-bit RGB.
    qint64 color = 0;
    QList<SamplePrompt> prompts;

    friend bool operator==(const SampleCategory&, const SampleCategory&) = default;
};

} // namespace lw
