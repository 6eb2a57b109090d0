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
    , m_smaller(smaller)
    , m_viewport(descriptionBox.viewport()) {
    m_viewport->installEventFilter(this);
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
    if (event->type() == QEvent::Wheel && watched == m_viewport) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // A notch of a wheel is 120; a touchpad or a fine wheel sends it in parts, which
            // add up to one step each notch's worth.
            m_wheelTurned += wheel->angleDelta().y();
            const int notches = m_wheelTurned / WheelNotch;
            if (notches != 0) {
                m_wheelTurned -= notches * WheelNotch;
                change(m_percent + notches * Step);
            }
            return true;
        }
    }
    return false;
}

} // namespace main_window
