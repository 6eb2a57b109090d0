// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/StoreError.h"

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QString>

#include <limits>

namespace store {

// The file calls the store makes on each system itself. Each gives back a FileResult: done, or
// the FileFault with the error number of the system call that failed, taken right at that call
// (FileError.h). readSome gives what it read the same way.
using FileResult = Result<void, FileFault>;

// Who may open a file made by createNewFile.
enum class NewFileAccess {
    OwnerOnly, // this user alone, from the file's first byte (0600; on Windows an access list
               // of this user's alone that inherits nothing from the folder)
    Usual,     // what the system gives a new file of the folder (0666 less the umask)
};

// Makes a new file for reading and writing at path and opens it in file. Never opens what
// already stands there, a link included (nothing is followed, truncated or written through).
// The file is open on the new file's handle, with path as its fileName(); a later read or
// write goes through the handle, never through that name.
[[nodiscard]] FileResult createNewFile(QFile& file, const QString& path, NewFileAccess access);

// Reads and writes go to the file's handle itself, past Qt's buffers, so that what the system
// says of a failure reaches the caller as it said it. A file read or written with these is read
// or written with these alone.

// Writes all of content at the handle's place.
[[nodiscard]] FileResult writeWhole(QFileDevice& file, QByteArrayView content);
// Puts the handle's place back at the start of the file.
[[nodiscard]] FileResult rewindFile(QFileDevice& file);
// Reads from the handle's place to the end of the file (of a pipe: until it is closed) into
// content, or until content holds more than largest bytes: it then holds largest + 1.
[[nodiscard]] FileResult readToEnd(QFileDevice& file, QByteArray& content, qint64 largest);
[[nodiscard]] inline FileResult readToEnd(QFileDevice& file, QByteArray& content) {
    return readToEnd(file, content, std::numeric_limits<qsizetype>::max() - 1);
}

// Reads up to size bytes from the handle's place into data and gives how many it read: 0 at
// the end of the file.
[[nodiscard]] Result<qsizetype, FileFault> readSome(QFileDevice& file, char* data, qsizetype size);

// Removes the name path, a link and not what it leads to.
[[nodiscard]] FileResult removeFile(const QString& path);

// Cuts an open file to nothing through its handle, whatever name it bears by now.
[[nodiscard]] FileResult emptyFile(QFileDevice& file);

// Whether path (not followed, if it is a link) still names the very file that is open.
[[nodiscard]] bool namesSameFile(QFileDevice& file, const QString& path);
// The same, and no other name does: once path is removed, nothing names its content.
[[nodiscard]] bool isOnlyNameOf(QFileDevice& file, const QString& path);

// How many names a file has besides path (its hard links); 0 when it cannot be told.
[[nodiscard]] qint64 otherNamesOf(const QString& path);

// What it takes for written data to survive a power cut, on each system.

// Pushes what the system holds of an open file's content to the disk.
[[nodiscard]] FileResult flushToDisk(QFileDevice& file);

// The file at path (not followed) opened to be held over its replacement: when its name goes,
// its blocks are freed only once it is closed, which on a disk told of every block freed takes
// as long as writing them did. -1 when it cannot be opened, or where the system would not let
// an open file be replaced (Windows).
[[nodiscard]] int holdReplacedFile(const QString& path);
// A second handle on an open file, so that closing the file itself leaves its last close, and
// with it freeing a file whose name is gone, to releaseHeldFile. -1 when there is none, and
// on Windows.
[[nodiscard]] int holdOpenFile(QFileDevice& file);
// Closes a file held by holdReplacedFile or holdOpenFile on a thread of its own, so that
// nobody waits for its blocks to be freed. Nothing for -1.
void releaseHeldFile(int held);

// Has the system start writing an open file's content to the disk without waiting for it, so
// that other work can go on meanwhile; flushToDisk still makes sure of it. Where the system
// cannot be asked, nothing is done.
void startWritingToDisk(QFileDevice& file);

// Puts the file from in the place of the file to, in one step: a reader finds either the old
// file whole or the new one.
[[nodiscard]] FileResult replaceFile(const QString& from, const QString& to);

// Makes a replacement by replaceFile outlast a power cut: on Linux the folder's names are
// synced, on Windows the moved file is flushed, which commits the file system's own record of
// the move (on NTFS, its log). A fault means the disk did not confirm it: the new file
// is whole and in place either way, but after a power cut the old one may be back.
[[nodiscard]] FileResult syncReplacement(const QString& path);

// Makes the names of the folder (a rename that replaced a file in it, a file or folder made in
// it) durable, as above. Windows has no such sync: always done there.
[[nodiscard]] FileResult syncFolder(const QString& folder);

} // namespace store
