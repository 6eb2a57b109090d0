// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "model/SavedChanges.h"

#include <QList>
#include <QObject>

#include <functional>

class QWidget;

namespace model {
class EntryDatabase;
}
namespace toolkit {
class MessageBoxes;
}

namespace editing {

// When the database read in from the disk no longer holds changes this copy saved (a program
// that keeps the folder equal to another computer's put an older file in its place), tells the
// user which, and puts them back unless the user says no. Nothing is dropped without a word.
class LostChanges : public QObject {
    Q_OBJECT

public:
    LostChanges(model::EntryDatabase& model, toolkit::MessageBoxes& messages,
                std::function<QWidget*()> parent);

    static inline const QString Title = QStringLiteral("Zniknęły zmiany");

private:
    void offer(const QList<model::LostChange>& lost);

    model::EntryDatabase& m_model;
    toolkit::MessageBoxes& m_messages;
    std::function<QWidget*()> m_parent;
    bool m_asking = false;
    QList<model::LostChange> m_waiting; // told while the user was being asked
};

} // namespace editing
