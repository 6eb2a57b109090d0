// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

class QWidget;

namespace toolkit {

enum class MessageIcon { None, Error, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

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
};

// The real thing, on QMessageBox.
class QtMessageBoxes : public MessageBoxes {
public:
    MessageAnswer show(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                       MessageButtons buttons) override;
};

} // namespace toolkit
