// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/MessageBoxes.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTextLayout>

namespace toolkit {

QString fitMessage(const QString& text, const QFont& font, int maxWidth, int maxLines) {
    const QString ellipsis = QStringLiteral("…");
    const QFontMetrics metrics(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Lines as the box shows them; a break the box makes itself (at a blank) is not written
    // into the text, only one inside a word too long for a line.
    QStringList shown;
    QString out;
    bool cut = false;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size() && !cut; ++p) {
        const QString& paragraph = paragraphs[p];
        if (p > 0) {
            out += QLatin1Char('\n');
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            if (shown.size() == maxLines) {
                cut = true;
                break;
            }
            line.setLineWidth(maxWidth);
            const QString piece = paragraph.mid(line.textStart(), line.textLength());
            if (line.textStart() > 0 && !paragraph.at(line.textStart() - 1).isSpace()) {
                out += QLatin1Char('\n');
            }
            out += piece;
            shown << piece;
        }
        layout.endLayout();
        cut = cut || (shown.size() >= maxLines && p + 1 < paragraphs.size());
    }
    if (cut) {
        // The last line shown makes room for the ellipsis.
        qsizetype drop = 0;
        while (drop < shown.last().size() &&
               metrics.horizontalAdvance(shown.last().chopped(drop) + ellipsis) > maxWidth) {
            ++drop;
        }
        out.chop(drop);
        out += ellipsis;
    }
    return out;
}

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

namespace {

// The window the box was shown over takes the keyboard again, also where no window manager
// hands it back.
void giveKeyboardBack(QWidget* parent) {
    if (parent && parent->window()->isVisible()) {
        parent->window()->activateWindow();
    }
}

} // namespace

MessageAnswer QtMessageBoxes::show(QWidget* parent, const QString& title, const QString& text,
                                   MessageIcon icon, MessageButtons buttons) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    // What a box says can be selected and copied (an address, a folder's path).
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.setText(text);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        label && screen) {
        const QRect area = screen->availableGeometry();
        const int lineHeight = QFontMetrics(label->font()).lineSpacing();
        // At most as wide as QMessageBox lets a line be before it wraps it again itself.
        box.setText(fitMessage(text, label->font(), std::min(area.width() / 2, 500),
                               std::max(3, area.height() * 2 / 3 / std::max(1, lineHeight))));
    }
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
        giveKeyboardBack(parent);
        return box.clickedButton() == yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    giveKeyboardBack(parent);
    return MessageAnswer::Ok;
}

} // namespace toolkit
