// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <Qt>

class QAction;
class QMainWindow;
class QMenu;

namespace toolkit {

// Menus built in plain code, each under its object name; captions are UTF-8 with their access
// keys (&).

// A menu of the window's bar, or a submenu of parent.
QMenu* addMenu(QMainWindow& window, QMenu* parent, const char* caption, const char* name);
// An item of parent, or of the bar itself. Its shortcut (none: Qt::Key_unknown) belongs to
// the window, so it works while no menu is open.
QAction* addItem(QMainWindow& window, QMenu* parent, const char* caption, QKeyCombination shortcut,
                 const char* name);
QAction* addSeparator(QMenu& parent, const char* name);

} // namespace toolkit
