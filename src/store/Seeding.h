// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

namespace store {

enum class Seeding { AlreadyThere, Copied, Failed };

// Makes the data folder and, when it holds no dane.kvx yet, copies dane.kvx from
// sampleFolder into it, writable for the user, under the database's lock and as a save writes
// a database. An existing database is never touched. Failed when the folder cannot be made or
// no database could be put there; why is told in the debug category "korvalen.seeding" (the
// file and the system's error number), and the caller decides what the user hears.
[[nodiscard]] Seeding seedDatabase(const QString& dataFolder, const QString& sampleFolder);

} // namespace store
