// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/RegularFile.h"

#include "store/FileError.h"

#include <QFileInfo>

#include <cerrno>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace store {
namespace {

#ifndef Q_OS_WIN
QString notRegular(mode_t mode) {
    if (S_ISDIR(mode)) {
        return polishReason(EISDIR);
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("to kolejka FIFO, a nie zwykły plik");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("to urządzenie, a nie zwykły plik");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("to gniazdo, a nie zwykły plik");
    }
    return QStringLiteral("to nie jest zwykły plik");
}
#endif

} // namespace

std::optional<QString> notRegularFile(const QString& path) {
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        return info.isDir() ? polishReason(EISDIR) : QStringLiteral("to nie jest zwykły plik");
    }
#else
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return notRegular(status.st_mode);
    }
#endif
    return std::nullopt;
}

std::optional<QString> openRegularFile(const QString& path, QFile& file) {
#ifdef Q_OS_WIN
    if (auto reason = notRegularFile(path)) {
        return reason;
    }
    file.setFileName(path);
    clearFileError();
    if (!file.open(QIODevice::ReadOnly)) {
        return polishReason(lastFileError());
    }
    return std::nullopt;
#else
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is cleared again for
    // the reads of a regular file, where it means nothing anyway.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return polishReason(errno);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int errorNumber = errno;
        ::close(fd);
        return polishReason(errorNumber);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return notRegular(status.st_mode);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return polishReason(0);
    }
    return std::nullopt;
#endif
}

} // namespace store
