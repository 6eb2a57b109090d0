// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/CodePage.h"
#include "store/StoreError.h"

#include <QString>

// korvalen-kvx's words for what the store reports. They are the program's own (the model's
// messages), of which korvalen-kvx, linking the store alone, keeps this copy; its test holds
// the two to each other.
namespace kvx {

// The reason of a failed file operation: "brak miejsca na dysku".
QString polishReason(int errorNumber);
QString polishReason(const store::FileFault& fault);

// Why a text cannot go into a database file: "Znaku „π” (U+03C0, pozycja 1) nie można …".
QString describeProblem(const store::TextProblem& problem);

// What the program tells when the database's lock cannot be had (DatabaseLock::failure()).
QString lockRefusal(const store::StoreError& failure);

} // namespace kvx
