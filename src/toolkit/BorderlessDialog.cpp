// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/BorderlessDialog.h"

#include "toolkit/Look.h"
#include "toolkit/Twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace toolkit {

BorderlessDialog::BorderlessDialog(int widthTwips, int heightTwips)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_dpi(layoutDpi()) {
    setWindowTitle(QString()); // no title at all: an empty one would get the program's name
    setFixedSize(twipsToPixels(widthTwips, m_dpi), twipsToPixels(heightTwips, m_dpi));
    setFont(formFont(9.75));
    blackAndWhite(this);
}

QRect BorderlessDialog::place(int left, int top, int width, int height) const {
    return twipsRect(left, top, width, height, m_dpi);
}

void BorderlessDialog::open() {
    if (m_main) {
        m_main->setMainEnabled(false);
    }
    show();
}

void BorderlessDialog::closeInOrder(std::initializer_list<Step> steps) {
    for (const Step step : steps) {
        switch (step) {
        case Step::EnableMain:
            if (m_main) {
                m_main->setMainEnabled(true);
            }
            break;
        case Step::ShowMain:
            if (m_main) {
                m_main->showMain();
            }
            break;
        case Step::HideDialog:
            hide();
            break;
        }
    }
}

void BorderlessDialog::showEvent(QShowEvent* event) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
    QWidget::showEvent(event);
    // Opened by a command of the main window, the dialog takes the keyboard at once.
    raise();
    activateWindow();
}

void BorderlessDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (isEnabled() && isVisible()) {
        emit closeRequested();
    }
}

} // namespace toolkit
