// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/Outline.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace toolkit {
namespace {

// An outline is decoration: screen readers are told it is not there to be read.
class OutlineAccessible : public QAccessibleWidget {
public:
    explicit OutlineAccessible(QWidget* outline)
        : QAccessibleWidget(outline, QAccessible::Graphic) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
};

QAccessibleInterface* outlineAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(Outline::staticMetaObject.className()) && object &&
        object->isWidgetType()) {
        return new OutlineAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

Outline::Outline(QColor colour, int penWidth, QWidget* parent)
    : QWidget(parent)
    , m_colour(colour)
    , m_penWidth(penWidth) {
    static const bool installed = [] {
        QAccessible::installFactory(outlineAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void Outline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    // Four bands inside the rectangle, so the frame is exactly penWidth pixels wide.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), m_penWidth), m_colour);
    painter.fillRect(QRect(r.left(), r.bottom() - m_penWidth + 1, r.width(), m_penWidth), m_colour);
    painter.fillRect(QRect(r.left(), r.top(), m_penWidth, r.height()), m_colour);
    painter.fillRect(QRect(r.right() - m_penWidth + 1, r.top(), m_penWidth, r.height()), m_colour);
}

} // namespace toolkit
