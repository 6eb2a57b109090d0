// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/TextSize.h"

#include "toolkit/Look.h"
#include "toolkit/SimpleComboBox.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QWheelEvent>

#include <algorithm>

namespace main_window {

TextSize::TextSize(toolkit::SimpleComboBox& list, QPlainTextEdit& descriptionBox, QAction& larger,
                   QAction& smaller, QObject* parent)
    : QObject(parent)
    , m_list(list)
    , m_descriptionBox(descriptionBox)
    , m_larger(larger)
    , m_smaller(smaller) {
    m_descriptionBox.viewport()->installEventFilter(this);
}

void TextSize::set(int percent) {
    m_percent = std::clamp(percent, Min, Max);
    const QFont font = toolkit::formFont(9.75 * m_percent / 100.0);
    m_descriptionBox.setFont(font);
    m_list.setFont(font);
    m_larger.setEnabled(m_percent < Max);
    m_smaller.setEnabled(m_percent > Min);
}

void TextSize::change(int percent) {
    const int before = m_percent;
    set(percent);
    if (m_percent != before) {
        emit changed(m_percent);
    }
}

void TextSize::enlarge() {
    change(m_percent + Step);
}

void TextSize::shrink() {
    change(m_percent - Step);
}

void TextSize::restore() {
    change(100);
}

bool TextSize::eventFilter(QObject* watched, QEvent* event) {
    // The kind first: the viewport also hears the events of the box's own destruction, when the
    // box is no longer a QPlainTextEdit to ask for its viewport.
    if (event->type() == QEvent::Wheel && watched == m_descriptionBox.viewport()) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            if (delta != 0) {
                change(m_percent + (delta > 0 ? Step : -Step));
            }
            return true;
        }
    }
    return false;
}

} // namespace main_window
