// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/Menus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace toolkit {

QMenu* addMenu(QMainWindow& window, QMenu* parent, const char* caption, const char* name) {
    const QString text = QString::fromUtf8(caption);
    QMenu* menu = parent ? parent->addMenu(text) : window.menuBar()->addMenu(text);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction* addItem(QMainWindow& window, QMenu* parent, const char* caption, QKeyCombination shortcut,
                 const char* name) {
    const QString text = QString::fromUtf8(caption);
    QAction* action = parent ? parent->addAction(text) : window.menuBar()->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    if (shortcut.key() != Qt::Key_unknown) {
        action->setShortcut(QKeySequence(shortcut));
        action->setShortcutContext(Qt::WindowShortcut);
        window.addAction(action);
    }
    return action;
}

QAction* addSeparator(QMenu& parent, const char* name) {
    QAction* separator = parent.addSeparator();
    separator->setObjectName(QString::fromLatin1(name));
    return separator;
}

} // namespace toolkit
