// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

class Program;

namespace editing {

// Hasło, Usuń: deletes the entry whose headword is the main list's current item, after
// asking. Speaks through message boxes only; the main window stays enabled.
void deleteChosenEntry(Program& program);

} // namespace editing
