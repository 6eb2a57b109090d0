// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/LabelButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace toolkit {

LabelButton::LabelButton(QWidget* parent)
    : QLabel(parent) {}

void LabelButton::paintEvent(QPaintEvent* event) {
    const QPixmap picture = pixmap();
    if (picture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(contentsRect(), picture);
    drawFrame(&painter);
}

void LabelButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void LabelButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (m_secondPress) {
        m_secondPress = false; // the press of a double click has been answered already
        return;
    }
    if (rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void LabelButton::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) {
        m_secondPress = true;
        emit doubleClicked();
    }
}

void LabelButton::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    emit mouseMoved();
}

} // namespace toolkit
