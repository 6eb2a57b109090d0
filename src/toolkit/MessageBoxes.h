// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QList>
#include <QString>

class QFont;

class QWidget;

namespace toolkit {

enum class MessageIcon { None, Error, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// A text a question is about, which may be of any length (a description), under its caption.
struct QuotedText {
    QString caption;
    QString text;
    bool operator==(const QuotedText&) const = default;
};

// Modal message boxes. Windows speak to the user only through this interface, so tests can
// put a scripted one in its place.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual MessageAnswer show(QWidget* parent, const QString& title, const QString& text,
                               MessageIcon icon, MessageButtons buttons) = 0;

    // A refusal: error icon, one OK button.
    void refuse(QWidget* parent, const QString& title, const QString& text);
    // A question: question icon, Yes and No, Yes the default. True for Yes.
    bool ask(QWidget* parent, const QString& title, const QString& text);
    // A plain notice: no icon, OK only.
    void tell(QWidget* parent, const QString& title, const QString& text);

    // A question about texts of any length: each is shown whole, in a box of its own that
    // scrolls, while the question and Yes and No stay on the screen. Yes the default, Esc is
    // No; true for Yes. Without a box of its own, the texts follow the question in one text.
    virtual bool askAbout(QWidget* parent, const QString& title, const QString& question,
                          const QList<QuotedText>& texts);
};

// How a message is laid out so that its box never grows past the screen: lines wrap at word
// boundaries, or anywhere inside a word longer than a line, to at most maxWidth pixels; a text
// that would then need more than maxLines lines is cut after the last of them, which ends
// with "…".
QString fitMessage(const QString& text, const QFont& font, int maxWidth, int maxLines);

// The real thing, on QMessageBox. Texts are shown as plain text, character for character (a
// headword or a file name is never read as markup), laid out by fitMessage to half the
// screen's width (500 pixels at most) and two thirds of its height.
class QtMessageBoxes : public MessageBoxes {
public:
    MessageAnswer show(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                       MessageButtons buttons) override;
    // On a dialog of its own, no taller than two thirds of the screen and no wider than half of
    // it (560 pixels at most): the question and the buttons keep their room, and the texts'
    // boxes share what is left.
    bool askAbout(QWidget* parent, const QString& title, const QString& question,
                  const QList<QuotedText>& texts) override;
};

} // namespace toolkit
