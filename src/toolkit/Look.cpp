// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/Look.h"

#include "toolkit/LabelButton.h"

#include <QApplication>
#include <QFrame>
#include <QPalette>
#include <QWidget>

namespace toolkit {

QFont formFont(qreal points, bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void blackAndWhite(QWidget* widget) {
    QPalette p = widget->palette();
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        p.setColor(role, Qt::black);
    }
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(role, Qt::white);
    }
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

void readableMenuBar(QWidget* bar) {
#ifdef Q_OS_WIN
    // Every colour set explicitly, so none comes down from the window.
    const QPalette system = QApplication::palette(bar);
    QPalette p;
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto group = QPalette::ColorGroup(g);
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = QPalette::ColorRole(r);
            p.setBrush(group, role, system.brush(group, role));
        }
    }
    bar->setPalette(p);
    bar->setAutoFillBackground(false);
#else
    Q_UNUSED(bar);
#endif
}

void frameField(QWidget* field) {
    if (auto* frame = qobject_cast<QFrame*>(field)) {
        frame->setFrameShape(QFrame::Box);
    } else {
        field->setStyleSheet(QStringLiteral("border: 1px solid #808080; padding: 1px; "
                                            "background: black; color: white;"));
    }
}

LabelButton* makeButtonLabel(const QString& caption, QWidget* parent) {
    auto* label = new LabelButton(parent);
    label->setText(caption);
    label->setFont(formFont(12));
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Box);
    blackAndWhite(label);
    label->setKind(LabelButton::Kind::Button);
    return label;
}

LabelButton* makeLinkLabel(const QString& caption, QWidget* parent) {
    auto* label = new LabelButton(parent);
    label->setText(caption);
    label->setFont(formFont(9.75, true));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, QColor(0x00, 0xFF, 0xFF));
    label->setPalette(p);
    label->setAutoFillBackground(true);
    label->setCursor(Qt::CrossCursor);
    label->setKind(LabelButton::Kind::Link);
    return label;
}

} // namespace toolkit
