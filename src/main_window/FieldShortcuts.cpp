// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/FieldShortcuts.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>

namespace main_window {

FieldShortcuts::FieldShortcuts(QLineEdit& field, QWidget& window)
    : QObject(&window)
    , m_field(field)
    , m_window(window) {
    field.installEventFilter(this);
}

bool FieldShortcuts::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_field ||
        (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)) {
        return false;
    }
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    if (fieldTakes(pressed)) {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // no shortcut: the key press comes to the field
            return true;
        }
        if (pressed == QKeySequence(Qt::CTRL | Qt::Key_Y)) {
            m_field.redo();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        for (const QAction* action : m_window.actions()) {
            if (action->isEnabled() && action->shortcuts().contains(pressed)) {
                event->ignore();
                return true;
            }
        }
    }
    return false;
}

bool FieldShortcuts::fieldTakes(const QKeySequence& pressed) const {
    if (pressed == QKeySequence(Qt::CTRL | Qt::Key_Z)) {
        return m_field.isUndoAvailable();
    }
    if (pressed == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) ||
        pressed == QKeySequence(Qt::CTRL | Qt::Key_Y)) {
        return m_field.isRedoAvailable();
    }
    return false;
}

} // namespace main_window
