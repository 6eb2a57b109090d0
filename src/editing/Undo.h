// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

class QWidget;

namespace model {
class EntryDatabase;
struct Change;
} // namespace model
namespace toolkit {
class MessageBoxes;
}

namespace editing {

// Hasło, Cofnij: undoes this copy's last change not yet undone, as a new saved change. Like
// the deletion it has no window of its own and speaks through message boxes; the model tells
// the windows what changed.
class Undo {
public:
    Undo(model::EntryDatabase& model, toolkit::MessageBoxes& messages);

    // True when a change was undone and saved.
    bool mnuCofnij_Click(QWidget* parent);

private:
    model::EntryDatabase& m_model;
    toolkit::MessageBoxes& m_messages;
};

} // namespace editing
