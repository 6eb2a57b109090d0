// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/EntryStore.h"

#include "store/Durable.h"
#include "store/DurableReplace.h"
#include "store/FileError.h"
#include "store/LineFile.h"
#include "store/Merge.h"
#include "store/RegularFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

namespace store {
namespace {

QString quoted(const QString& fileName) {
    return QStringLiteral("„") + fileName + QStringLiteral("”");
}

// A count as Polish writes it: the digits in threes, kept together by no-break spaces.
QString number(qint64 n) {
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > (n < 0 ? 1 : 0); at -= 3) {
        digits.insert(at, QChar(0x00A0));
    }
    return digits;
}

// What the user can do about a save the folder refused.
QString whatToDo(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("Zwolnij miejsce na dysku i spróbuj ponownie.");
    case EROFS:
        return QStringLiteral("Zmiany można zapisać, gdy dysk znów będzie można zapisywać; "
                              "można też przenieść program z bazą haseł do folderu na innym "
                              "dysku.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Poproś właściciela folderu o prawo zapisu w nim albo przenieś "
                              "program z bazą haseł do folderu, który możesz zapisywać.");
    default:
        return QStringLiteral("Spróbuj ponownie za chwilę.");
    }
}

// How long after a file's last change a write to it may still leave its times as they were:
// the tick of the coarsest clocks of the file systems in use (FAT keeps two seconds).
constexpr qint64 RacyWindowNs = 2'000'000'000;

qint64 nowNs() {
    return QDateTime::currentMSecsSinceEpoch() * 1'000'000;
}

QByteArray digestOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

StoreError tooLarge(const QString& fileName, qint64 size) {
    return {StoreError::Kind::TooLarge,
            QStringLiteral("Plik %1 ma %2 bajtów, a plik bazy haseł ma najwyżej %3 bajtów (%4 "
                           "haseł i %5 autorów o najdłuższych tekstach), więc nie jest plikiem "
                           "bazy haseł.")
                .arg(quoted(fileName), number(size), number(EntryTables::LargestFileBytes))
                .arg(EntryTables::PhraseCapacity)
                .arg(EntryTables::AuthorCapacity)};
}

StoreError overLong(const QString& fileName, const RecordList& records) {
    QString what;
    qsizetype longest = EntryTables::TextLength;
    switch (records.overLong) {
    case RecordList::Text::Headword:
        what = QStringLiteral("hasło");
        longest = EntryTables::HeadwordLength;
        break;
    case RecordList::Text::Description:
        what = QStringLiteral("opis");
        break;
    case RecordList::Text::Line:
        what = QStringLiteral("wiersz");
        break;
    }
    return {StoreError::Kind::TooLong,
            QStringLiteral("Plik %1 nie jest poprawnym plikiem bazy haseł (wiersz %2): %3 ma %4 "
                           "znaków, a baza haseł mieści najwyżej %5.")
                .arg(quoted(fileName))
                .arg(records.overLongAt)
                .arg(what, number(records.overLongLength), number(longest))};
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

std::optional<StoreError> EntryStore::beginOperation() {
    m_placeKept = false;
    auto error = locate();
    m_placeKept = !error;
    return error;
}

// Follows dane.kvx link by link to the file itself.
std::optional<StoreError> EntryStore::locate() {
    const QString named = pathOf(DatabaseName);
    const LinkEnd end = followLinks(named);
    switch (end.state) {
    case LinkEnd::State::Reached:
        m_placePath = end.path;
        m_placeFolder = QFileInfo(end.path).absolutePath();
        return std::nullopt;
    case LinkEnd::State::Missing:
        m_saveAllowed = false;
        return StoreError{
            StoreError::Kind::BrokenLink,
            QStringLiteral("Plik bazy haseł %1 jest dowiązaniem do pliku %2, którego nie "
                           "ma: być może jego folder przeniesiono albo dysk, na którym "
                           "leży, nie jest podłączony. Program nie założy w tym miejscu "
                           "nowej bazy, żeby nie odciąć tamtej. Podłącz dysk albo przywróć "
                           "plik, albo usuń dowiązanie, i spróbuj ponownie.")
                .arg(quoted(QDir::toNativeSeparators(named)),
                     quoted(QDir::toNativeSeparators(end.path)))};
    case LinkEnd::State::TooDeep:
        break;
    }
    m_saveAllowed = false;
    return StoreError{StoreError::Kind::BrokenLink,
                      QStringLiteral("Plik bazy haseł %1 jest dowiązaniem, które po %2 krokach "
                                     "wciąż prowadzi do dowiązania. Usuń zbędne dowiązania i "
                                     "spróbuj ponownie.")
                          .arg(quoted(QDir::toNativeSeparators(named)))
                          .arg(LinkEnd::MaxLinks)};
}

QString EntryStore::pathToRead(const QString& fileName) const {
    return fileName == DatabaseName ? m_placePath : pathOf(fileName);
}

std::optional<StoreError> EntryStore::openForReading(const QString& fileName, FileStep step,
                                                     QFile& file) const {
    if (const int fault = injectedFault(step)) {
        return unreadable(fileName, polishReason(fault));
    }
    if (const auto reason = openRegularFile(pathToRead(fileName), file)) {
        return unreadable(fileName, *reason);
    }
    // Turned away before a byte is read, however large it claims to be.
    if (file.size() > EntryTables::LargestFileBytes) {
        return tooLarge(fileName, file.size());
    }
    return std::nullopt;
}

Result<EntryStore::PlainRead> EntryStore::readScrambled(const QString& fileName, FileStep step,
                                                        const LineSink& sink) const {
    QFile file;
    if (auto error = openForReading(fileName, step, file)) {
        return std::move(*error);
    }
    clearFileError();
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return unreadable(fileName, polishReason(lastFileError()));
    }
    PlainRead read;
    read.digest = digestOf(content);
    // Unscrambled in place: the line ends stay where they are. Only CR LF ends a line.
    LineShifter shifter(m_codeKey, LineShifter::Direction::Unscramble);
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype end = findLineEnd(content, start);
        shifter.nextLine(content.data() + start, end - start);
        if (sink && !sink(QByteArray(content.constData() + start, end - start))) {
            read.stopped = true;
            content.truncate(std::min(end + 2, content.size()));
            break;
        }
        start = end + 2;
    }
    read.plain = std::move(content);
    return read;
}

// A leftover plain file of a load or save that was cut off, or whatever else stands under its
// name, is removed as a name: a link goes, the file it leads to stays as it is. A folder of
// that name is left to the user.
std::optional<StoreError> EntryStore::writePlainFile(const QByteArray& content) {
    discardPlainFile();
    const auto fail = [&](int errorNumber) {
        discardPlainFile();
        return cannotSave(errorNumber);
    };
    if (const int fault = injectedFault(FileStep::WritePlain)) {
        return fail(fault);
    }
    auto file = std::make_unique<QFile>();
    for (int attempt = 0;; ++attempt) {
        clearFileError();
        if (createNewFile(*file, plainPath(), NewFileAccess::OwnerOnly)) {
            break;
        }
        const int error = lastFileError();
        const QFileInfo there(plainPath());
        if (!there.exists() && !there.isSymbolicLink()) {
            return fail(error); // nothing in the way: the folder refuses
        }
        if (there.isDir() && !there.isSymbolicLink()) {
            return StoreError{
                StoreError::Kind::WriteFailed,
                QStringLiteral("Nie można zapisać bazy haseł: w jej folderze %1 stoi folder "
                               "%2, a program potrzebuje tej nazwy na chwilę dla pliku "
                               "tymczasowego. Usuń ten folder albo zmień jego nazwę i spróbuj "
                               "ponownie. Baza haseł na dysku nie została zmieniona.")
                    .arg(quoted(QDir::toNativeSeparators(m_placeFolder)), quoted(PlainName))};
        }
        clearFileError();
        if (attempt == 3 || !QFile::remove(plainPath())) {
            const int removeError = lastFileError();
            return StoreError{
                StoreError::Kind::WriteFailed,
                QStringLiteral("Nie można zapisać bazy haseł: w jej folderze %1 stoi plik %2, "
                               "którego program nie może usunąć (%3). Usuń go i spróbuj "
                               "ponownie. Baza haseł na dysku nie została zmieniona.")
                    .arg(quoted(QDir::toNativeSeparators(m_placeFolder)), quoted(PlainName),
                         polishReason(removeError))};
        }
    }
    clearFileError();
    if (file->write(content) != content.size() || !file->flush()) {
        const int errorNumber = lastFileError();
        m_plain = std::move(file);
        m_plainPath = plainPath();
        return fail(errorNumber);
    }
    m_plain = std::move(file);
    m_plainPath = plainPath();
    return std::nullopt;
}

void EntryStore::discardPlainFile() {
    if (m_plain) {
        m_plain->close();
        QFile::remove(m_plainPath);
        m_plain.reset();
    }
}

StoreError EntryStore::cannotSave(int errorNumber) const {
    return {StoreError::Kind::WriteFailed,
            QStringLiteral("Nie można zapisać bazy haseł w folderze %1: %2. Baza haseł na dysku "
                           "nie została zmieniona. %3")
                .arg(quoted(QDir::toNativeSeparators(m_placeFolder)), polishReason(errorNumber),
                     whatToDo(errorNumber))};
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
    (void)writePlainFile(read.value().plain);
    return std::move(read.value().plain);
}

Result<EntryStore::PlainRead> EntryStore::readPlain(const QString& fileName, FileStep step,
                                                    const LineSink& sink) {
    if (auto error = locateUnlessKept()) {
        return std::move(*error);
    }
    if (fileName == DatabaseName) {
        if (!QFileInfo::exists(m_placePath)) {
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
    const QDir dir(m_placeFolder);
    for (const QString& name :
         dir.entryList({SaveFilePrefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden)) {
        if (leftover.match(name).hasMatch()) {
            QFile::remove(dir.filePath(name));
        }
    }
}

void EntryStore::synced(const FileStamp& stamp, const QByteArray& digest) {
    m_synced = stamp;
    m_syncedDigest = digest;
    m_syncedRacy = stamp.exists;
}

bool EntryStore::diskChanged() const {
    const QString path = pathOf(DatabaseName);
    const FileStamp stamp = FileStamp::of(path);
    if (stamp != m_synced) {
        return true;
    }
    if (!m_syncedRacy) {
        return false;
    }
    // Any write after this moment gives the file later times than the stamp's.
    const qint64 comparedAt = nowNs();
    QFile file;
    if (openRegularFile(path, file) || file.size() > EntryTables::LargestFileBytes) {
        return true; // the load that follows says what is wrong with it
    }
    if (digestOf(file.readAll()) != m_syncedDigest) {
        return true;
    }
    if (comparedAt - std::max(stamp.modifiedNs, stamp.changedNs) > RacyWindowNs) {
        m_syncedRacy = false;
    }
    return false;
}

std::optional<StoreError> EntryStore::load() {
    const auto refuse = [this](StoreError error) {
        m_saveAllowed = false;
        return error;
    };
    if (auto error = locateUnlessKept()) {
        return refuse(std::move(*error));
    }
    removeLeftoverSaveFiles();
    // Taken before the reading: a file written while it is read shows as changed next time.
    const FileStamp stamp = FileStamp::of(pathOf(DatabaseName));
    // Reading stops at the first entry or author past what the tables hold, so a file of any
    // size is turned away as quickly.
    RecordReader reader;
    const auto withinCapacity = [&reader](const QByteArray& line) {
        reader.addLine(line);
        return !reader.overLong() && reader.soFar().entries <= EntryTables::PhraseCapacity &&
               reader.soFar().authors <= EntryTables::AuthorCapacity;
    };
    auto read = readPlain(DatabaseName, FileStep::ReadDatabase, withinCapacity);
    if (!read.ok()) {
        m_synced = stamp; // looked at again once it changes
        m_syncedRacy = false;
        return refuse(read.error());
    }
    synced(stamp, read.value().digest);
    if (reader.overLong()) {
        return refuse(overLong(DatabaseName, reader.soFar()));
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
    // The hand-over goes through the plain file when the folder takes it; the tables are
    // filled from memory either way.
    if (!writePlainFile(read.value().plain)) {
        (void)removePlainFile();
    }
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
        return !reader.overLong() && (!record || merger.add(*record));
    });
    if (!read.ok()) {
        return read.error();
    }
    if (reader.overLong()) {
        return overLong(fileName, reader.soFar());
    }
    if (read.value().stopped) {
        return std::move(merger.finish()); // refused: nothing is handed over
    }
    if (!writePlainFile(read.value().plain)) {
        (void)removePlainFile();
    }
    if (const int cut = reader.finish().truncatedAt; cut > 0) {
        return damaged(fileName, cut);
    }
    return std::move(merger.finish());
}

std::optional<StoreError> EntryStore::Wpisz() {
    if (auto error = locateUnlessKept()) {
        return error;
    }
    const auto plain = writeRecords(*m_tables, &m_encoded);
    if (!plain) {
        return StoreError{
            StoreError::Kind::NotStorable,
            QStringLiteral("Jednego z tekstów nie można zapisać w zestawie znaków "
                           "Windows-1250. Baza haseł na dysku nie została zmieniona.")};
    }
    return writePlainFile(*plain);
}

// Reads the plain file back from the very file Wpisz made, never through its name, which
// another user of a shared folder could have put something else under.
std::optional<StoreError> EntryStore::Codefile() {
    const auto fail = [this](int errorNumber) {
        StoreError error = cannotSave(errorNumber);
        return error;
    };
    if (const int fault = injectedFault(FileStep::ReadPlain)) {
        return fail(fault);
    }
    if (!m_plain) {
        return fail(ENOENT);
    }
    clearFileError();
    if (!m_plain->seek(0)) {
        return fail(lastFileError());
    }
    QByteArray plain = m_plain->readAll();
    if (m_plain->error() != QFileDevice::NoError) {
        return fail(lastFileError());
    }
    QByteArray scrambled = scrambleFile(plain, m_codeKey);
    // A database that would not read back is never written.
    if (const int line = firstLineSplitByScrambling(plain, scrambled)) {
        return splitLine(line);
    }
    return replaceDatabase(scrambled);
}

// Which text of the tables stands on a line of the plain file, in its writer's layout.
StoreError EntryStore::splitLine(int line) const {
    const EntryTables& t = *m_tables;
    const bool author = line <= 2 * t.AuthorCount;
    const int slot = author ? (line + 1) / 2 : (line - 2 * t.AuthorCount - 1) / 3 + 1;
    const QString name = author ? t.AuthorNames[slot] : t.PhraseNames[slot];
    return {StoreError::Kind::NotStorable,
            QStringLiteral("Nie można zapisać bazy haseł: %1 %2 zawiera znaki sterujące, które "
                           "w tym miejscu pliku zamieniłyby się w koniec wiersza, więc plik nie "
                           "dałby się odczytać. %3 Baza haseł na dysku nie została zmieniona.")
                .arg(author ? QStringLiteral("autor") : QStringLiteral("hasło"), quoted(name),
                     author ? QStringLiteral("Popraw ten wpis narzędziem korvalen-kvx.")
                            : QStringLiteral("Usuń to hasło albo popraw je narzędziem "
                                             "korvalen-kvx."))};
}

// The new database replaces the file really written (a database that is a link is written
// where the link points, and the link stays), the one way every database file is replaced.
std::optional<StoreError> EntryStore::replaceDatabase(const QByteArray& content) {
    const auto failure = replaceFileDurably(
        m_placePath, content, [this] { return injectedFault(FileStep::WriteDatabase); });
    if (!failure || failure->step == ReplaceFailure::Step::FolderSync) {
        synced(FileStamp::of(pathOf(DatabaseName)), digestOf(content));
    }
    if (!failure) {
        return std::nullopt;
    }
    switch (failure->step) {
    case ReplaceFailure::Step::FolderSync:
        // The new database is in place and whole; what the disk did not confirm is that the
        // replacement outlasts a power cut. The user is told, and nothing is rolled back: the
        // screen shows what the file holds.
        return StoreError{
            StoreError::Kind::Unconfirmed,
            QStringLiteral("Baza haseł została zapisana, ale dysk nie potwierdził zapisu folderu "
                           "%1 (%2). Gdyby teraz zabrakło zasilania, po ponownym uruchomieniu "
                           "mogłaby się pojawić poprzednia wersja bazy. Sprawdź dysk; zmiana "
                           "zostanie utrwalona przy następnym zapisie.")
                .arg(quoted(QDir::toNativeSeparators(m_placeFolder)),
                     polishReason(failure->errorNumber)),
            true};
    case ReplaceFailure::Step::NotRegular:
        return StoreError{
            StoreError::Kind::WriteFailed,
            QStringLiteral("Nie można zapisać bazy haseł: plik %1 nie został zastąpiony, bo %2. "
                           "Baza haseł na dysku nie została zmieniona.")
                .arg(quoted(QDir::toNativeSeparators(m_placePath)), failure->what)};
    case ReplaceFailure::Step::KeepOwner:
        return StoreError{
            StoreError::Kind::WriteFailed,
            QStringLiteral("Nie można zapisać bazy haseł tak, żeby plik %1 zachował swojego "
                           "właściciela i grupę (%2): jego właściciel albo członkowie jego "
                           "grupy straciliby do niego dostęp. Baza haseł na dysku nie została "
                           "zmieniona. Poproś właściciela pliku o zapisanie tej zmiany albo "
                           "o dodanie cię do grupy pliku.")
                .arg(quoted(m_placePath), polishReason(failure->errorNumber))};
    case ReplaceFailure::Step::Create:
    case ReplaceFailure::Step::Write:
    case ReplaceFailure::Step::Rename:
        break;
    }
    return cannotSave(failure->errorNumber);
}

std::optional<StoreError> EntryStore::removePlainFile() {
    int errorNumber = injectedFault(FileStep::RemovePlain);
    if (errorNumber == 0) {
        const QString path = m_plain ? m_plainPath : plainPath();
        if (m_plain) {
            m_plain->close();
            m_plain.reset();
        }
        clearFileError();
        if (!QFileInfo(path).isFile() || QFile::remove(path)) {
            return std::nullopt;
        }
        errorNumber = lastFileError();
    }
    return StoreError{StoreError::Kind::Leftover,
                      QStringLiteral("Baza haseł została zapisana, ale w jej folderze %1 został "
                                     "plik tymczasowy %2, którego nie można usunąć (%3). Usuń go "
                                     "sam: zawiera wszystkie hasła bazy.")
                          .arg(quoted(QDir::toNativeSeparators(m_placeFolder)), quoted(PlainName),
                               polishReason(errorNumber)),
                      true};
}

std::optional<StoreError> EntryStore::save() {
    if (!m_saveAllowed) {
        return StoreError{StoreError::Kind::Refused,
                          QStringLiteral("Baza haseł nie została poprawnie wczytana, więc nie "
                                         "zostanie nadpisana.")};
    }
    if (auto error = locateUnlessKept()) {
        return error;
    }
    const bool kept = m_placeKept;
    m_placeKept = true; // one place for the whole sequence
    const auto restore = [&] { m_placeKept = kept; };
    if (auto error = Wpisz()) {
        restore();
        return error;
    }
    if (auto error = Codefile()) {
        discardPlainFile();
        restore();
        return error;
    }
    restore();
    return removePlainFile();
}

} // namespace store
