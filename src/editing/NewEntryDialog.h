// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "editing/EntryForm.h"

namespace model {
struct Refusal;
} // namespace model

namespace toolkit {
class MessageBoxes;
} // namespace toolkit

namespace editing {

// The new-entry dialog: a headword, its description and its author. OK hands them to the
// model, which adds and saves the entry; the author list offers the authors as they were at
// the last full load of the database.
class NewEntryDialog : public EntryForm {
    Q_OBJECT

public:
    NewEntryDialog(model::EntryDatabase& model, toolkit::MessageBoxes& messages);

    // Checks the fields, has the entry (and a new author) added and saved, and closes.
    void addEntry();

protected:
    void showEvent(QShowEvent* event) override;
    void confirm() override;
    void cancel() override;

private:
    QString refusalText(const model::Refusal& refusal) const;

    toolkit::MessageBoxes& m_messages;
};

} // namespace editing
