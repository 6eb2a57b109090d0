// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/RegularFile.h"

#include "store/FileError.h"

#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_WIN
#include <QDir>

#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace store {
namespace {

#ifndef Q_OS_WIN
FileType typeOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return FileType::Regular;
    }
    if (S_ISDIR(mode)) {
        return FileType::Folder;
    }
    if (S_ISFIFO(mode)) {
        return FileType::Fifo;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return FileType::Device;
    }
    if (S_ISSOCK(mode)) {
        return FileType::Socket;
    }
    return FileType::Other;
}
#endif

} // namespace

std::optional<FileType> notRegularFile(const QString& path) {
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        return info.isDir() ? FileType::Folder : FileType::Other;
    }
#else
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return typeOf(status.st_mode);
    }
#endif
    return std::nullopt;
}

#ifdef Q_OS_WIN

std::optional<FileFault> openFileForReading(const QString& path, QFile& file) {
    // Shared as Qt shares the files it opens: others may read and write it meanwhile.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE handle =
        ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FileFault{lastWindowsError()};
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return FileFault{errorNumberOfWindowsCode(ERROR_TOO_MANY_OPEN_FILES)};
    }
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::_close(fd);
        return FileFault{};
    }
    return std::nullopt;
}

std::optional<FileFault> openRegularFile(const QString& path, QFile& file) {
    if (const auto found = notRegularFile(path)) {
        return FileFault{0, *found};
    }
    return openFileForReading(path, file);
}

#else

std::optional<FileFault> openRegularFile(const QString& path, QFile& file) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is cleared again for
    // the reads of a regular file, where it means nothing anyway (so a failure to clear it
    // changes nothing either).
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return FileFault{errno};
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int errorNumber = errno;
        ::close(fd);
        return FileFault{errorNumber};
    }
    if (const FileType found = typeOf(status.st_mode); found != FileType::Regular) {
        ::close(fd);
        return FileFault{0, found};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileFault{}; // Qt refused the descriptor; the system gave no reason
    }
    return std::nullopt;
}

#endif

} // namespace store
