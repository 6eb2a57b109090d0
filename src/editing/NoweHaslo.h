// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "toolkit/BorderlessDialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class Program;

namespace toolkit {
class LabelButton;
class Outline;
class SimpleComboBox;
} // namespace toolkit

// The new-entry dialog: a headword, its description and its author.
class NoweHaslo : public toolkit::BorderlessDialog {
    Q_OBJECT

public:
    static constexpr int HeadwordMaxLength = 200;

    explicit NoweHaslo(Program& program);

    QLabel* Label1;
    QLineEdit* Text;
    QLabel* Label2;
    QPlainTextEdit* Opis;
    QLabel* Label3;
    toolkit::SimpleComboBox* Autorzy;
    toolkit::LabelButton* lblOK;
    toolkit::LabelButton* lblAnuluj;
    toolkit::Outline* Shape1;

    // Checks the fields, adds the entry (and a new author), saves, and closes the dialog.
    void DodajNoweHaslo();
    void lblOK_Click();
    void lblAnuluj_Click();

private:
    bool refusedForText(const QString& field, const QString& text);

    Program& m_program;
};
