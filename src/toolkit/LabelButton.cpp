// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/LabelButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace toolkit {
namespace {

// What a screen reader learns of the label: its kind as the role, the caption (or the name
// set for it) as the name, and for a Button or a Link the press action.
class LabelButtonAccessible : public QAccessibleWidget {
public:
    explicit LabelButtonAccessible(LabelButton* button)
        : QAccessibleWidget(button) {}

    QAccessible::Role role() const override {
        switch (button()->kind()) {
        case LabelButton::Kind::Button:
            return QAccessible::Button;
        case LabelButton::Kind::Link:
            return QAccessible::Link;
        // A picture offers nothing to press, so its role depends on its content: Graphic with a
        // pixmap set, StaticText without one.
        case LabelButton::Kind::Picture:
            break;
        }
        return button()->pixmap().isNull() ? QAccessible::StaticText : QAccessible::Graphic;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            // A name set with setAccessibleName wins over the caption. A label that shows only a
            // pixmap has no caption, so without such a name it reports an empty one.
            const QString name = button()->accessibleName();
            return name.isEmpty() ? button()->text() : name;
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (pressable()) {
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString& action) override {
        // A Picture falls through to the base class. For the other kinds press() checks the
        // enabled state itself, so the action on a disabled label ends here without raising
        // clicked.
        if (action == pressAction() && pressable()) {
            button()->press();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == pressAction() && pressable()) {
            return {QStringLiteral("Space"), QStringLiteral("Return")};
        }
        return QAccessibleWidget::keyBindingsForAction(action);
    }

    // In Polish whether or not Qt's own translation is loaded.
    QString localizedActionName(const QString& action) const override {
        // Only the displayed text is translated; doAction still receives and compares the
        // identifier that pressAction() returns.
        if (action == pressAction()) {
            return QStringLiteral("Naciśnij");
        }
        if (action == setFocusAction()) {
            return QStringLiteral("Ustaw fokus");
        }
        return QAccessibleWidget::localizedActionName(action);
    }

    QString localizedActionDescription(const QString& action) const override {
        if (action == pressAction()) {
            return button()->kind() == LabelButton::Kind::Link ? QStringLiteral("Otwiera odnośnik")
                                                               : QStringLiteral("Naciska przycisk");
        }
        if (action == setFocusAction()) {
            return QStringLiteral("Przenosi fokus na ten element");
        }
        return QAccessibleWidget::localizedActionDescription(action);
    }

private:
    LabelButton* button() const { return static_cast<LabelButton*>(widget()); }
    bool pressable() const { return button()->kind() != LabelButton::Kind::Picture; }
};

// Qt asks the factory with a class name from the object's meta-object chain. Returning null for
// other names leaves those objects to other factories, and the name check is what makes the cast
// to LabelButton valid.
QAccessibleInterface* labelButtonAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(LabelButton::staticMetaObject.className()) && object &&
        object->isWidgetType()) {
        return new LabelButtonAccessible(static_cast<LabelButton*>(object));
    }
    return nullptr;
}

bool isEnterOrSpace(const QKeyEvent* event) {
    // The Enter key of the number pad arrives with KeypadModifier set, so that bit is masked out
    // before the test. Ctrl+Space or Shift+Return still has a modifier left and is refused.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~Qt::KeypadModifier & ~Qt::GroupSwitchModifier;
    if (modifiers != Qt::NoModifier) {
        return false;
    }
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
           event->key() == Qt::Key_Enter;
}

} // namespace

LabelButton::LabelButton(QWidget* parent)
    : QLabel(parent) {
    // The initialiser of a local static runs once, so the factory is installed with the first
    // label and not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(labelButtonAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::NoFocus);
}

void LabelButton::setKind(Kind kind) {
    m_kind = kind;
    // Tab reaches it; a click does what it always did without taking the focus away.
    setFocusPolicy(kind == Kind::Picture ? Qt::NoFocus : Qt::TabFocus);
}

// Shared by the keyboard and the screen reader's press action. The mouse does not come through
// here: mouseReleaseEvent raises clicked itself, for a Picture too.
void LabelButton::press() {
    if (m_kind != Kind::Picture && isEnabled()) {
        emit clicked();
    }
}

void LabelButton::paintEvent(QPaintEvent* event) {
    const QPixmap picture = pixmap();
    if (picture.isNull()) {
        QLabel::paintEvent(event);
    } else {
        QPainter painter(this);
        // The pixmap is scaled to fill the contents rectangle. QLabel's own painting is skipped on
        // this path, so the frame has to be drawn here as well.
        painter.drawPixmap(contentsRect(), picture);
        drawFrame(&painter);
    }
    if (hasFocus() && m_kind != Kind::Picture) {
        // The painter above has gone out of scope by now; a widget can have only one active
        // painter at a time.
        QPainter painter(this);
        drawFocusMark(painter);
    }
}

// One pixel on, one off, two pixels inside the outline (or the picture's edge), the corners
// lit: the pixels of the rectangle that lie on the same squares of a chequerboard.
void LabelButton::drawFocusMark(QPainter& painter) const {
    // With a one-pixel frame the inset is 3: a label of 81 by 25 gets a rectangle of 75 by 19
    // starting at (3, 3), where (3, 3) is lit and (4, 3) is not.
    const int inset = frameWidth() + 2;
    const QRect r = rect().adjusted(inset, inset, -inset, -inset);
    // A label 7 pixels high with that frame leaves a height of 1, too little for two separate
    // edges, so no mark is drawn.
    if (r.width() < 2 || r.height() < 2) {
        return;
    }
    painter.setPen(palette().color(foregroundRole()));
    const auto lit = [&r](int x, int y) { return (x - r.left() + y - r.top()) % 2 == 0; };
    for (int x = r.left(); x <= r.right(); ++x) {
        for (const int y : {r.top(), r.bottom()}) {
            if (lit(x, y)) {
                painter.drawPoint(x, y);
            }
        }
    }
    // The corner rows were covered by the loop above, so the sides start one pixel below the top
    // and stop one above the bottom.
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        for (const int x : {r.left(), r.right()}) {
            if (lit(x, y)) {
                painter.drawPoint(x, y);
            }
        }
    }
}

void LabelButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void LabelButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A double click arrives as press, release, double click, release. The first release raises
    // clicked, the third event raises doubleClicked and sets the flag, and the last release only
    // clears it, wherever the pointer is by then.
    if (m_secondPress) {
        m_secondPress = false; // the press of a double click has been answered already
        return;
    }
    // The label that took the press also gets the release, so dragging off it before letting go
    // cancels the click.
    if (rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

// Qt sends this event in place of the second press.
void LabelButton::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) {
        m_secondPress = true;
        emit doubleClicked();
    }
}

// Unless mouse tracking is switched on for the widget, Qt sends moves only while a button is held.
void LabelButton::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    emit mouseMoved();
}

void LabelButton::keyPressEvent(QKeyEvent* event) {
    if (m_kind != Kind::Picture && isEnterOrSpace(event)) {
        event->accept();
        // A held key repeats its press event; the repeats are consumed but raise clicked only
        // once.
        if (!event->isAutoRepeat()) {
            press();
        }
        return;
    }
    QLabel::keyPressEvent(event);
}

void LabelButton::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    // paintEvent decides on the focus mark from hasFocus(), so a change of focus needs a repaint
    // to show or remove it.
    update();
}

void LabelButton::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    update();
}

} // namespace toolkit
