// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "tools/kvx/Reasons.h"

#include <QDateTime>
#include <QDir>

#include <cerrno>

namespace kvx {
namespace {

// The Windows code of an exceeded disk quota, which has no errno of its own there.
constexpr int WindowsDiskQuotaExceeded = 1295;

// Characters that show as nothing, or that change how the text around them is drawn: named
// by their code, never printed.
bool invisible(char32_t c) {
    // Combining marks are listed because a lone one would join the quote mark printed before it:
    // U+0301 is Mark_NonSpacing. Spaces are here too, since „ ” would not tell U+2003 from an
    // ordinary blank.
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

} // namespace

QString polishReason(int errorNumber) {
    if (errorNumber < 0) {
        if (-errorNumber == WindowsDiskQuotaExceeded) {
            return QStringLiteral("przekroczono przydział miejsca na dysku");
        }
        return QStringLiteral("błąd systemu Windows nr %1").arg(-errorNumber);
    }
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("brak miejsca na dysku");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("przekroczono przydział miejsca na dysku");
#endif
    case EACCES:
    case EPERM:
        return QStringLiteral("brak uprawnień");
    case EROFS:
        return QStringLiteral("dysk jest tylko do odczytu");
    case ENOENT:
        return QStringLiteral("plik lub folder nie istnieje");
    case EISDIR:
        return QStringLiteral("w tym miejscu jest folder, a nie plik");
    case EEXIST:
        return QStringLiteral("plik o tej nazwie już istnieje");
    case EIO:
        return QStringLiteral("błąd odczytu lub zapisu na dysku");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("otwartych jest zbyt wiele plików");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("plik jest zajęty przez inny program");
    case ENAMETOOLONG:
        return QStringLiteral("ścieżka do pliku jest dłuższa, niż system pozwala");
    case 0:
        return QStringLiteral("nieznany błąd systemu plików");
    default:
        return QStringLiteral("błąd systemu plików nr %1").arg(errorNumber);
    }
}

// What was found at the path decides first; the error number counts only when that is a regular
// file. A folder goes through EISDIR, so it reads the same whether the store noticed it or the
// system call refused it.
QString polishReason(const store::FileFault& fault) {
    switch (fault.found) {
    case store::FileType::Regular:
        return polishReason(fault.errorNumber);
    case store::FileType::Folder:
        return polishReason(EISDIR);
    case store::FileType::Fifo:
        return QStringLiteral("to kolejka FIFO, a nie zwykły plik");
    case store::FileType::Device:
        return QStringLiteral("to urządzenie, a nie zwykły plik");
    case store::FileType::Socket:
        return QStringLiteral("to gniazdo, a nie zwykły plik");
    case store::FileType::Other:
        break;
    }
    // Reached by Other, and by a value outside the named ones, so that the function returns a text
    // in every case.
    return QStringLiteral("to nie jest zwykły plik");
}

QString describeProblem(const store::TextProblem& problem) {
    // Four is the least width, not a limit: 0x3C0 becomes U+03C0, while 0x1F600 keeps its five
    // digits. toUpper is needed because arg writes hexadecimal letters in lower case.
    const QString code =
        QStringLiteral("U+%1").arg(uint(problem.character), 4, 16, QLatin1Char('0')).toUpper();
    const QString position = QString::number(problem.position);
    switch (problem.kind) {
    case store::TextProblem::Kind::ControlCharacter:
        return QStringLiteral("Tekst zawiera niewidoczny znak sterujący %1 na pozycji %2. "
                              "Takiego znaku nie można zapisać w bazie haseł.")
            .arg(code, position);
    // Windows-1250 does contain this character, at byte 0xFF, so the closing words about the
    // character set used below would be untrue for it. It has a message of its own that gives the
    // real reason.
    case store::TextProblem::Kind::DotAbove:
        return QStringLiteral("Znaku „˙” (pozycja %1) nie można zapisać w bazie haseł: "
                              "plik bazy zamieniłby go na znak pusty.")
            .arg(position);
    case store::TextProblem::Kind::OutsideCodePage:
        break;
    }
    // Only characters outside the code page get here. One that cannot be seen is given by its code
    // alone, as quoting it would show an empty or garbled pair of quote marks.
    if (invisible(problem.character)) {
        return QStringLiteral("Tekst zawiera niewidoczny znak %1 na pozycji %2. Takiego znaku "
                              "nie można zapisać w bazie haseł: nie należy do polskiego "
                              "zestawu znaków Windows-1250.")
            .arg(code, position);
    }
    // A character above U+FFFF needs two QChars, which fromUcs4 makes; a single QChar could not
    // hold it.
    const QString shown = QString::fromUcs4(&problem.character, 1);
    return QStringLiteral("Znaku „%1” (%2, pozycja %3) nie można zapisać w bazie haseł: "
                          "nie należy do polskiego zestawu znaków Windows-1250.")
        .arg(shown, code, position);
}

QString lockRefusal(const store::StoreError& failure) {
    const auto quoted = [](const QString& text) {
        return QStringLiteral("„") + text + QStringLiteral("”");
    };
    const auto quotedPath = [&](const QString& path) {
        return quoted(QDir::toNativeSeparators(path));
    };
    if (failure.kind == store::StoreError::Kind::Busy) {
        const QString tryAgain =
            QStringLiteral(" Spróbuj ponownie za chwilę. Nic nie zostało zmienione.");
        if (failure.host.isEmpty()) {
            return QStringLiteral("Baza haseł jest właśnie wczytywana albo zapisywana przez inną "
                                  "kopię programu Korvalen.") +
                   tryAgain;
        }
        const QString since = QDateTime::fromMSecsSinceEpoch(failure.sinceMs)
                                  .toLocalTime()
                                  .toString(QStringLiteral("d.MM.yyyy HH:mm:ss"));
        if (failure.holderHere) {
            return QStringLiteral("Baza haseł jest właśnie wczytywana albo zapisywana przez inną "
                                  "kopię programu Korvalen na tym komputerze (proces %1, "
                                  "użytkownik %2, od %3).")
                       .arg(QString::number(failure.process), quoted(failure.user), since) +
                   tryAgain;
        }
        return QStringLiteral("Baza haseł jest w tej chwili zmieniana na komputerze %1 "
                              "(użytkownik %2, od %3).")
                   .arg(quoted(failure.host), quoted(failure.user), since) +
               tryAgain +
               QStringLiteral(" Jeśli na tamtym komputerze program Korvalen już nie działa, a "
                              "ten komunikat się powtarza, usuń plik blokady %1.")
                   .arg(quotedPath(failure.file));
    }
    if (failure.cause == store::StoreError::Cause::LockObstacle) {
        QString found;
        switch (failure.fault.found) {
        case store::FileType::Folder:
            found = QStringLiteral("folder");
            break;
        case store::FileType::Fifo:
            found = QStringLiteral("kolejka FIFO");
            break;
        case store::FileType::Device:
            found = QStringLiteral("urządzenie");
            break;
        case store::FileType::Socket:
            found = QStringLiteral("gniazdo");
            break;
        case store::FileType::Regular:
        case store::FileType::Other:
            found = QStringLiteral("plik, który nie jest plikiem blokady programu Korvalen, "
                                   "albo dowiązanie");
            break;
        }
        return QStringLiteral("Nie można zablokować bazy haseł na czas zapisu: pod nazwą jej "
                              "pliku blokady %1 stoi %2, a baza leży w folderze udostępnianym "
                              "przez sieć, więc zmiana mogłaby się pomieszać ze zmianami z innego "
                              "komputera. Nic nie zostało zmienione. Usuń albo przenieś to, co "
                              "stoi pod tą nazwą, i spróbuj ponownie.")
            .arg(quotedPath(failure.file), found);
    }
#ifdef Q_OS_WIN
    return QStringLiteral("Nie można zablokować bazy haseł na czas zapisu: pliku blokady „%1” "
                          "nie da się utworzyć (%2), więc zmiana mogłaby się pomieszać ze "
                          "zmianami innej kopii programu. Nic nie zostało zmienione. Jeśli w "
                          "tym miejscu stoi folder albo inny plik o tej nazwie, usuń go i "
                          "spróbuj ponownie.")
        .arg(failure.file, polishReason(failure.fault.errorNumber));
#else
    return QStringLiteral("Nie można zablokować folderu bazy haseł „%1” na czas zapisu (%2), "
                          "więc zmiana mogłaby się pomieszać ze zmianami innej kopii "
                          "programu. Nic nie zostało zmienione. Sprawdź, czy folder można "
                          "odczytywać, albo przenieś bazę haseł na dysk tego komputera.")
        .arg(failure.file, polishReason(failure.fault.errorNumber));
#endif
}

} // namespace kvx
