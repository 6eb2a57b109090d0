// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/FileStamp.h"
#include "store/StoreError.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace store {

// How many links followLinks follows, at most, one after another.
inline constexpr int MaxLinksFollowed = 40;

// Why followLinks found no file to replace.
struct LinkFailure {
    enum class Why {
        Missing, // the name is a link to a file that is not there; path is where it leads
        TooDeep, // still a link after MaxLinksFollowed steps
        Foreign, // link is a link of another user's in a folder others may write
        NotUtf8, // link leads to a name that is not UTF-8, which no QString keeps
    };
    Why why;
    QString path;
    // The link that was not followed (Foreign, NotUtf8), its owner's name (or
    // number) and where it leads (bytes that are not UTF-8 shown as U+FFFD).
    QString link;
    QString owner;
    QString target;
};

// Where a name that may be a link really leads: link by link (each may be relative to its own
// folder) to the file itself. A file is replaced there, and the links stay links. Each link is
// read as the bytes it holds. A link is followed only when it belongs to the user running the
// program or to root, or when the folder it lies in can be written by its owner alone: any
// other could have been put there by another user of the folder, to have this user's save
// replace a file of this user's elsewhere. It gives the file itself, or the name given when
// nothing stands there.
[[nodiscard]] Result<QString, LinkFailure> followLinks(const QString& path);

// Why replaceFileDurably left the file as it was (or, for FolderSync, could not confirm it).
struct [[nodiscard]] ReplaceFailure {
    enum class Step {
        NotRegular, // what stands there is not a regular file; fault.found says what it is
        Create,     // the temporary file could not be made
        KeepOwner,  // the new file could not keep the old one's owner, group and mode
        Write,      // writing the temporary file or pushing it to the disk failed
        Rename,     // the temporary file could not be put in the file's place
        FolderSync, // the file WAS replaced, but the disk did not confirm it (syncReplacement)
        Changed,    // the file was no longer the one the content was made from (stillCurrent)
        Attributes, // the new file could not take the old one's access list or extended
                    // attributes; attribute names the one refused
        Abandoned,  // the caller's work while the content was written said to stop
                    // (ReplaceSteps::whileWriting)
    };
    Step step;
    FileFault fault; // the system's error number, taken at the call that failed
    QString attribute;
};

// The one way a database file is replaced, by the program's saves and by korvalen-kvx: the
// content goes into a new temporary file of the save's own (EntryStore::SaveFilePrefix and
// random letters or digits, beside the file), which takes the old file's owner, group and mode,
// its access list and its other extended attributes before its first byte,
// is flushed to the disk and put in the file's place in one step; then the folder is synced so
// that the replacement itself lasts. Until then the old file is whole, and after any failure it
// is exactly as before and no temporary file is left (but for FolderSync, which comes after
// the replacement). path is the file itself (see
// followLinks). Something that is not a regular file standing there is never replaced.
// The caller holds the folder's DatabaseLock, under which a load clears leftovers of killed
// saves.
struct ReplaceSteps {
    // Work of the caller's, done once the content is written and on its way to the disk, while
    // the disk takes it: false leaves the file as it was (Abandoned).
    std::function<bool()> whileWriting;
    // For tests: makes the step after the content reached the disk fail with the error number
    // it returns (0: no failure).
    std::function<int()> faultBeforeRename;
    // Asked just before the rename whether the file is still the one the content was made
    // from; when it is not, nothing is replaced (Changed).
    std::function<bool()> stillCurrent;
    // The old file is held open over the rename and let go on another thread once the new one
    // is in place (holdReplacedFile): on a disk of this computer's only, where no other
    // computer would see a trace of a file held open after its name went.
    bool releaseOldFileLater = false;
    // Set to the stamp of the new file as it stood just before it took the file's place: which
    // file it is, its size and its time of last change (the rename leaves those; only its time
    // of change moves on).
    FileStamp* newFile = nullptr;
};
[[nodiscard]] Result<void, ReplaceFailure>
replaceFileDurably(const QString& path, const QByteArray& content, const ReplaceSteps& steps = {});

// The part of a save file's name that tells which computer made it: eight hexadecimal digits.
[[nodiscard]] QString saveFileComputerTag();

// Makes the folder and every missing folder above it, each made durable in its parent (a new
// folder's name outlasts a power cut only once its parent is synced) and, outside Windows,
// open to its owner alone (0700). Folders that were there are left as they are. False when
// the folder is not there at the end.
[[nodiscard]] bool makeFoldersDurably(const QString& folder);

} // namespace store
