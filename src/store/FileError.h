// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

#include <cstdint>

namespace store {

// Error numbers of failed file operations are errno values. On Windows, whose calls report
// Windows error codes instead, a code with an errno of the same meaning becomes that errno;
// any other code is kept as its negative.

// The reason for a failed file operation in Polish, from its error number.
QString polishReason(int errorNumber);

// The error number for a Windows error code (GetLastError), as described above.
int errorNumberOfWindowsCode(std::uint32_t code);

// Clears the system's record of the last error before a file operation; lastFileError() reads
// it after the operation failed (errno; on Windows the thread's last error, translated).
void clearFileError();
int lastFileError();

} // namespace store
