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

// Correcting an entry, in the new-entry dialog's form: the headword and the description as
// they stand, the author left empty (one given joins the authors as a new entry's does). OK
// has the model save the change in the entry's own slot.
class PoprawHaslo : public EntryForm {
    Q_OBJECT

public:
    PoprawHaslo(model::EntryDatabase& model, toolkit::MessageBoxes& messages);

    // Fills the form with the entry, as the database holds it now; the dialog is then opened.
    void edit(const model::SlotEntry& entry);

    // Has the change saved and closes; keeps the dialog open with what was typed when it
    // cannot be saved.
    void PoprawHasloOK();

protected:
    void showEvent(QShowEvent* event) override;
    void lblOK_Click() override;
    void lblAnuluj_Click() override;

private:
    QString refusalText(const model::Refusal& refusal) const;
    void closeSaved();

    toolkit::MessageBoxes& m_messages;
    model::SlotEntry m_was;
};
