// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// Any bytes as a database file: unscrambling, splitting into lines and reading records
// must never crash, and scrambling undoes unscrambling byte for byte. Two exceptions the
// format brings with it, neither of which a file the program writes can hold: the byte 0 in a
// scrambled line (it unscrambles to 255 - k and comes back as 255), and a pair of bytes that
// unscrambles to CR LF (the format has no escape, so the line structure changes).
#include "store/LineFile.h"
#include "store/LineScrambler.h"
#include "store/RecordFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray plain = store::unscrambleFile(file, store::ProgramShiftAmounts);
    if (plain.size() != file.size()) {
        std::abort();
    }
    const QList<QByteArray> lines = store::splitLines(plain);
    const QList<QByteArray> scrambledLines = store::splitLines(file);
    bool sameLines = lines.size() == scrambledLines.size();
    for (qsizetype i = 0; sameLines && i < lines.size(); ++i) {
        sameLines = lines[i].size() == scrambledLines[i].size();
    }
    if (sameLines && !file.contains('\0') &&
        store::scrambleFile(plain, store::ProgramShiftAmounts) != file) {
        std::abort();
    }
    const store::RecordList records = store::readRecords(lines);
    if (records.authors + records.entries != records.records.size()) {
        std::abort();
    }
    // What the writer makes of records that were read comes back as the same records.
    store::EntryTables tables;
    for (const store::Record& r : records.records) {
        const bool added = r.kind == store::Record::Kind::Author
                               ? tables.appendAuthor(r.name)
                               : tables.appendEntry(r.name, r.text);
        if (!added) {
            break;
        }
    }
    if (const auto rewritten = store::writeRecords(tables)) {
        const store::RecordList again = store::readRecords(store::splitLines(*rewritten));
        if (again.authors != tables.authorCount || again.entries != tables.entryCount) {
            std::abort();
        }
    }
    return 0;
}
