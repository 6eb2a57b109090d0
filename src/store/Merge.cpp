// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/Merge.h"

namespace store {

MergeResult mergeRecords(const EntryTables& current, const RecordList& file) {
    MergeResult result{current, std::nullopt, 0, 0, 0};
    for (const Record& record : file.records) {
        for (const QString& text : {record.name, record.text}) {
            if (const auto problem = findUnstorable(text)) {
                result.badText = problem;
                result.badLine = record.line;
                result.tables = current;
                return result;
            }
        }
    }
    EntryTables& t = result.tables;
    for (const Record& record : file.records) {
        // Each comparison meets what this merge appended before it.
        if (record.kind == Record::Kind::Author) {
            if (t.findAuthor(record.name) == 0 && !t.appendAuthor(record.name)) {
                ++result.authorsOver;
            }
        } else if (t.findPhrase(record.name) == 0 && !t.appendPhrase(record.name, record.text)) {
            ++result.entriesOver;
        }
    }
    if (!result.ok()) {
        result.tables = current;
    }
    return result;
}

} // namespace store
