// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// crashfs: a file system in memory that knows what a power cut would leave of it, for the
// power-cut tests.
//
//   crashfs MOUNTPOINT
//
// It mounts itself (FUSE, no caching in the kernel, so every call of the program reaches it),
// prints "ready" and takes commands on its standard input, one a line, each answered with one
// line, "ok ..." or "error ...". It unmounts and exits at "quit", at the end of its input and
// when its parent dies.
//
// Every file, folder and link has two states: what it is now, which every call sees, and what
// is durable, which is what a power cut leaves:
//
// - a file's bytes (and its size) become durable by its fsync or fdatasync, its owner, group,
//   mode and times by its fsync;
// - a folder's names (what create, mkdir, symlink, link, rename, unlink and rmdir did to it)
//   become durable by the folder's own fsync; a file first reached through a durable name gets
//   the owner and mode it had then. A renamed file's new name is not durable until its folder
//   is synced, nor is a new file's name, whatever the file's own syncs.
//
// That is what POSIX promises and nothing more; a real file system may keep more, and two
// kinds of cut stand for the two ends of what it may keep:
//
//   forget  every name and every byte that was not synced is lost;
//   names   the kernel had written the folders back: every name is there as it was at the cut,
//           but each file holds only the bytes it had at its last sync (a file never synced is
//           empty), as after a crash on a file system that writes the folders before the data;
//   write   as names, and the cut falls inside a write: that file keeps a random prefix of
//           that write and a random prefix of its earlier unsynced writes (the kernel had
//           written some of its pages).
//
// Commands:
//   baseline             makes everything durable and keeps it as the state `reset` returns to
//   reset                back to the baseline; the operations are counted from 0 again
//   sync                 makes everything durable now
//   count                "ok N": the operations since the last reset or restore. An operation
//                        is a call that changes something a cut could leave: create, mknod,
//                        mkdir, symlink, link, rename, unlink, rmdir, write, setattr (truncate,
//                        chmod, chown, times), fsync and fsyncdir. Lookups and reads are not.
//   writes               "ok K:BYTES ...": the writes among them, by their number
//   failsyncdir          the next folder sync fails with EIO and makes nothing durable
//   cut K MODE [SEED]    the power goes after operation K (0: before the first): what is left
//                        is fixed then, and the calls that follow go on but are forgotten. With
//                        MODE write, operation K must be a write (SEED picks the prefixes).
//   restore              the state left by the cut becomes the state now and is all durable, as
//                        after the machine came up again ("ok cut after K ..."); a cut that was
//                        never reached falls after the last operation
//   quit
#define FUSE_USE_VERSION 312
#include <fuse_lowlevel.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// No file grows past this; a write beyond it fails as on a full disk.
constexpr off_t LargestFile = off_t(1) << 30;

struct Meta {
    mode_t mode = 0; // the type and the permission bits
    uid_t uid = 0;
    gid_t gid = 0;
    timespec atime{};
    timespec mtime{};
    timespec ctime{};
};

using NameMap = std::map<std::string, fuse_ino_t>;

// A file, folder or link as a cut leaves it and as a restore puts it back.
struct Node {
    Meta meta;
    std::string data;   // a file's bytes
    NameMap names;      // a folder's names
    std::string target; // a link's target
};
using Tree = std::map<fuse_ino_t, Node>;

// A change to a file's bytes that its fsync has not made durable yet.
struct Unsynced {
    bool truncate = false;
    off_t offset = 0; // of a write; the new size of a truncate
    std::string bytes;
};

struct Inode {
    Node now;
    std::optional<Meta> durableMeta; // none: never reached the disk
    std::string durableData;
    NameMap durableNames;
    std::vector<Unsynced> unsynced;
    nlink_t links = 0; // names leading here now
};

enum class CutMode { Forget, Names, Write };

timespec timeNow() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

bool isFolder(const Meta& meta) {
    return S_ISDIR(meta.mode);
}

void applyWrite(std::string& data, off_t offset, const char* bytes, size_t size) {
    const size_t end = size_t(offset) + size;
    if (data.size() < end) {
        data.resize(end, '\0');
    }
    std::memcpy(data.data() + offset, bytes, size);
}

class CrashFs {
public:
    CrashFs() { restore(emptyTree()); }

    std::mutex mutex;

    Inode* find(fuse_ino_t ino) {
        const auto it = m_inodes.find(ino);
        return it == m_inodes.end() ? nullptr : &it->second;
    }

    struct stat statOf(fuse_ino_t ino, const Inode& inode) const {
        struct stat st {};
        st.st_ino = ino;
        st.st_mode = inode.now.meta.mode;
        st.st_uid = inode.now.meta.uid;
        st.st_gid = inode.now.meta.gid;
        st.st_atim = inode.now.meta.atime;
        st.st_mtim = inode.now.meta.mtime;
        st.st_ctim = inode.now.meta.ctime;
        st.st_blksize = 4096;
        if (isFolder(inode.now.meta)) {
            nlink_t folders = 0;
            for (const auto& [name, child] : inode.now.names) {
                const auto it = m_inodes.find(child);
                folders += it != m_inodes.end() && isFolder(it->second.now.meta) ? 1 : 0;
            }
            st.st_nlink = 2 + folders;
            st.st_size = 4096;
        } else {
            st.st_nlink = inode.links;
            st.st_size = off_t(S_ISLNK(inode.now.meta.mode) ? inode.now.target.size()
                                                            : inode.now.data.size());
        }
        st.st_blocks = (st.st_size + 511) / 512;
        return st;
    }

    fuse_ino_t make(const Meta& meta) {
        const fuse_ino_t ino = m_nextIno++;
        Inode& inode = m_inodes[ino];
        inode.now.meta = meta;
        return ino;
    }

    void link(Inode& folder, const std::string& name, fuse_ino_t ino) {
        folder.now.names[name] = ino;
        m_inodes.at(ino).links++;
        touch(folder);
    }

    void unlink(Inode& folder, const std::string& name) {
        const auto it = folder.now.names.find(name);
        if (Inode* gone = find(it->second)) {
            gone->links--;
            gone->now.meta.ctime = timeNow();
        }
        folder.now.names.erase(it);
        touch(folder);
    }

    static void touch(Inode& inode) { inode.now.meta.mtime = inode.now.meta.ctime = timeNow(); }

    // Called at the end of every operation that changes something; the cut is taken here.
    void changed(fuse_ino_t written = 0) {
        ++m_operations;
        if (written != 0) {
            m_writes.emplace_back(m_operations, m_inodes.at(written).unsynced.back().bytes.size());
        }
        if (m_armed && !m_left && m_armed->after == m_operations) {
            takeCut(written);
        }
    }

    void fsyncFile(Inode& inode, bool dataOnly) {
        inode.durableData = inode.now.data;
        inode.unsynced.clear();
        if (!dataOnly || !inode.durableMeta) {
            inode.durableMeta = inode.now.meta;
        }
    }

    void fsyncFolder(Inode& folder) {
        folder.durableNames = folder.now.names;
        if (!folder.durableMeta) {
            folder.durableMeta = folder.now.meta;
        }
        for (const auto& [name, child] : folder.now.names) {
            Inode& inode = m_inodes.at(child);
            if (!inode.durableMeta) {
                inode.durableMeta = inode.now.meta;
            }
        }
    }

    std::string command(const std::string& line) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "baseline") {
            syncAll();
            m_baseline = durableTree();
            return "ok";
        }
        if (word == "reset") {
            restore(m_baseline);
            return "ok";
        }
        if (word == "sync") {
            syncAll();
            return "ok";
        }
        if (word == "failsyncdir") {
            m_failNextFolderSync = true;
            return "ok";
        }
        if (word == "count") {
            return "ok " + std::to_string(m_operations);
        }
        if (word == "writes") {
            std::string out = "ok";
            for (const auto& [operation, size] : m_writes) {
                out += " " + std::to_string(operation) + ":" + std::to_string(size);
            }
            return out;
        }
        if (word == "cut") {
            return arm(in);
        }
        if (word == "restore") {
            if (!m_armed) {
                return "error no cut";
            }
            if (!m_left) {
                m_armed->after = m_operations;
                takeCut(0);
            }
            const std::string answer = "ok cut after " + std::to_string(m_armed->after) + m_note;
            restore(*m_left);
            return answer;
        }
        return "error unknown command " + word;
    }

    // True once, after "failsyncdir": the next folder sync fails.
    bool takeFolderSyncFailure() { return std::exchange(m_failNextFolderSync, false); }

private:
    bool m_failNextFolderSync = false;
    struct Armed {
        uint64_t after = 0;
        CutMode mode = CutMode::Forget;
        uint64_t seed = 0;
    };

    std::string arm(std::istringstream& in) {
        uint64_t after = 0;
        std::string mode;
        uint64_t seed = 0;
        if (!(in >> after >> mode)) {
            return "error usage: cut K forget|names|write [SEED]";
        }
        in >> seed;
        Armed armed{after, CutMode::Forget, seed};
        if (mode == "names") {
            armed.mode = CutMode::Names;
        } else if (mode == "write") {
            armed.mode = CutMode::Write;
        } else if (mode != "forget") {
            return "error unknown cut " + mode;
        }
        if (after < m_operations) {
            return "error operation " + std::to_string(after) + " has passed";
        }
        m_armed = armed;
        m_left.reset();
        m_note.clear();
        if (after == m_operations) {
            if (armed.mode == CutMode::Write) {
                return "error a cut inside a write needs a write";
            }
            takeCut(0);
        }
        return "ok";
    }

    static Tree emptyTree() {
        Node root;
        root.meta.mode = S_IFDIR | 0755;
        root.meta.atime = root.meta.mtime = root.meta.ctime = timeNow();
        return {{FUSE_ROOT_ID, root}};
    }

    void syncAll() {
        for (auto& [ino, inode] : m_inodes) {
            inode.durableMeta = inode.now.meta;
            inode.durableData = inode.now.data;
            inode.durableNames = inode.now.names;
            inode.unsynced.clear();
        }
    }

    // What stands from the root through names of the kind given.
    template <typename NodeOf> Tree reachable(bool durableNames, NodeOf nodeOf) const {
        Tree tree;
        std::vector<fuse_ino_t> todo{FUSE_ROOT_ID};
        while (!todo.empty()) {
            const fuse_ino_t ino = todo.back();
            todo.pop_back();
            const auto it = m_inodes.find(ino);
            if (tree.count(ino) || it == m_inodes.end()) {
                continue;
            }
            const Inode& inode = it->second;
            Node node = nodeOf(inode);
            node.names = durableNames ? inode.durableNames : inode.now.names;
            for (const auto& [name, child] : node.names) {
                todo.push_back(child);
            }
            tree.emplace(ino, std::move(node));
        }
        return tree;
    }

    Tree durableTree() const {
        return reachable(true, [](const Inode& inode) {
            return Node{inode.durableMeta.value_or(inode.now.meta),
                        inode.durableData,
                        {},
                        inode.now.target};
        });
    }

    Tree namesKeptTree() const {
        return reachable(false, [](const Inode& inode) {
            return Node{inode.now.meta, inode.durableData, {}, inode.now.target};
        });
    }

    // The file's durable bytes with a random prefix of its earlier unsynced writes and of the
    // write just made.
    std::string partlyWritten(const Inode& file) {
        std::mt19937_64 random(m_armed->seed);
        const Unsynced& last = file.unsynced.back();
        size_t earlier = 0;
        for (size_t i = 0; i + 1 < file.unsynced.size(); ++i) {
            earlier += file.unsynced[i].bytes.size();
        }
        const size_t keptEarlier = std::uniform_int_distribution<size_t>(0, earlier)(random);
        const size_t keptLast =
            std::uniform_int_distribution<size_t>(0, last.bytes.size() - 1)(random);
        std::string data = file.durableData;
        size_t budget = keptEarlier;
        for (size_t i = 0; i + 1 < file.unsynced.size(); ++i) {
            const Unsynced& change = file.unsynced[i];
            if (change.truncate) {
                data.resize(size_t(change.offset), '\0');
                continue;
            }
            const size_t taken = std::min(budget, change.bytes.size());
            applyWrite(data, change.offset, change.bytes.data(), taken);
            budget -= taken;
            if (taken < change.bytes.size()) {
                break;
            }
        }
        applyWrite(data, last.offset, last.bytes.data(), keptLast);
        m_note = " write kept " + std::to_string(keptLast) + " of " +
                 std::to_string(last.bytes.size()) + " bytes and " + std::to_string(keptEarlier) +
                 " of " + std::to_string(earlier) + " earlier unsynced bytes";
        return data;
    }

    void takeCut(fuse_ino_t written) {
        switch (m_armed->mode) {
        case CutMode::Forget:
            m_left = durableTree();
            return;
        case CutMode::Names:
            m_left = namesKeptTree();
            return;
        case CutMode::Write:
            m_left = namesKeptTree();
            if (written == 0) {
                m_note = " not inside a write";
                return;
            }
            if (auto it = m_left->find(written); it != m_left->end()) {
                it->second.data = partlyWritten(m_inodes.at(written));
            } else {
                m_note = " inside a write to a file no name leads to";
            }
            return;
        }
    }

    void restore(const Tree& tree) {
        m_inodes.clear();
        for (const auto& [ino, node] : tree) {
            Inode& inode = m_inodes[ino];
            inode.now = node;
            inode.durableMeta = node.meta;
            inode.durableData = node.data;
            inode.durableNames = node.names;
        }
        for (auto& [ino, inode] : m_inodes) {
            for (const auto& [name, child] : inode.now.names) {
                m_inodes.at(child).links++;
            }
        }
        m_operations = 0;
        m_writes.clear();
        m_armed.reset();
        m_left.reset();
        m_note.clear();
    }

    std::map<fuse_ino_t, Inode> m_inodes;
    // Never used twice, so a name the kernel still knows never leads to another file.
    fuse_ino_t m_nextIno = FUSE_ROOT_ID + 1;
    uint64_t m_operations = 0;
    std::vector<std::pair<uint64_t, size_t>> m_writes;
    Tree m_baseline = emptyTree();
    std::optional<Armed> m_armed;
    std::optional<Tree> m_left; // what the cut left
    std::string m_note;
};

CrashFs fs;

// A folder's listing, taken when it is opened.
struct Listing {
    std::vector<std::pair<std::string, struct stat>> entries;
};

fuse_entry_param entryOf(fuse_ino_t ino, const Inode& inode) {
    fuse_entry_param e{};
    e.ino = ino;
    e.attr = fs.statOf(ino, inode);
    e.attr_timeout = 0;
    e.entry_timeout = 0;
    return e;
}

Meta newMeta(fuse_req_t req, mode_t mode) {
    const fuse_ctx* ctx = fuse_req_ctx(req);
    Meta meta;
    meta.mode = mode;
    meta.uid = ctx->uid;
    meta.gid = ctx->gid;
    meta.atime = meta.mtime = meta.ctime = timeNow();
    return meta;
}

// The folder a new name goes into, or the error to answer.
int checkNewName(fuse_ino_t parent, const char* name, Inode*& folder) {
    folder = fs.find(parent);
    if (!folder) {
        return ESTALE;
    }
    if (!isFolder(folder->now.meta)) {
        return ENOTDIR;
    }
    if (std::strlen(name) > 255) {
        return ENAMETOOLONG;
    }
    return folder->now.names.count(name) ? EEXIST : 0;
}

void replyNew(fuse_req_t req, fuse_ino_t parent, const char* name, const Meta& meta,
              const std::string& target, fuse_file_info* fi) {
    std::lock_guard lock(fs.mutex);
    Inode* folder = nullptr;
    if (const int error = checkNewName(parent, name, folder)) {
        fuse_reply_err(req, error);
        return;
    }
    const fuse_ino_t ino = fs.make(meta);
    Inode& inode = *fs.find(ino);
    inode.now.target = target;
    fs.link(*folder, name, ino);
    fs.changed();
    const fuse_entry_param e = entryOf(ino, inode);
    if (fi) {
        fi->direct_io = 1;
        fi->fh = ino;
        fuse_reply_create(req, &e, fi);
    } else {
        fuse_reply_entry(req, &e);
    }
}

void opInit(void*, fuse_conn_info* conn) {
    // A truncating open comes as a setattr of its own, counted like any other.
    conn->want &= ~(FUSE_CAP_ATOMIC_O_TRUNC | FUSE_CAP_WRITEBACK_CACHE | FUSE_CAP_AUTO_INVAL_DATA |
                    FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO | FUSE_CAP_CACHE_SYMLINKS |
                    FUSE_CAP_SPLICE_MOVE | FUSE_CAP_SPLICE_READ | FUSE_CAP_SPLICE_WRITE);
}

void opLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    std::lock_guard lock(fs.mutex);
    Inode* folder = fs.find(parent);
    if (!folder) {
        fuse_reply_err(req, ESTALE);
        return;
    }
    const auto it = folder->now.names.find(name);
    Inode* inode = it == folder->now.names.end() ? nullptr : fs.find(it->second);
    if (!inode) {
        fuse_reply_err(req, ENOENT); // not remembered by the kernel: negative_timeout 0
        return;
    }
    const fuse_entry_param e = entryOf(it->second, *inode);
    fuse_reply_entry(req, &e);
}

void opForget(fuse_req_t req, fuse_ino_t, uint64_t) {
    fuse_reply_none(req);
}

void opGetattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
    std::lock_guard lock(fs.mutex);
    Inode* inode = fs.find(ino);
    if (!inode) {
        fuse_reply_err(req, ESTALE);
        return;
    }
    const struct stat st = fs.statOf(ino, *inode);
    fuse_reply_attr(req, &st, 0);
}

void opSetattr(fuse_req_t req, fuse_ino_t ino, struct stat* attr, int toSet, fuse_file_info*) {
    std::lock_guard lock(fs.mutex);
    Inode* inode = fs.find(ino);
    if (!inode) {
        fuse_reply_err(req, ESTALE);
        return;
    }
    Meta& meta = inode->now.meta;
    const timespec now = timeNow();
    if (toSet & FUSE_SET_ATTR_SIZE) {
        if (!S_ISREG(meta.mode)) {
            fuse_reply_err(req, EINVAL);
            return;
        }
        if (attr->st_size > LargestFile) {
            fuse_reply_err(req, EFBIG);
            return;
        }
        inode->now.data.resize(size_t(attr->st_size), '\0');
        inode->unsynced.push_back({true, attr->st_size, {}});
        meta.mtime = now;
    }
    if (toSet & FUSE_SET_ATTR_MODE) {
        meta.mode = (meta.mode & S_IFMT) | (attr->st_mode & 07777);
    }
    if (toSet & FUSE_SET_ATTR_UID) {
        meta.uid = attr->st_uid;
    }
    if (toSet & FUSE_SET_ATTR_GID) {
        meta.gid = attr->st_gid;
    }
    if (toSet & FUSE_SET_ATTR_ATIME) {
        meta.atime = attr->st_atim;
    }
    if (toSet & FUSE_SET_ATTR_ATIME_NOW) {
        meta.atime = now;
    }
    if (toSet & FUSE_SET_ATTR_MTIME) {
        meta.mtime = attr->st_mtim;
    }
    if (toSet & FUSE_SET_ATTR_MTIME_NOW) {
        meta.mtime = now;
    }
    meta.ctime = (toSet & FUSE_SET_ATTR_CTIME) ? attr->st_ctim : now;
    fs.changed();
    const struct stat st = fs.statOf(ino, *inode);
    fuse_reply_attr(req, &st, 0);
}

void opReadlink(fuse_req_t req, fuse_ino_t ino) {
    std::lock_guard lock(fs.mutex);
    Inode* inode = fs.find(ino);
    if (!inode || !S_ISLNK(inode->now.meta.mode)) {
        fuse_reply_err(req, inode ? EINVAL : ESTALE);
        return;
    }
    fuse_reply_readlink(req, inode->now.target.c_str());
}

void opMknod(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode, dev_t) {
    if (!S_ISREG(mode)) {
        fuse_reply_err(req, EPERM); // only plain files are needed here
        return;
    }
    replyNew(req, parent, name, newMeta(req, mode), {}, nullptr);
}

void opMkdir(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode) {
    replyNew(req, parent, name, newMeta(req, S_IFDIR | (mode & 07777)), {}, nullptr);
}

void opSymlink(fuse_req_t req, const char* target, fuse_ino_t parent, const char* name) {
    replyNew(req, parent, name, newMeta(req, S_IFLNK | 0777), target, nullptr);
}

void opCreate(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode,
              fuse_file_info* fi) {
    replyNew(req, parent, name, newMeta(req, S_IFREG | (mode & 07777)), {}, fi);
}

void removeName(fuse_req_t req, fuse_ino_t parent, const char* name, bool folderWanted) {
    std::lock_guard lock(fs.mutex);
    Inode* folder = fs.find(parent);
    if (!folder) {
        fuse_reply_err(req, ESTALE);
        return;
    }
    const auto it = folder->now.names.find(name);
    if (it == folder->now.names.end()) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    const Inode& gone = *fs.find(it->second);
    if (isFolder(gone.now.meta) != folderWanted) {
        fuse_reply_err(req, folderWanted ? ENOTDIR : EISDIR);
        return;
    }
    if (folderWanted && !gone.now.names.empty()) {
        fuse_reply_err(req, ENOTEMPTY);
        return;
    }
    fs.unlink(*folder, name);
    fs.changed();
    fuse_reply_err(req, 0);
}

void opUnlink(fuse_req_t req, fuse_ino_t parent, const char* name) {
    removeName(req, parent, name, false);
}

void opRmdir(fuse_req_t req, fuse_ino_t parent, const char* name) {
    removeName(req, parent, name, true);
}

void opRename(fuse_req_t req, fuse_ino_t parent, const char* name, fuse_ino_t newParent,
              const char* newName, unsigned int flags) {
    std::lock_guard lock(fs.mutex);
    if (flags & ~unsigned(RENAME_NOREPLACE)) {
        fuse_reply_err(req, EINVAL);
        return;
    }
    Inode* from = fs.find(parent);
    Inode* to = fs.find(newParent);
    if (!from || !to) {
        fuse_reply_err(req, ESTALE);
        return;
    }
    if (!isFolder(to->now.meta)) {
        fuse_reply_err(req, ENOTDIR);
        return;
    }
    const auto source = from->now.names.find(name);
    if (source == from->now.names.end()) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    const fuse_ino_t moved = source->second;
    const bool movedFolder = isFolder(fs.find(moved)->now.meta);
    if (const auto target = to->now.names.find(newName); target != to->now.names.end()) {
        if (flags & RENAME_NOREPLACE) {
            fuse_reply_err(req, EEXIST);
            return;
        }
        if (target->second == moved) {
            fuse_reply_err(req, 0); // the same file: nothing happens
            return;
        }
        const Inode& replaced = *fs.find(target->second);
        if (isFolder(replaced.now.meta) != movedFolder) {
            fuse_reply_err(req, movedFolder ? ENOTDIR : EISDIR);
            return;
        }
        if (movedFolder && !replaced.now.names.empty()) {
            fuse_reply_err(req, ENOTEMPTY);
            return;
        }
        fs.unlink(*to, newName);
    }
    fs.link(*to, newName, moved);
    fs.unlink(*from, name);
    fs.find(moved)->now.meta.ctime = timeNow();
    fs.changed();
    fuse_reply_err(req, 0);
}

void opLink(fuse_req_t req, fuse_ino_t ino, fuse_ino_t newParent, const char* newName) {
    std::lock_guard lock(fs.mutex);
    Inode* inode = fs.find(ino);
    Inode* folder = nullptr;
    if (!inode) {
        fuse_reply_err(req, ESTALE);
        return;
    }
    if (isFolder(inode->now.meta)) {
        fuse_reply_err(req, EPERM);
        return;
    }
    if (const int error = checkNewName(newParent, newName, folder)) {
        fuse_reply_err(req, error);
        return;
    }
    fs.link(*folder, newName, ino);
    inode->now.meta.ctime = timeNow();
    fs.changed();
    const fuse_entry_param e = entryOf(ino, *inode);
    fuse_reply_entry(req, &e);
}

void opOpen(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    std::lock_guard lock(fs.mutex);
    Inode* inode = fs.find(ino);
    if (!inode) {
        fuse_reply_err(req, ESTALE);
        return;
    }
    if (isFolder(inode->now.meta)) {
        fuse_reply_err(req, EISDIR);
        return;
    }
    fi->direct_io = 1;
    fi->fh = ino;
    fuse_reply_open(req, fi);
}

void opRead(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info*) {
    std::lock_guard lock(fs.mutex);
    Inode* inode = fs.find(ino);
    if (!inode) {
        fuse_reply_err(req, ESTALE);
        return;
    }
    const std::string& data = inode->now.data;
    if (off >= off_t(data.size())) {
        fuse_reply_buf(req, nullptr, 0);
        return;
    }
    fuse_reply_buf(req, data.data() + off, std::min(size, data.size() - size_t(off)));
}

void opWrite(fuse_req_t req, fuse_ino_t ino, const char* buf, size_t size, off_t off,
             fuse_file_info*) {
    std::lock_guard lock(fs.mutex);
    Inode* inode = fs.find(ino);
    if (!inode) {
        fuse_reply_err(req, ESTALE);
        return;
    }
    if (off < 0 || off + off_t(size) > LargestFile) {
        fuse_reply_err(req, EFBIG);
        return;
    }
    applyWrite(inode->now.data, off, buf, size);
    inode->unsynced.push_back({false, off, std::string(buf, size)});
    CrashFs::touch(*inode);
    fs.changed(size > 0 ? ino : 0);
    fuse_reply_write(req, size);
}

void opFlush(fuse_req_t req, fuse_ino_t, fuse_file_info*) {
    fuse_reply_err(req, 0);
}

void opRelease(fuse_req_t req, fuse_ino_t, fuse_file_info*) {
    fuse_reply_err(req, 0);
}

void opFsync(fuse_req_t req, fuse_ino_t ino, int datasync, fuse_file_info*) {
    std::lock_guard lock(fs.mutex);
    Inode* inode = fs.find(ino);
    if (!inode) {
        fuse_reply_err(req, ESTALE);
        return;
    }
    fs.fsyncFile(*inode, datasync != 0);
    fs.changed();
    fuse_reply_err(req, 0);
}

void opOpendir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    std::lock_guard lock(fs.mutex);
    Inode* folder = fs.find(ino);
    if (!folder) {
        fuse_reply_err(req, ESTALE);
        return;
    }
    if (!isFolder(folder->now.meta)) {
        fuse_reply_err(req, ENOTDIR);
        return;
    }
    auto* listing = new Listing;
    struct stat self {};
    self.st_ino = ino;
    self.st_mode = S_IFDIR;
    listing->entries.emplace_back(".", self);
    listing->entries.emplace_back("..", self);
    for (const auto& [name, child] : folder->now.names) {
        if (Inode* inode = fs.find(child)) {
            listing->entries.emplace_back(name, fs.statOf(child, *inode));
        }
    }
    fi->fh = reinterpret_cast<uint64_t>(listing);
    fuse_reply_open(req, fi);
}

void opReaddir(fuse_req_t req, fuse_ino_t, size_t size, off_t off, fuse_file_info* fi) {
    const auto* listing = reinterpret_cast<const Listing*>(fi->fh);
    std::vector<char> buf(size);
    size_t used = 0;
    for (size_t i = size_t(off); i < listing->entries.size(); ++i) {
        const auto& [name, st] = listing->entries[i];
        const size_t needed =
            fuse_add_direntry(req, buf.data() + used, size - used, name.c_str(), &st, off_t(i + 1));
        if (needed > size - used) {
            break;
        }
        used += needed;
    }
    fuse_reply_buf(req, buf.data(), used);
}

void opReleasedir(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
    delete reinterpret_cast<Listing*>(fi->fh);
    fuse_reply_err(req, 0);
}

void opFsyncdir(fuse_req_t req, fuse_ino_t ino, int, fuse_file_info*) {
    std::lock_guard lock(fs.mutex);
    Inode* folder = fs.find(ino);
    if (!folder) {
        fuse_reply_err(req, ESTALE);
        return;
    }
    if (fs.takeFolderSyncFailure()) {
        fuse_reply_err(req, EIO); // as a disk that failed: nothing became durable
        return;
    }
    fs.fsyncFolder(*folder);
    fs.changed();
    fuse_reply_err(req, 0);
}

void opStatfs(fuse_req_t req, fuse_ino_t) {
    struct statvfs st {};
    st.f_bsize = st.f_frsize = 4096;
    st.f_blocks = 1u << 20;
    st.f_bfree = st.f_bavail = 1u << 19;
    st.f_files = 1u << 20;
    st.f_ffree = st.f_favail = 1u << 19;
    st.f_namemax = 255;
    fuse_reply_statfs(req, &st);
}

fuse_lowlevel_ops operations() {
    fuse_lowlevel_ops ops{};
    ops.init = opInit;
    ops.lookup = opLookup;
    ops.forget = opForget;
    ops.getattr = opGetattr;
    ops.setattr = opSetattr;
    ops.readlink = opReadlink;
    ops.mknod = opMknod;
    ops.mkdir = opMkdir;
    ops.unlink = opUnlink;
    ops.rmdir = opRmdir;
    ops.symlink = opSymlink;
    ops.rename = opRename;
    ops.link = opLink;
    ops.open = opOpen;
    ops.read = opRead;
    ops.write = opWrite;
    ops.flush = opFlush;
    ops.release = opRelease;
    ops.fsync = opFsync;
    ops.opendir = opOpendir;
    ops.readdir = opReaddir;
    ops.releasedir = opReleasedir;
    ops.fsyncdir = opFsyncdir;
    ops.statfs = opStatfs;
    ops.create = opCreate;
    // No flock or POSIX locks: the kernel then keeps the locks itself, which is all one
    // machine's copies need.
    return ops;
}

void answer(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: crashfs MOUNTPOINT\n");
        return 2;
    }
    // Nothing is left mounted when the test that started it dies.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() == 1) {
        return 1;
    }

    char program[] = "crashfs";
    char dashO[] = "-o";
    char options[] = "fsname=crashfs,subtype=crashfs,default_permissions,allow_other";
    char* args[] = {program, dashO, options, nullptr};
    fuse_args fuseArgs = FUSE_ARGS_INIT(3, args);
    const fuse_lowlevel_ops ops = operations();
    fuse_session* session = fuse_session_new(&fuseArgs, &ops, sizeof ops, nullptr);
    if (!session) {
        return 1;
    }
    if (fuse_set_signal_handlers(session) != 0 || fuse_session_mount(session, argv[1]) != 0) {
        fuse_session_destroy(session);
        return 1;
    }

    // The commands come on a thread of their own, which takes no signal: a signal must reach
    // the loop's thread to end it.
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&ending, signal);
    }
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    const pthread_t loopThread = pthread_self();
    std::thread commands([session, loopThread] {
        answer("ready");
        std::string line;
        while (std::getline(std::cin, line) && line != "quit") {
            std::lock_guard lock(fs.mutex);
            answer(fs.command(line));
        }
        fuse_session_exit(session);
        pthread_kill(loopThread, SIGTERM); // wakes the loop from its read
    });
    pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);

    const int result = fuse_session_loop(session);
    fuse_session_unmount(session);
    fuse_remove_signal_handlers(session);
    fuse_session_destroy(session);
    // The loop may have ended by a signal while the thread still waits for a command.
    commands.detach();
    std::fflush(stdout);
    ::_exit(result < 0 ? 1 : 0);
}
