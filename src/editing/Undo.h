// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

class QWidget;

namespace model {
class EntryDatabase;
struct Outcome;
} // namespace model
namespace toolkit {
class MessageBoxes;
}

namespace editing {

// Hasło, Cofnij and Ponów: undoes this copy's last change not yet undone, or makes the last
// change undone again, as a new saved change. Like the deletion it has no window of its own
// and speaks through message boxes; the model tells the windows what changed, and the main
// window says what was done.
//
// A change that cannot be undone or made again now, but might be later (its headword taken,
// the database full), is offered to be put aside, so that the one before it comes next. An
// undo that had to leave something in place says what and why.
class Undo {
public:
    Undo(model::EntryDatabase& model, toolkit::MessageBoxes& messages);

    // True when a change was undone (or made again) and saved.
    bool undoLast(QWidget* parent);
    bool redoLast(QWidget* parent);

private:
    bool report(QWidget* parent, const QString& title, const model::Outcome& outcome, bool undo);

    model::EntryDatabase& m_model;
    toolkit::MessageBoxes& m_messages;
};

} // namespace editing
