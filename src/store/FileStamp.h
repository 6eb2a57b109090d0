// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

namespace store {

// What tells one state of a file from another without reading it: whether it is there, which
// file it is (a save puts a new file in place), its size and the times of its last change.
// Two stamps differ whenever the file was replaced or written in between.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileStamp&) const = default;

    static FileStamp of(const QString& path);
};

} // namespace store
