// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "toolkit/BorderlessDialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStringListModel;

namespace model {
class EntryDatabase;
struct Refusal;
} // namespace model

namespace toolkit {
class LabelButton;
class MessageBoxes;
class Outline;
class SimpleComboBox;
} // namespace toolkit

// The new-entry dialog: a headword, its description and its author. OK hands them to the
// model, which adds and saves the entry; the author list offers the authors as they were at
// the last full load of the database.
class NoweHaslo : public toolkit::BorderlessDialog {
    Q_OBJECT

public:
    NoweHaslo(model::EntryDatabase& model, toolkit::MessageBoxes& messages);

    // Checks the fields, has the entry (and a new author) added and saved, and closes.
    void DodajNoweHaslo();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void lblOK_Click();
    void lblAnuluj_Click();
    void fillAuthorList();
    void clearFields();
    QString refusalText(const model::Refusal& refusal) const;

    model::EntryDatabase& m_model;
    toolkit::MessageBoxes& m_messages;
    QStringListModel* m_authors; // what Autorzy lists

    QLabel* Label1;
    QLineEdit* Text;
    QLabel* Label2;
    QPlainTextEdit* Opis;
    QLabel* Label3;
    toolkit::SimpleComboBox* Autorzy;
    toolkit::LabelButton* lblOK;
    toolkit::LabelButton* lblAnuluj;
    toolkit::Outline* Shape1;
};
