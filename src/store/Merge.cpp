// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/Merge.h"

namespace store {

Merger::Merger(const EntryTables& current)
    : m_tables(current) {}

bool Merger::add(const Record& record) {
    if (m_over) {
        return false;
    }
    // The texts are taken as the file holds them, as a load of the same file takes them: what
    // a database file can hold, the database can.
    EntryTables& t = m_tables;
    // Each comparison meets what this merge appended before it.
    if (record.kind == Record::Kind::Author) {
        if (t.findAuthor(record.name) == 0 && !t.appendAuthor(record.name)) {
            m_over = MergeOver::Authors;
        }
    } else if (t.findHeadword(record.name) == 0 && !t.appendEntry(record.name, record.text)) {
        m_over = MergeOver::Entries;
    }
    return !m_over;
}

Result<EntryTables, MergeOver> Merger::finish() {
    if (m_over) {
        return *m_over;
    }
    return std::move(m_tables);
}

Result<EntryTables, MergeOver> mergeRecords(const EntryTables& current, const RecordList& file) {
    Merger merger(current);
    for (const Record& record : file.records) {
        if (!merger.add(record)) {
            break;
        }
    }
    return merger.finish();
}

} // namespace store
