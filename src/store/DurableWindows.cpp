// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/Durable.h"

#include <QDir>

#include <io.h>
#include <string>
#include <windows.h>

namespace store {

bool flushToDisk(QFileDevice& file) {
    // Qt's handle() is a C runtime descriptor over the file's Windows handle.
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
    if (handle == INVALID_HANDLE_VALUE) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return ::FlushFileBuffers(handle) != 0;
}

bool replaceFile(const QString& from, const QString& to) {
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    return ::MoveFileExW(source.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Windows offers no way to flush a folder's entries: the replacing rename (MoveFileEx) is
// left to the file system.
void syncFolder(const QString&) {}

} // namespace store
