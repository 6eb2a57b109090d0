// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QLabel>

namespace toolkit {

// A label (text or picture) that reacts to the mouse like a button or a link.
// A double click raises clicked for its first press and doubleClicked for its second;
// a third press is an ordinary click again.
class LabelButton : public QLabel {
    Q_OBJECT

public:
    explicit LabelButton(QWidget* parent = nullptr);

signals:
    void clicked();
    void doubleClicked();
    void mouseMoved();

protected:
    // A picture is drawn as it is, also while the window is disabled (no greyed copy).
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_secondPress = false;
};

} // namespace toolkit
