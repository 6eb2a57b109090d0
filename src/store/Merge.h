// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/CodePage.h"
#include "store/EntryTables.h"
#include "store/RecordFile.h"

#include <optional>

namespace store {

// What merging another database file into the tables gives: every entry whose headword is
// not in use and every author not yet known are appended, in the file's order; names are
// matched exactly, and a name the file holds twice is taken once. All or nothing: a file
// with text the database cannot carry, or one that would not fit, changes nothing.
struct MergeResult {
    EntryTables tables;
    // Text that cannot be stored, and the line of the record that holds it.
    std::optional<TextProblem> badText;
    int badLine = 0;
    // How many entries and authors the tables would need beyond their capacity.
    int entriesOver = 0;
    int authorsOver = 0;

    bool ok() const { return !badText && entriesOver == 0 && authorsOver == 0; }
};

MergeResult mergeRecords(const EntryTables& current, const RecordList& file);

} // namespace store
