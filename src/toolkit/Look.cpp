// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/Look.h"

#include "toolkit/LabelButton.h"
#include "toolkit/Outline.h"
#include "toolkit/Twips.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QRegion>
#include <QScrollBar>
#include <QStyleOptionComplex>
#include <QWidget>

namespace toolkit {
namespace {

const QColor HintGrey(0xA0, 0xA0, 0xA0);
const QColor HandleGrey(0xA0, 0xA0, 0xA0);
const QColor TrackGrey(0x30, 0x30, 0x30);

// A one-pixel grey outline over an edit field, on its parent, that follows the field's place,
// size and visibility.
class FieldEdge : public QObject {
public:
    explicit FieldEdge(QLineEdit* edit)
        : QObject(edit)
        , m_edit(edit)
        , m_edge(new Outline(QColor(0x80, 0x80, 0x80), 1, edit->parentWidget())) {
        follow();
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void follow() {
        m_edge->setGeometry(m_edit->geometry());
        m_edge->setVisible(!m_edit->isHidden());
        m_edge->raise();
    }

    QLineEdit* m_edit;
    Outline* m_edge;
};

// A scroll bar as the program's style draws it, and then its track around the handle in dark
// grey again: the style draws the track in a shade of the handle's colour, which leaves a grey
// handle hard to tell from its track.
class DarkTrack : public QProxyStyle {
public:
    DarkTrack() { setParent(qApp); }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control != CC_ScrollBar) {
            return;
        }
        const QRect track = subControlRect(control, option, SC_ScrollBarGroove, widget);
        const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
        painter->save();
        painter->setClipRegion(QRegion(track).subtracted(QRegion(handle)));
        painter->fillRect(track, TrackGrey);
        painter->restore();
    }
};

// The scroll bar's handle and arrows in grey on a dark track: in the field's black, as it
// would be drawn otherwise, the handle shows nothing of where in the list one is.
void visibleOnBlack(QScrollBar* bar) {
    QPalette p = bar->palette();
    p.setColor(QPalette::Button, HandleGrey);
    p.setColor(QPalette::ButtonText, Qt::white);
    bar->setPalette(p);
    static QPointer<DarkTrack> style;
    if (!style) {
        style = new DarkTrack;
    }
    bar->setStyle(style);
}

} // namespace

QFont formFont(qreal points, bool bold) {
#ifdef Q_OS_WIN
    QFont font(QStringLiteral("MS Sans Serif"));
#else
    // Asked for by the name it is substituted with, so the font database looks up no family
    // it does not have.
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
#endif
    font.setPointSizeF(points * layoutScale());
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
    // A field's hint in grey, which reads as a hint and not as typed text.
    p.setColor(QPalette::PlaceholderText, HintGrey);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
            visibleOnBlack(bar);
        }
    }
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
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (!edit) {
        return;
    }
    // The grey line, and a pixel of room inside it, drawn over the field's edge: what a style
    // sheet's border and padding would give, pixel for pixel and at the same height, without
    // the price of a style sheet, which the main window would pay before it is first shown.
    edit->setFrame(false);
    edit->setTextMargins(2, 0, 2, 0);
    new FieldEdge(edit);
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
