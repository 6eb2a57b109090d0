// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "wording/StoreWording.h"

#include "store/EntryStore.h"
#include "store/EntryTables.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>

namespace wording {
namespace {

using Cause = store::StoreError::Cause;

// The longest path of a file the system opens, in bytes (Linux's PATH_MAX, less its end).
constexpr int PathLimit = 4095;

// The Windows code of an exceeded disk quota, which has no errno of its own there.
constexpr int WindowsDiskQuotaExceeded = 1295;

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
    case ENAMETOOLONG:
        return QStringLiteral("Przenieś program z bazą haseł do folderu o krótszej ścieżce.");
    default:
        return QStringLiteral("Spróbuj ponownie za chwilę.");
    }
}

// Characters that show as nothing, or that change how the text around them is drawn (a
// right-to-left override turns the rest of a message round): a message names them by their
// code and never prints them.
bool invisible(char32_t c) {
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

// A text from the database as a message shows it: its invisible characters named by their
// code in brackets ("Dąb[U+0004]"), the blank and the no-break space as they are.
QString visible(const QString& text) {
    QString out;
    for (const char32_t c : text.toUcs4()) {
        if (c != U' ' && c != U'\u00A0' && invisible(c)) {
            out += QStringLiteral("[U+%1]").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

const QString PlainName = store::EntryStore::PlainName;

QString lockBusyText(const store::StoreError& error) {
    const QString tryAgain =
        QStringLiteral(" Spróbuj ponownie za chwilę. Nic nie zostało zmienione.");
    if (error.host.isEmpty()) {
        return QStringLiteral("Baza haseł jest właśnie wczytywana albo zapisywana przez inną "
                              "kopię programu Korvalen.") +
               tryAgain;
    }
    const QString since = QDateTime::fromMSecsSinceEpoch(error.sinceMs)
                              .toLocalTime()
                              .toString(QStringLiteral("d.MM.yyyy HH:mm:ss"));
    if (error.holderHere) {
        return QStringLiteral("Baza haseł jest właśnie wczytywana albo zapisywana przez inną "
                              "kopię programu Korvalen na tym komputerze (proces %1, "
                              "użytkownik %2, od %3).")
                   .arg(QString::number(error.process), quoted(error.user), since) +
               tryAgain;
    }
    return QStringLiteral("Baza haseł jest w tej chwili zmieniana na komputerze %1 (użytkownik "
                          "%2, od %3).")
               .arg(quoted(error.host), quoted(error.user), since) +
           tryAgain +
           QStringLiteral(" Jeśli na tamtym komputerze program Korvalen już nie działa, a ten "
                          "komunikat się powtarza, usuń plik blokady %1.")
               .arg(quotedPath(error.file));
}

QString obstacleName(store::FileType found) {
    switch (found) {
    case store::FileType::Folder:
        return QStringLiteral("folder");
    case store::FileType::Fifo:
        return QStringLiteral("kolejka FIFO");
    case store::FileType::Device:
        return QStringLiteral("urządzenie");
    case store::FileType::Socket:
        return QStringLiteral("gniazdo");
    case store::FileType::Regular:
    case store::FileType::Other:
        break;
    }
    return QStringLiteral("plik, który nie jest plikiem blokady programu Korvalen, albo "
                          "dowiązanie");
}

QString noSharedLockText(const store::StoreError& error) {
    return QStringLiteral("Baza haseł leży w folderze %1 na dysku sieciowym (%2), na którym "
                          "program nie może jej zablokować tak, żeby blokada obejmowała także "
                          "inne komputery. Jeśli z tej bazy korzysta w tym samym czasie inny "
                          "komputer, zmiany zapisane na obu mogą się nadpisać; program zauważy "
                          "wtedy każdą swoją zmianę, która zniknęła z bazy, i zaproponuje jej "
                          "przywrócenie. Najbezpieczniej jest zmieniać tę bazę na jednym "
                          "komputerze naraz albo przenieść ją na dysk tego komputera.")
        .arg(quotedPath(error.folder), error.text);
}

} // namespace

QString quoted(const QString& text) {
    return QStringLiteral("„") + text + QStringLiteral("”");
}

QString quotedPath(const QString& path) {
    return quoted(QDir::toNativeSeparators(path));
}

// A count as Polish writes it: the digits in threes, kept together by no-break spaces.
QString number(qint64 n) {
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > (n < 0 ? 1 : 0); at -= 3) {
        digits.insert(at, QChar(0x00A0));
    }
    return digits;
}

QString reasonOf(const store::FileFault& fault) {
    switch (fault.found) {
    case store::FileType::Regular:
        return reasonOf(fault.errorNumber); // the call itself failed
    case store::FileType::Folder:
        return reasonOf(EISDIR);
    case store::FileType::Fifo:
        return QStringLiteral("to kolejka FIFO, a nie zwykły plik");
    case store::FileType::Device:
        return QStringLiteral("to urządzenie, a nie zwykły plik");
    case store::FileType::Socket:
        return QStringLiteral("to gniazdo, a nie zwykły plik");
    case store::FileType::Other:
        break;
    }
    return QStringLiteral("to nie jest zwykły plik");
}

QString reasonOf(int errorNumber) {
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

// Each sentence takes the names and texts from the disk in one last arg(), so that a "%1" in
// a file's name is printed as it is.
QString messageOf(const store::StoreError& error) {
    switch (error.cause) {
    case Cause::CannotRead:
        return QStringLiteral("Nie można odczytać pliku %1: %2.")
            .arg(quoted(error.file), reasonOf(error.fault));
    case Cause::NoFileNamed:
        return noImportFileText();
    case Cause::CutShort:
        return QStringLiteral("Plik %1 jest uszkodzony: kończy się w połowie rekordu (wiersz %2).")
            .arg(quoted(error.file), QString::number(error.line));
    case Cause::TooManyEntries:
    case Cause::TooManyAuthors:
        return QStringLiteral("Plik %1 zawiera ponad %2 %3, a program mieści najwyżej %2.")
            .arg(quoted(error.file), QString::number(error.limit),
                 error.cause == Cause::TooManyEntries ? QStringLiteral("haseł")
                                                      : QStringLiteral("autorów"));
    case Cause::OutsideCodePage:
        return QStringLiteral("Jednego z tekstów nie można zapisać w zestawie znaków "
                              "Windows-1250. Baza haseł na dysku nie została zmieniona.");
    case Cause::AuthorSplitsLine:
    case Cause::HeadwordSplitsLine: {
        const bool author = error.cause == Cause::AuthorSplitsLine;
        return QStringLiteral("Nie można zapisać bazy haseł: %1 %2 zawiera znaki sterujące, które "
                              "w tym miejscu pliku zamieniłyby się w koniec wiersza, więc plik nie "
                              "dałby się odczytać. %3 Baza haseł na dysku nie została zmieniona.")
            .arg(author ? QStringLiteral("autor") : QStringLiteral("hasło"),
                 quoted(visible(error.text)),
                 author ? QStringLiteral("Popraw ten wpis narzędziem korvalen-kvx.")
                        : QStringLiteral("Usuń to hasło albo popraw je narzędziem "
                                         "korvalen-kvx."));
    }
    case Cause::CannotSave:
        if (error.fault.errorNumber == ENAMETOOLONG) {
            // The reason first: the folder's path may well be longer than a message shows.
            return QStringLiteral("Nie można zapisać bazy haseł: ścieżka jej folderu jest za długa "
                                  "(ma %1 bajtów), a ścieżki plików, które program tworzy w nim "
                                  "przy zapisie, byłyby dłuższe niż %2 bajtów, na które pozwala "
                                  "system. Baza haseł na dysku nie została zmieniona. %3 Folder: "
                                  "%4.")
                .arg(number(QFile::encodeName(error.folder).size()), number(PathLimit),
                     whatToDo(ENAMETOOLONG), quotedPath(error.folder));
        }
        return QStringLiteral("Nie można zapisać bazy haseł w folderze %1: %2. Baza haseł na dysku "
                              "nie została zmieniona. %3")
            .arg(quotedPath(error.folder), reasonOf(error.fault.errorNumber),
                 whatToDo(error.fault.errorNumber));
    case Cause::FolderInTheWay:
        return QStringLiteral("Nie można zapisać bazy haseł: w jej folderze %1 stoi folder "
                              "%2, a program potrzebuje tej nazwy na chwilę dla pliku "
                              "tymczasowego. Usuń ten folder albo zmień jego nazwę i spróbuj "
                              "ponownie. Baza haseł na dysku nie została zmieniona.")
            .arg(quotedPath(error.folder), quoted(PlainName));
    case Cause::FileInTheWay:
        return QStringLiteral("Nie można zapisać bazy haseł: w jej folderze %1 stoi plik %2, "
                              "którego program nie może usunąć (%3). Usuń go i spróbuj "
                              "ponownie. Baza haseł na dysku nie została zmieniona.")
            .arg(quotedPath(error.folder), quoted(PlainName), reasonOf(error.fault.errorNumber));
    case Cause::NotRegular:
        return QStringLiteral("Nie można zapisać bazy haseł: plik %1 nie został zastąpiony, bo %2. "
                              "Baza haseł na dysku nie została zmieniona.")
            .arg(quotedPath(error.file), reasonOf(error.fault));
    case Cause::OwnerNotKept:
        return QStringLiteral("Nie można zapisać bazy haseł tak, żeby plik %1 zachował swojego "
                              "właściciela i grupę (%2): jego właściciel albo członkowie jego "
                              "grupy straciliby do niego dostęp. Baza haseł na dysku nie została "
                              "zmieniona. Poproś właściciela pliku o zapisanie tej zmiany albo "
                              "o dodanie cię do grupy pliku.")
            .arg(quoted(error.file), reasonOf(error.fault.errorNumber));
    case Cause::NeverLoaded:
        return QStringLiteral("Baza haseł nie została poprawnie wczytana, więc nie "
                              "zostanie nadpisana.");
    case Cause::PlainFileLeft:
        return QStringLiteral("Baza haseł została zapisana, ale w jej folderze %1 został "
                              "plik tymczasowy %2, którego nie można usunąć (%3). Usuń go "
                              "sam: zawiera wszystkie hasła bazy.")
            .arg(quotedPath(error.folder), quoted(PlainName), reasonOf(error.fault.errorNumber));
    case Cause::PlainFileLeftByLoad:
        return QStringLiteral("Baza haseł została wczytana, ale w jej folderze %1 został "
                              "plik tymczasowy %2, którego nie można usunąć (%3). Usuń go "
                              "sam: zawiera wszystkie hasła bazy.")
            .arg(quotedPath(error.folder), quoted(PlainName), reasonOf(error.fault.errorNumber));
    case Cause::FileTooLarge:
        return QStringLiteral("Plik %1 ma %2 bajtów, a plik bazy haseł ma najwyżej %3 bajtów (%4 "
                              "haseł i %5 autorów o najdłuższych tekstach), więc nie jest plikiem "
                              "bazy haseł.")
            .arg(quoted(error.file), number(error.size), number(error.limit),
                 QString::number(store::EntryTables::EntryCapacity),
                 QString::number(store::EntryTables::AuthorCapacity));
    case Cause::HeadwordTooLong:
    case Cause::DescriptionTooLong:
    case Cause::LineTooLong:
        return QStringLiteral("Plik %1 nie jest poprawnym plikiem bazy haseł (wiersz %2): %3 ma %4 "
                              "znaków, a baza haseł mieści najwyżej %5.")
            .arg(quoted(error.file), QString::number(error.line),
                 error.cause == Cause::HeadwordTooLong      ? QStringLiteral("hasło")
                 : error.cause == Cause::DescriptionTooLong ? QStringLiteral("opis")
                                                            : QStringLiteral("wiersz"),
                 number(error.size), number(error.limit));
    case Cause::LinkToNothing:
        return QStringLiteral("Plik bazy haseł %1 jest dowiązaniem do pliku %2, którego nie "
                              "ma: być może jego folder przeniesiono albo dysk, na którym "
                              "leży, nie jest podłączony. Program nie założy w tym miejscu "
                              "nowej bazy, żeby nie odciąć tamtej. Podłącz dysk albo przywróć "
                              "plik, albo usuń dowiązanie, i spróbuj ponownie.")
            .arg(quotedPath(error.file), quotedPath(error.target));
    case Cause::LinkTooDeep:
        return QStringLiteral("Plik bazy haseł %1 jest dowiązaniem, które po %2 krokach "
                              "wciąż prowadzi do dowiązania. Usuń zbędne dowiązania i "
                              "spróbuj ponownie.")
            .arg(quotedPath(error.file), QString::number(error.limit));
    case Cause::LinkNotTrusted:
        return (error.text.isEmpty()
                    ? QStringLiteral("Plik bazy haseł %1 jest dowiązaniem do pliku %2, ale należy "
                                     "do użytkownika %3 i leży w folderze, który mogą zapisywać "
                                     "także inni.")
                          .arg(quotedPath(error.file), quotedPath(error.target), quoted(error.user))
                    : QStringLiteral("Plik bazy haseł %1 prowadzi przez dowiązanie %2 do pliku "
                                     "%3, ale to dowiązanie należy do użytkownika %4 i leży w "
                                     "folderze, który mogą zapisywać także inni.")
                          .arg(quotedPath(error.file), quotedPath(error.text),
                               quotedPath(error.target), quoted(error.user))) +
               QStringLiteral(" Takie dowiązanie mógł podłożyć ktoś inny, żeby program zastąpił "
                              "tamten plik bazą haseł, więc program za nim nie idzie. Nic nie "
                              "zostało zmienione. Sprawdź to dowiązanie i usuń je albo poproś "
                              "jego właściciela o sprawdzenie.");
    case Cause::LinkNameNotUtf8:
        return (error.text.isEmpty()
                    ? QStringLiteral("Plik bazy haseł %1 jest dowiązaniem do pliku %2,")
                          .arg(quotedPath(error.file), quotedPath(error.target))
                    : QStringLiteral("Plik bazy haseł %1 prowadzi przez dowiązanie %2 do pliku "
                                     "%3,")
                          .arg(quotedPath(error.file), quotedPath(error.text),
                               quotedPath(error.target))) +
               QStringLiteral(" którego nazwa nie jest zapisana w kodowaniu UTF-8 (znak „�” "
                              "stoi tu w miejscu bajtów spoza UTF-8). Program nie potrafi "
                              "zapisać pliku o takiej nazwie i nie zapisze bazy pod inną. Nic "
                              "nie zostało zmienione. Zmień nazwę folderu lub pliku, do którego "
                              "prowadzi dowiązanie, i samo dowiązanie.");
    case Cause::AttributesNotKept:
        return QStringLiteral("Nie można zapisać bazy haseł tak, żeby plik %1 zachował swoje "
                              "uprawnienia dodatkowe (listę dostępu) i atrybuty rozszerzone "
                              "(%2: %3): ktoś, komu dają one dostęp do pliku, mógłby go stracić. "
                              "Baza haseł na dysku nie została zmieniona. Poproś właściciela "
                              "pliku o zapisanie tej zmiany.")
            .arg(quoted(error.file),
                 error.text.isEmpty() ? QStringLiteral("lista atrybutów") : error.text,
                 reasonOf(error.fault.errorNumber));
    case Cause::PlainMoved:
    case Cause::PlainMovedByLoad:
        return QStringLiteral("Baza haseł została %1, ale plik tymczasowy %2 w jej folderze %3 "
                              "został w tym czasie przeniesiony pod inną nazwę (zrobił to inny "
                              "program albo inny użytkownik tego folderu). Program opróżnił ten "
                              "plik, więc pod żadną nazwą nie zostały w nim hasła bazy; pusty "
                              "plik pod tamtą nazwą możesz usunąć. Sprawdź, kto jeszcze może "
                              "zapisywać ten folder.")
            .arg(error.cause == Cause::PlainMoved ? QStringLiteral("zapisana")
                                                  : QStringLiteral("wczytana"),
                 quoted(PlainName), quotedPath(error.folder));
    case Cause::HardLinksSplit:
        return QStringLiteral("Baza haseł została zapisana, ale jej plik %1 miał jeszcze %2 "
                              "%3 (%4). Zapis zawsze tworzy nowy plik, więc "
                              "pod tamtymi nazwami została poprzednia wersja bazy, której "
                              "dalsze zmiany już nie dotyczą. Program dalej zapisuje plik %1; "
                              "jeśli tamte nazwy mają pokazywać tę samą bazę, zastąp je "
                              "dowiązaniami symbolicznymi do niego.")
            .arg(quotedPath(error.file), number(error.size),
                 error.size == 1 ? QStringLiteral("inną nazwę")
                 : (error.size % 10 >= 2 && error.size % 10 <= 4 &&
                    (error.size % 100 < 10 || error.size % 100 >= 20))
                     ? QStringLiteral("inne nazwy")
                     : QStringLiteral("innych nazw"),
                 error.size == 1 ? QStringLiteral("dowiązanie twarde")
                                 : QStringLiteral("dowiązania twarde"));
    case Cause::FolderNotSynced:
        return QStringLiteral(
                   "Baza haseł została zapisana, ale dysk nie potwierdził zapisu folderu "
                   "%1 (%2). Gdyby teraz zabrakło zasilania, po ponownym uruchomieniu "
                   "mogłaby się pojawić poprzednia wersja bazy. Sprawdź dysk; zmiana "
                   "zostanie utrwalona przy następnym zapisie.")
            .arg(quotedPath(error.folder), reasonOf(error.fault.errorNumber));
    case Cause::LockBusy:
        return lockBusyText(error);
    case Cause::LockObstacle:
        return QStringLiteral("Nie można zablokować bazy haseł na czas zapisu: pod nazwą jej pliku "
                              "blokady %1 stoi %2, a baza leży w folderze udostępnianym przez "
                              "sieć, więc zmiana mogłaby się pomieszać ze zmianami z innego "
                              "komputera. Nic nie zostało zmienione. Usuń albo przenieś to, co "
                              "stoi pod tą nazwą, i spróbuj ponownie.")
            .arg(quotedPath(error.file), obstacleName(error.fault.found));
    case Cause::PlainFileChanged:
        return QStringLiteral("Nie można zapisać bazy haseł: plik tymczasowy %1 w jej folderze %2 "
                              "zmienił się w trakcie zapisu (zmienił go albo zastąpił inny "
                              "program lub inny komputer). Baza haseł na dysku nie została "
                              "zmieniona. Spróbuj ponownie.")
            .arg(quoted(PlainName), quotedPath(error.folder));
    case Cause::ChangedMeanwhile:
        return QStringLiteral("Nie udało się zapisać zmiany: plik bazy haseł %1 zmieniał się w tym "
                              "czasie raz po raz (zapisywały go inne kopie programu albo inny "
                              "program). Nic nie zostało zmienione. Spróbuj ponownie za chwilę.")
            .arg(quotedPath(error.file));
    case Cause::NoSharedLock:
        return noSharedLockText(error);
    case Cause::LockUnavailable:
#ifdef Q_OS_WIN
        return QStringLiteral("Nie można zablokować bazy haseł na czas zapisu: pliku blokady „%1” "
                              "nie da się utworzyć (%2), więc zmiana mogłaby się pomieszać ze "
                              "zmianami innej kopii programu. Nic nie zostało zmienione. Jeśli w "
                              "tym miejscu stoi folder albo inny plik o tej nazwie, usuń go i "
                              "spróbuj ponownie.")
            .arg(error.file, reasonOf(error.fault.errorNumber));
#else
        return QStringLiteral("Nie można zablokować folderu bazy haseł „%1” na czas zapisu (%2), "
                              "więc zmiana mogłaby się pomieszać ze zmianami innej kopii "
                              "programu. Nic nie zostało zmienione. Sprawdź, czy folder można "
                              "odczytywać, albo przenieś bazę haseł na dysk tego komputera.")
            .arg(error.file, reasonOf(error.fault.errorNumber));
#endif
    }
    return {};
}

QString noImportFileText() {
    return QStringLiteral("Nie wybrano pliku do wczytania.");
}

QString describe(const store::TextProblem& problem) {
    const QString code =
        QStringLiteral("U+%1").arg(uint(problem.character), 4, 16, QLatin1Char('0')).toUpper();
    const QString position = QString::number(problem.position);
    switch (problem.kind) {
    case store::TextProblem::Kind::ControlCharacter:
        return QStringLiteral("Tekst zawiera niewidoczny znak sterujący %1 na pozycji %2. "
                              "Takiego znaku nie można zapisać w bazie haseł.")
            .arg(code, position);
    case store::TextProblem::Kind::DotAbove:
        return QStringLiteral("Znaku „˙” (pozycja %1) nie można zapisać w bazie haseł: "
                              "plik bazy zamieniłby go na znak pusty.")
            .arg(position);
    case store::TextProblem::Kind::OutsideCodePage:
        break;
    }
    if (invisible(problem.character)) {
        return QStringLiteral("Tekst zawiera niewidoczny znak %1 na pozycji %2. Takiego znaku "
                              "nie można zapisać w bazie haseł: nie należy do polskiego "
                              "zestawu znaków Windows-1250.")
            .arg(code, position);
    }
    const QString shown = QString::fromUcs4(&problem.character, 1);
    return QStringLiteral("Znaku „%1” (%2, pozycja %3) nie można zapisać w bazie haseł: "
                          "nie należy do polskiego zestawu znaków Windows-1250.")
        .arg(shown, code, position);
}

QString withCodes(const QString& text) {
    return visible(text);
}

} // namespace wording
