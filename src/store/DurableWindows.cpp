// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/Durable.h"

#include "store/FileError.h"

#include <QDir>

#include <algorithm>
#include <array>

#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

namespace store {
namespace {

// The security identifier of this user's account, as the process's access token names it, in
// sid; 0 or the error number of the call that failed.
int currentUserSid(std::vector<BYTE>& sid) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return lastWindowsError();
    }
    DWORD size = 0;
    // Fails by design, telling the size.
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    int error = size > 0 ? 0 : lastWindowsError();
    std::vector<BYTE> user(size);
    if (error == 0 && !::GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
        error = lastWindowsError();
    }
    ::CloseHandle(token);
    if (error != 0) {
        return error;
    }
    // The token's buffer holds the identifier by a pointer into itself: copied out whole.
    PSID own = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    sid.assign(::GetLengthSid(own), 0);
    return ::CopySid(DWORD(sid.size()), sid.data(), own) ? 0 : lastWindowsError();
}

// The Windows handle behind Qt's handle(), a C runtime descriptor.
HANDLE osHandle(QFileDevice& file) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
}

} // namespace

FileResult createNewFile(QFile& file, const QString& path, NewFileAccess access) {
    // For this user alone: an access list with one entry, protected from the entries the
    // folder would hand down to it.
    std::vector<BYTE> sidBytes;
    std::vector<BYTE> aclBytes;
    SECURITY_DESCRIPTOR descriptor;
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    if (access == NewFileAccess::OwnerOnly) {
        if (const int error = currentUserSid(sidBytes)) {
            return FileFault{error};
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
            return FileFault{lastWindowsError()};
        }
        attributes.lpSecurityDescriptor = &descriptor;
    }
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // CREATE_NEW fails on any name that is taken, a link among them.
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FileFault{lastWindowsError()};
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return FileFault{errorNumberOfWindowsCode(ERROR_TOO_MANY_OPEN_FILES)};
    }
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::_close(fd);
        return FileFault{errorNumberOfWindowsCode(ERROR_TOO_MANY_OPEN_FILES)};
    }
    return {};
}

FileResult writeWhole(QFileDevice& file, QByteArrayView content) {
    const HANDLE handle = osHandle(file);
    if (handle == INVALID_HANDLE_VALUE) {
        return FileFault{errorNumberOfWindowsCode(ERROR_INVALID_HANDLE)};
    }
    qsizetype done = 0;
    while (done < content.size()) {
        const DWORD chunk = DWORD(std::min<qsizetype>(content.size() - done, 1 << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, content.data() + done, chunk, &written, nullptr)) {
            return FileFault{lastWindowsError()};
        }
        done += written;
    }
    return {};
}

FileResult rewindFile(QFileDevice& file) {
    const HANDLE handle = osHandle(file);
    if (handle == INVALID_HANDLE_VALUE) {
        return FileFault{errorNumberOfWindowsCode(ERROR_INVALID_HANDLE)};
    }
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) {
        return FileFault{lastWindowsError()};
    }
    return {};
}

FileResult readToEnd(QFileDevice& file, QByteArray& content, qint64 largest) {
    const HANDLE handle = osHandle(file);
    if (handle == INVALID_HANDLE_VALUE) {
        return FileFault{errorNumberOfWindowsCode(ERROR_INVALID_HANDLE)};
    }
    content.clear();
    // A regular file is read into room made for its size, and its end found with the one byte
    // more; a pipe, or a file that grew meanwhile, comes in chunks.
    if (!file.isSequential()) {
        content.reserve(qsizetype(std::min(file.size(), largest) + 1));
    }
    std::array<char, 1 << 16> chunk;
    while (content.size() <= largest) {
        const qsizetype at = content.size();
        const qsizetype spare = content.capacity() - at;
        const bool inPlace = spare > 0;
        const auto wanted = DWORD(std::min<qint64>(
            {inPlace ? spare : qsizetype(chunk.size()), largest + 1 - at, qint64(1) << 30}));
        if (inPlace) {
            content.resize(at + qsizetype(wanted));
        }
        DWORD got = 0;
        if (!::ReadFile(handle, inPlace ? content.data() + at : chunk.data(), wanted, &got,
                        nullptr)) {
            const DWORD code = ::GetLastError();
            content.resize(at);
            // The writer of a pipe has closed it: that is its end.
            if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) {
                break;
            }
            return FileFault{errorNumberOfWindowsCode(code)};
        }
        if (inPlace) {
            content.resize(at + qsizetype(got));
        } else {
            content.append(chunk.data(), qsizetype(got));
        }
        if (got == 0) {
            break;
        }
    }
    return {};
}

Result<qsizetype, FileFault> readSome(QFileDevice& file, char* data, qsizetype size) {
    const HANDLE handle = osHandle(file);
    if (handle == INVALID_HANDLE_VALUE) {
        return FileFault{errorNumberOfWindowsCode(ERROR_INVALID_HANDLE)};
    }
    DWORD read = 0;
    if (!::ReadFile(handle, data, DWORD(std::min<qsizetype>(size, qsizetype(1) << 30)), &read,
                    nullptr)) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) {
            return qsizetype(0);
        }
        return FileFault{errorNumberOfWindowsCode(code)};
    }
    return qsizetype(read);
}

FileResult removeFile(const QString& path) {
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    if (!::DeleteFileW(name.c_str())) {
        return FileFault{lastWindowsError()};
    }
    return {};
}

FileResult emptyFile(QFileDevice& file) {
    const HANDLE handle = osHandle(file);
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
        return FileFault{lastWindowsError()};
    }
    return {};
}

namespace {

// The volume and the number of the file a handle is open on, or of the file a name names (a
// link itself, not what it leads to).
bool identityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
    return handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &info);
}

HANDLE openForInformation(const QString& path) {
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    return ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

bool isOnlyNameOf(QFileDevice& file, const QString& path) {
    Q_UNUSED(file);
    Q_UNUSED(path);
    return false; // an open file's name stays while it is open: it is emptied first there
}

bool namesSameFile(QFileDevice& file, const QString& path) {
    BY_HANDLE_FILE_INFORMATION open{};
    BY_HANDLE_FILE_INFORMATION named{};
    if (!identityOf(osHandle(file), open)) {
        return false;
    }
    const HANDLE handle = openForInformation(path);
    const bool known = identityOf(handle, named);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
    }
    return known && open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
           open.nFileIndexHigh == named.nFileIndexHigh && open.nFileIndexLow == named.nFileIndexLow;
}

qint64 otherNamesOf(const QString& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    const HANDLE handle = openForInformation(path);
    const bool known = identityOf(handle, info);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
    }
    return known && info.nNumberOfLinks > 1 ? qint64(info.nNumberOfLinks) - 1 : 0;
}

FileResult flushToDisk(QFileDevice& file) {
    const HANDLE handle = osHandle(file);
    if (handle == INVALID_HANDLE_VALUE) {
        return FileFault{errorNumberOfWindowsCode(ERROR_INVALID_HANDLE)};
    }
    if (!::FlushFileBuffers(handle)) {
        return FileFault{lastWindowsError()};
    }
    return {};
}

int holdReplacedFile(const QString& path) {
    Q_UNUSED(path);
    return -1; // a file open without FILE_SHARE_DELETE cannot be replaced
}

int holdOpenFile(QFileDevice& file) {
    Q_UNUSED(file);
    return -1;
}

void releaseHeldFile(int held) {
    Q_UNUSED(held);
}

void startWritingToDisk(QFileDevice& file) {
    Q_UNUSED(file); // FlushFileBuffers alone writes and waits
}

// The file's content is on the disk already (flushToDisk, FlushFileBuffers). MoveFileEx then
// puts it in place of the old one in one step; MOVEFILE_WRITE_THROUGH makes it return only once
// the move is on the disk where it is done as a copy.
FileResult replaceFile(const QString& from, const QString& to) {
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    if (!::MoveFileExW(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return FileFault{lastWindowsError()};
    }
    return {};
}

// A flush of the moved file commits the file system's own record of the move before the save
// is told done.
FileResult syncReplacement(const QString& path) {
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE moved = ::CreateFileW(name.c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (moved == INVALID_HANDLE_VALUE) {
        return FileFault{lastWindowsError()};
    }
    const int error = ::FlushFileBuffers(moved) ? 0 : lastWindowsError();
    ::CloseHandle(moved);
    if (error != 0) {
        return FileFault{error};
    }
    return {};
}

// Windows has no sync of a folder's names of its own; syncReplacement flushes a move.
FileResult syncFolder(const QString&) {
    return {};
}

} // namespace store
