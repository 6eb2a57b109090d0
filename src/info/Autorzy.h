#pragma once

#include "toolkit/BorderlessDialog.h"

class QLabel;
class Program;

namespace toolkit {
class LabelButton;
class Outline;
} // namespace toolkit

// Lists the authors of the entries; the main window fills the list each time it opens it.
class Autorzy : public toolkit::BorderlessDialog {
    Q_OBJECT

public:
    explicit Autorzy(Program& program);

    QLabel* Label;
    toolkit::LabelButton* lblOK;
    toolkit::Outline* Shape1;

    void lblOK_Click();

private:
    Program& m_program;
};
