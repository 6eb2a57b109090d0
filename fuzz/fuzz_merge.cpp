// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// Any bytes as an import file, merged into empty tables and into full ones. The merge is
// all or nothing, never goes past the capacities and never changes an entry in use.
#include "store/LineFile.h"
#include "store/LineScrambler.h"
#include "store/Merge.h"
#include "store/RecordFile.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const store::EntryTables& fullTables() {
    static const auto full = [] {
        // Exactly as many as the tables hold, so every one fits.
        auto t = std::make_unique<store::EntryTables>();
        for (int i = 1; i <= store::EntryTables::AuthorCapacity; ++i) {
            (void)t->appendAuthor(QStringLiteral("Autor %1").arg(i));
        }
        for (int i = 1; i <= store::EntryTables::EntryCapacity; ++i) {
            (void)t->appendEntry(QStringLiteral("Hasło %1").arg(i),
                                 QStringLiteral("Opis %1").arg(i));
        }
        return t;
    }();
    return *full;
}

void mergeInto(const store::EntryTables& current, const store::RecordList& file) {
    const auto result = store::mergeRecords(current, file);
    if (!result.ok()) {
        return; // refused: no tables come of it, and the current ones are not touched
    }
    const store::EntryTables& t = result.value();
    if (t.entryCount > store::EntryTables::EntryCapacity ||
        t.authorCount > store::EntryTables::AuthorCapacity) {
        std::abort();
    }
    for (int i = 1; i <= current.entryCount; ++i) {
        if (t.headwords[i] != current.headwords[i] ||
            t.descriptions[i] != current.descriptions[i]) {
            std::abort(); // entries in use keep their descriptions
        }
    }
    for (const store::Record& r : file.records) {
        const bool there = r.kind == store::Record::Kind::Author ? t.findAuthor(r.name) != 0
                                                                 : t.findHeadword(r.name) != 0;
        if (!there) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const store::RecordList records = store::readRecords(
        store::splitLines(store::unscrambleFile(file, store::ProgramShiftAmounts)));
    static const store::EntryTables empty;
    mergeInto(empty, records);
    mergeInto(fullTables(), records);
    return 0;
}
