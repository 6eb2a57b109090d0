// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/EntryTables.h"
#include "store/RecordFile.h"
#include "store/StoreError.h"

#include <optional>

namespace store {

// Why a merge was refused: the tables would need more entries, or more authors, than they
// hold. It stopped at the first record that did not fit.
enum class MergeOver { Entries, Authors };

// The merge fed one record at a time, as the file is read; it stops taking records at the
// first that makes it fail, so a file far too large costs no more than one that just fails.
class Merger {
public:
    explicit Merger(const EntryTables& current);

    // False once the merge has failed; later records are then not looked at.
    [[nodiscard]] bool add(const Record& record);
    // The merged tables, or why the merge was refused (the current tables are left as they
    // are).
    Result<EntryTables, MergeOver> finish();

private:
    EntryTables m_tables;
    std::optional<MergeOver> m_over;
};

// What merging another database file into the tables gives: every entry whose headword is
// not in use and every author not yet known are appended, in the file's order; names are
// matched exactly, and a name the file holds twice is taken once. All or nothing: a file that
// would not fit changes nothing.
[[nodiscard]] Result<EntryTables, MergeOver> mergeRecords(const EntryTables& current,
                                                          const RecordList& file);

} // namespace store
