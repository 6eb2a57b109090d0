// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

// Watches for real message boxes while a test runs: records what each one shows and closes it
// with its default button (its only button for a refusal).
class MessageBoxWatcher {
public:
    struct Seen {
        QString title;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        QRect frame;
        QRect screen;
    };

    MessageBoxWatcher() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }

    QList<Seen> seen;

private:
    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        seen.append({box->windowTitle(), label ? label->text() : QString(),
                     label ? label->textFormat() : Qt::AutoText, box->frameGeometry(),
                     box->screen()->availableGeometry()});
        QAbstractButton* button = box->defaultButton();
        if (!button && !box->buttons().isEmpty()) {
            button = box->buttons().first();
        }
        if (button) {
            button->click();
        }
    }

    QTimer m_timer;
};
