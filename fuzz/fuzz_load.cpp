// Any bytes as a database file: unscrambling, splitting into lines and reading records
// must never crash, and scrambling undoes unscrambling byte for byte (for every byte but 0,
// which no scrambled line holds: it would have to come from 255 - k + 0 + k, that is 255).
#include "store/LineFile.h"
#include "store/LineScrambler.h"
#include "store/RecordFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray plain = store::unscrambleFile(file, store::ProgramCodeKey);
    if (plain.size() != file.size()) {
        std::abort();
    }
    if (!file.contains('\0') && store::scrambleFile(plain, store::ProgramCodeKey) != file) {
        std::abort();
    }
    const QList<QByteArray> lines = store::splitLines(plain);
    const store::RecordList records = store::readRecords(lines);
    if (records.authors + records.entries != records.records.size()) {
        std::abort();
    }
    // What the writer makes of records that were read comes back as the same records.
    store::EntryTables tables;
    for (const store::Record& r : records.records) {
        const bool added = r.kind == store::Record::Kind::Author
                               ? tables.appendAuthor(r.name)
                               : tables.appendPhrase(r.name, r.text);
        if (!added) {
            break;
        }
    }
    if (const auto rewritten = store::writeRecords(tables)) {
        const store::RecordList again = store::readRecords(store::splitLines(*rewritten));
        if (again.authors != tables.AuthorCount || again.entries != tables.PhraseCount) {
            std::abort();
        }
    }
    return 0;
}
