// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/Durable.h"

#include <QDir>

#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

namespace store {
namespace {

// The security identifier of this user's account, as the process's access token names it.
std::vector<BYTE> currentUserSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    const bool got = size > 0 && ::GetTokenInformation(token, TokenUser, user.data(), size, &size);
    ::CloseHandle(token);
    if (!got) {
        return {};
    }
    // The token's buffer holds the identifier by a pointer into itself: copied out whole.
    PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    std::vector<BYTE> copy(::GetLengthSid(sid));
    if (!::CopySid(DWORD(copy.size()), copy.data(), sid)) {
        return {};
    }
    return copy;
}

} // namespace

bool createNewFile(QFile& file, const QString& path, NewFileAccess access) {
    // For this user alone: an access list with one entry, protected from the entries the
    // folder would hand down to it.
    std::vector<BYTE> sidBytes;
    std::vector<BYTE> aclBytes;
    SECURITY_DESCRIPTOR descriptor;
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    if (access == NewFileAccess::OwnerOnly) {
        sidBytes = currentUserSid();
        if (sidBytes.empty()) {
            return false;
        }
        PSID sid = sidBytes.data();
        const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid);
        aclBytes.resize(aclSize);
        auto* acl = reinterpret_cast<PACL>(aclBytes.data());
        if (!::InitializeAcl(acl, aclSize, ACL_REVISION) ||
            !::AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) ||
            !::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
            !::SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
            return false;
        }
        attributes.lpSecurityDescriptor = &descriptor;
    }
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // CREATE_NEW fails on any name that is taken, a link among them.
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        ::SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return false;
    }
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::_close(fd);
        ::SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return false;
    }
    return true;
}

bool flushToDisk(QFileDevice& file) {
    // Qt's handle() is a C runtime descriptor over the file's Windows handle.
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
    if (handle == INVALID_HANDLE_VALUE) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return ::FlushFileBuffers(handle) != 0;
}

// The file's content is on the disk already (flushToDisk, FlushFileBuffers). MoveFileEx then
// puts it in place of the old one in one step; MOVEFILE_WRITE_THROUGH makes it return only once
// the move is on the disk where it is done as a copy, and a flush of the moved file afterwards
// commits the file system's own record of the move (on NTFS, its log) before the save is told
// done.
bool replaceFile(const QString& from, const QString& to) {
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    if (!::MoveFileExW(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return false;
    }
    const HANDLE moved = ::CreateFileW(target.c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (moved != INVALID_HANDLE_VALUE) {
        ::FlushFileBuffers(moved);
        ::CloseHandle(moved);
    }
    return true;
}

// Windows has no sync of a folder's names of its own; replaceFile has flushed the move.
int syncFolder(const QString&) {
    return 0;
}

} // namespace store
