// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

namespace lw {

struct UploadQueueStats {
    qint64 count = 0;
    qint64 size = 0; // bytes of the queued entries' data

    friend bool operator==(const UploadQueueStats&, const UploadQueueStats&) = default;
};

} // namespace lw
