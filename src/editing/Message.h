// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "toolkit/BorderlessDialog.h"

class Program;

namespace toolkit {
class FileListBox;
class LabelButton;
class Outline;
} // namespace toolkit

// The import dialog: merges another database file of the program folder.
class Message : public toolkit::BorderlessDialog {
    Q_OBJECT

public:
    explicit Message(Program& program);

    toolkit::FileListBox* File;
    toolkit::LabelButton* Label2; // OK
    toolkit::LabelButton* Label1; // Anuluj
    toolkit::Outline* Shape1;

    void Form_Load();
    void Label2_Click();
    void Label1_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Program& m_program;
};
