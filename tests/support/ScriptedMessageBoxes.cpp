// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "support/ScriptedMessageBoxes.h"

#include <utility>

toolkit::MessageAnswer ScriptedMessageBoxes::show(QWidget* parent, const QString& title,
                                                  const QString& text, toolkit::MessageIcon icon,
                                                  toolkit::MessageButtons buttons) {
    shown.append({title, text, icon, buttons});
    parents.append(parent);
    if (passThrough) {
        return passThrough->show(parent, title, text, icon, buttons);
    }
    if (buttons == toolkit::MessageButtons::Ok) {
        return toolkit::MessageAnswer::Ok;
    }
    if (const std::function<void()> meanwhile = std::exchange(whileAsked, {})) {
        meanwhile();
    }
    return m_answers.isEmpty() ? toolkit::MessageAnswer::Yes : m_answers.takeFirst();
}

bool ScriptedMessageBoxes::askAbout(QWidget* parent, const QString& title, const QString& question,
                                    const QList<toolkit::QuotedText>& texts) {
    if (passThrough) {
        shown.append({title, question, toolkit::MessageIcon::Question,
                      toolkit::MessageButtons::YesNo, texts});
        parents.append(parent);
        return passThrough->askAbout(parent, title, question, texts);
    }
    const bool yes = show(parent, title, question, toolkit::MessageIcon::Question,
                          toolkit::MessageButtons::YesNo) == toolkit::MessageAnswer::Yes;
    shown.last().quoted = texts;
    return yes;
}
