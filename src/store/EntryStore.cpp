// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/EntryStore.h"

#include "store/FileError.h"
#include "store/LineFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace store {
namespace {

QString quoted(const QString& fileName) {
    return QStringLiteral("„") + fileName + QStringLiteral("”");
}

StoreError writeFailure(const QString& fileName, int errorNumber) {
    return {StoreError::Kind::WriteFailed,
            QStringLiteral("Nie można zapisać pliku %1: %2. Baza haseł na dysku nie została "
                           "zmieniona.")
                .arg(quoted(fileName), polishReason(errorNumber))};
}

// A bare name of a file in the program folder: no folder part, no way out of it.
bool isBareFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// Makes the rename of a replaced file itself survive a power cut.
void syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

EntryStore::EntryStore(QString folder)
    : m_folder(std::move(folder))
    , m_tables(std::make_unique<EntryTables>()) {}

QString EntryStore::pathOf(const QString& fileName) const {
    return m_folder + QLatin1Char('/') + fileName;
}

Result<QByteArray> EntryStore::readFile(const QString& fileName, FileStep step) const {
    const auto unreadable = [&](int errorNumber) {
        return StoreError{StoreError::Kind::Unreadable,
                          QStringLiteral("Nie można odczytać pliku %1: %2.")
                              .arg(quoted(fileName), polishReason(errorNumber))};
    };
    if (const int fault = injectedFault(step)) {
        return unreadable(fault);
    }
    const QString path = pathOf(fileName);
    if (QFileInfo(path).isDir()) {
        return unreadable(EISDIR);
    }
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        return unreadable(errno);
    }
    errno = 0;
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return unreadable(errno);
    }
    return content;
}

std::optional<StoreError> EntryStore::writePlainFile(const QByteArray& content) {
    const auto fail = [&](int errorNumber) {
        QFile::remove(pathOf(PlainName));
        return writeFailure(PlainName, errorNumber);
    };
    if (const int fault = injectedFault(FileStep::WritePlain)) {
        return fail(fault);
    }
    QFile file(pathOf(PlainName));
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return fail(errno);
    }
    errno = 0;
    if (file.write(content) != content.size() || !file.flush()) {
        const int errorNumber = errno;
        file.close();
        return fail(errorNumber);
    }
    file.close();
    return std::nullopt;
}

Result<QByteArray> EntryStore::UnCodeFile(qint16 FromImport, const QString& importName) {
    QByteArray plain;
    if (FromImport == 0) {
        if (!QFileInfo::exists(pathOf(DatabaseName))) {
            // No database yet: the first save creates it.
            plain = {};
        } else {
            auto content = readFile(DatabaseName, FileStep::ReadDatabase);
            if (!content.ok()) {
                return content.error();
            }
            plain = unscrambleFile(std::move(content.value()), m_codeKey);
        }
    } else {
        if (!isBareFileName(importName)) {
            return StoreError{StoreError::Kind::Unreadable,
                              QStringLiteral("Nie wybrano pliku do wczytania.")};
        }
        auto content = readFile(importName, FileStep::ReadImport);
        if (!content.ok()) {
            return content.error();
        }
        plain = unscrambleFile(std::move(content.value()), m_codeKey);
    }
    // The plain file is only a hand-over; if the folder cannot take it, the content is
    // still handed back and reading goes on from memory.
    writePlainFile(plain);
    return plain;
}

Result<RecordList> EntryStore::recordsOf(const QByteArray& plain, const QString& fileName) const {
    RecordList records = readRecords(splitLines(plain));
    if (records.truncatedAt > 0) {
        return StoreError{StoreError::Kind::Damaged,
                          QStringLiteral("Plik %1 jest uszkodzony: kończy się w połowie rekordu "
                                         "(wiersz %2).")
                              .arg(quoted(fileName))
                              .arg(records.truncatedAt)};
    }
    return records;
}

// A save that was killed before its rename leaves its temporary "dane.kvx.XXXXXX" behind;
// dane.kvx itself is whole, so the leftover is only clutter.
void EntryStore::removeLeftoverSaveFiles() const {
    const QRegularExpression leftover(QStringLiteral("^") +
                                      QRegularExpression::escape(DatabaseName) +
                                      QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    const QDir dir(m_folder);
    for (const QString& name :
         dir.entryList({DatabaseName + QStringLiteral(".*")}, QDir::Files | QDir::Hidden)) {
        if (leftover.match(name).hasMatch()) {
            QFile::remove(dir.filePath(name));
        }
    }
}

std::optional<StoreError> EntryStore::load() {
    removeLeftoverSaveFiles();
    auto plain = UnCodeFile(0);
    removePlainFile();
    if (!plain.ok()) {
        m_saveAllowed = false;
        return plain.error();
    }
    auto parsed = recordsOf(plain.value(), DatabaseName);
    if (!parsed.ok()) {
        m_saveAllowed = false;
        return parsed.error();
    }
    const RecordList& records = parsed.value();
    if (records.entries > EntryTables::PhraseCapacity ||
        records.authors > EntryTables::AuthorCapacity) {
        m_saveAllowed = false;
        const bool entries = records.entries > EntryTables::PhraseCapacity;
        return StoreError{
            StoreError::Kind::OverCapacity,
            QStringLiteral("Plik %1 zawiera %2 %3, a program mieści najwyżej %4.")
                .arg(quoted(DatabaseName))
                .arg(entries ? records.entries : records.authors)
                .arg(entries ? QStringLiteral("haseł") : QStringLiteral("autorów"))
                .arg(entries ? EntryTables::PhraseCapacity : EntryTables::AuthorCapacity)};
    }
    auto fresh = std::make_unique<EntryTables>();
    for (const Record& record : records.records) {
        if (record.kind == Record::Kind::Author) {
            fresh->appendAuthor(record.name);
        } else {
            fresh->appendPhrase(record.name, record.text);
        }
    }
    m_tables = std::move(fresh);
    m_saveAllowed = true;
    return std::nullopt;
}

Result<RecordList> EntryStore::readImportFile(const QString& fileName) {
    auto plain = UnCodeFile(1, fileName);
    removePlainFile();
    if (!plain.ok()) {
        return plain.error();
    }
    return recordsOf(plain.value(), fileName);
}

std::optional<StoreError> EntryStore::Wpisz() {
    const auto plain = writeRecords(*m_tables);
    if (!plain) {
        return StoreError{
            StoreError::Kind::NotStorable,
            QStringLiteral("Jednego z tekstów nie można zapisać w zestawie znaków "
                           "Windows-1250. Baza haseł na dysku nie została zmieniona.")};
    }
    return writePlainFile(*plain);
}

std::optional<StoreError> EntryStore::Codefile() {
    auto plain = readFile(PlainName, FileStep::ReadPlain);
    if (!plain.ok()) {
        StoreError error = plain.error();
        error.kind = StoreError::Kind::WriteFailed;
        error.message += QStringLiteral(" Baza haseł na dysku nie została zmieniona.");
        return error;
    }
    return replaceDatabase(scrambleFile(std::move(plain.value()), m_codeKey));
}

std::optional<StoreError> EntryStore::replaceDatabase(const QByteArray& content) {
    QSaveFile file(pathOf(DatabaseName));
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        return writeFailure(DatabaseName, errno);
    }
    errno = 0;
    const bool written =
        file.write(content) == content.size() && file.flush() && ::fsync(file.handle()) == 0;
    int errorNumber = errno;
    if (const int fault = injectedFault(FileStep::WriteDatabase)) {
        errorNumber = fault;
        file.cancelWriting();
    } else if (!written) {
        file.cancelWriting();
    }
    errno = 0;
    if (!file.commit()) {
        return writeFailure(DatabaseName, errorNumber ? errorNumber : errno);
    }
    syncFolder(m_folder);
    return std::nullopt;
}

std::optional<StoreError> EntryStore::removePlainFile() {
    const QString path = pathOf(PlainName);
    int errorNumber = injectedFault(FileStep::RemovePlain);
    if (errorNumber == 0) {
        errno = 0;
        if (!QFile::exists(path) || QFile::remove(path)) {
            return std::nullopt;
        }
        errorNumber = errno;
    }
    return StoreError{StoreError::Kind::Leftover,
                      QStringLiteral("Baza haseł została zapisana, ale nie można usunąć pliku "
                                     "tymczasowego %1: %2.")
                          .arg(quoted(PlainName), polishReason(errorNumber)),
                      true};
}

std::optional<StoreError> EntryStore::save() {
    if (!m_saveAllowed) {
        return StoreError{StoreError::Kind::Refused,
                          QStringLiteral("Baza haseł nie została poprawnie wczytana, więc nie "
                                         "zostanie nadpisana.")};
    }
    if (auto error = Wpisz()) {
        return error;
    }
    if (auto error = Codefile()) {
        QFile::remove(pathOf(PlainName));
        return error;
    }
    return removePlainFile();
}

} // namespace store
