// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/FileStamp.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace store {

FileStamp FileStamp::of(const QString& path) {
    FileStamp stamp;
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.exists()) {
        // The stamp of a missing file is the default one, so two of them compare equal.
        return stamp;
    }
    stamp.exists = true;
    stamp.size = info.size();
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    // Device and inode stay 0 here, so the creation time helps to tell a replaced file from the
    // old one.
    stamp.changedNs = info.birthTime().toMSecsSinceEpoch() * 1000000;
#else
    struct stat status {};
    // Follows links, and any failure, even a refused search of the folder, gives the stamp of a
    // missing file.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return stamp;
    }
    stamp.exists = true;
    stamp.device = quint64(status.st_dev);
    stamp.inode = quint64(status.st_ino);
    stamp.size = qint64(status.st_size);
    stamp.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    // The status change time also moves when only the modification time is set back.
    stamp.changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
#endif
    return stamp;
}

} // namespace store
