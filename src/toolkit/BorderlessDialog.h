// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "toolkit/MainWindowAccess.h"

#include <QPointer>
#include <QWidget>

#include <initializer_list>

class QKeyEvent;

namespace toolkit {

class LabelButton;

// The common frame of the program's dialogs: no border, no title bar, black, centred on the
// screen when shown (in its available area, clear of panels), a non-modal window. Sizes are in
// twips.
//
// A dialog given an owner (the main window) is shown as its transient window, so the window
// system keeps it above the owner (X11's WM_TRANSIENT_FOR, a Wayland toplevel's parent, an
// owned window on Windows). While the dialog is open and the owner disabled, the owner that
// is activated, by a click on it say, hands the activation to the dialog, so that the keyboard
// stays with the dialog and the dialog comes forward.
//
// A close request from the window system is not obeyed; it is reported as closeRequested so
// the dialog can close its own way.
//
// The dialogs' convention with the main window is kept here, once: opening disables the main
// window, then shows the dialog; each closing handler enables and shows the main window and
// hides the dialog in its own fixed order of steps.
//
// The keyboard: the dialog's OK and Anuluj labels are pressed from anywhere in it, OK by
// Ctrl+Enter and by Enter (unless the focus is on a label that Enter presses itself, or in a
// multi-line field, where Enter starts a new line), Anuluj by Esc (OK, when there is no
// Anuluj). Alt with a letter does nothing: the dialogs have no access keys, and the letter
// must not land in a field.
class BorderlessDialog : public QWidget {
    Q_OBJECT

public:
    BorderlessDialog(int widthTwips, int heightTwips);

    // A rectangle of the dialog in twips, as logical pixels.
    QRect place(int left, int top, int width, int height) const;

    // The main window the dialog is opened from.
    void setMainWindow(MainWindowAccess* main) { m_main = main; }

    // The window the dialog is shown over; null for none.
    void setOwner(QWidget* owner);

    // Disables the main window, then shows the dialog.
    void open();

    // The labels the keys stand for; cancel may be null. Called once the controls exist.
    void setKeyButtons(LabelButton* ok, LabelButton* cancel);
    // The control that has the keyboard each time the dialog is shown.
    void setFirstFocus(QWidget* control) { m_firstFocus = control; }

    enum class Step { EnableMain, ShowMain, HideDialog };
    // Carries out the steps of a closing handler in the order given.
    void closeInOrder(std::initializer_list<Step> steps);

signals:
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPressed(QObject* watched, const QKeyEvent* key);
    void followOwner();
    void ownerActivated();

    qreal m_dpi;
    MainWindowAccess* m_main = nullptr;
    QPointer<QWidget> m_owner;
    LabelButton* m_ok = nullptr;
    LabelButton* m_cancel = nullptr;
    QWidget* m_firstFocus = nullptr;
};

} // namespace toolkit
