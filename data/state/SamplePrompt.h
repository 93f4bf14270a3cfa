// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

// One prompt of the sample catalogue, in the current interface language.
struct SamplePrompt {
    // "sample:" + category key + "." + prompt key.
    QString id;
    QString title;
    QString prompt;

    friend bool operator==(const SamplePrompt&, const SamplePrompt&) = default;
};

} // namespace lw
