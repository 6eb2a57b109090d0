// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/StoreError.h"

#include <QFile>
#include <QString>

#include <optional>

namespace store {

// Opens a file for reading only when it is a regular file once links are followed. The type is
// checked on the opened descriptor, and the open itself never waits: a FIFO, a device, a socket
// or a folder is turned away at once, with what it is. The file is open on its own handle, which
// readToEnd (Durable.h) reads.
[[nodiscard]] std::optional<FileFault> openRegularFile(const QString& path, QFile& file);

// What stands at path when something stands there that is not a regular file once links are
// followed; nothing when it is a regular file or nothing is there. Looks without opening it, so
// a FIFO or a device is never waited on or touched.
[[nodiscard]] std::optional<FileType> notRegularFile(const QString& path);

#ifdef Q_OS_WIN
// Opens whatever file stands at path for reading, on a handle of its own as above.
[[nodiscard]] std::optional<FileFault> openFileForReading(const QString& path, QFile& file);
#endif

} // namespace store
