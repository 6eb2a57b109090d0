// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/ListArrows.h"

#include "toolkit/LabelButton.h"
#include "toolkit/SimpleComboBox.h"

#include <QEvent>
#include <QWidget>

namespace main_window {

ListArrows::ListArrows(toolkit::LabelButton& previous, toolkit::LabelButton& next,
                       toolkit::SimpleComboBox& list, QWidget& form)
    : QObject(&form)
    , m_previous(previous)
    , m_next(next)
    , m_list(list)
    , m_form(form)
    , m_pictures(ArrowPictures::load()) {
    m_form.setMouseTracking(true);
    m_form.installEventFilter(this);
    using toolkit::LabelButton;
    connect(&m_next, &LabelButton::clicked, this, &ListArrows::chooseNextRow);
    connect(&m_next, &LabelButton::doubleClicked, this, &ListArrows::chooseNextRowOnDoubleClick);
    connect(&m_next, &LabelButton::mouseMoved, this, &ListArrows::lightNextArrow);
    connect(&m_previous, &LabelButton::clicked, this, &ListArrows::choosePreviousRow);
    connect(&m_previous, &LabelButton::doubleClicked, this,
            &ListArrows::choosePreviousRowOnDoubleClick);
    connect(&m_previous, &LabelButton::mouseMoved, this, &ListArrows::lightPreviousArrow);
}

void ListArrows::dim() {
    m_previous.setPixmap(m_pictures.previous);
    m_next.setPixmap(m_pictures.next);
}

bool ListArrows::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_form && event->type() == QEvent::MouseMove && m_form.window()->isEnabled()) {
        dim();
    }
    return false;
}

void ListArrows::lightPreviousArrow() {
    m_previous.setPixmap(m_pictures.previousLit);
    m_next.setPixmap(m_pictures.next);
}

void ListArrows::lightNextArrow() {
    m_next.setPixmap(m_pictures.nextLit);
    m_previous.setPixmap(m_pictures.previous);
}

void ListArrows::choosePreviousRow() {
    const int i = m_list.chosenRow();
    if (i > 0) {
        m_list.chooseRow(i - 1);
    }
}

void ListArrows::choosePreviousRowOnDoubleClick() {
    choosePreviousRow();
}

void ListArrows::chooseNextRow() {
    // The list refuses an index past its last item; then nothing happens.
    m_list.chooseRow(m_list.chosenRow() + 1);
}

void ListArrows::chooseNextRowOnDoubleClick() {
    chooseNextRow();
}

} // namespace main_window
