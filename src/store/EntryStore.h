// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/EntryTables.h"
#include "store/LineScrambler.h"
#include "store/RecordFile.h"
#include "store/StoreError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace store {

// The file operations a test may make fail, as the system would.
enum class FileStep { ReadDatabase, ReadImport, WritePlain, ReadPlain, WriteDatabase, RemovePlain };

// Owns the tables and moves them between memory and the program folder:
// "dane.kvx" (scrambled) by way of the short-lived plain file "hasla.xxx".
class EntryStore {
public:
    static inline const QString DatabaseName = QStringLiteral("dane.kvx");
    static inline const QString PlainName = QStringLiteral("hasla.xxx");

    explicit EntryStore(QString folder);

    EntryTables& tables() { return *m_tables; }
    const EntryTables& tables() const { return *m_tables; }

    void setCodeKey(const ShiftAmounts& CodeKey) { m_codeKey = CodeKey; }
    const ShiftAmounts& codeKey() const { return m_codeKey; }

    QString folder() const { return m_folder; }
    QString pathOf(const QString& fileName) const;

    // Replaces the tables with the database: dane.kvx → hasla.xxx → tables, then removes
    // hasla.xxx. A missing dane.kvx is an empty database. On failure the tables stay as they
    // were and saving is refused until a load succeeds, so an unreadable file is never
    // overwritten.
    std::optional<StoreError> load();

    // The save sequence's file steps: tables → hasla.xxx → dane.kvx → remove hasla.xxx.
    // dane.kvx is replaced in one rename; after any failure it is exactly as before.
    std::optional<StoreError> save();

    // Reads another database file of the folder into records, without touching the tables.
    Result<RecordList> readImportFile(const QString& fileName);

    // The single steps. UnCodeFile writes the plain file of dane.kvx (FromImport 0) or of
    // importName to hasla.xxx and also hands them back.
    Result<QByteArray> UnCodeFile(qint16 FromImport, const QString& importName = {});
    std::optional<StoreError> Wpisz();
    std::optional<StoreError> Codefile();

    bool saveAllowed() const { return m_saveAllowed; }

    // Makes a step fail with the given error number (0: no failure). For tests.
    void setFaultForTesting(std::function<int(FileStep)> fault) { m_fault = std::move(fault); }

private:
    int injectedFault(FileStep step) const { return m_fault ? m_fault(step) : 0; }
    Result<QByteArray> readFile(const QString& fileName, FileStep step) const;
    std::optional<StoreError> writePlainFile(const QByteArray& content);
    std::optional<StoreError> replaceDatabase(const QByteArray& content);
    std::optional<StoreError> removePlainFile();
    void removeLeftoverSaveFiles() const;
    Result<RecordList> recordsOf(const QByteArray& plain, const QString& fileName) const;

    QString m_folder;
    std::unique_ptr<EntryTables> m_tables;
    ShiftAmounts m_codeKey = ProgramCodeKey;
    bool m_saveAllowed = true;
    std::function<int(FileStep)> m_fault;
};

} // namespace store
