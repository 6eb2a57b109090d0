// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/DurableReplace.h"

#include "store/Durable.h"
#include "store/EntryStore.h"
#include "store/RegularFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>

#ifndef Q_OS_WIN
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

namespace store {
namespace {

QString randomName(int length) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    for (int i = 0; i < length; ++i) {
        out += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    }
    return out;
}

#ifndef Q_OS_WIN

bool belongsToGroup(uid_t user, gid_t group) {
    const passwd* account = ::getpwuid(user);
    if (!account) {
        return false;
    }
    if (account->pw_gid == group) {
        return true;
    }
    int count = 64;
    std::vector<gid_t> groups(64);
    const QByteArray name(account->pw_name);
    while (::getgrouplist(name.constData(), account->pw_gid, groups.data(), &count) < 0) {
        groups.resize(size_t(count));
    }
    groups.resize(size_t(count));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// The new file takes the old one's owner, group and mode. Where the system does not let this
// user keep the owner (a user saving another user's database), the group is kept, and the old
// owner keeps what the file gave them through the group: the group gets the owner's rights when
// the owner belongs to it. A replacement after which the old owner or the old group would have
// less than before is refused, so nobody who could read and write the file before loses that
// by a save. Returns the error number of a refusal, or 0.
int keepOwnerAndMode(int fd, const struct stat& old) {
    mode_t mode = old.st_mode & 0777;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // The group alone, as a member of it; whether that worked is looked at below.
        [[maybe_unused]] const int groupKept = ::fchown(fd, uid_t(-1), old.st_gid);
        struct stat now {};
        if (::fstat(fd, &now) != 0) {
            return errno;
        }
        const mode_t readWrite = 06;
        const mode_t ownerRights = (mode >> 6) & readWrite;
        const mode_t groupRights = (mode >> 3) & readWrite;
        if (now.st_gid != old.st_gid && (groupRights & ~mode) != 0) {
            return EPERM; // the old group would lose its rights
        }
        if (now.st_uid != old.st_uid) {
            if (now.st_gid == old.st_gid && belongsToGroup(old.st_uid, old.st_gid)) {
                mode |= ownerRights << 3;
            } else if ((ownerRights & ~mode) != 0) {
                return EPERM; // the old owner would be left out
            }
        }
    }
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

#endif

} // namespace

QString saveFileComputerTag() {
    static const QString tag = [] {
        const QByteArray id =
            QSysInfo::machineUniqueId() + '/' + QSysInfo::machineHostName().toUtf8();
        return QString::fromLatin1(
            QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(8));
    }();
    return tag;
}

LinkEnd followLinks(const QString& path) {
    QString at = path;
    for (int links = 0; links < LinkEnd::MaxLinks; ++links) {
        const QFileInfo info(at);
        if (!info.isSymbolicLink()) {
            const bool missing = at != path && !info.exists();
            return {missing ? LinkEnd::State::Missing : LinkEnd::State::Reached, at};
        }
        at = info.symLinkTarget();
    }
    return {LinkEnd::State::TooDeep, at};
}

std::optional<ReplaceFailure> replaceFileDurably(const QString& path, const QByteArray& content,
                                                 const std::function<int()>& faultBeforeRename,
                                                 const std::function<bool()>& stillCurrent) {
    using Step = ReplaceFailure::Step;
    if (const auto found = notRegularFile(path)) {
        return ReplaceFailure{Step::NotRegular, {0, *found}};
    }
    const QString folder = QFileInfo(path).path();
#ifdef Q_OS_WIN
    const bool replacing = QFileInfo::exists(path);
    // The new file takes what the folder hands down, as the old one did.
    const NewFileAccess access = NewFileAccess::Usual;
#else
    struct stat old {};
    const bool replacing = ::stat(QFile::encodeName(path).constData(), &old) == 0;
    // Nobody may open it before it has the old file's owner and mode.
    const NewFileAccess access = replacing ? NewFileAccess::OwnerOnly : NewFileAccess::Usual;
#endif

    QFile temporary;
    QString name;
    bool created = false;
    for (int attempt = 0; attempt < 100 && !created; ++attempt) {
        name = folder + QLatin1Char('/') + EntryStore::SaveFilePrefix + saveFileComputerTag() +
               QLatin1Char('-') + QString::number(QCoreApplication::applicationPid()) +
               QLatin1Char('-') + randomName(EntryStore::SaveFileRandomLength);
        const int error = createNewFile(temporary, name, access);
        created = error == 0;
        if (!created && !QFileInfo::exists(name) && !QFileInfo(name).isSymbolicLink()) {
            return ReplaceFailure{Step::Create, {error}}; // not a name taken: the folder refuses
        }
    }
    if (!created) {
        return ReplaceFailure{Step::Create, {EEXIST}};
    }
    const auto fail = [&](Step step, int errorNumber) {
        temporary.close();
        // One that stays is the save's own, which the next load under the lock clears.
        (void)removeFile(name);
        return ReplaceFailure{step, {errorNumber}};
    };
    if (replacing) {
#ifdef Q_OS_WIN
        // Only the read-only flag is copied; should that fail, the new file is writable, which
        // keeps nobody out.
        (void)QFile::setPermissions(name, QFile::permissions(path));
#else
        if (const int error = keepOwnerAndMode(temporary.handle(), old)) {
            // What the system refused is the owner or the mode; any other error (a file gone
            // from under its name) is the save's.
            return fail(error == EPERM || error == EACCES ? Step::KeepOwner : Step::Write, error);
        }
#endif
    }
    if (const int error = writeWhole(temporary, content)) {
        return fail(Step::Write, error);
    }
    if (const int error = flushToDisk(temporary)) {
        return fail(Step::Write, error);
    }
    if (const int fault = faultBeforeRename ? faultBeforeRename() : 0) {
        return fail(Step::Write, fault);
    }
    if (stillCurrent && !stillCurrent()) {
        return fail(Step::Changed, 0);
    }
    temporary.close();
    if (const int error = replaceFile(name, path)) {
        return fail(Step::Rename, error);
    }
    if (const int error = syncReplacement(path)) {
        return ReplaceFailure{Step::FolderSync, {error}};
    }
    return std::nullopt;
}

bool makeFoldersDurably(const QString& folder) {
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    for (QString at = path; !QFileInfo(at).exists();) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        if (parent == at) {
            break;
        }
        at = parent;
    }
    for (const QString& made : std::as_const(missing)) {
        // Another copy making it at the same moment is as good. A folder made here holds a
        // user's data, so it is the user's alone (0700), as the XDG base directory rules ask;
        // on Windows the folder takes the access list of the one it is in.
#ifdef Q_OS_WIN
        const bool madeNow = QDir().mkdir(made);
#else
        const bool madeNow = QDir().mkdir(made, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
#endif
        if (!madeNow && !QFileInfo(made).isDir()) {
            return false;
        }
        // The folder is there to use either way. Had the disk not confirmed its name, a power
        // cut could still take it away; refusing the folder for that would leave nowhere to
        // save at all.
        (void)syncFolder(QFileInfo(made).path());
    }
    return QFileInfo(path).isDir();
}

} // namespace store
