// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "main_window/ArrowPictures.h"

#include <QObject>

class QWidget;

namespace toolkit {
class LabelButton;
class SimpleComboBox;
} // namespace toolkit

namespace main_window {

// The two arrows under the headword list: a click (or the second press of a double click)
// chooses the row before or after the current one, and the arrow under the pointer is lit
// until the pointer moves over the window's form itself.
class ListArrows : public QObject {
public:
    // form: the window's form, under the arrows.
    ListArrows(toolkit::LabelButton& previous, toolkit::LabelButton& next,
               toolkit::SimpleComboBox& list, QWidget& form);

    const ArrowPictures& pictures() const { return m_pictures; }

    // Both arrows plain.
    void dim();

protected:
    // The pointer over the form itself, while the window is enabled, dims both.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choosePreviousRow();
    void choosePreviousRowOnDoubleClick();
    void lightPreviousArrow();
    void chooseNextRow();
    void chooseNextRowOnDoubleClick();
    void lightNextArrow();

    toolkit::LabelButton& m_previous;
    toolkit::LabelButton& m_next;
    toolkit::SimpleComboBox& m_list;
    QWidget& m_form;
    ArrowPictures m_pictures;
};

} // namespace main_window
