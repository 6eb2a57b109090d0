#include "info/Aktualizacja.h"

#include "app/Program.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Outline.h"

#include <QLabel>

Aktualizacja::Aktualizacja(Program& program)
    : BorderlessDialog(4575, 5430)
    , Label(new QLabel(this))
    , lblOK(nullptr)
    , Shape1(nullptr)
    , m_program(program)
{
}
