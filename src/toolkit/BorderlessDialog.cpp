// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/BorderlessDialog.h"

#include "toolkit/LabelButton.h"
#include "toolkit/Look.h"
#include "toolkit/Twips.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>

namespace toolkit {
namespace {

// Screen readers hear a dialog, named by its accessible name (it shows no caption).
QAccessibleInterface* dialogAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(BorderlessDialog::staticMetaObject.className()) && object &&
        object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    }
    return nullptr;
}

} // namespace

BorderlessDialog::BorderlessDialog(int widthTwips, int heightTwips)
    // A dialog rather than a plain window: the X11 platform names the owner (WM_TRANSIENT_FOR)
    // of dialogs only.
    : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint)
    , m_dpi(layoutDpi()) {
    static const bool installed = [] {
        QAccessible::installFactory(dialogAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setWindowTitle(QString()); // no title at all: an empty one would get the program's name
    setFixedSize(twipsToPixels(widthTwips, m_dpi), twipsToPixels(heightTwips, m_dpi));
    setFont(formFont(9.75));
    blackAndWhite(this);
}

QRect BorderlessDialog::place(int left, int top, int width, int height) const {
    return twipsRect(left, top, width, height, m_dpi);
}

void BorderlessDialog::setOwner(QWidget* owner) {
    if (m_owner) {
        m_owner->removeEventFilter(this);
    }
    m_owner = owner;
    if (m_owner) {
        m_owner->installEventFilter(this);
    }
}

void BorderlessDialog::open() {
    if (m_main) {
        m_main->setMainEnabled(false);
    }
    show();
}

void BorderlessDialog::closeInOrder(std::initializer_list<Step> steps) {
    for (const Step step : steps) {
        switch (step) {
        case Step::EnableMain:
            if (m_main) {
                m_main->setMainEnabled(true);
            }
            break;
        case Step::ShowMain:
            if (m_main) {
                m_main->showMain();
            }
            break;
        case Step::HideDialog:
            hide();
            break;
        }
    }
}

void BorderlessDialog::setKeyButtons(LabelButton* ok, LabelButton* cancel) {
    m_ok = ok;
    m_cancel = cancel;
    // The keys reach the control that has the focus first; each one is watched on the way.
    installEventFilter(this);
    for (QWidget* control : findChildren<QWidget*>()) {
        control->installEventFilter(this);
    }
}

bool BorderlessDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_owner) {
        if (event->type() == QEvent::WindowActivate) {
            ownerActivated();
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress && m_ok &&
        keyPressed(watched, static_cast<const QKeyEvent*>(event))) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// True when the key was the dialog's, not the control's.
bool BorderlessDialog::keyPressed(QObject* watched, const QKeyEvent* key) {
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier)) {
        return true; // Alt+letter; Ctrl+Alt is AltGr on Windows and types Polish letters
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    LabelButton* pressed = nullptr;
    if (enter && modifiers == Qt::ControlModifier) {
        pressed = m_ok;
    } else if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        pressed = m_cancel ? m_cancel : m_ok;
    } else if (enter && modifiers == Qt::NoModifier) {
        if (const auto* label = qobject_cast<const LabelButton*>(watched);
            label && label->kind() != LabelButton::Kind::Picture) {
            return false; // it presses itself
        }
        if (const auto* field = qobject_cast<const QPlainTextEdit*>(watched);
            field && !field->isReadOnly()) {
            return false; // a new line
        }
        pressed = m_ok;
    }
    if (!pressed) {
        return false;
    }
    if (!key->isAutoRepeat()) {
        pressed->press();
    }
    return true;
}

// The owner is named to the window system each time the dialog is shown, before it is mapped:
// the platform reads it then, and either window's native window may have been made anew.
void BorderlessDialog::followOwner() {
    QWindow* window = windowHandle();
    if (!window) {
        return;
    }
    QWidget* owner = m_owner ? m_owner->window() : nullptr;
    window->setTransientParent(owner ? owner->windowHandle() : nullptr);
}

// A window manager activates the window clicked, and the disabled owner would take the
// keyboard from the dialog that disabled it; the dialog takes it back, and comes forward.
void BorderlessDialog::ownerActivated() {
    if (isVisible() && !m_owner->isEnabled()) {
        raise();
        activateWindow();
    }
}

void BorderlessDialog::showEvent(QShowEvent* event) {
    followOwner();
    if (m_firstFocus) {
        m_firstFocus->setFocus();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(event);
    // Opened by a command of the main window, the dialog takes the keyboard at once.
    raise();
    activateWindow();
}

void BorderlessDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (isEnabled() && isVisible()) {
        emit closeRequested();
    }
}

} // namespace toolkit
