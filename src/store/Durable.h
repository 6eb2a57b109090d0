// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QFileDevice>
#include <QString>

namespace store {

// What it takes for written data to survive a power cut, on each system.

// Pushes what the system holds of an open file's content to the disk (after QFile::flush).
// False when the disk refused it; lastFileError() says why.
bool flushToDisk(QFileDevice& file);

// Puts the file from in the place of the file to, in one step: a reader finds either the old
// file whole or the new one. False when the system refused; lastFileError() says why.
bool replaceFile(const QString& from, const QString& to);

// Makes the rename that replaced a file of the folder itself durable, where the system
// allows that. Best effort: the new file is whole either way.
void syncFolder(const QString& folder);

} // namespace store
