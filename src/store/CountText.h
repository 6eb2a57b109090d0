// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

namespace store {

// The caption of the entry-count label: "haseł: " and the count with a blank in front of the
// digits where a sign would go, so two blanks stand after the colon ("haseł:  12").
QString entryCountText(int count);

} // namespace store
