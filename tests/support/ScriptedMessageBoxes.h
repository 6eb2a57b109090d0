// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "toolkit/MessageBoxes.h"

#include <QList>
#include <QString>

#include <functional>

// Records every message box instead of showing it, and answers from a script.
class ScriptedMessageBoxes : public toolkit::MessageBoxes {
public:
    struct Shown {
        QString title;
        QString text;
        toolkit::MessageIcon icon;
        toolkit::MessageButtons buttons;
        // A question about texts (askAbout): the texts, the question alone in text.
        QList<toolkit::QuotedText> quoted = {};
    };

    // Answers for the next Yes/No questions, in order; once used up, questions get Yes.
    void answer(std::initializer_list<toolkit::MessageAnswer> answers) {
        m_answers.append(answers);
    }

    toolkit::MessageAnswer show(QWidget* parent, const QString& title, const QString& text,
                                toolkit::MessageIcon icon,
                                toolkit::MessageButtons buttons) override;
    bool askAbout(QWidget* parent, const QString& title, const QString& question,
                  const QList<toolkit::QuotedText>& texts) override;

    QList<Shown> shown;
    QList<QWidget*> parents;
    // When set, run once while the next Yes/No question is on the screen, before it is answered
    // (what happens meanwhile, as a look at the disk would make it).
    std::function<void()> whileAsked;
    // When set, every box is also shown for real through it, and its answer is taken.
    toolkit::MessageBoxes* passThrough = nullptr;

private:
    QList<toolkit::MessageAnswer> m_answers;
};
