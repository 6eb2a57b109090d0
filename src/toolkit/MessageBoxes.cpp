// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/MessageBoxes.h"

#include <algorithm>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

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

bool MessageBoxes::askAbout(QWidget* parent, const QString& title, const QString& question,
                            const QList<QuotedText>& texts) {
    QString whole = question;
    for (const QuotedText& quoted : texts) {
        whole += QStringLiteral("\n\n") + quoted.caption + QLatin1Char('\n') + quoted.text;
    }
    return ask(parent, title, whole);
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

bool QtMessageBoxes::askAbout(QWidget* parent, const QString& title, const QString& question,
                              const QList<QuotedText>& texts) {
    QDialog box(parent);
    box.setObjectName(QStringLiteral("QuestionAbout"));
    box.setWindowTitle(title);
    box.setWindowModality(Qt::ApplicationModal);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const int width = std::min(area.width() / 2, 560);
    const int height = area.height() * 2 / 3;

    auto* layout = new QVBoxLayout(&box);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(&box);
    const int iconSize = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    icon->setPixmap(
        box.style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, &box).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto* label = new QLabel(&box);
    label->setObjectName(QStringLiteral("question"));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    // The question keeps at most a third of the height; the texts take what is left.
    const int questionWidth = width - iconSize - 3 * layout->spacing();
    const int lineHeight = QFontMetrics(label->font()).lineSpacing();
    label->setText(fitMessage(question, label->font(), questionWidth,
                              std::max(3, height / 3 / std::max(1, lineHeight))));
    top->addWidget(label, 1);
    layout->addLayout(top);

    const int textHeight = std::max(3 * lineHeight, (height * 2 / 3 - 4 * lineHeight) /
                                                        std::max<int>(1, int(texts.size())));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto* caption = new QLabel(texts[i].caption, &box);
        caption->setTextFormat(Qt::PlainText);
        layout->addWidget(caption);
        auto* text = new QPlainTextEdit(texts[i].text, &box);
        text->setObjectName(QStringLiteral("quoted%1").arg(i + 1));
        text->setReadOnly(true);
        text->setTabChangesFocus(true);
        text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        text->setAccessibleName(texts[i].caption);
        // As tall as the text needs, up to its share; a longer one scrolls.
        const int needed =
            text->fontMetrics()
                .boundingRect(QRect(0, 0, width - 4 * layout->spacing() - 20, 1 << 24),
                              Qt::TextWordWrap, texts[i].text)
                .height() +
            2 * (text->frameWidth() + int(text->document()->documentMargin())) + 4;
        text->setFixedHeight(std::min(textHeight, std::max(3 * lineHeight, needed)));
        caption->setBuddy(text);
        layout->addWidget(text);
    }

    auto* buttons = new QDialogButtonBox(&box);
    QPushButton* yes = buttons->addButton(QStringLiteral("&Tak"), QDialogButtonBox::YesRole);
    QPushButton* no = buttons->addButton(QStringLiteral("&Nie"), QDialogButtonBox::NoRole);
    yes->setDefault(true);
    QObject::connect(yes, &QPushButton::clicked, &box, &QDialog::accept);
    QObject::connect(no, &QPushButton::clicked, &box, &QDialog::reject);
    layout->addWidget(buttons);
    box.setFixedWidth(width);
    box.setMaximumHeight(height);
    yes->setFocus();
    const bool answer = box.exec() == QDialog::Accepted;
    giveKeyboardBack(parent);
    return answer;
}

} // namespace toolkit
