// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/Merge.h"

namespace store {

Merger::Merger(const EntryTables& current)
    : m_current(current)
    , m_result{current, std::nullopt, 0, false, false} {}

bool Merger::add(const Record& record) {
    if (!m_result.ok()) {
        return false;
    }
    // A record's name stands on its first line, an entry's description on the next.
    if (const auto problem = findUnstorable(record.name)) {
        m_result.badText = problem;
        m_result.badLine = record.line;
        return false;
    }
    if (const auto problem = findUnstorable(record.text)) {
        m_result.badText = problem;
        m_result.badLine = record.line + 1;
        return false;
    }
    EntryTables& t = m_result.tables;
    // Each comparison meets what this merge appended before it.
    if (record.kind == Record::Kind::Author) {
        if (t.findAuthor(record.name) == 0 && !t.appendAuthor(record.name)) {
            m_result.authorsOver = true;
        }
    } else if (t.findPhrase(record.name) == 0 && !t.appendPhrase(record.name, record.text)) {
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
