// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QFile>
#include <QFileDevice>
#include <QString>

namespace store {

// Who may open a file made by createNewFile.
enum class NewFileAccess {
    OwnerOnly, // this user alone, from the file's first byte (0600; on Windows an access list
               // of this user's alone that inherits nothing from the folder)
    Usual,     // what the system gives a new file of the folder (0666 less the umask)
};

// Makes a new file for reading and writing at path and opens it in file. Never opens what
// already stands there, a link included (nothing is followed, truncated or written through);
// false then, as for any refusal, and lastFileError() says why. The file is open on the new
// file's handle and does not keep its name: the caller knows it.
bool createNewFile(QFile& file, const QString& path, NewFileAccess access);

// What it takes for written data to survive a power cut, on each system.

// Pushes what the system holds of an open file's content to the disk (after QFile::flush).
// False when the disk refused it; lastFileError() says why.
bool flushToDisk(QFileDevice& file);

// Puts the file from in the place of the file to, in one step: a reader finds either the old
// file whole or the new one. False when the system refused; lastFileError() says why.
bool replaceFile(const QString& from, const QString& to);

// Makes the names of the folder (a rename that replaced a file in it, a file or folder made in
// it) durable. 0, or the system's error number when the disk did not confirm it: the new file
// is whole either way, but after a power cut the folder may show what it held before.
int syncFolder(const QString& folder);

} // namespace store
