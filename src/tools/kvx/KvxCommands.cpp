// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "tools/kvx/KvxCommands.h"

#include "store/CodePage.h"
#include "store/DatabaseLock.h"
#include "store/Durable.h"
#include "store/DurableReplace.h"
#include "store/EntryTables.h"
#include "store/LineFile.h"
#include "store/LineScrambler.h"
#include "store/RecordFile.h"
#include "store/RegularFile.h"
#include "wording/StoreWording.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <optional>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kvx {
namespace {

// Once a write to standard output has failed, nothing more is written there.
bool outputFailed = false;

void printError(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

bool printLine(const QString& text) {
    return writeOut((text + QLatin1Char('\n')).toUtf8());
}

using wording::quoted;

// The reason of a failed read or write, with the cases the store's files never meet.
QString streamReason(int errorNumber, bool writing) {
    switch (errorNumber) {
    case EBADF:
        return writing ? QStringLiteral("nie jest otwarte do zapisu")
                       : QStringLiteral("nie jest otwarte do odczytu");
    case EPIPE:
        return QStringLiteral("program, który je czytał, już się zakończył");
    default:
        return wording::reasonOf(errorNumber);
    }
}

void reportOutputFailure(int errorNumber) {
    outputFailed = true;
    printError(QStringLiteral("korvalen-kvx: nie można pisać na standardowe wyjście (%1), więc "
                              "to, co zostało na nie wypisane, jest niepełne.")
                   .arg(streamReason(errorNumber, true)));
}

// What a command reads from, for the messages: "pliku „X”" or "standardowego wejścia" (the
// genitive) and "plik „X”" or "standardowe wejście".
QString sourceOf(const FileName& name) {
    return name.standard ? QStringLiteral("standardowego wejścia")
                         : QStringLiteral("pliku ") + quoted(name.text);
}
QString sourceNamed(const FileName& name) {
    return name.standard ? QStringLiteral("standardowe wejście")
                         : QStringLiteral("plik ") + quoted(name.text);
}

enum class Input { Database, Text };

// Opens what a command reads: standard input, or the file of the name's bytes. A FIFO is read
// as a pipe is; a folder is refused.
std::optional<QString> openInput(const FileName& name, QFile& file) {
    if (name.standard) {
#ifndef Q_OS_WIN
        if (::fcntl(STDIN_FILENO, F_GETFL) < 0) {
            return streamReason(errno, false);
        }
#endif
        if (!file.open(0, QIODevice::ReadOnly | QIODevice::Unbuffered,
                       QFileDevice::DontCloseHandle)) {
            return streamReason(0, false);
        }
        return std::nullopt;
    }
#ifdef Q_OS_WIN
    if (QFileInfo(name.text).isDir()) {
        return wording::reasonOf(EISDIR);
    }
    if (const auto fault = store::openFileForReading(name.text, file)) {
        return wording::reasonOf(*fault);
    }
#else
    const int fd = ::open(name.native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return wording::reasonOf(errno);
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        return wording::reasonOf(EISDIR);
    }
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return wording::reasonOf(0);
    }
#endif
    return std::nullopt;
}

QString tooLarge(const FileName& name, Input input, qint64 bytes, bool exactly) {
    const bool database = input == Input::Database;
    return QStringLiteral("korvalen-kvx: nie można odczytać %1: to %2%3 bajtów, a %4 ma najwyżej "
                          "%5 bajtów (%6 haseł i %7 autorów o najdłuższych tekstach), więc to "
                          "nie jest %8.")
        .arg(sourceOf(name), exactly ? QString() : QStringLiteral("ponad "), wording::number(bytes),
             database ? QStringLiteral("plik bazy haseł") : QStringLiteral("tekst bazy haseł"),
             wording::number(database ? largestDatabaseBytes() : largestTextBytes()),
             QString::number(store::EntryTables::EntryCapacity),
             QString::number(store::EntryTables::AuthorCapacity),
             database ? QStringLiteral("plik bazy haseł") : QStringLiteral("tekst bazy haseł"));
}

// Reads all of an input, and stops as soon as it is longer than any the command can take, so
// a device that never ends (/dev/zero) is refused too.
std::optional<QByteArray> readAll(const FileName& name, Input input) {
    const qint64 largest = input == Input::Database ? largestDatabaseBytes() : largestTextBytes();
    QFile file;
    if (const auto reason = openInput(name, file)) {
        printError(QStringLiteral("korvalen-kvx: nie można odczytać %1: %2.")
                       .arg(sourceOf(name), *reason));
        return std::nullopt;
    }
    if (!file.isSequential() && file.size() > largest) {
        printError(tooLarge(name, input, file.size(), true));
        return std::nullopt;
    }
    QByteArray content;
    if (auto read = store::readToEnd(file, content, largest); !read.ok()) {
        printError(QStringLiteral("korvalen-kvx: nie można odczytać %1: %2.")
                       .arg(sourceOf(name), streamReason(read.error().errorNumber, false)));
        return std::nullopt;
    }
    if (content.size() > largest) {
        printError(tooLarge(name, input, largest, false));
        return std::nullopt;
    }
    return content;
}

std::optional<QList<QByteArray>> plainLinesOf(const FileName& kvxFile) {
    const auto content = readAll(kvxFile, Input::Database);
    if (!content) {
        return std::nullopt;
    }
    return store::splitLines(store::unscrambleFile(*content, store::ProgramShiftAmounts));
}

// A UTF-8 text file with LF or CR LF line ends, split into lines; or, for text that is not
// UTF-8, what is wrong with it and where.
struct TextLines {
    QStringList lines;
    QString notUtf8;
};

TextLines textLines(const QByteArray& utf8, const FileName& from) {
    const auto refuse = [&](int line, const QString& why) {
        return TextLines{
            {},
            QStringLiteral(
                "korvalen-kvx: %1 nie jest tekstem w kodowaniu UTF-8 (wiersz %2)%3. "
                "Zapisz ten tekst w UTF-8 (w edytorze: „Zapisz jako”, kodowanie UTF-8) i "
                "spróbuj ponownie.")
                .arg(sourceNamed(from), QString::number(line), why)};
    };
    if (utf8.startsWith("\xFF\xFE") || utf8.startsWith("\xFE\xFF")) {
        return refuse(1, QStringLiteral(", tylko w UTF-16"));
    }
    TextLines text;
    qsizetype start = utf8.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (int line = 1; start < utf8.size(); ++line) {
        qsizetype end = utf8.indexOf('\n', start);
        if (end < 0) {
            end = utf8.size();
        }
        const QByteArrayView bytes(utf8.constData() + start, end - start);
        if (bytes.contains('\0')) {
            return refuse(line, QStringLiteral(": zawiera bajt zerowy, jak tekst w UTF-16"));
        }
        // Each line on its own, so that an error names its line; a U+FEFF within the text
        // stays (and is refused as a character the database cannot carry).
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        QString decoded = decoder(bytes);
        if (decoder.hasError()) {
            return refuse(line, QString());
        }
        if (decoded.endsWith(QLatin1Char('\r'))) {
            decoded.chop(1);
        }
        text.lines.append(decoded);
        start = end + 1;
    }
    return text;
}

QStringList structureProblems(const store::RecordList& records) {
    QStringList problems;
    if (records.truncatedAt > 0) {
        problems << QStringLiteral("wiersz %1: rekord urywa się po pierwszym wierszu.")
                        .arg(records.truncatedAt);
    }
    if (records.overLongAt > 0) {
        const bool headword = records.overLong == store::RecordList::Text::Headword;
        problems << QStringLiteral("wiersz %1: %2 ma %3 znaków, a program mieści najwyżej %4; "
                                   "dalszych wierszy nie sprawdzono.")
                        .arg(records.overLongAt)
                        .arg(headword ? QStringLiteral("hasło")
                             : records.overLong == store::RecordList::Text::Description
                                 ? QStringLiteral("opis")
                                 : QStringLiteral("wiersz"))
                        .arg(records.overLongLength)
                        .arg(headword ? store::EntryTables::HeadwordLength
                                      : store::EntryTables::TextLength);
    }
    if (records.entries > store::EntryTables::EntryCapacity) {
        problems << QStringLiteral("plik ma %1 haseł, a program mieści najwyżej %2.")
                        .arg(records.entries)
                        .arg(store::EntryTables::EntryCapacity);
    }
    if (records.authors > store::EntryTables::AuthorCapacity) {
        problems << QStringLiteral("plik ma %1 autorów, a program mieści najwyżej %2.")
                        .arg(records.authors)
                        .arg(store::EntryTables::AuthorCapacity);
    }
    return problems;
}

QStringList duplicateProblems(const store::RecordList& records) {
    QStringList problems;
    QHash<QString, int> headwordLines;
    QHash<QString, int> authorLines;
    for (const store::Record& record : records.records) {
        if (record.kind == store::Record::Kind::Author) {
            if (const int earlier = authorLines.value(record.name)) {
                problems << QStringLiteral("wiersz %1: autor „%2” powtarza autora z wiersza %3.")
                                .arg(QString::number(record.line), record.name,
                                     QString::number(earlier));
            } else {
                authorLines.insert(record.name, record.line);
            }
            continue;
        }
        const QString key = record.name.toLower();
        if (const int earlier = headwordLines.value(key)) {
            problems << QStringLiteral("wiersz %1: hasło „%2” powtarza hasło z wiersza %3 "
                                       "(bez względu na wielkość liter).")
                            .arg(QString::number(record.line), record.name,
                                 QString::number(earlier));
        } else {
            headwordLines.insert(key, record.line);
        }
    }
    return problems;
}

// Where encode writes a file: the file itself once links are followed, or why it cannot write
// there. Nothing is written and nothing is waited on before the answer.
struct Target {
    QString path;
    QString refusal;
};

Target targetOf(const FileName& name) {
    const QString refused =
        QStringLiteral("korvalen-kvx: nie zapisano pliku %1: ").arg(quoted(name.text));
    if (name.text.isEmpty()) {
        return {{},
                refused + QStringLiteral("nazwa pliku jest pusta. Podaj nazwę pliku albo „-”, "
                                         "żeby wypisać bazę na standardowe wyjście.")};
    }
    if (!name.utf8) {
        // Qt's file functions, and the save's with them, know a name by its text, which
        // would name another file here.
        return {{},
                refused +
                    QStringLiteral("jego nazwa nie jest zapisana w kodowaniu UTF-8 (znak „�” "
                                   "stoi tu w miejscu bajtów spoza UTF-8), a korvalen-kvx "
                                   "zapisuje tylko pliki o nazwach w UTF-8. Podaj nazwę w UTF-8 "
                                   "albo podaj „-” i skieruj standardowe wyjście do tego pliku "
                                   "(korvalen-kvx encode TEKST.txt - > PLIK.kvx). Nic nie "
                                   "zostało zapisane.")};
    }
    if (const auto found = store::notRegularFile(name.text)) {
        return {{},
                refused + QStringLiteral("%1; nic w nim nie zostało zmienione. Podaj nazwę "
                                         "zwykłego pliku albo „-”, żeby wypisać bazę na "
                                         "standardowe wyjście.")
                              .arg(wording::reasonOf(store::FileFault{0, *found}))};
    }
    const auto followed = store::followLinks(name.text);
    if (followed.ok()) {
        return {followed.value(), {}};
    }
    const store::LinkFailure& end = followed.error();
    switch (end.why) {
    case store::LinkFailure::Why::Missing:
        return {{},
                refused + QStringLiteral("to dowiązanie do pliku %1, którego nie ma. Przywróć "
                                         "ten plik albo usuń dowiązanie i spróbuj ponownie. Nic "
                                         "nie zostało zapisane.")
                              .arg(quoted(end.path))};
    case store::LinkFailure::Why::Foreign:
        return {{},
                refused + QStringLiteral("dowiązanie %1 należy do użytkownika %2, a leży w "
                                         "folderze, który mogą zapisywać także inni, więc mógł "
                                         "je tam podłożyć ktoś inny, żeby zastąpić plik %3. "
                                         "Program nie idzie za takim dowiązaniem. Sprawdź je i "
                                         "usuń albo podaj nazwę samego pliku. Nic nie zostało "
                                         "zapisane.")
                              .arg(quoted(end.link), quoted(end.owner), quoted(end.target))};
    case store::LinkFailure::Why::NotUtf8:
        return {{},
                refused + QStringLiteral("dowiązanie %1 prowadzi do pliku %2, którego nazwa nie "
                                         "jest zapisana w kodowaniu UTF-8 (znak „�” stoi tu w "
                                         "miejscu bajtów spoza UTF-8), a korvalen-kvx zapisuje "
                                         "tylko pliki o nazwach w UTF-8. Nic nie zostało "
                                         "zapisane.")
                              .arg(quoted(end.link), quoted(end.target))};
    case store::LinkFailure::Why::TooDeep:
        break;
    }
    return {{},
            refused + QStringLiteral("to dowiązanie, które po %1 krokach wciąż prowadzi do "
                                     "dowiązania. Usuń zbędne dowiązania i spróbuj ponownie. Nic "
                                     "nie zostało zapisane.")
                          .arg(store::MaxLinksFollowed)};
}

// Writes the database file as the program's own saves do, under the lock of the folder of the
// file really written: a program that loads or saves there meanwhile waits, as for another
// copy of the program, and its load never clears this save's temporary file.
int writeDatabase(const FileName& name, const QString& path, const QByteArray& content) {
    const QString file = quoted(name.text);
    const auto cannotWrite = [&](const QString& reason) {
        printError(QStringLiteral("korvalen-kvx: nie można zapisać pliku %1: %2. Nic nie zostało "
                                  "zmienione.")
                       .arg(file, reason));
        return 1;
    };
    const QString folder = QFileInfo(path).path();
    if (!QFileInfo(folder).isDir()) {
        return cannotWrite(wording::reasonOf(ENOENT)); // nothing there to lock or write in
    }
    store::DatabaseLock lock(folder);
    if (const auto acquired = lock.acquire(); !acquired.ok()) {
        if (const store::StoreError& failure = acquired.error();
            failure.cause == store::StoreError::Cause::CannotSave) {
            return cannotWrite(wording::reasonOf(failure.fault.errorNumber)); // the folder refuses
        }
        printError(QStringLiteral("korvalen-kvx: nie zapisano pliku %1: %2")
                       .arg(file, wording::messageOf(acquired.error())));
        return 1;
    }
    const auto replaced = store::replaceFileDurably(path, content);
    if (replaced.ok()) {
        return 0;
    }
    switch (replaced.error().step) {
    case store::ReplaceFailure::Step::NotRegular:
        printError(QStringLiteral("korvalen-kvx: nie zapisano pliku %1: %2; nic w nim nie zostało "
                                  "zmienione.")
                       .arg(file, wording::reasonOf(replaced.error().fault)));
        return 1;
    case store::ReplaceFailure::Step::KeepOwner:
        printError(QStringLiteral("korvalen-kvx: nie można zapisać pliku %1 tak, żeby zachował "
                                  "swojego właściciela i grupę (%2): jego właściciel albo "
                                  "członkowie jego grupy straciliby do niego dostęp. Nic nie "
                                  "zostało zmienione. Poproś właściciela pliku o jego zapisanie "
                                  "albo o dodanie cię do grupy pliku.")
                       .arg(file, wording::reasonOf(replaced.error().fault.errorNumber)));
        return 1;
    case store::ReplaceFailure::Step::Attributes:
        printError(QStringLiteral("korvalen-kvx: nie można zapisać pliku %1 tak, żeby zachował "
                                  "swoje uprawnienia dodatkowe (listę dostępu) i atrybuty "
                                  "rozszerzone (%2: %3). Nic nie zostało zmienione. Poproś "
                                  "właściciela pliku o jego zapisanie.")
                       .arg(file,
                            replaced.error().attribute.isEmpty() ? QStringLiteral("lista atrybutów")
                                                                 : replaced.error().attribute,
                            wording::reasonOf(replaced.error().fault.errorNumber)));
        return 1;
    case store::ReplaceFailure::Step::FolderSync:
        // Written and whole, but not known to outlast a power cut: not reported as done.
        printError(QStringLiteral("korvalen-kvx: plik %1 został zapisany, ale dysk nie potwierdził "
                                  "zapisu jego folderu (%2): po nagłym wyłączeniu zasilania "
                                  "mogłaby wrócić jego poprzednia wersja. Sprawdź dysk i zapisz "
                                  "plik ponownie.")
                       .arg(file, wording::reasonOf(replaced.error().fault.errorNumber)));
        return 1;
    case store::ReplaceFailure::Step::Create:
    case store::ReplaceFailure::Step::Write:
    case store::ReplaceFailure::Step::Rename:
    case store::ReplaceFailure::Step::Changed:   // asked only by the program's saves
    case store::ReplaceFailure::Step::Abandoned: // likewise
        break;
    }
    return cannotWrite(wording::reasonOf(replaced.error().fault.errorNumber));
}

} // namespace

FileName fileNameOf(const QByteArray& argument) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    FileName name;
    name.text = decoder(argument);
    name.utf8 = !decoder.hasError();
    name.native = argument;
    name.standard = argument == "-";
    return name;
}

FileName fileNameOf(const QString& argument) {
    FileName name;
    name.text = argument;
    name.native = QFile::encodeName(argument);
    name.standard = argument == QLatin1String("-");
    return name;
}

qint64 largestDatabaseBytes() {
    return store::EntryTables::LargestFileBytes;
}

qint64 largestTextBytes() {
    // Every byte of a database becomes at most three of UTF-8 (as „ or € do), and CR LF one LF;
    // the text may start with a byte-order mark.
    return 3 * store::EntryTables::LargestFileBytes + 3;
}

bool writeOut(const QByteArray& bytes) {
    if (outputFailed) {
        return false;
    }
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())) {
        reportOutputFailure(errno);
        return false;
    }
    return true;
}

bool closeStandardOutput() {
    if (outputFailed) {
        return false;
    }
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int flushError = errno;
    errno = 0;
    const bool closed = std::fclose(stdout) == 0;
    if (!flushed || !closed) {
        reportOutputFailure(!flushed ? flushError : errno);
        return false;
    }
    return true;
}

int decode(const FileName& kvxFile) {
    const auto lines = plainLinesOf(kvxFile);
    if (!lines) {
        return 1;
    }
    for (const QByteArray& line : *lines) {
        if (!printLine(store::fromCodePage(line))) {
            return 1;
        }
    }
    return 0;
}

int encode(const FileName& plainFile, const FileName& kvxFile) {
    const auto refused = [&] {
        const Target target = targetOf(kvxFile);
        if (!target.refusal.isEmpty()) {
            printError(target.refusal);
        }
        return target;
    };
    // Looked at before the text is read, which may take long from a pipe, so that a wrong
    // target is said at once; and again once it is read, to write where the name leads then.
    if (!kvxFile.standard && refused().path.isEmpty()) {
        return 1;
    }
    const QString notWritten =
        kvxFile.standard
            ? QStringLiteral("korvalen-kvx: niczego nie wypisano na standardowe wyjście.")
            : QStringLiteral("korvalen-kvx: nie zapisano pliku %1.").arg(quoted(kvxFile.text));
    const auto content = readAll(plainFile, Input::Text);
    if (!content) {
        printError(notWritten);
        return 1;
    }
    // No database has more lines than its authors and entries at the most, so a text with
    // more is turned away before its lines are taken apart (a text of line feeds alone).
    constexpr qsizetype MostLines =
        2 * store::EntryTables::AuthorCapacity + 3 * store::EntryTables::EntryCapacity;
    if (content->count('\n') > MostLines) {
        printError(QStringLiteral("korvalen-kvx: %1 ma ponad %2 wierszy, a plik bazy haseł ma "
                                  "ich najwyżej tyle (%3 autorów po 2 wiersze i %4 haseł po 3).")
                       .arg(sourceNamed(plainFile))
                       .arg(MostLines)
                       .arg(store::EntryTables::AuthorCapacity)
                       .arg(store::EntryTables::EntryCapacity));
        printError(notWritten);
        return 1;
    }
    const TextLines text = textLines(*content, plainFile);
    if (!text.notUtf8.isEmpty()) {
        printError(text.notUtf8);
        printError(notWritten);
        return 1;
    }
    const QStringList& lines = text.lines;
    QStringList problems;
    QList<QByteArray> plain;
    for (int i = 0; i < lines.size(); ++i) {
        if (const auto problem = store::findUnstorable(lines[i])) {
            problems << QStringLiteral("wiersz %1: %2").arg(i + 1).arg(wording::describe(*problem));
        } else {
            plain.append(*store::toCodePage(lines[i]));
        }
    }
    if (problems.isEmpty()) {
        problems = structureProblems(store::readRecords(plain));
    }
    if (!problems.isEmpty()) {
        for (const QString& problem : problems) {
            printError(problem);
        }
        printError(notWritten);
        return 1;
    }
    const QByteArray scrambled =
        store::scrambleFile(store::joinLines(plain), store::ProgramShiftAmounts);
    if (kvxFile.standard) {
        return writeOut(scrambled) ? 0 : 1;
    }
    const Target target = refused();
    return target.path.isEmpty() ? 1 : writeDatabase(kvxFile, target.path, scrambled);
}

CheckReport checkContent(const QByteArray& kvxContent) {
    const QList<QByteArray> lines =
        store::splitLines(store::unscrambleFile(kvxContent, store::ProgramShiftAmounts));
    CheckReport report;
    for (int i = 0; i < lines.size(); ++i) {
        if (const auto problem = store::findUnstorable(store::fromCodePage(lines.at(i)))) {
            report.problems
                << QStringLiteral("wiersz %1: %2").arg(i + 1).arg(wording::describe(*problem));
        }
    }
    const store::RecordList records = store::readRecords(lines);
    for (const int line : records.nonEmptyClosingLines) {
        report.problems << QStringLiteral("wiersz %1: po opisie hasła powinien stać pusty wiersz; "
                                          "program pominie ten tekst.")
                               .arg(line);
    }
    report.problems << structureProblems(records) << duplicateProblems(records);
    // The program's own writer ends every line with CR LF; a last line without it was cut
    // off or made by hand. The program still reads it as a whole line.
    if (!kvxContent.isEmpty() && !kvxContent.endsWith("\r\n")) {
        report.problems << QStringLiteral("wiersz %1: ostatni wiersz nie kończy się znakami CR LF; "
                                          "plik mógł zostać ucięty.")
                               .arg(lines.size());
    }
    report.entries = records.entries;
    report.authors = records.authors;
    return report;
}

int check(const FileName& kvxFile) {
    const auto content = readAll(kvxFile, Input::Database);
    if (!content) {
        return 1;
    }
    const CheckReport report = checkContent(*content);
    QStringList out{QStringLiteral("hasła: %1").arg(report.entries),
                    QStringLiteral("autorzy: %1").arg(report.authors)};
    if (report.problems.isEmpty()) {
        out << QStringLiteral("bez problemów");
    } else {
        out << QStringLiteral("problemy: %1").arg(report.problems.size()) << report.problems;
    }
    for (const QString& line : out) {
        if (!printLine(line)) {
            return 1;
        }
    }
    return report.problems.isEmpty() ? 0 : 1;
}

} // namespace kvx
