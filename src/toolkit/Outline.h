// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QColor>
#include <QWidget>

namespace toolkit {

// A rectangle outline: a frame of the given width and colour, inside and mouse transparent,
// passed over by screen readers.
class Outline : public QWidget {
    Q_OBJECT

public:
    Outline(QColor colour, int penWidth, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    int m_penWidth;
};

} // namespace toolkit
