// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/FileError.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif

namespace store {
namespace {

// Windows error codes (winerror.h), here so that the translation is the same everywhere.
enum WindowsCode : std::uint32_t {
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidDrive = 15,
    WriteProtect = 19,
    NotReady = 21,
    CrcError = 23,
    SectorNotFound = 27,
    WriteFault = 29,
    FileExists = 80,
    AlreadyExists = 183,
    ReadFault = 30,
    SharingViolation = 32,
    LockViolation = 33,
    HandleDiskFull = 39,
    BadNetPath = 53,
    NetworkAccessDenied = 65,
    BadNetName = 67,
    DiskFull = 112,
    BadPathName = 161,
    Busy = 170,
    UserMappedFile = 1224,
    DiskQuotaExceeded = 1295,
    IoDevice = 1117,
};

} // namespace

int errorNumberOfWindowsCode(std::uint32_t code) {
    switch (code) {
    case 0:
        return 0;
    case HandleDiskFull:
    case DiskFull:
        return ENOSPC;
#ifdef EDQUOT
    case DiskQuotaExceeded:
        return EDQUOT;
#endif
    case AccessDenied:
    case NetworkAccessDenied:
        return EACCES;
    case WriteProtect:
        return EROFS;
    case FileNotFound:
    case PathNotFound:
    case InvalidDrive:
    case BadNetPath:
    case BadNetName:
    case BadPathName:
        return ENOENT;
    case NotReady:
    case CrcError:
    case SectorNotFound:
    case WriteFault:
    case ReadFault:
    case IoDevice:
        return EIO;
    case TooManyOpenFiles:
        return EMFILE;
    case FileExists:
    case AlreadyExists:
        return EEXIST;
    case SharingViolation:
    case LockViolation:
    case Busy:
    case UserMappedFile:
        return EBUSY;
    default:
        // Windows error codes stay below 2^31; the sign tells them from errno values.
        return code <= 0x7FFFFFFF ? -int(code) : -0x7FFFFFFF;
    }
}

#ifdef _WIN32

// Gives 0 when the thread's last error is 0, so a result of 0 does not prove that the call before
// it succeeded.
int lastWindowsError() {
    return errorNumberOfWindowsCode(::GetLastError());
}

#endif

} // namespace store
