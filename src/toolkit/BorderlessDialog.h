// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QWidget>

namespace toolkit {

// The common frame of the program's dialogs: no border, no title bar, black, centred on the
// screen when shown, an ordinary (non-modal) window without an owner. Sizes are in twips.
// A close request from the window system is not obeyed; it is reported as closeRequested so
// the dialog can close its own way.
class BorderlessDialog : public QWidget {
    Q_OBJECT

public:
    BorderlessDialog(int widthTwips, int heightTwips);

    // A rectangle of the dialog in twips, as logical pixels.
    QRect place(int left, int top, int width, int height) const;

signals:
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    qreal m_dpi;
};

} // namespace toolkit
