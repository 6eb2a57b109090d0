// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/FileSystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringList>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace store {
namespace {

bool hasOption(const QStringList& options, QLatin1String name) {
    return options.contains(name);
}

QString optionValue(const QStringList& options, QLatin1String name) {
    const QString prefix = name + QLatin1Char('=');
    for (const QString& option : options) {
        if (option.startsWith(prefix)) {
            return option.mid(prefix.size());
        }
    }
    return {};
}

#ifndef Q_OS_WIN
// The mount table writes a space, a tab, a line end and a backslash in a path as \ and three
// octal digits.
QString unescapeMountPath(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}

bool under(const QString& path, const QString& mountPoint) {
    return mountPoint == QLatin1String("/") || path == mountPoint ||
           path.startsWith(mountPoint + QLatin1Char('/'));
}
#endif

std::function<FileSystemInfo(const QString&)>& answerForTesting() {
    static std::function<FileSystemInfo(const QString&)> answer;
    return answer;
}

} // namespace

void setFileSystemForTesting(std::function<FileSystemInfo(const QString& folder)> answer) {
    answerForTesting() = std::move(answer);
}

FileSystemInfo fileSystemOfMount(const QString& type, const QString& optionText) {
    const QStringList options = optionText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    FileSystemInfo info;
    info.type = type;
    if (type == QLatin1String("nfs") || type == QLatin1String("nfs4")) {
        info.kind = FileSystemInfo::Kind::Network;
        // NFS version 2 has no exclusive creation; every later one does.
        const QString version = optionValue(options, QLatin1String("vers"));
        info.exclusiveCreateReaches =
            !(version == QLatin1String("2") || hasOption(options, QLatin1String("nfsvers=2")));
        const QString localLock = optionValue(options, QLatin1String("local_lock"));
        info.byteRangeLockReaches = !hasOption(options, QLatin1String("nolock")) &&
                                    localLock != QLatin1String("all") &&
                                    localLock != QLatin1String("posix");
        info.cachesAttributes = !hasOption(options, QLatin1String("noac"));
        return info;
    }
    if (type == QLatin1String("cifs") || type == QLatin1String("smb3") ||
        type == QLatin1String("smbfs")) {
        info.kind = FileSystemInfo::Kind::Network;
        info.byteRangeLockReaches = !hasOption(options, QLatin1String("nobrl"));
        info.cachesAttributes = true;
        return info;
    }
    if (type == QLatin1String("9p") || type == QLatin1String("ceph") ||
        type == QLatin1String("fuse.sshfs") || type == QLatin1String("fuse.bindfs") ||
        type == QLatin1String("fuse.ceph-fuse")) {
        // Each passes an exclusive creation on to the file system that keeps the files.
        info.kind = FileSystemInfo::Kind::Network;
        info.cachesAttributes = true;
        return info;
    }
    if (type == QLatin1String("fuseblk")) {
        return info; // a disk of this computer through a FUSE driver (NTFS, exFAT)
    }
    if (type == QLatin1String("fuse") || type.startsWith(QLatin1String("fuse.")) ||
        type == QLatin1String("afs") || type == QLatin1String("openafs") ||
        type == QLatin1String("davfs") || type == QLatin1String("coda")) {
        info.kind = FileSystemInfo::Kind::Unknown;
        info.exclusiveCreateReaches = false;
        info.cachesAttributes = true;
        return info;
    }
    return info;
}

namespace {

FileSystemInfo askTheSystem(const QString& folder);

// Every operation asks, and the mount table seldom changes: what it said of a folder is kept for
// a few seconds.
struct Remembered {
    FileSystemInfo info;
    QElapsedTimer age;
};
constexpr qint64 RememberedMs = 5000;

} // namespace

FileSystemInfo fileSystemOf(const QString& folder) {
    if (const auto& answer = answerForTesting()) {
        return answer(folder);
    }
    static QMutex guard;
    static QHash<QString, Remembered> remembered;
    const QMutexLocker locked(&guard);
    auto it = remembered.find(folder);
    if (it == remembered.end() || it->age.elapsed() > RememberedMs) {
        Remembered fresh{askTheSystem(folder), {}};
        fresh.age.start();
        it = remembered.insert(folder, fresh);
    }
    return it->info;
}

namespace {

FileSystemInfo askTheSystem(const QString& folder) {
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
    FileSystemInfo info;
    wchar_t volume[MAX_PATH + 1] = {};
    const bool unc = native.startsWith(QLatin1String("\\\\"));
    if (unc || (::GetVolumePathNameW(reinterpret_cast<const wchar_t*>(native.utf16()), volume,
                                     MAX_PATH + 1) &&
                ::GetDriveTypeW(volume) == DRIVE_REMOTE)) {
        // A share of a server (SMB): CREATE_NEW is decided by the server.
        info.kind = FileSystemInfo::Kind::Network;
        info.type = QStringLiteral("smb");
        info.byteRangeLockReaches = true;
        info.cachesAttributes = true;
    }
    return info;
#else
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty()) {
        path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    }
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The last mount of the longest mount point above the folder is the one that holds it.
    QString bestPoint;
    QString bestType;
    QString bestOptions;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 6 || dash < 6 || dash + 3 > fields.size()) {
            continue;
        }
        const QString point = unescapeMountPath(fields[4]);
        if (!under(path, point) || point.size() < bestPoint.size()) {
            continue;
        }
        bestPoint = point;
        bestType = QString::fromUtf8(fields[dash + 1]);
        bestOptions = QString::fromUtf8(fields[5]);
        if (dash + 3 < fields.size()) {
            bestOptions += QLatin1Char(',') + QString::fromUtf8(fields[dash + 3]);
        }
    }
    return fileSystemOfMount(bestType, bestOptions);
#endif
}

} // namespace

} // namespace store
