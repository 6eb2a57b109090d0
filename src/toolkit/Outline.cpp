// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/Outline.h"

#include <QPainter>

namespace toolkit {

Outline::Outline(QColor colour, int penWidth, QWidget* parent)
    : QWidget(parent)
    , m_colour(colour)
    , m_penWidth(penWidth) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void Outline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    // Four bands inside the rectangle, so the frame is exactly penWidth pixels wide.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), m_penWidth), m_colour);
    painter.fillRect(QRect(r.left(), r.bottom() - m_penWidth + 1, r.width(), m_penWidth), m_colour);
    painter.fillRect(QRect(r.left(), r.top(), m_penWidth, r.height()), m_colour);
    painter.fillRect(QRect(r.right() - m_penWidth + 1, r.top(), m_penWidth, r.height()), m_colour);
}

} // namespace toolkit
