// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/Durable.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace store {

FileResult createNewFile(QFile& file, const QString& path, NewFileAccess access) {
    const mode_t mode = access == NewFileAccess::OwnerOnly ? 0600 : 0666;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        return FileFault{errno};
    }
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileFault{
            EMFILE}; // Qt takes any open descriptor but for want of room for one more file
    }
    return {};
}

FileResult writeWhole(QFileDevice& file, QByteArrayView content) {
    const int fd = file.handle();
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.data() + done, size_t(content.size() - done));
        if (written < 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            return FileFault{error};
        }
        done += written;
    }
    return {};
}

FileResult rewindFile(QFileDevice& file) {
    if (::lseek(file.handle(), 0, SEEK_SET) < 0) {
        return FileFault{errno};
    }
    return {};
}

FileResult readToEnd(QFileDevice& file, QByteArray& content, qint64 largest) {
    const int fd = file.handle();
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
        const auto wanted = qsizetype(
            std::min<qint64>(inPlace ? spare : qsizetype(chunk.size()), largest + 1 - at));
        if (inPlace) {
            content.resize(at + wanted);
        }
        const ssize_t got =
            ::read(fd, inPlace ? content.data() + at : chunk.data(), size_t(wanted));
        if (got < 0) {
            const int error = errno;
            content.resize(at);
            if (error == EINTR) {
                continue;
            }
            return FileFault{error};
        }
        if (inPlace) {
            content.resize(at + got);
        } else {
            content.append(chunk.data(), got);
        }
        if (got == 0) {
            break;
        }
    }
    return {};
}

Result<qsizetype, FileFault> readSome(QFileDevice& file, char* data, qsizetype size) {
    for (;;) {
        const ssize_t read = ::read(file.handle(), data, size_t(size));
        if (read >= 0) {
            return qsizetype(read);
        }
        if (errno != EINTR) {
            return FileFault{errno};
        }
    }
}

FileResult removeFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) != 0) {
        return FileFault{errno};
    }
    return {};
}

FileResult emptyFile(QFileDevice& file) {
    while (::ftruncate(file.handle(), 0) != 0) {
        if (errno != EINTR) {
            return FileFault{errno};
        }
    }
    return {};
}

namespace {

bool namesOpenFile(QFileDevice& file, const QString& path, struct stat& open) {
    struct stat named {};
    return ::fstat(file.handle(), &open) == 0 &&
           ::lstat(QFile::encodeName(path).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

bool namesSameFile(QFileDevice& file, const QString& path) {
    struct stat open {};
    return namesOpenFile(file, path, open);
}

bool isOnlyNameOf(QFileDevice& file, const QString& path) {
    struct stat open {};
    return namesOpenFile(file, path, open) && open.st_nlink == 1;
}

qint64 otherNamesOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return 0;
    }
    return qint64(status.st_nlink) - 1;
}

FileResult flushToDisk(QFileDevice& file) {
    if (::fsync(file.handle()) != 0) {
        return FileFault{errno};
    }
    return {};
}

namespace {

// Closes files, one after another, on a thread that lives as long as the process.
class BackgroundCloser {
public:
    static BackgroundCloser& instance() {
        static auto* const closer = new BackgroundCloser; // never destroyed: its thread never ends
        return *closer;
    }

    void close(int fd) {
        if (::getpid() != m_process) {
            ::close(fd); // a child made by fork has no such thread
            return;
        }
        {
            const std::lock_guard locked(m_mutex);
            m_fds.push_back(fd);
        }
        m_wake.notify_one();
    }

private:
    BackgroundCloser()
        : m_process(::getpid())
        , m_thread([this] { run(); }) {
        m_thread.detach();
    }

    [[noreturn]] void run() {
        std::vector<int> closing;
        for (;;) {
            {
                std::unique_lock locked(m_mutex);
                m_wake.wait(locked, [this] { return !m_fds.empty(); });
                closing.swap(m_fds);
            }
            for (const int fd : closing) {
                ::close(fd);
            }
            closing.clear();
        }
    }

    const pid_t m_process;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<int> m_fds;
    std::thread m_thread;
};

} // namespace

int holdReplacedFile(const QString& path) {
    // Not blocking on a FIFO put there meanwhile; what it is does not matter, only that it is
    // closed again.
    return ::open(QFile::encodeName(path).constData(),
                  O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
}

int holdOpenFile(QFileDevice& file) {
    return ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
}

void releaseHeldFile(int held) {
    if (held >= 0) {
        BackgroundCloser::instance().close(held);
    }
}

void startWritingToDisk(QFileDevice& file) {
#ifdef Q_OS_LINUX
    // Advice only: a file system that does not take it is flushed as a whole by fsync anyway.
    (void)::sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(file);
#endif
}

FileResult replaceFile(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (std::rename(source.constData(), target.constData()) != 0) {
        return FileFault{errno};
    }
    return {};
}

FileResult syncReplacement(const QString& path) {
    return syncFolder(QFileInfo(path).path());
}

FileResult syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return FileFault{errno};
    }
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error != 0) {
        return FileFault{error};
    }
    return {};
}

} // namespace store
