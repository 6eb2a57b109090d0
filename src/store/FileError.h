// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <cstdint>

namespace store {

// Error numbers of failed file operations are errno values, each taken right at the call that
// failed, before any other code can change it. On Windows, whose calls report Windows error
// codes instead, a code with an errno of the same meaning becomes that errno; any other code is
// kept as its negative.

// The error number for a Windows error code (GetLastError), as described above.
int errorNumberOfWindowsCode(std::uint32_t code);

#ifdef _WIN32
// The error number of the thread's last Windows error, for the statement right after the call
// that failed.
int lastWindowsError();
#endif

} // namespace store
