#pragma once

#include "toolkit/BorderlessDialog.h"

class QLabel;
class Program;

namespace toolkit {
class LabelButton;
class Outline;
} // namespace toolkit

// The credits, with two e-mail addresses as links.
class Info : public toolkit::BorderlessDialog {
    Q_OBJECT

public:
    explicit Info(Program& program);

    QLabel* Label;
    toolkit::LabelButton* Adres1;
    toolkit::LabelButton* Adres2;
    toolkit::LabelButton* lblOK;
    toolkit::Outline* Shape1;

    void lblOK_Click();
    void Adres1_Click();
    void Adres2_Click();

private:
    Program& m_program;
};
