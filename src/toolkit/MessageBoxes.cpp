// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

namespace toolkit {

void MessageBoxes::refuse(QWidget* parent, const QString& title, const QString& text) {
    show(parent, title, text, MessageIcon::Error, MessageButtons::Ok);
}

bool MessageBoxes::ask(QWidget* parent, const QString& title, const QString& text) {
    return show(parent, title, text, MessageIcon::Question, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}

void MessageBoxes::tell(QWidget* parent, const QString& title, const QString& text) {
    show(parent, title, text, MessageIcon::None, MessageButtons::Ok);
}

MessageAnswer QtMessageBoxes::show(QWidget* parent, const QString& title, const QString& text,
                                   MessageIcon icon, MessageButtons buttons) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
    switch (icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (buttons == MessageButtons::YesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("&Tak"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("&Nie"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return MessageAnswer::Ok;
}

} // namespace toolkit
