// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/EntryStore.h"

#include "store/Durable.h"
#include "store/FileError.h"
#include "store/LineFile.h"
#include "store/Merge.h"
#include "store/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>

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

StoreError unreadable(const QString& fileName, const QString& reason) {
    return {StoreError::Kind::Unreadable,
            QStringLiteral("Nie można odczytać pliku %1: %2.").arg(quoted(fileName), reason)};
}

// A bare name of a file in the program folder: no folder part, no way out of it.
bool isBareFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0))) {
        return false;
    }
#ifdef Q_OS_WIN
    // There a backslash separates folders too, and "C:name" is a file of another drive.
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))) {
        return false;
    }
#endif
    return true;
}

} // namespace

EntryStore::EntryStore(QString folder)
    : m_folder(std::move(folder))
    , m_tables(std::make_unique<EntryTables>()) {}

QString EntryStore::pathOf(const QString& fileName) const {
    return m_folder + QLatin1Char('/') + fileName;
}

std::optional<StoreError> EntryStore::openForReading(const QString& fileName, FileStep step,
                                                     QFile& file) const {
    if (const int fault = injectedFault(step)) {
        return unreadable(fileName, polishReason(fault));
    }
    if (const auto reason = openRegularFile(pathOf(fileName), file)) {
        return unreadable(fileName, *reason);
    }
    return std::nullopt;
}

Result<EntryStore::PlainRead> EntryStore::readScrambled(const QString& fileName, FileStep step,
                                                        const LineSink& sink) const {
    const auto unreadable = [&](const QString& reason) {
        return store::unreadable(fileName, reason);
    };
    QFile file;
    if (auto error = openForReading(fileName, step, file)) {
        return std::move(*error);
    }
    // Only CR LF ends a line: a line read up to a lone LF goes on to the next LF.
    PlainRead read;
    LineShifter shifter(m_codeKey, LineShifter::Direction::Unscramble);
    QByteArray line;
    clearFileError();
    while (!file.atEnd()) {
        line += file.readLine();
        if (file.error() != QFileDevice::NoError) {
            return unreadable(polishReason(lastFileError()));
        }
        const bool ended = line.endsWith("\r\n");
        if (!ended && !file.atEnd()) {
            continue;
        }
        if (ended) {
            line.chop(2);
        }
        shifter.nextLine(line.data(), line.size());
        read.plain += line;
        if (ended) {
            read.plain += "\r\n";
        }
        if (sink && !sink(line)) {
            read.stopped = true;
            break;
        }
        line.clear();
    }
    return read;
}

Result<QByteArray> EntryStore::readWhole(const QString& fileName, FileStep step) const {
    const auto unreadable = [&](const QString& reason) {
        return store::unreadable(fileName, reason);
    };
    QFile file;
    if (auto error = openForReading(fileName, step, file)) {
        return std::move(*error);
    }
    clearFileError();
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return unreadable(polishReason(lastFileError()));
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
    clearFileError();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return fail(lastFileError());
    }
    clearFileError();
    if (file.write(content) != content.size() || !file.flush()) {
        const int errorNumber = lastFileError();
        file.close();
        return fail(errorNumber);
    }
    file.close();
    return std::nullopt;
}

Result<QByteArray> EntryStore::UnCodeFile() {
    return handOver(DatabaseName, FileStep::ReadDatabase);
}

Result<QByteArray> EntryStore::UnCodeImportFile(const QString& importName) {
    return handOver(importName, FileStep::ReadImport);
}

Result<QByteArray> EntryStore::handOver(const QString& fileName, FileStep step) {
    auto read = readPlain(fileName, step, {});
    if (!read.ok()) {
        return read.error();
    }
    // The plain file is only a hand-over; if the folder cannot take it, the content is
    // still handed back and reading goes on from memory.
    writePlainFile(read.value().plain);
    return std::move(read.value().plain);
}

Result<EntryStore::PlainRead> EntryStore::readPlain(const QString& fileName, FileStep step,
                                                    const LineSink& sink) const {
    if (fileName == DatabaseName) {
        if (!QFileInfo::exists(pathOf(DatabaseName))) {
            return PlainRead{}; // no database yet: the first save creates it
        }
    } else if (!isBareFileName(fileName)) {
        return StoreError{StoreError::Kind::Unreadable,
                          QStringLiteral("Nie wybrano pliku do wczytania.")};
    }
    return readScrambled(fileName, step, sink);
}

StoreError EntryStore::damaged(const QString& fileName, int line) {
    return {StoreError::Kind::Damaged,
            QStringLiteral("Plik %1 jest uszkodzony: kończy się w połowie rekordu (wiersz %2).")
                .arg(quoted(fileName))
                .arg(line)};
}

// A save that was killed before its rename leaves its temporary file behind; dane.kvx itself
// is whole, so the leftover is only clutter. Only names that the save itself makes are taken
// away: every other file of the folder, a user's copy of the database among them, is left.
void EntryStore::removeLeftoverSaveFiles() const {
    static const QRegularExpression leftover(
        QStringLiteral("^") + QRegularExpression::escape(SaveFilePrefix) +
        QStringLiteral("[A-Za-z0-9]{%1}$").arg(SaveFileRandomLength));
    const QDir dir(m_folder);
    for (const QString& name :
         dir.entryList({SaveFilePrefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden)) {
        if (leftover.match(name).hasMatch()) {
            QFile::remove(dir.filePath(name));
        }
    }
}

std::optional<StoreError> EntryStore::load() {
    removeLeftoverSaveFiles();
    // Taken before the reading: a file written while it is read shows as changed next time.
    m_synced = FileStamp::of(pathOf(DatabaseName));
    // Reading stops at the first entry or author past what the tables hold, so a file of any
    // size is turned away as quickly.
    RecordReader reader;
    const auto withinCapacity = [&reader](const QByteArray& line) {
        reader.addLine(line);
        return reader.soFar().entries <= EntryTables::PhraseCapacity &&
               reader.soFar().authors <= EntryTables::AuthorCapacity;
    };
    const auto refuse = [this](StoreError error) {
        m_saveAllowed = false;
        return error;
    };
    auto read = readPlain(DatabaseName, FileStep::ReadDatabase, withinCapacity);
    if (!read.ok()) {
        return refuse(read.error());
    }
    if (read.value().stopped) {
        const bool entries = reader.soFar().entries > EntryTables::PhraseCapacity;
        return refuse(
            StoreError{StoreError::Kind::OverCapacity,
                       QStringLiteral("Plik %1 zawiera ponad %2 %3, a program mieści najwyżej %2.")
                           .arg(quoted(DatabaseName))
                           .arg(entries ? EntryTables::PhraseCapacity : EntryTables::AuthorCapacity)
                           .arg(entries ? QStringLiteral("haseł") : QStringLiteral("autorów"))});
    }
    writePlainFile(read.value().plain);
    removePlainFile();
    const RecordList& records = reader.finish();
    if (records.truncatedAt > 0) {
        return refuse(damaged(DatabaseName, records.truncatedAt));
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

Result<MergeResult> EntryStore::mergeImportFile(const QString& fileName) {
    RecordReader reader;
    Merger merger(*m_tables);
    auto read = readPlain(fileName, FileStep::ReadImport, [&](const QByteArray& line) {
        const Record* record = reader.addLine(line);
        return !record || merger.add(*record);
    });
    if (!read.ok()) {
        return read.error();
    }
    if (read.value().stopped) {
        return std::move(merger.finish()); // refused: nothing is handed over
    }
    writePlainFile(read.value().plain);
    removePlainFile();
    if (const int cut = reader.finish().truncatedAt; cut > 0) {
        return damaged(fileName, cut);
    }
    return std::move(merger.finish());
}

std::optional<StoreError> EntryStore::Wpisz() {
    const auto plain = writeRecords(*m_tables, &m_encoded);
    if (!plain) {
        return StoreError{
            StoreError::Kind::NotStorable,
            QStringLiteral("Jednego z tekstów nie można zapisać w zestawie znaków "
                           "Windows-1250. Baza haseł na dysku nie została zmieniona.")};
    }
    return writePlainFile(*plain);
}

std::optional<StoreError> EntryStore::Codefile() {
    auto plain = readWhole(PlainName, FileStep::ReadPlain);
    if (!plain.ok()) {
        StoreError error = plain.error();
        error.kind = StoreError::Kind::WriteFailed;
        error.message += QStringLiteral(" Baza haseł na dysku nie została zmieniona.");
        return error;
    }
    return replaceDatabase(scrambleFile(std::move(plain.value()), m_codeKey));
}

namespace {

QString randomName(int length) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    for (int i = 0; i < length; ++i) {
        out += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    }
    return out;
}

} // namespace

// The new database goes into a temporary file of the save's own (a hidden name with the
// program's marker), is flushed to the disk and then put in the place of dane.kvx in one step;
// the folder is synced so that the replacement itself lasts. Until then the old file is whole.
std::optional<StoreError> EntryStore::replaceDatabase(const QByteArray& content) {
    const QString target = pathOf(DatabaseName);
    // A database that is a link is written where the link points, and the link stays.
    const QFileInfo targetInfo(target);
    const QString finalPath =
        targetInfo.isSymLink() && targetInfo.exists() ? targetInfo.canonicalFilePath() : target;
    const QString folder = QFileInfo(finalPath).absolutePath();

    QFile temporary;
    bool created = false;
    for (int attempt = 0; attempt < 100 && !created; ++attempt) {
        temporary.setFileName(folder + QLatin1Char('/') + SaveFilePrefix +
                              randomName(SaveFileRandomLength));
        clearFileError();
        created = temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        const int error = lastFileError();
        if (!created && !QFileInfo::exists(temporary.fileName())) {
            return writeFailure(DatabaseName, error); // not a name taken: the folder refuses
        }
    }
    if (!created) {
        return writeFailure(DatabaseName, EEXIST);
    }
    const auto fail = [&](int errorNumber) {
        temporary.close();
        QFile::remove(temporary.fileName());
        return writeFailure(DatabaseName, errorNumber);
    };
    // The new file keeps the old one's permissions; a first database gets the usual ones.
    if (targetInfo.exists()) {
        temporary.setPermissions(QFile::permissions(finalPath));
    }
    clearFileError();
    if (temporary.write(content) != content.size() || !temporary.flush() ||
        !flushToDisk(temporary)) {
        return fail(lastFileError());
    }
    if (const int fault = injectedFault(FileStep::WriteDatabase)) {
        return fail(fault);
    }
    temporary.close();
    clearFileError();
    if (!replaceFile(temporary.fileName(), finalPath)) {
        return fail(lastFileError());
    }
    m_synced = FileStamp::of(target);
    syncFolder(folder);
    return std::nullopt;
}

std::optional<StoreError> EntryStore::removePlainFile() {
    const QString path = pathOf(PlainName);
    int errorNumber = injectedFault(FileStep::RemovePlain);
    if (errorNumber == 0) {
        clearFileError();
        if (!QFile::exists(path) || QFile::remove(path)) {
            return std::nullopt;
        }
        errorNumber = lastFileError();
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
