// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/CodePage.h"
#include "store/StoreError.h"

#include <QString>

// The program's sentences about what the store reports, in Polish, said the same way by the
// program (through model/Messages.h) and by korvalen-kvx. Each switch here names every case
// and has no default, so the compiler points out a new one.
namespace wording {

// The reason of a failed file operation, from its error number: "brak miejsca na dysku".
QString reasonOf(int errorNumber);
// The same for a file fault: its error number, or what stood where a regular file was wanted.
QString reasonOf(const store::FileFault& fault);

// What the store or the lock found, as the user is told it.
QString messageOf(const store::StoreError& error);

// A Polish sentence on why a text cannot go into the database file, e.g. "Znaku „π” (U+03C0,
// pozycja 1) nie można zapisać w bazie haseł: …".
QString describe(const store::TextProblem& problem);

// The import's refusal when no file is chosen.
QString noImportFileText();

// A text of the database as a message shows it: every invisible character (but spaces) written
// as its code in brackets, "[U+0007]".
QString withCodes(const QString& text);

// The pieces the sentences are made of: a text in Polish quotation marks, a path the same way
// in the system's separators, and a count with its digits in threes ("12 345").
QString quoted(const QString& text);
QString quotedPath(const QString& path);
QString number(qint64 n);

} // namespace wording
