// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/Messages.h"

#include "wording/StoreWording.h"

#include <variant>

namespace model {
namespace {

using wording::number;
using wording::quoted;

QString fieldName(Field field, const QString& headwordField) {
    // Only the headword's caption comes from the caller; the other two fields have fixed ones.
    switch (field) {
    case Field::Headword:
        return headwordField;
    case Field::Description:
        return QStringLiteral("Opis");
    case Field::Author:
        return QStringLiteral("Autor");
    }
    return {};
}

// The entry a change is about, as the user knows it: its headword (the one an undo or a redo
// looks for), or the imported file.
QString subjectOf(const Change& change, bool undo) {
    switch (change.kind) {
    case Change::Kind::Add:
    case Change::Kind::Delete:
        return withCodes(change.entry.headword);
    case Change::Kind::Correct:
        return withCodes(undo ? change.entry.headword : change.before.headword);
    case Change::Kind::Import:
        return change.fileName;
    }
    return {};
}

// The headword an undo or a redo would bring in.
QString incomingOf(const Change& change, bool undo) {
    return change.kind == Change::Kind::Correct && undo ? change.before.headword
                                                        : change.entry.headword;
}

QString undoRefusalOf(UndoObstacle obstacle, const Change& change, bool undo) {
    const QString cannot =
        undo ? QStringLiteral("Nie można cofnąć") : QStringLiteral("Nie można ponowić");
    const QString nothingChanged = QStringLiteral(" Nic nie zostało zmienione.");
    switch (obstacle) {
    case UndoObstacle::EntryGone:
        return QStringLiteral("%1 tej zmiany: hasła „%2” nie ma już w bazie, bo w tym czasie "
                              "usunęła je albo zmieniła inna kopia programu.")
                   .arg(cannot, subjectOf(change, undo)) +
               nothingChanged;
    case UndoObstacle::EntryChanged:
        return QStringLiteral("%1 tej zmiany: hasło „%2” zmieniła w tym czasie inna kopia "
                              "programu.")
                   .arg(cannot, subjectOf(change, undo)) +
               nothingChanged;
    case UndoObstacle::HeadwordInUse:
        return QStringLiteral("%1 tej zmiany: hasło „%2” jest już w bazie, bo w tym czasie "
                              "dodała je inna kopia programu.")
                   .arg(cannot, incomingOf(change, undo)) +
               nothingChanged;
    case UndoObstacle::EntriesFull:
        return QStringLiteral("%1 tej zmiany: baza haseł jest pełna, mieści najwyżej %2 haseł.")
                   .arg(cannot, QString::number(EntryDatabase::EntryCapacity)) +
               nothingChanged;
    case UndoObstacle::AuthorsFull:
        return QStringLiteral("%1 tej zmiany: lista autorów jest pełna, mieści najwyżej %2 "
                              "autorów.")
                   .arg(cannot, QString::number(EntryDatabase::AuthorCapacity)) +
               nothingChanged;
    case UndoObstacle::NothingLeft:
        return (undo ? QStringLiteral("Nie można cofnąć wczytania pliku „%1”: wszystko, co z "
                                      "niego dodano, zmieniła albo usunęła w tym czasie inna "
                                      "kopia programu.")
                     : QStringLiteral("Nie można ponowić wczytania pliku „%1”: wszystko, co z "
                                      "niego dodano, jest już w bazie."))
                   .arg(subjectOf(change, undo)) +
               nothingChanged;
    case UndoObstacle::None:
        break;
    }
    return {};
}

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names) {
        quoted.append(QStringLiteral("„%1”").arg(name));
    }
    return quoted.join(QStringLiteral(", "));
}

// A save refused for a text with a control character that would scramble into a line end,
// naming the field that holds it and the character by its code. The text came from a file made
// elsewhere, never from a dialog's field (those are checked first), so the headword's field is
// named as the list calls it.
QString splitLineRefusalOf(const Refusal::SplitLine& split, const store::StoreError& error) {
    const bool author = split.field == Field::Author;
    const QString where =
        author ? QStringLiteral("autor %1 na liście autorów")
               : QStringLiteral("pole „%1” hasła %2")
                     .arg(fieldName(split.field, QStringLiteral("Hasło")), QStringLiteral("%1"));
    const QString code =
        QStringLiteral("U+%1").arg(uint(split.problem.character), 4, 16, QLatin1Char('0'));
    return QStringLiteral("Nie można zapisać bazy haseł: %1 zawiera niewidoczny znak sterujący %2 "
                          "na pozycji %3, który w tym miejscu pliku zamieniłby się w koniec "
                          "wiersza, więc plik nie dałby się odczytać. %4 Baza haseł na dysku nie "
                          "została zmieniona.")
        .arg(where, code.toUpper(), QString::number(split.problem.position),
             author ? QStringLiteral("Popraw ten wpis narzędziem korvalen-kvx.")
                    : QStringLiteral("Usuń to hasło albo popraw je narzędziem korvalen-kvx."))
        .arg(quoted(withCodes(error.text)));
}

// One function for each alternative of a variant, for std::visit: a reason without one does
// not compile.
template <class... Functions> struct EachOf : Functions... { using Functions::operator()...; };

} // namespace

std::optional<QString> messageOf(const Refusal& refusal, const QString& headwordField) {
    using Message = std::optional<QString>;
    return std::visit(
        EachOf{
            [](const Refusal::HeadwordInUse&) -> Message { return std::nullopt; },
            [](const Refusal::NotFound&) -> Message { return std::nullopt; },
            [&](const Refusal::NotStorable& why) -> Message {
                return QStringLiteral("Pole „%1”: %2")
                    .arg(fieldName(why.field, headwordField), describe(why.problem));
            },
            [&](const Refusal::TooLong& why) -> Message {
                return QStringLiteral("Pole „%1”: tekst ma %2 znaków, a baza haseł mieści w tym "
                                      "polu najwyżej %3 znaków.")
                    .arg(fieldName(why.field, headwordField), number(why.length),
                         number(why.field == Field::Headword ? EntryDatabase::HeadwordLength
                                                             : EntryDatabase::TextLength));
            },
            [](const Refusal::EntriesFull&) -> Message {
                return QStringLiteral("Baza haseł jest pełna: mieści najwyżej %1 haseł.")
                    .arg(EntryDatabase::EntryCapacity);
            },
            [](const Refusal::AuthorsFull&) -> Message {
                return QStringLiteral("Lista autorów jest pełna: mieści najwyżej %1 autorów. "
                                      "Wybierz autora z listy.")
                    .arg(EntryDatabase::AuthorCapacity);
            },
            [](const Refusal::EntriesOver& why) -> Message {
                return QStringLiteral("Po wczytaniu pliku „%1” baza miałaby ponad %2 haseł, a "
                                      "mieści najwyżej %2. Nic nie zostało zmienione.")
                    .arg(why.fileName, QString::number(EntryDatabase::EntryCapacity));
            },
            [](const Refusal::AuthorsOver& why) -> Message {
                return QStringLiteral("Po wczytaniu pliku „%1” lista autorów miałaby ponad %2 "
                                      "pozycji, a mieści najwyżej %2. Nic nie zostało "
                                      "zmienione.")
                    .arg(why.fileName, QString::number(EntryDatabase::AuthorCapacity));
            },
            [](const Refusal::SaveFailed& why) -> Message {
                if (why.splitLine) {
                    return splitLineRefusalOf(*why.splitLine, why.error);
                }
                return messageOf(why.error);
            },
            [](const Refusal::FileRefused& why) -> Message { return messageOf(why.error); },
            [](const Refusal::LoadFailed& why) -> Message { return messageOf(why.error); },
            [](const Refusal::Busy& why) -> Message { return messageOf(why.error); },
            [](const Refusal::Unlockable& why) -> Message { return messageOf(why.error); },
            [](const Refusal::Gone&) -> Message {
                return QStringLiteral("Tego hasła nie ma już w bazie: w tym czasie usunęła je "
                                      "albo zmieniła inna kopia programu. Nic nie zostało "
                                      "zapisane; poprawiony tekst jest wciąż w okienku.");
            },
            [](const Refusal::ChangedElsewhere& why) -> Message {
                // The two descriptions are shown beside the question, each whole.
                return QStringLiteral("Hasło „%1” zostało w tym czasie zmienione w innej kopii "
                                      "programu. Zapisać Twoją poprawkę zamiast tamtej zmiany? "
                                      "Tak: zapisz Twoją poprawkę. Nie: zostaw hasło tak, jak "
                                      "zmieniła je tamta kopia; Twoja poprawka zostanie w "
                                      "okienku, do zmiany albo porzucenia (Anuluj).")
                    .arg(withCodes(why.current.headword));
            },
            [](const Refusal::UndoRefused& why) -> Message {
                return undoRefusalOf(why.obstacle, why.change, true);
            },
            [](const Refusal::NothingToUndo&) -> Message {
                return QStringLiteral("Nie ma zmiany do cofnięcia.");
            },
            [](const Refusal::RedoRefused& why) -> Message {
                return undoRefusalOf(why.obstacle, why.change, false);
            },
            [](const Refusal::NothingToRedo&) -> Message {
                return QStringLiteral("Nie ma zmiany do ponowienia.");
            },
            [](const Refusal::DamagedOnDisk& why) -> Message {
                return QStringLiteral("Plik bazy haseł %1 %2, więc zmiana nie została zapisana, "
                                      "żeby nie zastąpić nią wszystkich haseł. Odpowiedz "
                                      "najpierw na pytanie o ten plik.")
                    .arg(quoted(why.damage.file), why.damage.kind == DiskDamage::Kind::Emptied
                                                      ? QStringLiteral("jest teraz pusty")
                                                      : QStringLiteral("jest teraz uszkodzony"));
            },
        },
        refusal.reason);
}

QString putAsideQuestion(bool undo) {
    return undo ? QStringLiteral("Odłożyć tę zmianę? Tak: następne Cofnij cofnie zmianę sprzed "
                                 "niej, a tej nie będzie można już cofnąć. Nie: Cofnij spróbuje "
                                 "jej znowu.")
                : QStringLiteral("Odłożyć tę zmianę? Tak: następne Ponów ponowi zmianę cofniętą "
                                 "przed nią, a tej nie będzie można już ponowić. Nie: Ponów "
                                 "spróbuje jej znowu.");
}

QString leftAloneText(const LeftAlone& left) {
    QStringList parts;
    if (!left.entries.isEmpty()) {
        QStringList names;
        for (const SlotEntry& entry : left.entries) {
            names.append(entry.headword);
        }
        parts.append(QStringLiteral("Zostały w bazie hasła, które w tym czasie zmieniła albo "
                                    "usunęła inna kopia programu: %1.")
                         .arg(quotedList(names)));
    }
    if (!left.authors.isEmpty()) {
        parts.append(QStringLiteral("Na liście autorów zostali: %1, bo w tym czasie zapisano "
                                    "hasła, które mogą być ich autorstwa.")
                         .arg(quotedList(left.authors)));
    }
    return QStringLiteral("Zmiana została cofnięta, ale nie cała. ") + parts.join(QLatin1Char(' '));
}

QString startRefusalOf(const Refusal& refusal) {
    // A reason that has no sentence of its own leaves the middle paragraph empty instead of
    // failing here.
    return QStringLiteral("Nie można wczytać bazy haseł.\n\n%1\n\nPlik nie został zmieniony.")
        .arg(messageOf(refusal).value_or(QString()));
}

QString damageQuestion(const DiskDamage& damage) {
    const QString held = QStringLiteral("Program ma w pamięci %1 haseł z chwili, gdy plik był "
                                        "cały. Zapisać je z powrotem w pliku? ")
                             .arg(number(damage.entriesHeld));
    if (damage.kind == DiskDamage::Kind::Emptied) {
        return QStringLiteral("Plik bazy haseł %1 jest teraz pusty (ma 0 bajtów): wyczyścił go "
                              "inny program albo zabrakło miejsca na dysku. ")
                   .arg(quoted(damage.file)) +
               held +
               QStringLiteral("Tak: zapisz hasła z pamięci. Nie: przyjmij pusty plik (w bazie "
                              "nie będzie żadnego hasła).");
    }
    return QStringLiteral("Plik bazy haseł %1 jest teraz uszkodzony: kończy się w połowie "
                          "rekordu (wiersz %2), jakby zapisano go tylko w części. ")
               .arg(quoted(damage.file), QString::number(damage.line)) +
           held +
           QStringLiteral("Tak: zapisz hasła z pamięci. Nie: zostaw plik tak, jak jest (żadna "
                          "zmiana nie zostanie zapisana, dopóki nie da się go wczytać).");
}

QString lostChangesQuestion(const QList<LostChange>& lost) {
    constexpr int Listed = 12;
    QStringList lines;
    for (const LostChange& change : lost.mid(0, Listed)) {
        switch (change.kind) {
        case LostChange::Kind::Added:
            lines
                << QStringLiteral("– dodane hasło %1 zniknęło").arg(quoted(change.entry.headword));
            break;
        case LostChange::Kind::Deleted:
            lines
                << QStringLiteral("– usunięte hasło %1 wróciło").arg(quoted(change.entry.headword));
            break;
        case LostChange::Kind::Corrected:
            lines << QStringLiteral("– poprawione hasło %1 ma znów dawną treść")
                         .arg(quoted(change.entry.headword));
            break;
        }
    }
    if (lost.size() > Listed) {
        lines << QStringLiteral("– i %1 innych zmian").arg(lost.size() - Listed);
    }
    return QStringLiteral("Plik bazy haseł został w tym czasie zastąpiony inną wersją (na "
                          "przykład przez program, który synchronizuje ten folder z innym "
                          "komputerem), w której brakuje zmian zapisanych w tym programie:\n\n"
                          "%1\n\nPrzywrócić te zmiany? Tak: zapisz je ponownie. Nie: zostaw "
                          "bazę tak, jak jest teraz.")
        .arg(lines.join(QLatin1Char('\n')));
}

QString entryCountText(int count) {
    // The minus takes the place of the extra blank, so the digits start in the same column: 3
    // gives " 3" and -3 gives "-3".
    const QString digits =
        count < 0 ? QString::number(count) : QLatin1Char(' ') + QString::number(count);
    return QStringLiteral("haseł: ") + digits;
}

} // namespace model
