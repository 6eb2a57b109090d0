#pragma once

#include <QFileDevice>
#include <QString>

namespace store {

// What it takes for written data to survive a power cut, on each system.

// Pushes what the system holds of an open file's content to the disk (after QFile::flush).
// False when the disk refused it; lastFileError() says why.
bool flushToDisk(QFileDevice& file);

// Makes the rename that replaced a file of the folder itself durable, where the system
// allows that. Best effort: the new file is whole either way.
void syncFolder(const QString& folder);

} // namespace store
