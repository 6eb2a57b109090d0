// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QObject>

class QKeySequence;
class QLineEdit;
class QWidget;

namespace main_window {

// Which keys pressed in the headword list's edit field go to the window's menu. The field
// would take Ctrl+Z (its own undo) and Ctrl+E (end of line) for itself; the window's menu keys
// go to the menu, but for the undo and redo of what was typed in the field, which the field
// keeps while it has any (Ctrl+Y included, no redo key of the field's own on every system).
class FieldShortcuts : public QObject {
public:
    // window: whose actions' shortcuts are the menu keys.
    FieldShortcuts(QLineEdit& field, QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the field keeps this key for its own typing, which it has to undo or redo.
    bool fieldTakes(const QKeySequence& pressed) const;

    QLineEdit& m_field;
    QWidget& m_window;
};

} // namespace main_window
