// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/Seeding.h"

#include "store/DatabaseLock.h"
#include "store/DurableReplace.h"
#include "store/EntryTables.h"
#include "store/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>

namespace store {

namespace {

Q_LOGGING_CATEGORY(seedingLog, "korvalen.seeding")

const QString DatabaseName = QStringLiteral("dane.kvx");

void tellWhy(const char* what, const QString& file, int errorNumber) {
    qCDebug(seedingLog, "%s %s: errno %d (%s)", what, qUtf8Printable(file), errorNumber,
            qUtf8Printable(qt_error_string(errorNumber)));
}

} // namespace

Seeding seedDatabase(const QString& dataFolder, const QString& sampleFolder) {
    // Each folder made, and the copy itself, outlast a power cut before the program goes on.
    errno = 0;
    if (!makeFoldersDurably(dataFolder)) {
        tellWhy("cannot make the data folder", dataFolder, errno);
        return Seeding::Failed;
    }
    // Under the database's lock: a second copy starting at the same moment finds the
    // database this one put there, and never has it replaced.
    DatabaseLock lock(dataFolder);
    if (const auto acquired = lock.acquire(); !acquired.ok()) {
        const StoreError& why = acquired.error();
        tellWhy("cannot lock the data folder", why.file.isEmpty() ? dataFolder : why.file,
                why.fault.errorNumber);
        return Seeding::Failed;
    }
    const QString target = dataFolder + QLatin1Char('/') + DatabaseName;
    const QFileInfo existing(target);
    if (existing.exists() || existing.isSymLink()) {
        if (!existing.exists()) {
            tellWhy("a link to nothing stands in the database's place", target, ENOENT);
        }
        return existing.exists() ? Seeding::AlreadyThere : Seeding::Failed;
    }
    const QString samplePath = sampleFolder + QLatin1Char('/') + DatabaseName;
    QFile sample;
    if (const std::optional<FileFault> fault = openRegularFile(samplePath, sample)) {
        tellWhy("cannot open the sample database", samplePath, fault->errorNumber);
        return Seeding::Failed;
    }
    if (sample.size() > EntryTables::LargestFileBytes) {
        tellWhy("the sample database is larger than any database", samplePath, EFBIG);
        return Seeding::Failed;
    }
    errno = 0;
    const QByteArray content = sample.readAll();
    if (sample.error() != QFileDevice::NoError) {
        tellWhy("cannot read the sample database", samplePath, errno);
        return Seeding::Failed;
    }
    // Written as every save writes a database: a temporary file of the save's own, synced and
    // renamed, the folder synced; a copy cut off half-way leaves nothing the next start keeps.
    if (const auto replaced = replaceFileDurably(target, content);
        !replaced.ok() && replaced.error().step != ReplaceFailure::Step::FolderSync) {
        tellWhy("cannot copy the sample database to", target, replaced.error().fault.errorNumber);
        return Seeding::Failed;
    }
    return Seeding::Copied;
}

} // namespace store
