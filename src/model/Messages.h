// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "model/EntryDatabase.h"
#include "store/CodePage.h"
#include "store/StoreError.h"
#include "wording/StoreWording.h"

#include <QString>

#include <optional>

namespace model {

// Every sentence the program says about its database, made here from what the store and the
// model report, so that the windows need no header of the store and no failure goes without
// its words: each switch here names every case and has no default, so the compiler points out
// a new one.

// The sentences about the store's failures are the wording library's, which korvalen-kvx
// says too: the reason of a failed file operation ("brak miejsca na dysku"), what the store or
// the lock found, why a text cannot go into the database file ("Znaku „π” (U+03C0, pozycja 1)
// nie można zapisać w bazie haseł: …"), the import's refusal when no file is chosen, and a
// text of the database with its invisible characters written as codes ("[U+0007]").
using wording::describe;
using wording::messageOf;
using wording::noImportFileText;
using wording::reasonOf;
using wording::withCodes;

// Why an operation changed nothing. Nothing for HeadwordInUse and NotFound, which the
// new-entry dialog and the deletion word themselves.
// A refusal about the headword names its field as the dialog captions it.
std::optional<QString> messageOf(const Refusal& refusal,
                                 const QString& headwordField = QStringLiteral("Nowe hasło"));

// The question after a refused undo (or redo) whose change may be undone later: whether to put
// it aside, so that the change before it is next.
QString putAsideQuestion(bool undo);

// What an undo left in place of the change, and why.
QString leftAloneText(const LeftAlone& left);

// What the start tells when the database cannot be read; the program then ends.
QString startRefusalOf(const Refusal& refusal);

// The question asked when dane.kvx was found emptied or cut while the program held its entries.
QString damageQuestion(const DiskDamage& damage);

// The question asked when the database read in from the disk lost changes this copy saved:
// which, and whether to put them back.
QString lostChangesQuestion(const QList<LostChange>& lost);

// The caption of the entry-count label: "haseł: " and the count with a blank in front of the
// digits where a sign would go, so two blanks stand after the colon ("haseł:  12").
QString entryCountText(int count);

} // namespace model
