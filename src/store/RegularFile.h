// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QFile>
#include <QString>

#include <optional>

namespace store {

// Opens a file for reading only when it is a regular file once links are followed. The type is
// checked on the opened descriptor, and the open itself never waits: a FIFO, a device, a socket
// or a folder is turned away at once, with the reason in Polish.
std::optional<QString> openRegularFile(const QString& path, QFile& file);

// What stands at path, in Polish as above, when something stands there that is not a regular
// file once links are followed; nothing when it is a regular file or nothing is there. Looks
// without opening it, so a FIFO or a device is never waited on or touched.
std::optional<QString> notRegularFile(const QString& path);

} // namespace store
