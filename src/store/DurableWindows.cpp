#include "store/Durable.h"

#include <io.h>
#include <windows.h>

namespace store {

bool flushToDisk(QFileDevice& file) {
    // Qt's handle() is a C runtime descriptor over the file's Windows handle.
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
    if (handle == INVALID_HANDLE_VALUE) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return ::FlushFileBuffers(handle) != 0;
}

// Windows offers no way to flush a folder's entries: the replacing rename (MoveFileEx) is
// left to the file system.
void syncFolder(const QString&) {}

} // namespace store
