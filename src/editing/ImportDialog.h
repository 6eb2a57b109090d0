// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "toolkit/BorderlessDialog.h"

namespace model {
class EntryDatabase;
}

namespace toolkit {
class FileListBox;
class LabelButton;
class MessageBoxes;
class Outline;
} // namespace toolkit

namespace editing {

// The import dialog ("Message"): merges another database file of the program folder into the
// database, through the model, which saves the result and reads the database anew.
class ImportDialog : public toolkit::BorderlessDialog {
    Q_OBJECT

public:
    ImportDialog(model::EntryDatabase& model, toolkit::MessageBoxes& messages);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showFolder();
    void importChosenFile(); // OK
    void cancel();           // Anuluj

    model::EntryDatabase& m_model;
    toolkit::MessageBoxes& m_messages;

    toolkit::FileListBox* m_fileList;
    toolkit::LabelButton* m_okButton;     // "Label2"
    toolkit::LabelButton* m_cancelButton; // "Label1"
    toolkit::Outline* m_outline;
};

} // namespace editing
