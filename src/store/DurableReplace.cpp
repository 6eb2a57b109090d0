// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/DurableReplace.h"

#include "store/Durable.h"
#include "store/EntryStore.h"
#include "store/RegularFile.h"
#include "store/StoreLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>

#ifndef Q_OS_WIN
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

// The names of a file's extended attributes (its access list among them), or the error
// number of the call that failed. A file system without them has none.
int attributeNames(const QByteArray& path, QList<QByteArray>& names) {
    names.clear();
    for (;;) {
        const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
        if (size < 0) {
            return errno == ENOTSUP ? 0 : errno;
        }
        QByteArray list(qsizetype(size), Qt::Uninitialized);
        const ssize_t got =
            size == 0 ? 0 : ::listxattr(path.constData(), list.data(), size_t(size));
        if (got < 0) {
            if (errno == ERANGE) {
                continue; // one added meanwhile
            }
            return errno;
        }
        list.resize(got);
        for (const QByteArray& name : list.split('\0')) {
            if (!name.isEmpty()) {
                names.append(name);
            }
        }
        return 0;
    }
}

// Gives the new file every extended attribute of the old one: its access list
// (system.posix_acl_access, which also sets the mode's group bits to its mask, as they were on
// the old file) and whatever else the user may read. An attribute the new file already has
// with the same value (one the system gives every file) is no failure.
std::optional<ReplaceFailure> keepAttributes(int fd, const QByteArray& oldPath, bool ownerKept) {
    QList<QByteArray> names;
    if (const int error = attributeNames(oldPath, names)) {
        return ReplaceFailure{ReplaceFailure::Step::Attributes, {error}, {}};
    }
    for (const QByteArray& name : std::as_const(names)) {
        const auto refuse = [&](int error) {
            return ReplaceFailure{
                ReplaceFailure::Step::Attributes, {error}, QString::fromLatin1(name)};
        };
        QByteArray value;
        ssize_t got = 0;
        do {
            const ssize_t size = ::getxattr(oldPath.constData(), name.constData(), nullptr, 0);
            if (size < 0) {
                if (errno == ENODATA) {
                    break; // removed meanwhile
                }
                return refuse(errno);
            }
            value.resize(qsizetype(size));
            got = ::getxattr(oldPath.constData(), name.constData(), value.data(), size_t(size));
        } while (got < 0 && errno == ERANGE);
        if (got < 0) {
            if (errno == ENODATA) {
                continue;
            }
            return refuse(errno);
        }
        value.resize(got);
        // The access list names the owner's rights as the owner's: given to another owner, the
        // old one would keep them only by the group's mask, which the list sets anew.
        if (!ownerKept && name == "system.posix_acl_access") {
            return refuse(EPERM);
        }
        if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0) {
            const int error = errno;
            QByteArray now(value.size() + 1, Qt::Uninitialized);
            const ssize_t has = ::fgetxattr(fd, name.constData(), now.data(), size_t(now.size()));
            if (has != got || now.left(has) != value) {
                return refuse(error);
            }
        }
    }
    return std::nullopt;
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

#ifdef Q_OS_WIN

Result<QString, LinkFailure> followLinks(const QString& path) {
    QString at = path;
    for (int links = 0; links < MaxLinksFollowed; ++links) {
        const QFileInfo info(at);
        if (!info.isSymbolicLink()) {
            const bool missing = at != path && !info.exists();
            if (missing) {
                return LinkFailure{LinkFailure::Why::Missing, at, {}, {}, {}};
            }
            return at;
        }
        at = info.symLinkTarget();
    }
    return LinkFailure{LinkFailure::Why::TooDeep, at, {}, {}, {}};
}

#else

namespace {

QString userName(uid_t user) {
    if (const passwd* account = ::getpwuid(user)) {
        return QString::fromLocal8Bit(account->pw_name);
    }
    return QString::number(user);
}

// A link may be followed when nobody but its owner, root or the user running the program could
// have made it where it lies.
bool linkTrusted(const struct stat& link, const QByteArray& folder) {
    if (link.st_uid == ::geteuid() || link.st_uid == 0) {
        return true;
    }
    struct stat status {};
    return ::stat(folder.constData(), &status) == 0 && (status.st_mode & 022) == 0;
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return QByteArrayLiteral(".");
    }
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

} // namespace

Result<QString, LinkFailure> followLinks(const QString& path) {
    const QByteArray start = QFile::encodeName(path);
    QByteArray at = start;
    for (int links = 0; links < MaxLinksFollowed; ++links) {
        struct stat status {};
        if (::lstat(at.constData(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            const bool missing = at != start && ::access(at.constData(), F_OK) != 0;
            if (missing) {
                return LinkFailure{LinkFailure::Why::Missing, QFile::decodeName(at), {}, {}, {}};
            }
            return QFile::decodeName(at);
        }
        const QByteArray folder = folderOf(at);
        QByteArray target(qsizetype(status.st_size > 0 ? status.st_size : 255) + 1,
                          Qt::Uninitialized);
        ssize_t length = 0;
        while ((length = ::readlink(at.constData(), target.data(), size_t(target.size()))) ==
               ssize_t(target.size())) {
            target.resize(target.size() * 2); // grown since it was looked at
        }
        if (length < 0) {
            return LinkFailure{LinkFailure::Why::Missing, QFile::decodeName(at), {}, {}, {}};
        }
        target.resize(length);
        // Where a relative link leads is told from the folder it lies in, named in full.
        const QByteArray base =
            folder.startsWith('/') ? folder : QFile::encodeName(QDir::currentPath()) + '/' + folder;
        const QByteArray next = target.startsWith('/') ? target : base + '/' + target;
        const QString shown = QFile::decodeName(next);
        if (!linkTrusted(status, folder)) {
            return LinkFailure{LinkFailure::Why::Foreign, shown, QFile::decodeName(at),
                               userName(status.st_uid), QDir::cleanPath(shown)};
        }
        // Qt's file functions know a name by its text: one whose bytes the text does not give
        // back would be another file.
        if (QFile::encodeName(shown) != next) {
            return LinkFailure{LinkFailure::Why::NotUtf8, shown, QFile::decodeName(at), {}, shown};
        }
        at = QFile::encodeName(QDir::cleanPath(shown));
    }
    return LinkFailure{LinkFailure::Why::TooDeep, QFile::decodeName(at), {}, {}, {}};
}

#endif

Result<void, ReplaceFailure> replaceFileDurably(const QString& path, const QByteArray& content,
                                                const ReplaceSteps& steps) {
    using Step = ReplaceFailure::Step;
    if (const auto found = notRegularFile(path)) {
        return ReplaceFailure{Step::NotRegular, {0, *found}, {}};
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
        const FileResult made = createNewFile(temporary, name, access);
        created = made.ok();
        if (!created && !QFileInfo::exists(name) && !QFileInfo(name).isSymbolicLink()) {
            // Not a name taken: the folder refuses.
            return ReplaceFailure{Step::Create, made.error(), {}};
        }
    }
    if (!created) {
        return ReplaceFailure{Step::Create, {EEXIST}, {}};
    }
    const auto fail = [&](Step step, int errorNumber) {
        temporary.close();
        // One that stays is the save's own, which the next load under the lock clears.
        if (auto removed = removeFile(name); !removed.ok()) {
            noteDropped("cannot remove the save file of a failed save", name,
                        removed.error().errorNumber);
        }
        return ReplaceFailure{step, {errorNumber}, {}};
    };
    if (replacing) {
#ifdef Q_OS_WIN
        // Only the read-only flag is copied; should that fail, the new file is writable, which
        // keeps nobody out.
        if (!QFile::setPermissions(name, QFile::permissions(path))) {
            noteDropped("cannot copy the read-only flag to the save file", name, 0);
        }
#else
        if (const int error = keepOwnerAndMode(temporary.handle(), old)) {
            // What the system refused is the owner or the mode; any other error (a file gone
            // from under its name) is the save's.
            return fail(error == EPERM || error == EACCES ? Step::KeepOwner : Step::Write, error);
        }
        struct stat made {};
        const bool ownerKept = ::fstat(temporary.handle(), &made) == 0 && made.st_uid == old.st_uid;
        if (auto refused = keepAttributes(temporary.handle(), QFile::encodeName(path), ownerKept)) {
            ReplaceFailure failure = fail(refused->step, refused->fault.errorNumber);
            failure.attribute = refused->attribute;
            return failure;
        }
#endif
    }
    if (auto written = writeWhole(temporary, content); !written.ok()) {
        return fail(Step::Write, written.error().errorNumber);
    }
    if (steps.whileWriting) {
        startWritingToDisk(temporary);
        if (!steps.whileWriting()) {
            return fail(Step::Abandoned, 0);
        }
    }
    if (auto flushed = flushToDisk(temporary); !flushed.ok()) {
        return fail(Step::Write, flushed.error().errorNumber);
    }
    if (const int fault = steps.faultBeforeRename ? steps.faultBeforeRename() : 0) {
        return fail(Step::Write, fault);
    }
    if (steps.stillCurrent && !steps.stillCurrent()) {
        return fail(Step::Changed, 0);
    }
    temporary.close();
    if (steps.newFile) {
        *steps.newFile = FileStamp::of(name);
    }
    const int held = steps.releaseOldFileLater ? holdReplacedFile(path) : -1;
    const auto releaseOld = qScopeGuard([held] { releaseHeldFile(held); });
    if (auto replaced = replaceFile(name, path); !replaced.ok()) {
        return fail(Step::Rename, replaced.error().errorNumber);
    }
    if (auto synced = syncReplacement(path); !synced.ok()) {
        return ReplaceFailure{Step::FolderSync, synced.error(), {}};
    }
    return {};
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
        if (auto synced = syncFolder(QFileInfo(made).path()); !synced.ok()) {
            noteDropped("the disk did not confirm the new folder in", QFileInfo(made).path(),
                        synced.error().errorNumber);
        }
    }
    return QFileInfo(path).isDir();
}

} // namespace store
