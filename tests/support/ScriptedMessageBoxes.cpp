// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "support/ScriptedMessageBoxes.h"

// Records the box and its parent before choosing an answer, so both lists stay in step. A
// passThrough box decides first and leaves the script untouched; an Ok box does not use up a
// scripted answer either.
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
    return m_answers.isEmpty() ? toolkit::MessageAnswer::Yes : m_answers.takeFirst();
}
