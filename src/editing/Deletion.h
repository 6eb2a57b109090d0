// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

class QWidget;

namespace model {
class EntryDatabase;
}
namespace toolkit {
class MessageBoxes;
}

namespace editing {

// Hasło, Usuń: deletes the entry whose headword is the main list's current item, after
// asking. It has no window of its own and speaks through message boxes, over the window it
// was asked from; the model tells the windows what went.
class Deletion {
public:
    Deletion(model::EntryDatabase& model, toolkit::MessageBoxes& messages);

    // chosen: the text of the list's current item, empty when there is none. True when the
    // entry was deleted and saved.
    bool deleteChosen(QWidget* parent, const QString& chosen);

private:
    model::EntryDatabase& m_model;
    toolkit::MessageBoxes& m_messages;
};

} // namespace editing
