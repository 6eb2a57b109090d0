// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QLabel>

namespace toolkit {

// A label (text or picture) that reacts to the mouse like a button or a link.
// A double click raises clicked for its first press and doubleClicked for its second;
// a third press is an ordinary click again.
//
// A label of the kind Button or Link is also one for the keyboard and for screen readers:
// Tab reaches it (a click does not move the focus), a dotted rectangle inside its outline
// marks the focus, Space or Enter presses it, and it is announced as a push button or a
// link whose press action does what a click does. A Picture takes no focus.
class LabelButton : public QLabel {
    Q_OBJECT

public:
    enum class Kind { Picture, Button, Link };

    explicit LabelButton(QWidget* parent = nullptr);

    void setKind(Kind kind);
    Kind kind() const { return m_kind; }

    // What a click does, for a Button or a Link that is enabled: raises clicked.
    void press();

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
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void drawFocusMark(QPainter& painter) const;

    Kind m_kind = Kind::Picture;
    bool m_secondPress = false;
};

} // namespace toolkit
