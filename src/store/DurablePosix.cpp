// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/Durable.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace store {

int createNewFile(QFile& file, const QString& path, NewFileAccess access) {
    const mode_t mode = access == NewFileAccess::OwnerOnly ? 0600 : 0666;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        return errno;
    }
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return EMFILE; // Qt takes any open descriptor but for want of room for one more file
    }
    return 0;
}

int writeWhole(QFileDevice& file, QByteArrayView content) {
    const int fd = file.handle();
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.data() + done, size_t(content.size() - done));
        if (written < 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            return error;
        }
        done += written;
    }
    return 0;
}

int rewindFile(QFileDevice& file) {
    return ::lseek(file.handle(), 0, SEEK_SET) < 0 ? errno : 0;
}

int readToEnd(QFileDevice& file, QByteArray& content, qint64 largest) {
    const int fd = file.handle();
    content.clear();
    // A regular file is read in one go where the system allows it; a pipe as it comes.
    const qint64 expected = file.isSequential() ? 0 : std::min(file.size(), largest);
    content.reserve(qsizetype(expected + 1));
    while (content.size() <= largest) {
        const qsizetype at = content.size();
        const qint64 room =
            std::min<qint64>(std::max<qint64>(content.capacity() - at, 1 << 16), largest + 1 - at);
        content.resize(at + qsizetype(room));
        const ssize_t got = ::read(fd, content.data() + at, size_t(room));
        if (got < 0) {
            const int error = errno;
            content.resize(at);
            if (error == EINTR) {
                continue;
            }
            return error;
        }
        content.resize(at + got);
        if (got == 0) {
            break;
        }
    }
    return 0;
}

int removeFile(const QString& path) {
    return ::unlink(QFile::encodeName(path).constData()) == 0 ? 0 : errno;
}

int flushToDisk(QFileDevice& file) {
    return ::fsync(file.handle()) == 0 ? 0 : errno;
}

int replaceFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
               ? 0
               : errno;
}

int syncReplacement(const QString& path) {
    return syncFolder(QFileInfo(path).path());
}

int syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace store
