// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/CodePage.h"

#include <QString>

namespace model {

// The texts the windows show about the entries, so that they need no header of the store.

// A Polish sentence on why a text cannot go into the database file, e.g. "Znaku „π” (U+03C0,
// pozycja 1) nie można zapisać w bazie haseł: …".
QString describe(const store::TextProblem& problem);

// The caption of the entry-count label: "haseł:  12".
QString entryCountText(int count);

} // namespace model
