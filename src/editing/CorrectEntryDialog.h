// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "editing/EntryForm.h"
#include "model/ChangeHistory.h"

namespace model {
struct Refusal;
} // namespace model

namespace toolkit {
class MessageBoxes;
} // namespace toolkit

namespace editing {

// Correcting an entry, in the new-entry dialog's form: the headword and the description as
// they stand, the author left empty (one given joins the authors as a new entry's does). OK
// has the model save the change in the entry's own slot.
class CorrectEntryDialog : public EntryForm {
    Q_OBJECT

public:
    CorrectEntryDialog(model::EntryDatabase& model, toolkit::MessageBoxes& messages);

    // Hasło, Popraw hasło: fills the form with the entry whose headword is the main list's
    // current item and opens the dialog; chosen is empty when there is none, which is refused
    // as the deletion refuses it, over the window it was asked from. True when it opened.
    bool openFor(QWidget* parent, const QString& chosen);

    // Has the change saved and closes; keeps the dialog open with what was typed when it
    // cannot be saved.
    void saveCorrection();

protected:
    void showEvent(QShowEvent* event) override;
    void confirm() override;
    void cancel() override;

private:
    QString refusalText(const model::Refusal& refusal) const;
    void closeSaved();

    toolkit::MessageBoxes& m_messages;
    model::SlotEntry m_was;
};

} // namespace editing
