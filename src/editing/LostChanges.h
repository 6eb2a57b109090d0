// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "model/EntryDatabase.h"
#include "model/SavedChanges.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class QWidget;

namespace model {
class EntryDatabase;
struct Outcome;
} // namespace model
namespace toolkit {
class MessageBoxes;
}

namespace editing {

// When the database read in from the disk no longer holds changes this copy saved (a program
// that keeps the folder equal to another computer's put an older file in its place), tells the
// user which, and puts them back unless the user says no. When the file was emptied or cut
// short, offers to write back the entries held. Nothing is dropped without a word.
class LostChanges : public QObject {
    Q_OBJECT

public:
    LostChanges(model::EntryDatabase& model, toolkit::MessageBoxes& messages,
                std::function<QWidget*()> parent);

    static inline const QString Title = QStringLiteral("Zniknęły zmiany");
    static inline const QString DamageTitle = QStringLiteral("Plik bazy haseł");

private:
    void offer(const QList<model::LostChange>& lost);
    void offerWriteBack(const model::DiskDamage& damage);
    void tellOutcome(const model::Outcome& outcome);
    // Asks what was told while the user was being asked.
    void askWaiting();

    model::EntryDatabase& m_model;
    toolkit::MessageBoxes& m_messages;
    std::function<QWidget*()> m_parent;
    bool m_asking = false;
    QList<model::LostChange> m_waiting;               // told while the user was being asked
    std::optional<model::DiskDamage> m_damageWaiting; // likewise
};

} // namespace editing
