// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/Merge.h"

namespace store {

Merger::Merger(const EntryTables& current)
    : m_current(current)
    , m_result{current, false, false} {}

bool Merger::add(const Record& record) {
    if (!m_result.ok()) {
        return false;
    }
    // The texts are taken as the file holds them, as a load of the same file takes them: what
    // a database file can hold, the database can.
    EntryTables& t = m_result.tables;
    // Each comparison meets what this merge appended before it.
    if (record.kind == Record::Kind::Author) {
        if (t.findAuthor(record.name) == 0 && !t.appendAuthor(record.name)) {
            m_result.authorsOver = true;
        }
    } else if (t.findHeadword(record.name) == 0 && !t.appendEntry(record.name, record.text)) {
        m_result.entriesOver = true;
    }
    return m_result.ok();
}

MergeResult& Merger::finish() {
    if (!m_result.ok()) {
        m_result.tables = m_current;
    }
    return m_result;
}

MergeResult mergeRecords(const EntryTables& current, const RecordList& file) {
    Merger merger(current);
    for (const Record& record : file.records) {
        if (!merger.add(record)) {
            break;
        }
    }
    return std::move(merger.finish());
}

} // namespace store
