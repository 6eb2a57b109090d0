// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace toolkit {

class LabelButton;

// The program's look: "MS Sans Serif" (substituted on Linux), white on black. The point size
// is scaled with the layout (layoutScale) on a screen it would not fit otherwise.
QFont formFont(qreal points, bool bold = false);
void blackAndWhite(QWidget* widget);

// Gives a window's menu bar colours its titles can be read in: under the Windows style the
// bar is drawn natively, light, so it keeps the system's colours there instead of its
// window's white on black. Elsewhere it stays as its window is.
void readableMenuBar(QWidget* bar);

// A grey one-pixel frame around an edit field, white on black.
void frameField(QWidget* field);

// A bordered, centred 12-point label that serves as a button ("OK", "Anuluj"), for the mouse
// and the keyboard.
LabelButton* makeButtonLabel(const QString& caption, QWidget* parent);
// A cyan, bold, borderless address link with a crosshair pointer, for the mouse and the
// keyboard.
LabelButton* makeLinkLabel(const QString& caption, QWidget* parent);

} // namespace toolkit
