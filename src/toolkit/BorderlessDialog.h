// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "toolkit/MainWindowAccess.h"

#include <QWidget>

#include <initializer_list>

namespace toolkit {

// The common frame of the program's dialogs: no border, no title bar, black, centred on the
// screen when shown, an ordinary (non-modal) window without an owner. Sizes are in twips.
// A close request from the window system is not obeyed; it is reported as closeRequested so
// the dialog can close its own way.
//
// The dialogs' convention with the main window is kept here, once: opening disables the main
// window, then shows the dialog; each closing handler enables and shows the main window and
// hides the dialog in its own fixed order of steps.
class BorderlessDialog : public QWidget {
    Q_OBJECT

public:
    BorderlessDialog(int widthTwips, int heightTwips);

    // A rectangle of the dialog in twips, as logical pixels.
    QRect place(int left, int top, int width, int height) const;

    // The main window the dialog is opened from.
    void setMainWindow(MainWindowAccess* main) { m_main = main; }

    // Disables the main window, then shows the dialog as an ordinary window without an owner.
    void open();

    enum class Step { EnableMain, ShowMain, HideDialog };
    // Carries out the steps of a closing handler in the order given.
    void closeInOrder(std::initializer_list<Step> steps);

signals:
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    qreal m_dpi;
    MainWindowAccess* m_main = nullptr;
};

} // namespace toolkit
