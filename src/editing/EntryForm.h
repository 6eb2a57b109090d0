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
struct DatabaseChange;
} // namespace model

namespace toolkit {
class LabelButton;
class Outline;
class SimpleComboBox;
} // namespace toolkit

namespace editing {

// The form of an entry, as the new-entry dialog lays it out: a headword, its description and
// an author whose list offers the authors of the last full load of the database, with OK and
// Anuluj. The dialogs built on it say what OK and Anuluj do.
class EntryForm : public toolkit::BorderlessDialog {
    Q_OBJECT

public:
    // What tells one form from another: the dialog's name, its caption and how the headword
    // field is named to screen readers.
    struct Names {
        QString objectName;
        QString title;
        QString caption;
        QString headwordField;
    };
    EntryForm(model::EntryDatabase& model, const Names& names);

    // Each CR and each LF becomes one blank: the stored description is a single line. A line
    // break in the box counts as CR LF, the line end of the program's files, so Enter gives two.
    static QString singleLine(const QString& text);

protected:
    virtual void confirm() = 0;
    virtual void cancel() = 0;
    void clearFields();

    model::EntryDatabase& m_model;

    QLabel* m_headwordCaption;
    QLineEdit* m_headwordField;
    QLabel* m_descriptionCaption;
    QPlainTextEdit* m_descriptionBox;
    QLabel* m_authorCaption;
    toolkit::SimpleComboBox* m_authorBox;
    toolkit::LabelButton* m_okButton;
    toolkit::LabelButton* m_cancelButton;
    toolkit::Outline* m_outline;

private:
    void followDatabase(const model::DatabaseChange& change);
    void fillAuthorList();

    QStringListModel* m_authors;
};

} // namespace editing
