// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/EntryTables.h"
#include "store/RecordFile.h"

#include <optional>

namespace store {

// What merging another database file into the tables gives: every entry whose headword is
// not in use and every author not yet known are appended, in the file's order; names are
// matched exactly, and a name the file holds twice is taken once. All or nothing: a file that
// would not fit changes nothing.
struct MergeResult {
    EntryTables tables;
    // The merge would need more entries or authors than the tables hold; it stopped at the
    // first record that did not fit.
    bool entriesOver = false;
    bool authorsOver = false;

    bool ok() const { return !entriesOver && !authorsOver; }
};

// The merge fed one record at a time, as the file is read; it stops taking records at the
// first that makes it fail, so a file far too large costs no more than one that just fails.
class Merger {
public:
    explicit Merger(const EntryTables& current);

    // False once the merge has failed; later records are then not looked at.
    [[nodiscard]] bool add(const Record& record);
    // The result; on failure the tables are the current ones, unchanged.
    MergeResult& finish();

private:
    const EntryTables& m_current;
    MergeResult m_result;
};

[[nodiscard]] MergeResult mergeRecords(const EntryTables& current, const RecordList& file);

} // namespace store
