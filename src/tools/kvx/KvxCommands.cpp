// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "KvxCommands.h"

#include "store/CodePage.h"
#include "store/DatabaseLock.h"
#include "store/EntryTables.h"
#include "store/FileError.h"
#include "store/LineFile.h"
#include "store/LineScrambler.h"
#include "store/RecordFile.h"
#include "store/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace kvx {
namespace {

void print(FILE* stream, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stream);
}

void printLine(FILE* stream, const QString& text) {
    print(stream, text + QLatin1Char('\n'));
}

std::optional<QByteArray> readAll(const QString& path) {
    QFile file;
    if (const auto reason = store::openRegularFile(path, file)) {
        printLine(
            stderr,
            QStringLiteral("korvalen-kvx: nie można odczytać pliku „%1”: %2.").arg(path, *reason));
        return std::nullopt;
    }
    return file.readAll();
}

std::optional<QList<QByteArray>> plainLinesOf(const QString& kvxPath) {
    const auto content = readAll(kvxPath);
    if (!content) {
        return std::nullopt;
    }
    return store::splitLines(store::unscrambleFile(*content, store::ProgramCodeKey));
}

// A UTF-8 text file with LF or CR LF line ends, split into lines.
QStringList textLines(const QByteArray& utf8) {
    QString text = QString::fromUtf8(utf8);
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    return lines;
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
    if (records.entries > store::EntryTables::PhraseCapacity) {
        problems << QStringLiteral("plik ma %1 haseł, a program mieści najwyżej %2.")
                        .arg(records.entries)
                        .arg(store::EntryTables::PhraseCapacity);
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
                                .arg(record.line)
                                .arg(record.name)
                                .arg(earlier);
            } else {
                authorLines.insert(record.name, record.line);
            }
            continue;
        }
        const QString key = record.name.toLower();
        if (const int earlier = headwordLines.value(key)) {
            problems << QStringLiteral("wiersz %1: hasło „%2” powtarza hasło z wiersza %3 "
                                       "(bez względu na wielkość liter).")
                            .arg(record.line)
                            .arg(record.name)
                            .arg(earlier);
        } else {
            headwordLines.insert(key, record.line);
        }
    }
    return problems;
}

} // namespace

int decode(const QString& kvxPath) {
    const auto lines = plainLinesOf(kvxPath);
    if (!lines) {
        return 1;
    }
    for (const QByteArray& line : *lines) {
        printLine(stdout, store::fromCodePage(line));
    }
    return 0;
}

int encode(const QString& plainPath, const QString& kvxPath) {
    const auto content = readAll(plainPath);
    if (!content) {
        return 1;
    }
    const QStringList lines = textLines(*content);
    QStringList problems;
    QList<QByteArray> plain;
    for (int i = 0; i < lines.size(); ++i) {
        if (const auto problem = store::findUnstorable(lines[i])) {
            problems << QStringLiteral("wiersz %1: %2").arg(i + 1).arg(store::describe(*problem));
        } else {
            plain.append(*store::toCodePage(lines[i]));
        }
    }
    if (problems.isEmpty()) {
        problems = structureProblems(store::readRecords(plain));
    }
    if (!problems.isEmpty()) {
        for (const QString& problem : problems) {
            printLine(stderr, problem);
        }
        printLine(stderr, QStringLiteral("korvalen-kvx: nie zapisano pliku „%1”.").arg(kvxPath));
        return 1;
    }
    // Writing over a database the program may be using waits for its load or save to end,
    // as another copy of the program would.
    std::optional<store::DatabaseLock> lock;
    if (QFileInfo::exists(kvxPath)) {
        lock.emplace(QFileInfo(kvxPath).absolutePath());
        switch (lock->acquire()) {
        case store::DatabaseLock::State::Held:
            break;
        case store::DatabaseLock::State::Busy:
            printLine(stderr, QStringLiteral("korvalen-kvx: nie zapisano pliku „%1”: %2")
                                  .arg(kvxPath, store::DatabaseLock::busyMessage()));
            return 1;
        case store::DatabaseLock::State::Unavailable:
            printLine(stderr, QStringLiteral("korvalen-kvx: nie zapisano pliku „%1”: %2")
                                  .arg(kvxPath, lock->unavailableMessage()));
            return 1;
        }
    }
    QSaveFile out(kvxPath);
    const QByteArray scrambled =
        store::scrambleFile(store::joinLines(plain), store::ProgramCodeKey);
    store::clearFileError();
    if (!out.open(QIODevice::WriteOnly) || out.write(scrambled) != scrambled.size() ||
        !out.commit()) {
        printLine(stderr, QStringLiteral("korvalen-kvx: nie można zapisać pliku „%1”: %2.")
                              .arg(kvxPath, store::polishReason(store::lastFileError())));
        return 1;
    }
    return 0;
}

CheckReport checkContent(const QByteArray& kvxContent) {
    const QList<QByteArray> lines =
        store::splitLines(store::unscrambleFile(kvxContent, store::ProgramCodeKey));
    CheckReport report;
    for (int i = 0; i < lines.size(); ++i) {
        if (const auto problem = store::findUnstorable(store::fromCodePage(lines.at(i)))) {
            report.problems
                << QStringLiteral("wiersz %1: %2").arg(i + 1).arg(store::describe(*problem));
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

int check(const QString& kvxPath) {
    const auto content = readAll(kvxPath);
    if (!content) {
        return 1;
    }
    const CheckReport report = checkContent(*content);
    printLine(stdout, QStringLiteral("hasła: %1").arg(report.entries));
    printLine(stdout, QStringLiteral("autorzy: %1").arg(report.authors));
    if (report.problems.isEmpty()) {
        printLine(stdout, QStringLiteral("bez problemów"));
        return 0;
    }
    printLine(stdout, QStringLiteral("problemy: %1").arg(report.problems.size()));
    for (const QString& problem : report.problems) {
        printLine(stdout, problem);
    }
    return 1;
}

} // namespace kvx
