// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/EntryTables.h"
#include "store/FileStamp.h"
#include "store/FileSystem.h"
#include "store/LineScrambler.h"
#include "store/Merge.h"
#include "store/RecordFile.h"
#include "store/StoreError.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TestEntryStore;

namespace store {

// The file operations a test may make fail, as the system would.
// Replaced is the moment just after the new dane.kvx took the old one's place, before the store
// looks at what stands there: a test's fault there may put another file in its place.
enum class FileStep {
    ReadDatabase,
    ReadImport,
    WritePlain,
    ReadPlain,
    WriteDatabase,
    Replaced,
    RemovePlain
};

// Owns the tables and moves them between memory and the program folder's "dane.kvx"
// (scrambled). A save goes by way of the short-lived plain file "hasla.xxx"; a load reads in
// memory and writes that file only as a hand-over, removed again at once.
class EntryStore {
public:
    static inline const QString DatabaseName = QStringLiteral("dane.kvx");
    static inline const QString PlainName = QStringLiteral("hasla.xxx");
    // The save's temporary file: this prefix, the tag of the computer that made it (eight
    // hexadecimal digits), "-", the number of the process, "-" and SaveFileRandomLength letters
    // or digits. No other file of the folder is ever made or removed by a save or a load, and a
    // load removes only those of this computer's processes that have ended (and those of older
    // versions, which named neither, once they are an hour old).
    static inline const QString SaveFilePrefix = QStringLiteral(".dane.kvx.korvalen-zapis-");
    static constexpr int SaveFileRandomLength = 6;
    // A regular expression that matches the names of the save's temporary files.
    static QString saveFilePattern();

    explicit EntryStore(QString folder);

    EntryTables& tables() { return *m_tables; }
    const EntryTables& tables() const { return *m_tables; }

    void setShiftAmounts(const ShiftAmounts& shifts) { m_shifts = shifts; }
    const ShiftAmounts& shiftAmounts() const { return m_shifts; }

    QString folder() const { return m_folder; }
    QString pathOf(const QString& fileName) const;

    // Where the database really lies: dane.kvx of the folder or, when that is a link, the file
    // it leads to. The lock, the plain file, the save's temporary file and the clean-up are
    // all in the folder of that file. An operation resolves it once: beginOperation resolves
    // it and keeps it until endOperation (a load, a save or a merge outside one resolves it
    // for itself). A link to a file that is not there is refused, and never replaced.
    Result<void> beginOperation();
    void endOperation() { m_placeKept = false; }
    QString databaseFolder() const { return m_placeFolder; }

    // Replaces the tables with the database: dane.kvx is unscrambled in memory and its
    // records become the tables; the plain text is also written to hasla.xxx (under the lock,
    // where the folder takes it) and removed again. A missing dane.kvx is an empty database. On
    // failure the tables stay as they were and saving is refused until a load succeeds, so an
    // unreadable file is never overwritten. PlainFileLeftByLoad is no failure: the database is
    // loaded, but hasla.xxx could not be removed: a notice of the load done.
    Result<Done> load();

    // The save sequence's file steps: tables → hasla.xxx → dane.kvx → remove hasla.xxx.
    // dane.kvx is replaced in one rename; after any failure it is exactly as before. What went
    // not quite right after the rename (the plain file left, the folder not synced, the old
    // file's other names) is a notice of the save done.
    Result<Done> save();

    // Merges another database file of the folder into a copy of the tables (the tables
    // themselves stay as they are). Reading stops at the first record that makes the merge
    // fail, before anything is handed over through the plain file; a file that is refused is
    // never handed over. The merge is to be saved next: the save's first step removes a plain
    // file the hand-over could not. A merge that would need more entries or authors than the
    // tables hold fails with TooManyEntries or TooManyAuthors (of kind OverCapacity), which
    // only a merge gives here.
    Result<EntryTables> mergeImportFile(const QString& fileName);

    bool saveAllowed() const { return m_saveAllowed; }

    // Whether the load or save under way holds the database's lock. Without it (a folder that
    // cannot be locked is still read) nothing is made in the folder: a load hands the database
    // over in memory only.
    void setLockHeld(bool held) { m_lockHeld = held; }

    // The file system of the folder of the file really read and written, once it is known.
    const FileSystemInfo& fileSystem() const { return m_fileSystem; }

    // True when dane.kvx is no longer the file this store last loaded or saved: another copy
    // of the program or another program has written it since. A file whose times are still
    // those of the moment it was loaded or saved may have been written again within the same
    // tick of the file system's clock; its content is compared then, and on a file system
    // whose client may answer with times and sizes of a while ago. A look in passing (a
    // window's, while nothing else is under way) compares that content only every
    // PassingLookMs, so as not to read the whole file over the network every second; an
    // operation's look always does.
    enum class Look { Thorough, InPassing };
    static constexpr qint64 PassingLookMs = 5000;
    bool diskChanged(Look look = Look::Thorough) const;

    // What dane.kvx's stamp is now.
    FileStamp diskStamp() const { return FileStamp::of(pathOf(DatabaseName)); }
    // Whether dane.kvx is there and holds not a byte.
    bool emptiedOnDisk() const {
        const FileStamp stamp = diskStamp();
        return stamp.exists && stamp.size == 0;
    }
    // Takes dane.kvx as it now stands for the version the next save replaces, without reading
    // it into the tables, and allows that save: the user has chosen to write the tables back
    // over a file that was emptied or cut while the program ran.
    void adoptDiskVersion();

    // Makes a step fail with the given error number (0: no failure). For tests.
    void setFaultForTesting(std::function<int(FileStep)> fault) { m_fault = std::move(fault); }

private:
    friend class ::TestEntryStore; // hands a database over through the plain file

    // The single steps. unscrambleDatabase writes the plain file of dane.kvx to hasla.xxx, and
    // unscrambleImportFile that of another database file of the folder; both also hand it back.
    Result<QByteArray> unscrambleDatabase();
    Result<QByteArray> unscrambleImportFile(const QString& importName);
    // The plain bytes of the tables, in m_plainWritten.
    Result<void> makeRecords();
    // Those bytes written to the plain file and read back from it.
    Result<void> handOverRecords();

    // What reading a scrambled file gave: the plain bytes, and whether the reader was told to
    // stop before the end.
    struct PlainRead {
        QByteArray plain;
        QByteArray digest; // of the file's bytes as read
        bool stopped = false;
    };
    // Takes each plain line as it is read; false stops the reading.
    using LineSink = std::function<bool(const QByteArray& plainLine)>;

    int injectedFault(FileStep step) const { return m_fault ? m_fault(step) : 0; }
    Result<void> locate();
    Result<void> locateUnlessKept() { return m_placeKept ? Result<void>() : locate(); }
    QString plainPath() const { return m_placeFolder + QLatin1Char('/') + PlainName; }
    QString pathToRead(const QString& fileName) const;
    void synced(const FileStamp& stamp, const QByteArray& digest);
    // The digest of a file's bytes, read anew; nothing when it cannot be read.
    static std::optional<QByteArray> digestOfFile(const QString& path);
    // Whether dane.kvx is still the version this store last loaded or saved, just before it is
    // replaced.
    bool stillTheVersionRead() const;
    Result<PlainRead> readPlain(const QString& fileName, FileStep step, const LineSink& sink);
    Result<PlainRead> readScrambled(const QString& fileName, FileStep step,
                                    const LineSink& sink) const;
    // Opens a file of the folder for reading, or says why it cannot be read.
    Result<void> openForReading(const QString& fileName, FileStep step, QFile& file) const;
    Result<QByteArray> handOver(const QString& fileName, FileStep step);
    static StoreError damaged(const QString& fileName, int line);
    StoreError splitLine(int line) const;
    Result<void> writePlainFile(const QByteArray& content);
    // The hand-over of what a load or a merge read: through the plain file when the folder
    // takes it, and the plain file removed again. Done with the notice PlainFileLeftByLoad when
    // it stays, or PlainMovedByLoad.
    Done handOverThroughPlainFile(const QByteArray& plain);
    void discardPlainFile();
    StoreError cannotSave(int errorNumber) const;
    StoreError leftover(StoreError::Cause cause, int errorNumber) const;
    // Puts m_scrambled in the database's place.
    Result<Done> replaceDatabase();
    // The digest of m_scrambled (as digestOf takes it).
    QByteArray digestOfScrambled();
    // 0, or the error number of the removal that failed. moved, when given, is set when the
    // plain file had been moved away under another name (it is emptied there, and the name
    // now standing at hasla.xxx is left alone).
    [[nodiscard]] int removePlainFile(bool* moved = nullptr);
    [[nodiscard]] int emptyAndRemovePlainFile(bool* moved);
    void removeLeftoverSaveFiles() const;

    QString m_folder;
    QString m_placeFolder; // the folder of the file really read and written
    QString m_placePath;   // that file
    bool m_placeKept = false;
    std::unique_ptr<EntryTables> m_tables;
    ShiftAmounts m_shifts = ProgramShiftAmounts;
    bool m_saveAllowed = true;
    bool m_lockHeld = true;
    FileSystemInfo m_fileSystem;
    // What makeRecords made and handOverRecords wrote into the plain file, which must read
    // back unchanged. It, the scrambled file and the chunk the plain file is read back into keep
    // their room from one save to the next.
    QByteArray m_plainWritten;
    bool m_plainHoldsRecords = false; // m_plainWritten is the file m_encoded last made
    ScrambledFile m_scrambled;
    std::vector<size_t> m_digestChain; // the hash after each piece of m_scrambled
    quint64 m_digestOf = 0;            // the generation of m_scrambled those are of
    QByteArray m_readBack;
    FileStamp m_synced; // dane.kvx as last loaded or saved
    QByteArray m_syncedDigest;
    bool m_everSynced = false; // m_synced is of a load or a save
    // Whether m_synced was taken so soon after the file's last change that a write in the same
    // tick would leave it as it is; cleared once a comparison has shown that time has moved on.
    mutable bool m_syncedRacy = false;
    mutable QElapsedTimer m_sinceContentLook; // since the content was last compared
    // The plain file of the load or save under way, open since it was made: it is read back
    // from this very file, never through its name.
    std::unique_ptr<QFile> m_plain;
    QString m_plainPath;
    std::function<int(FileStep)> m_fault;
    // The bytes of the texts of the last save, which the next save does not convert again.
    EncodedTexts m_encoded;
};

} // namespace store
