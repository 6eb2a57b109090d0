// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/EntryStore.h"

#include "store/Durable.h"
#include "store/DurableReplace.h"
#include "store/LineFile.h"
#include "store/LockHolder.h"
#include "store/Merge.h"
#include "store/RegularFile.h"
#include "store/StoreLog.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace store {
namespace {

// How long after a file's last change a write to it may still leave its times as they were:
// the tick of the coarsest clocks of the file systems in use (FAT keeps two seconds). A file
// system that keeps parts of a second is ticked by the kernel's coarse clock, a few
// milliseconds; its times are taken to be so fine when neither is whole seconds (FAT keeps the
// time of creation, which stands in for the time of change on Windows, to 10 ms, and the time
// of the last write to two seconds).
constexpr qint64 RacyWindowNs = 2'000'000'000;
constexpr qint64 FineRacyWindowNs = 50'000'000;

qint64 racyWindowOf(const FileStamp& stamp) {
    const bool whole =
        stamp.modifiedNs % 1'000'000'000 == 0 || stamp.changedNs % 1'000'000'000 == 0;
    return whole ? RacyWindowNs : FineRacyWindowNs;
}

// A save file of a version that named no computer in it is a leftover once it is this old.
constexpr qint64 OlderSaveFileSeconds = 3600;

qint64 nowNs() {
    return QDateTime::currentMSecsSinceEpoch() * 1'000'000;
}

// Tells, within this process, whether a file's bytes are still the ones read: a 64-bit hash
// with a fixed seed (the file is not anyone's adversary), many times faster than a
// cryptographic one, which every load would pay for.
// Taken a piece at a time, each piece's hash the seed of the next, so that a file is hashed
// as it is read, in a buffer of one chunk, and a save's digest takes again only the pieces
// from its first change on.
constexpr qsizetype DigestChunk = qsizetype(1) << 20;
constexpr qsizetype DigestPiece = qsizetype(1) << 14;
static_assert(DigestChunk % DigestPiece == 0);
constexpr size_t DigestSeed = 0x6b76'616c'656eu;

// data starts a piece of the file, and all but its last piece are whole.
size_t digestStep(size_t hash, const char* data, qsizetype size) {
    for (qsizetype at = 0; at < size; at += DigestPiece) {
        hash = qHashBits(data + at, size_t(std::min(DigestPiece, size - at)), hash);
    }
    return hash;
}

QByteArray digestBytes(size_t hash) {
    return QByteArray(reinterpret_cast<const char*>(&hash), qsizetype(sizeof hash));
}

QByteArray digestOf(const QByteArray& bytes) {
    return digestBytes(digestStep(DigestSeed, bytes.constData(), bytes.size()));
}

StoreError tooLarge(const QString& fileName, qint64 size) {
    StoreError error(StoreError::Cause::FileTooLarge);
    error.file = fileName;
    error.size = size;
    error.limit = EntryTables::LargestFileBytes;
    return error;
}

StoreError overLong(const QString& fileName, const RecordList& records) {
    using Cause = StoreError::Cause;
    Cause cause = Cause::LineTooLong;
    qint64 longest = EntryTables::TextLength;
    switch (records.overLong) {
    case RecordList::Text::Headword:
        cause = Cause::HeadwordTooLong;
        longest = EntryTables::HeadwordLength;
        break;
    case RecordList::Text::Description:
        cause = Cause::DescriptionTooLong;
        break;
    case RecordList::Text::Line:
        break;
    }
    StoreError error(cause);
    error.file = fileName;
    error.line = records.overLongAt;
    error.size = records.overLongLength;
    error.limit = longest;
    return error;
}

StoreError unreadable(const QString& fileName, FileFault fault) {
    StoreError error(StoreError::Cause::CannotRead);
    error.file = fileName;
    error.fault = fault;
    return error;
}

// A bare name of a file in the program folder: no folder part, no way out of it.
// Whether the user is yet to be told, in this run of the program, that saving the file split
// it from its other names. Asked once a file is split: true the first time only.
bool firstSplitOf(const QString& path) {
    static QMutex guard;
    static QSet<QString> told;
    const QMutexLocker locked(&guard);
    if (told.contains(path)) {
        return false;
    }
    told.insert(path);
    return true;
}

bool isBareFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0))) {
        return false;
    }
#ifdef Q_OS_WIN
    // There a backslash separates folders too, and "C:name" is a file of another drive.
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))) {
        return false;
    }
#endif
    return true;
}

} // namespace

EntryStore::EntryStore(QString folder)
    : m_folder(std::move(folder))
    , m_tables(std::make_unique<EntryTables>()) {}

QString EntryStore::pathOf(const QString& fileName) const {
    return m_folder + QLatin1Char('/') + fileName;
}

Result<void> EntryStore::beginOperation() {
    m_placeKept = false;
    Result<void> place = locate();
    m_placeKept = place.ok();
    return place;
}

// Follows dane.kvx link by link to the file itself.
Result<void> EntryStore::locate() {
    const QString named = pathOf(DatabaseName);
    const auto followed = followLinks(named);
    if (followed.ok()) {
        m_placePath = followed.value();
        m_placeFolder = QFileInfo(m_placePath).absolutePath();
        m_fileSystem = fileSystemOf(m_placeFolder);
        return {};
    }
    const LinkFailure& end = followed.error();
    switch (end.why) {
    case LinkFailure::Why::Missing: {
        m_saveAllowed = false;
        StoreError error(StoreError::Cause::LinkToNothing);
        error.file = named;
        error.target = end.path;
        return error;
    }
    case LinkFailure::Why::Foreign:
    case LinkFailure::Why::NotUtf8: {
        m_saveAllowed = false;
        StoreError error(end.why == LinkFailure::Why::Foreign ? StoreError::Cause::LinkNotTrusted
                                                              : StoreError::Cause::LinkNameNotUtf8);
        error.file = named;
        if (end.link != named) {
            error.text = end.link; // a link further on the way
        }
        error.user = end.owner;
        error.target = end.target;
        return error;
    }
    case LinkFailure::Why::TooDeep:
        break;
    }
    m_saveAllowed = false;
    StoreError error(StoreError::Cause::LinkTooDeep);
    error.file = named;
    error.limit = MaxLinksFollowed;
    return error;
}

QString EntryStore::pathToRead(const QString& fileName) const {
    return fileName == DatabaseName ? m_placePath : pathOf(fileName);
}

Result<void> EntryStore::openForReading(const QString& fileName, FileStep step, QFile& file) const {
    if (const int fault = injectedFault(step)) {
        return unreadable(fileName, {fault});
    }
    if (const auto fault = openRegularFile(pathToRead(fileName), file)) {
        return unreadable(fileName, *fault);
    }
    // Turned away before a byte is read, however large it claims to be.
    if (file.size() > EntryTables::LargestFileBytes) {
        return tooLarge(fileName, file.size());
    }
    return {};
}

Result<EntryStore::PlainRead> EntryStore::readScrambled(const QString& fileName, FileStep step,
                                                        const LineSink& sink) const {
    QFile file;
    if (auto opened = openForReading(fileName, step, file); !opened.ok()) {
        return std::move(opened.error());
    }
    QByteArray content;
    if (auto read = readToEnd(file, content, EntryTables::LargestFileBytes); !read.ok()) {
        return unreadable(fileName, read.error());
    }
    if (content.size() > EntryTables::LargestFileBytes) {
        return tooLarge(fileName, file.size()); // it grew while it was read
    }
    PlainRead read;
    read.digest = digestOf(content);
    // Unscrambled in place: the line ends stay where they are. Only CR LF ends a line.
    LineShifter shifter(m_shifts, LineShifter::Direction::Unscramble);
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype end = findLineEnd(content, start);
        shifter.nextLine(content.data() + start, end - start);
        if (sink && !sink(QByteArray(content.constData() + start, end - start))) {
            read.stopped = true;
            content.truncate(std::min(end + 2, content.size()));
            break;
        }
        start = end + 2;
    }
    read.plain = std::move(content);
    return read;
}

// A leftover plain file of a load or save that was cut off, or whatever else stands under its
// name, is removed as a name: a link goes, the file it leads to stays as it is. A folder of
// that name is left to the user.
Result<void> EntryStore::writePlainFile(const QByteArray& content) {
    discardPlainFile();
    const auto fail = [&](int errorNumber) {
        discardPlainFile();
        return cannotSave(errorNumber);
    };
    if (const int fault = injectedFault(FileStep::WritePlain)) {
        return fail(fault);
    }
    auto file = std::make_unique<QFile>();
    for (int attempt = 0;; ++attempt) {
        const FileResult made = createNewFile(*file, plainPath(), NewFileAccess::OwnerOnly);
        if (made.ok()) {
            break;
        }
        const int error = made.error().errorNumber;
        const QFileInfo there(plainPath());
        if (!there.exists() && !there.isSymbolicLink()) {
            if (error == EEXIST && attempt < 3) {
                continue; // gone between the try and the look: tried again
            }
            return fail(error); // nothing in the way: the folder refuses
        }
        if (there.isDir() && !there.isSymbolicLink()) {
            StoreError inTheWay(StoreError::Cause::FolderInTheWay);
            inTheWay.folder = m_placeFolder;
            return inTheWay;
        }
        // Removed as a name, and the file made again; what still stands there after three
        // removals keeps coming back, for no reason the system could give. One that is gone by
        // the time it is removed is as good as removed.
        int removeError = 0;
        if (attempt < 3) {
            if (auto removed = removeFile(plainPath()); !removed.ok()) {
                removeError = removed.error().errorNumber;
            }
        }
        if (removeError == ENOENT) {
            removeError = 0;
        }
        if (attempt == 3 || removeError != 0) {
            StoreError inTheWay(StoreError::Cause::FileInTheWay);
            inTheWay.folder = m_placeFolder;
            inTheWay.fault.errorNumber = removeError;
            return inTheWay;
        }
    }
    m_plain = std::move(file);
    m_plainPath = plainPath();
    if (auto written = writeWhole(*m_plain, content); !written.ok()) {
        return fail(written.error().errorNumber);
    }
    if (&content != &m_plainWritten) {
        m_plainWritten = content; // a load's hand-over: not the file the texts' cache made
        m_plainHoldsRecords = false;
    }
    return {};
}

Done EntryStore::handOverThroughPlainFile(const QByteArray& plain) {
    // A folder that does not take the plain file (a read-only one) is still read: the tables
    // are filled from memory either way, and there is then no plain file to remove. Without
    // the lock nothing is made in the folder at all: another copy may be saving there.
    if (!m_lockHeld) {
        return {};
    }
    if (auto written = writePlainFile(plain); !written.ok()) {
        noteDropped("no plain hand-over file, read from memory:", written.error());
        return {};
    }
    bool moved = false;
    if (const int error = removePlainFile(&moved)) {
        return {leftover(StoreError::Cause::PlainFileLeftByLoad, error)};
    }
    if (moved) {
        return {leftover(StoreError::Cause::PlainMovedByLoad, 0)};
    }
    return {};
}

void EntryStore::discardPlainFile() {
    if (m_plain) {
        // What a failed save leaves, and only then: the next load or save removes whatever
        // stands under its name before it makes its own, and a save that cannot says why.
        if (const int error = emptyAndRemovePlainFile(nullptr)) {
            noteDropped("cannot remove the plain file of a failed save", m_plainPath, error);
        }
    }
}

// The plain file is emptied through its own handle first, so that no copy of the entries
// stays under whatever name it bears now; its name is then removed only while it still names
// the file made, never another user's file put under it after this one was moved away. A file
// that still bears its one name, and no other, has its content go with that name.
int EntryStore::emptyAndRemovePlainFile(bool* moved) {
    const bool onlyName = isOnlyNameOf(*m_plain, m_plainPath);
    int emptied = 0;
    if (!onlyName) {
        const FileResult emptiedFile = emptyFile(*m_plain);
        emptied = emptiedFile.ok() ? 0 : emptiedFile.error().errorNumber;
    }
    const bool same = onlyName || namesSameFile(*m_plain, m_plainPath);
    // A file with no other name is held past its close: its pages are freed on another
    // thread, once its name is gone.
    const int held = onlyName ? holdOpenFile(*m_plain) : -1;
    const auto release = qScopeGuard([held] { releaseHeldFile(held); });
    m_plain->close();
    m_plain.reset();
    if (!same) {
        if (moved) {
            *moved = true;
        }
        return emptied;
    }
    const FileResult removed = removeFile(m_plainPath);
    return removed.ok() || removed.error().errorNumber == ENOENT ? 0 : removed.error().errorNumber;
}

StoreError EntryStore::cannotSave(int errorNumber) const {
    StoreError error(StoreError::Cause::CannotSave);
    error.folder = m_placeFolder;
    error.fault.errorNumber = errorNumber;
    return error;
}

StoreError EntryStore::leftover(StoreError::Cause cause, int errorNumber) const {
    StoreError error(cause);
    error.folder = m_placeFolder;
    error.fault.errorNumber = errorNumber;
    return error;
}

Result<QByteArray> EntryStore::unscrambleDatabase() {
    return handOver(DatabaseName, FileStep::ReadDatabase);
}

Result<QByteArray> EntryStore::unscrambleImportFile(const QString& importName) {
    return handOver(importName, FileStep::ReadImport);
}

Result<QByteArray> EntryStore::handOver(const QString& fileName, FileStep step) {
    auto read = readPlain(fileName, step, {});
    if (!read.ok()) {
        return read.error();
    }
    // The plain file is only a hand-over; if the folder cannot take it, or this copy does not
    // hold the lock, the content is still handed back and reading goes on from memory.
    if (m_lockHeld) {
        if (auto written = writePlainFile(read.value().plain); !written.ok()) {
            noteDropped("no plain hand-over file, read from memory:", written.error());
        }
    }
    return std::move(read.value().plain);
}

Result<EntryStore::PlainRead> EntryStore::readPlain(const QString& fileName, FileStep step,
                                                    const LineSink& sink) {
    if (auto place = locateUnlessKept(); !place.ok()) {
        return std::move(place.error());
    }
    if (fileName == DatabaseName) {
        if (!QFileInfo::exists(m_placePath)) {
            return PlainRead{}; // no database yet: the first save creates it
        }
    } else if (!isBareFileName(fileName)) {
        return StoreError(StoreError::Cause::NoFileNamed);
    }
    return readScrambled(fileName, step, sink);
}

StoreError EntryStore::damaged(const QString& fileName, int line) {
    StoreError error(StoreError::Cause::CutShort);
    error.file = fileName;
    error.line = line;
    return error;
}

QString EntryStore::saveFilePattern() {
    return QStringLiteral("^") + QRegularExpression::escape(SaveFilePrefix) +
           QStringLiteral("[0-9a-f]{8}-[0-9]+-[A-Za-z0-9]{%1}$").arg(SaveFileRandomLength);
}

// A save that was killed before its rename leaves its temporary file behind; dane.kvx itself
// is whole, so the leftover is only clutter. Only names that the save itself makes are taken
// away: every other file of the folder, a user's copy of the database among them, is left. So
// is every save file of another computer, and of a process of this one that still runs: it
// may be saving this very moment (a copy that reaches the folder another way, a link or a
// second mount, than this one's lock does).
void EntryStore::removeLeftoverSaveFiles() const {
    static const QRegularExpression current(
        QStringLiteral("^") + QRegularExpression::escape(SaveFilePrefix) +
        QStringLiteral("([0-9a-f]{8})-([0-9]+)-[A-Za-z0-9]{%1}$").arg(SaveFileRandomLength));
    static const QRegularExpression older(
        QStringLiteral("^") + QRegularExpression::escape(SaveFilePrefix) +
        QStringLiteral("[A-Za-z0-9]{%1}$").arg(SaveFileRandomLength));
    const QString here = saveFileComputerTag();
    // Listed without a name filter, which would cost a pattern of its own on every load.
    QDirIterator entries(m_placeFolder, QDir::Files | QDir::Hidden);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        if (!name.startsWith(SaveFilePrefix)) {
            continue;
        }
        bool leftover = false;
        if (const auto made = current.match(name); made.hasMatch()) {
            LockHolder maker;
            maker.process = made.captured(2).toLongLong();
            leftover = made.captured(1) == here && maker.processGone();
        } else if (older.match(name).hasMatch()) {
            // Of a version that named no computer: no save takes an hour.
            const QDateTime modified = entries.fileInfo().lastModified();
            leftover = modified.isValid() &&
                       modified.secsTo(QDateTime::currentDateTimeUtc()) > OlderSaveFileSeconds;
        }
        if (leftover) {
            // One that stays is only clutter, which the next load tries again.
            if (auto removed = removeFile(entries.filePath()); !removed.ok()) {
                noteDropped("cannot remove a save file left behind", entries.filePath(),
                            removed.error().errorNumber);
            }
        }
    }
}

void EntryStore::synced(const FileStamp& stamp, const QByteArray& digest) {
    m_everSynced = true;
    m_synced = stamp;
    m_syncedDigest = digest;
    // Taken so soon after the file's last change that a write in the same tick would leave the
    // stamp as it is: the next look compares the content too.
    m_syncedRacy = stamp.exists &&
                   nowNs() - std::max(stamp.modifiedNs, stamp.changedNs) <= racyWindowOf(stamp);
}

std::optional<QByteArray> EntryStore::digestOfFile(const QString& path) {
    QFile file;
    if (openRegularFile(path, file) || file.size() > EntryTables::LargestFileBytes) {
        return std::nullopt;
    }
    // Read in whole chunks, as digestOf takes them from memory.
    const auto chunk = std::make_unique_for_overwrite<char[]>(size_t(DigestChunk));
    size_t hash = DigestSeed;
    qint64 total = 0;
    for (;;) {
        qsizetype filled = 0;
        while (filled < DigestChunk) {
            const auto read = readSome(file, chunk.get() + filled, DigestChunk - filled);
            if (!read.ok()) {
                return std::nullopt;
            }
            const qsizetype got = read.value();
            if (got == 0) {
                break;
            }
            filled += got;
        }
        total += filled;
        if (total > EntryTables::LargestFileBytes) {
            return std::nullopt; // it grew while it was read
        }
        if (filled > 0) {
            hash = digestStep(hash, chunk.get(), filled);
        }
        if (filled < DigestChunk) {
            return digestBytes(hash);
        }
    }
}

bool EntryStore::diskChanged(Look look) const {
    const QString path = pathOf(DatabaseName);
    const FileStamp stamp = FileStamp::of(path);
    if (stamp != m_synced) {
        return true;
    }
    const bool stampsTrusted = !m_fileSystem.cachesAttributes;
    if (!stamp.exists || (!m_syncedRacy && stampsTrusted)) {
        return false;
    }
    if (!stampsTrusted && !m_syncedRacy && look == Look::InPassing &&
        m_sinceContentLook.isValid() && m_sinceContentLook.elapsed() < PassingLookMs) {
        return false;
    }
    m_sinceContentLook.start();
    // Any write after this moment gives the file later times than the stamp's.
    const qint64 comparedAt = nowNs();
    // The load that follows a change says what is wrong with a file that cannot be read.
    if (digestOfFile(path) != m_syncedDigest) {
        return true;
    }
    if (stampsTrusted &&
        comparedAt - std::max(stamp.modifiedNs, stamp.changedNs) > racyWindowOf(stamp)) {
        m_syncedRacy = false;
    }
    return false;
}

void EntryStore::adoptDiskVersion() {
    synced(FileStamp::of(m_placePath), digestOfFile(m_placePath).value_or(QByteArray()));
    m_saveAllowed = true;
}

bool EntryStore::stillTheVersionRead() const {
    if (!m_everSynced) {
        return true; // a store that never read the file makes it anew whatever it holds
    }
    const FileStamp stamp = FileStamp::of(m_placePath);
    if (stamp == m_synced && (!stamp.exists || !m_fileSystem.cachesAttributes)) {
        return true;
    }
    // Another stamp may be only another mode or owner; where the stamp may be one of a while
    // ago, it tells nothing. The bytes, read anew, tell.
    return stamp.exists == m_synced.exists &&
           (!stamp.exists || digestOfFile(m_placePath) == m_syncedDigest);
}

Result<Done> EntryStore::load() {
    const auto refuse = [this](StoreError error) {
        m_saveAllowed = false;
        return error;
    };
    if (auto place = locateUnlessKept(); !place.ok()) {
        return refuse(std::move(place.error()));
    }
    removeLeftoverSaveFiles();
    // Taken before the reading: a file written while it is read shows as changed next time.
    const FileStamp stamp = FileStamp::of(pathOf(DatabaseName));
    // Reading stops at the first entry or author past what the tables hold, so a file of any
    // size is turned away as quickly.
    RecordReader reader;
    const auto withinCapacity = [&reader](const QByteArray& line) {
        reader.addLine(line);
        return !reader.overLong() && reader.soFar().entries <= EntryTables::EntryCapacity &&
               reader.soFar().authors <= EntryTables::AuthorCapacity;
    };
    auto read = readPlain(DatabaseName, FileStep::ReadDatabase, withinCapacity);
    if (!read.ok()) {
        // Looked at again once it changes.
        m_synced = stamp;
        m_syncedDigest = digestOfFile(m_placePath).value_or(QByteArray());
        m_syncedRacy = false;
        return refuse(read.error());
    }
    synced(stamp, read.value().digest);
    if (reader.overLong()) {
        return refuse(overLong(DatabaseName, reader.soFar()));
    }
    if (read.value().stopped) {
        const bool entries = reader.soFar().entries > EntryTables::EntryCapacity;
        StoreError error(entries ? StoreError::Cause::TooManyEntries
                                 : StoreError::Cause::TooManyAuthors);
        error.file = DatabaseName;
        error.limit = entries ? EntryTables::EntryCapacity : EntryTables::AuthorCapacity;
        return refuse(std::move(error));
    }
    const RecordList& records = reader.finish();
    if (records.truncatedAt > 0) {
        return refuse(damaged(DatabaseName, records.truncatedAt));
    }
    Done handedOver = handOverThroughPlainFile(read.value().plain);
    auto fresh = std::make_unique<EntryTables>();
    for (const Record& record : records.records) {
        // The reading stopped at the first record past what the tables hold: every one fits.
        [[maybe_unused]] const bool fits = record.kind == Record::Kind::Author
                                               ? fresh->appendAuthor(record.name)
                                               : fresh->appendEntry(record.name, record.text);
        Q_ASSERT(fits);
    }
    m_tables = std::move(fresh);
    m_saveAllowed = true;
    return handedOver;
}

Result<EntryTables> EntryStore::mergeImportFile(const QString& fileName) {
    RecordReader reader;
    Merger merger(*m_tables);
    auto read = readPlain(fileName, FileStep::ReadImport, [&](const QByteArray& line) {
        const Record* record = reader.addLine(line);
        return !reader.overLong() && (!record || merger.add(*record));
    });
    if (!read.ok()) {
        return read.error();
    }
    if (reader.overLong()) {
        return overLong(fileName, reader.soFar());
    }
    if (read.value().stopped) {
        // Refused: nothing is handed over.
        auto merged = merger.finish();
        if (merged.ok()) {
            return std::move(merged.value());
        }
        const bool entries = merged.error() == MergeOver::Entries;
        StoreError error(entries ? StoreError::Cause::TooManyEntries
                                 : StoreError::Cause::TooManyAuthors);
        error.file = fileName;
        error.limit = entries ? EntryTables::EntryCapacity : EntryTables::AuthorCapacity;
        return error;
    }
    if (const int cut = reader.finish().truncatedAt; cut > 0) {
        return damaged(fileName, cut);
    }
    // A plain file that stays is in the way of the save that follows, whose first step
    // removes it, or fails and says why it cannot.
    if (const Done handedOver = handOverThroughPlainFile(read.value().plain); handedOver.notice) {
        noteDropped("the import's plain file stays until the save:", *handedOver.notice);
    }
    return std::move(merger.finish().value());
}

QByteArray EntryStore::digestOfScrambled() {
    const QByteArray& bytes = m_scrambled.bytes();
    const qsizetype pieces = (bytes.size() + DigestPiece - 1) / DigestPiece;
    // The pieces wholly before the first byte made again are those of the file before, whose
    // hashes are known when it was the one taken last.
    qsizetype first = 0;
    if (m_digestOf + 1 == m_scrambled.generation()) {
        first = std::min(m_scrambled.madeFrom() / DigestPiece, qsizetype(m_digestChain.size()));
    }
    m_digestChain.resize(size_t(pieces));
    size_t hash = first == 0 ? DigestSeed : m_digestChain[size_t(first - 1)];
    for (qsizetype k = first; k < pieces; ++k) {
        hash = digestStep(hash, bytes.constData() + k * DigestPiece,
                          std::min(DigestPiece, bytes.size() - k * DigestPiece));
        m_digestChain[size_t(k)] = hash;
    }
    m_digestOf = m_scrambled.generation();
    return digestBytes(hash);
}

Result<void> EntryStore::makeRecords() {
    // Made in the buffer of the last save, and written from it: it is what the file must
    // read back as.
    if (!writeRecords(*m_tables, m_plainWritten, &m_encoded, m_plainHoldsRecords)) {
        m_plainHoldsRecords = false;
        return StoreError(StoreError::Cause::OutsideCodePage);
    }
    m_plainHoldsRecords = true;
    return {};
}

// Reads the plain file back from the very file writePlainFile made, never through its name,
// which another user of a shared folder could have put something else under.
Result<void> EntryStore::handOverRecords() {
    if (auto written = writePlainFile(m_plainWritten); !written.ok()) {
        return written;
    }
    if (const int fault = injectedFault(FileStep::ReadPlain)) {
        return cannotSave(fault);
    }
    if (!m_plain) {
        return cannotSave(ENOENT);
    }
    if (auto rewound = rewindFile(*m_plain); !rewound.ok()) {
        return cannotSave(rewound.error().errorNumber);
    }
    // Only what this copy wrote is ever scrambled into the database: a file that reads back
    // shorter, longer or otherwise (another program wrote it, or put another file in its place
    // on a file system that reads by name) is a failure, and dane.kvx stays as it is. It is
    // compared a chunk at a time as it is read, and what is scrambled is what was written,
    // now known to be what the file holds.
    constexpr qsizetype Chunk = qsizetype(1) << 20;
    m_readBack.resize(Chunk);
    const QByteArrayView written(m_plainWritten);
    bool same = true;
    for (qsizetype at = 0; same;) {
        const auto read = readSome(*m_plain, m_readBack.data(), Chunk);
        if (!read.ok()) {
            return cannotSave(read.error().errorNumber);
        }
        const qsizetype got = read.value();
        if (got == 0) {
            same = at == written.size();
            break;
        }
        same = at + got <= written.size() &&
               std::memcmp(m_readBack.constData(), written.data() + at, size_t(got)) == 0;
        at += got;
    }
    if (!same) {
        StoreError changed(StoreError::Cause::PlainFileChanged);
        changed.folder = m_placeFolder;
        return changed;
    }
    return {};
}

// Which text of the tables stands on a line of the plain file, in its writer's layout.
StoreError EntryStore::splitLine(int line) const {
    const EntryTables& t = *m_tables;
    const bool author = line <= 2 * t.authorCount;
    const int slot = author ? (line + 1) / 2 : (line - 2 * t.authorCount - 1) / 3 + 1;
    StoreError error(author ? StoreError::Cause::AuthorSplitsLine
                            : StoreError::Cause::HeadwordSplitsLine);
    error.text = author ? t.authors[slot] : t.headwords[slot];
    return error;
}

// The new database replaces the file really written (a database that is a link is written
// where the link points, and the link stays), the one way every database file is replaced.
// The plain file is written and read back while the disk takes the new database, which takes
// the old one's place only once the plain file has read back as what was scrambled.
Result<Done> EntryStore::replaceDatabase() {
    const QByteArray& content = m_scrambled.bytes();
    FileStamp made;
    std::optional<StoreError> handOverFailed;
    QByteArray digest;
    ReplaceSteps steps;
    steps.whileWriting = [&] {
        if (auto handed = handOverRecords(); !handed.ok()) {
            handOverFailed = std::move(handed.error());
            return false;
        }
        // The digest of what is written, from memory: the file is not read back for it.
        digest = digestOfScrambled();
        return true;
    };
    steps.faultBeforeRename = [this] { return injectedFault(FileStep::WriteDatabase); };
    steps.stillCurrent = [this] { return stillTheVersionRead(); };
    steps.releaseOldFileLater = m_fileSystem.kind == FileSystemInfo::Kind::Local;
    steps.newFile = &made;
    const auto replaced = replaceFileDurably(m_placePath, content, steps);
    if (replaced.ok() || replaced.error().step == ReplaceFailure::Step::FolderSync) {
        (void)injectedFault(FileStep::Replaced);
        const FileStamp stamp = FileStamp::of(pathOf(DatabaseName));
        const bool ours = made.exists && stamp.exists && stamp.device == made.device &&
                          stamp.inode == made.inode && stamp.size == made.size &&
                          stamp.modifiedNs == made.modifiedNs;
        if (!ours) {
            // Another program put a file of its own in the new one's place between the rename
            // and this look (a program that keeps the folder equal to another computer's, with
            // the other file's older times). What this copy last wrote is its own file, which
            // no longer stands there: the next look reads what does.
            synced(made, digest);
        } else {
            synced(stamp, digest);
            // Every write gives the file the same time of last change and of change, later
            // than the rename's or equal to it; a file changed later than it was last written
            // was only renamed since, so nothing wrote it after this copy: the next look need
            // not read it. Where the rename and the write fell in one tick of the clock, it
            // is read as before.
            if (stamp.modifiedNs < stamp.changedNs && !m_fileSystem.cachesAttributes) {
                m_syncedRacy = false;
            }
        }
    }
    if (replaced.ok()) {
        return Done{};
    }
    switch (replaced.error().step) {
    case ReplaceFailure::Step::FolderSync:
        // The new database is in place and whole; what the disk did not confirm is that the
        // replacement outlasts a power cut. The user is told, and nothing is rolled back: the
        // screen shows what the file holds.
        return Done{
            leftover(StoreError::Cause::FolderNotSynced, replaced.error().fault.errorNumber)};
    case ReplaceFailure::Step::NotRegular:
    case ReplaceFailure::Step::KeepOwner: {
        StoreError error(replaced.error().step == ReplaceFailure::Step::NotRegular
                             ? StoreError::Cause::NotRegular
                             : StoreError::Cause::OwnerNotKept);
        error.file = m_placePath;
        error.fault = replaced.error().fault;
        return error;
    }
    case ReplaceFailure::Step::Attributes: {
        StoreError error(StoreError::Cause::AttributesNotKept);
        error.file = m_placePath;
        error.fault = replaced.error().fault;
        error.text = replaced.error().attribute;
        return error;
    }
    case ReplaceFailure::Step::Changed: {
        StoreError error(StoreError::Cause::ChangedMeanwhile);
        error.file = m_placePath;
        return error;
    }
    case ReplaceFailure::Step::Abandoned:
        return std::move(*handOverFailed);
    case ReplaceFailure::Step::Create:
    case ReplaceFailure::Step::Write:
    case ReplaceFailure::Step::Rename:
        break;
    }
    return cannotSave(replaced.error().fault.errorNumber);
}

int EntryStore::removePlainFile(bool* moved) {
    if (const int fault = injectedFault(FileStep::RemovePlain)) {
        return fault;
    }
    if (m_plain) {
        return emptyAndRemovePlainFile(moved);
    }
    const QString path = plainPath();
    if (!QFileInfo(path).isFile()) {
        return 0;
    }
    const FileResult removed = removeFile(path);
    return removed.ok() ? 0 : removed.error().errorNumber;
}

Result<Done> EntryStore::save() {
    if (!m_saveAllowed) {
        return StoreError(StoreError::Cause::NeverLoaded);
    }
    if (auto place = locateUnlessKept(); !place.ok()) {
        return std::move(place.error());
    }
    const bool kept = m_placeKept;
    m_placeKept = true; // one place for the whole sequence
    const auto restore = [&] { m_placeKept = kept; };
    if (auto made = makeRecords(); !made.ok()) {
        restore();
        return std::move(made.error());
    }
    // A database that would not read back is never written. It is scrambled again from the
    // first byte that differs from the last save's, when the plain bytes are that save's file
    // made again in place.
    const qsizetype unchanged = m_plainHoldsRecords ? m_encoded.keptBytes() : 0;
    if (const int line = m_scrambled.scramble(m_plainWritten, unchanged, m_shifts)) {
        restore();
        return splitLine(line);
    }
    // The rename gives the database a new file: other names of the old one (hard links) keep
    // showing the old one, which the user is told once a run.
    const qint64 otherNames = otherNamesOf(m_placePath);
    // A save the disk did not confirm is done, and ends there as a failure does.
    if (Result<Done> replaced = replaceDatabase(); !replaced.ok() || replaced.value().notice) {
        discardPlainFile();
        restore();
        return replaced;
    }
    restore();
    bool moved = false;
    if (const int error = removePlainFile(&moved)) {
        return Done{leftover(StoreError::Cause::PlainFileLeft, error)};
    }
    if (moved) {
        return Done{leftover(StoreError::Cause::PlainMoved, 0)};
    }
    if (otherNames > 0 && firstSplitOf(m_placePath)) {
        StoreError split(StoreError::Cause::HardLinksSplit);
        split.file = m_placePath;
        split.size = otherNames;
        return Done{std::move(split)};
    }
    return Done{};
}

} // namespace store
