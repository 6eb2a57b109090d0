// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace store {

// What stands at a path where a regular file was wanted.
enum class FileType { Regular, Folder, Fifo, Device, Socket, Other };

// Why a file could not be opened, read, written or removed: the error number of the system
// call that failed, taken right at that call (an errno value; FileError.h says what Windows
// codes become), or, when the call worked but found no regular file, what it found instead.
struct FileFault {
    int errorNumber = 0; // 0: the system gave no reason
    FileType found = FileType::Regular;
};

// What went wrong, as data: the store never words anything itself. The model turns it into
// the user's sentence (model/Messages.h), korvalen-kvx into its own.
struct [[nodiscard]] StoreError {
    // What became of the operation.
    enum class Kind {
        Unreadable,   // a file could not be read
        Damaged,      // a record is cut short
        OverCapacity, // more entries or authors than the tables hold
        NotStorable,  // a text has no bytes in the code page
        WriteFailed,  // a file could not be written; the database file is as it was
        Refused,      // the database was never read, so it is not overwritten
        Leftover,     // done, but the temporary file could not be removed
        TooLarge,     // a file larger than any database the program can write
        TooLong,      // a line longer than any text the database holds
        BrokenLink,   // dane.kvx is a link to a file that is not there
        Unconfirmed,  // saved, but the disk did not confirm that the save outlasts a power cut
        Busy,         // another copy held the database's lock all the while
        Unlockable,   // the database's folder cannot be locked
        Conflict,     // the database changed on the disk while a change was being saved
        Unshared,     // done, but no lock here can be shown to reach other computers
        Split,        // saved, but the old file keeps other names, which still show it
    };
    // Which failure it is, one case for each thing the user is told, with the fields it fills.
    enum class Cause {
        CannotRead,          // Unreadable: file, fault
        NoFileNamed,         // Unreadable: the name given names no file of the folder
        CutShort,            // Damaged: file, line (the first line of the record)
        TooManyEntries,      // OverCapacity: file, limit
        TooManyAuthors,      // OverCapacity: file, limit
        OutsideCodePage,     // NotStorable: a text of the tables has no bytes in the code page
        AuthorSplitsLine,    // NotStorable: text, an author whose control characters would
                             // scramble into a line end
        HeadwordSplitsLine,  // NotStorable: text, a headword of the same
        CannotSave,          // WriteFailed: folder, fault
        FolderInTheWay,      // WriteFailed: folder, where a folder bears the plain file's name
        FileInTheWay,        // WriteFailed: folder, fault; a file under the plain file's name
                             // cannot be removed
        NotRegular,          // WriteFailed: file, fault.found, what stands in the database's place
        OwnerNotKept,        // WriteFailed: file, fault
        NeverLoaded,         // Refused
        PlainFileLeft,       // Leftover: folder, fault; the save is done
        PlainFileLeftByLoad, // Leftover: folder, fault; the load is done
        FileTooLarge,        // TooLarge: file, size (bytes), limit
        HeadwordTooLong,     // TooLong: file, line, size (characters), limit
        DescriptionTooLong,  // TooLong: as above
        LineTooLong,         // TooLong: as above
        LinkToNothing,       // BrokenLink: file (dane.kvx), target
        LinkTooDeep,         // BrokenLink: file, limit (the links followed)
        FolderNotSynced,     // Unconfirmed: folder, fault; the save is done
        LockBusy,            // Busy; with file (the lock file), host, user, process, sinceMs
                             // and holderHere when a lock file of a copy was found
        LockUnavailable,     // Unlockable: file (the folder, on Windows its lock file), fault
        LockObstacle,        // Unlockable: file (the lock file's name), fault.found; something
                             // that is no lock file stands there, in a shared folder
        PlainFileChanged,    // WriteFailed: folder; the plain file read back is not what was
                             // written (another program changed or replaced it)
        ChangedMeanwhile,    // Conflict: file; dane.kvx was no longer the version read when it
                             // was to be replaced
        NoSharedLock,        // Unshared: folder, text (the file system's type)
        LinkNotTrusted,      // BrokenLink: file (dane.kvx), text (the link not followed, when
                             // it is one further on the way), user (its owner), target; a
                             // link another user could have planted
        LinkNameNotUtf8,     // BrokenLink: file (dane.kvx), text (as above), target (with
                             // U+FFFD for the bytes that are not UTF-8); a link to a name the
                             // program cannot keep
        AttributesNotKept,   // WriteFailed: file, fault, text (the extended attribute); the new
                             // file could not take the old one's access list or attributes
        PlainMoved,          // Leftover: folder; the save is done, but the plain file had been
                             // moved away under another name, and was emptied there
        PlainMovedByLoad,    // Leftover: folder; the same after a load
        HardLinksSplit,      // Split: file, size (how many other names the old file has); the
                             // save is done
    };

    explicit StoreError(Cause what);

    Cause cause;
    Kind kind;
    QString file;   // a name of the program folder, or a path
    QString folder; // the folder of the database read or written
    QString target; // where a link leads
    FileFault fault;
    int line = 0;     // 1-based, in the plain file
    qint64 size = 0;  // of a file in bytes, or of a text in characters
    qint64 limit = 0; // the most there may be of it
    QString text;     // the text of the tables it is about
    // Who holds the lock (LockBusy): the computer, the user, the process and since when (ms
    // since 1970, UTC), and whether that computer is this one.
    QString host;
    QString user;
    qint64 process = 0;
    qint64 sinceMs = 0;
    bool holderHere = false;
    // True for the notices of a save done (PlainFileLeft, PlainMoved, FolderNotSynced,
    // HardLinksSplit): dane.kvx holds the new state.
    bool databaseWritten = false;

    static Kind kindOf(Cause cause);
};

// What an operation that can fail gives back: its value, or the failure that kept it from one,
// a StoreError unless E names another (the file primitives of Durable.h give a FileFault, the
// durable replace a ReplaceFailure, followLinks a LinkFailure, a merge a MergeOver). Result<void>
// is the same for an operation that gives nothing back but may fail.
template <typename T, typename E = StoreError> class [[nodiscard]] Result {
public:
    Result(T value)
        : m_value(std::move(value)) {}
    Result(E error)
        : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    T& value() { return *m_value; }
    const T& value() const { return *m_value; }
    E& error() { return *m_error; }
    const E& error() const { return *m_error; }

private:
    std::optional<T> m_value;
    std::optional<E> m_error;
};

template <typename E> class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error)
        : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    E& error() { return *m_error; }
    const E& error() const { return *m_error; }

private:
    std::optional<E> m_error;
};

// An operation that went through (a load, a save), with what the user should hear about it
// if anything: done, but a temporary file stayed behind, the disk did not confirm the save, the
// old file keeps other names. A notice is never a failure: the operation's work is done.
struct Done {
    std::optional<StoreError> notice;
};

} // namespace store
