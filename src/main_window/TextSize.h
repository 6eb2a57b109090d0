// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QObject>

class QAction;
class QPlainTextEdit;

namespace toolkit {
class SimpleComboBox;
} // namespace toolkit

namespace main_window {

// The size of the description's and the list's text, in percent of the size designed, kept
// between Min and Max: Widok → Większy, Mniejszy and Zwykły tekst, and Ctrl with the wheel
// over the description, which size it as Ctrl+plus and Ctrl+minus do.
class TextSize : public QObject {
    Q_OBJECT

public:
    static constexpr int Min = 70;
    static constexpr int Max = 200;
    static constexpr int Step = 10;

    // larger and smaller: the menu items, each off at its end of the range.
    TextSize(toolkit::SimpleComboBox& list, QPlainTextEdit& descriptionBox, QAction& larger,
             QAction& smaller, QObject* parent);

    void set(int percent);
    int percent() const { return m_percent; }

    void enlarge();
    void shrink();
    void restore();

signals:
    // The user changed the size.
    void changed(int percent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void change(int percent);

    toolkit::SimpleComboBox& m_list;
    QPlainTextEdit& m_descriptionBox;
    QAction& m_larger;
    QAction& m_smaller;
    // The box's viewport, which gets the wheel; kept so that the events it gets while the box
    // is being destroyed are told apart without asking the box.
    QObject* m_viewport;
    int m_percent = 100;
    static constexpr int WheelNotch = 120;
    int m_wheelTurned = 0; // what the wheel turned short of a notch
};

} // namespace main_window
