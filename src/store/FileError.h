// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

namespace store {

// The reason for a failed file operation in Polish, from the system's error number.
QString polishReason(int errorNumber);

} // namespace store
