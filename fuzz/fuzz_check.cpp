// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// Any bytes as a file given to `korvalen-kvx check`.
#include "tools/kvx/KvxCommands.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const kvx::CheckReport report = kvx::checkContent(file);
    if (report.entries < 0 || report.authors < 0) {
        std::abort();
    }
    return 0;
}
