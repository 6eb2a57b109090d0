// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

#include <functional>

namespace store {

// What the file system a folder lies on promises to copies of the program on other computers
// that use the same folder (a server's share, a folder of a network client).
struct FileSystemInfo {
    enum class Kind {
        Local,   // a disk of this computer (other computers reach it only through a server,
                 // whose own file system then keeps the promises below)
        Network, // a share of a server whose exclusive creation of a file reaches every
                 // computer that uses it (NFS, SMB, sshfs, 9p, Ceph)
        Unknown, // a client that may keep files of its own and write them back later (FUSE
                 // clients other than the ones known here, AFS): no lock made here can be
                 // shown to reach the other computers
    };
    Kind kind = Kind::Local;
    QString type; // as the system names it: "ext4", "nfs4", "cifs", "fuse.sshfs", …
    // A file made with O_CREAT|O_EXCL (CREATE_NEW on Windows) is made once, for every computer.
    bool exclusiveCreateReaches = true;
    // A byte-range lock (fcntl) is kept by the server, not only by this computer (NFS without
    // nolock or local_lock, SMB without nobrl).
    bool byteRangeLockReaches = false;
    // The client may answer with a file's size and times as they were a while ago: they alone
    // never tell that another computer has not changed the file.
    bool cachesAttributes = false;
};

// The file system of a folder: on Linux from the mount table (the mount that holds the folder
// once links are followed), on Windows from the kind of drive (a network drive, a UNC path).
[[nodiscard]] FileSystemInfo fileSystemOf(const QString& folder);

// Makes fileSystemOf answer this instead of asking the system (nothing: asks again). For tests.
void setFileSystemForTesting(std::function<FileSystemInfo(const QString& folder)> answer);

// The rules, from what the mount table says of a mount: its type, and its options (the mount's
// and the file system's, comma-separated). For tests.
[[nodiscard]] FileSystemInfo fileSystemOfMount(const QString& type, const QString& options);

} // namespace store
