// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

// The windows' controls, found as a user-level test finds them: by their object names, which
// are the old control names (docs/dev/architecture.md, "Names"). A control that is not there
// fails the test at once.

#include "app/ZorStart.h"
#include "editing/ImportDialog.h"
#include "editing/NoweHaslo.h"
#include "editing/PoprawHaslo.h"
#include "info/Aktualizacja.h"
#include "info/Autorzy.h"
#include "info/CaptionLabel.h"
#include "info/Info.h"
#include "main_window/SzukajWOpisach.h"
#include "main_window/Zor.h"
#include "toolkit/FileListBox.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Outline.h"
#include "toolkit/SimpleComboBox.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdlib>

namespace ui {

template <typename T> T* find(const QObject* window, const char* name) {
    T* found = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found) {
        qFatal("no control %s of type %s in %s", name, T::staticMetaObject.className(),
               window ? window->metaObject()->className() : "(no window)");
    }
    return found;
}

#define KORVALEN_CONTROL(Window, Type, Name)                                                       \
    inline Type* Name(const Window* window) {                                                      \
        return find<Type>(window, #Name);                                                          \
    }                                                                                              \
    inline Type* Name(const Window& window) {                                                      \
        return find<Type>(&window, #Name);                                                         \
    }

KORVALEN_CONTROL(ZorStart, QLabel, Img)
KORVALEN_CONTROL(ZorStart, QTimer, Timer)

KORVALEN_CONTROL(Zor, QWidget, form)
KORVALEN_CONTROL(Zor, QTimer, Timer)
KORVALEN_CONTROL(Zor, toolkit::SimpleComboBox, List)
KORVALEN_CONTROL(Zor, QPlainTextEdit, Text)
KORVALEN_CONTROL(Zor, QLabel, ImgPrawo2)
KORVALEN_CONTROL(Zor, QLabel, ImgPrawo1)
KORVALEN_CONTROL(Zor, QLabel, ImgLewo2)
KORVALEN_CONTROL(Zor, QLabel, ImgLewo1)
KORVALEN_CONTROL(Zor, QLabel, LblHasel)
KORVALEN_CONTROL(Zor, toolkit::LabelButton, ImgPrawo)
KORVALEN_CONTROL(Zor, toolkit::LabelButton, ImgLewo)
KORVALEN_CONTROL(Zor, toolkit::LabelButton, ImgBanner)
KORVALEN_CONTROL(Zor, toolkit::Outline, Shape2)
KORVALEN_CONTROL(Zor, toolkit::Outline, Shape1)
KORVALEN_CONTROL(Zor, toolkit::LabelButton, Image1)
KORVALEN_CONTROL(Zor, QMenu, mnuPlik)
KORVALEN_CONTROL(Zor, QMenu, mnuHaslo)
KORVALEN_CONTROL(Zor, QAction, mnuNowe)
KORVALEN_CONTROL(Zor, QAction, mnuZpliku)
KORVALEN_CONTROL(Zor, QAction, mnuUsun)
KORVALEN_CONTROL(Zor, QAction, mnuMuzyka)
KORVALEN_CONTROL(Zor, QAction, mnuKrecha1)
KORVALEN_CONTROL(Zor, QAction, mnuWyjscie)
KORVALEN_CONTROL(Zor, QMenu, mnuOprogramie)
KORVALEN_CONTROL(Zor, QAction, mnuAutorzyhasel)
KORVALEN_CONTROL(Zor, QAction, mnuAktualizacja)
KORVALEN_CONTROL(Zor, QAction, mnuInfo)
KORVALEN_CONTROL(Zor, QAction, mnuKrecha2)
KORVALEN_CONTROL(Zor, QAction, mnuSzukaj)
KORVALEN_CONTROL(Zor, QAction, mnuPopraw)
KORVALEN_CONTROL(Zor, QAction, mnuCofnij)
KORVALEN_CONTROL(Zor, QAction, mnuPonow)
KORVALEN_CONTROL(Zor, QMenu, mnuWidok)
KORVALEN_CONTROL(Zor, QAction, mnuWstecz)
KORVALEN_CONTROL(Zor, QAction, mnuDalej)
KORVALEN_CONTROL(Zor, QAction, mnuPowieksz)
KORVALEN_CONTROL(Zor, QAction, mnuPomniejsz)
KORVALEN_CONTROL(Zor, QAction, mnuZwyklyRozmiar)
KORVALEN_CONTROL(Zor, QLabel, LblStan)

KORVALEN_CONTROL(SzukajWOpisach, QLabel, Label1)
KORVALEN_CONTROL(SzukajWOpisach, QLineEdit, Szukaj)
KORVALEN_CONTROL(SzukajWOpisach, QListView, Wyniki)
KORVALEN_CONTROL(SzukajWOpisach, QLabel, LblZnalezione)
KORVALEN_CONTROL(SzukajWOpisach, toolkit::LabelButton, lblOK)
KORVALEN_CONTROL(SzukajWOpisach, toolkit::LabelButton, lblAnuluj)
KORVALEN_CONTROL(SzukajWOpisach, toolkit::Outline, Shape1)

KORVALEN_CONTROL(NoweHaslo, QLabel, Label1)
KORVALEN_CONTROL(NoweHaslo, QLineEdit, Text)
KORVALEN_CONTROL(NoweHaslo, QLabel, Label2)
KORVALEN_CONTROL(NoweHaslo, QPlainTextEdit, Opis)
KORVALEN_CONTROL(NoweHaslo, QLabel, Label3)
KORVALEN_CONTROL(NoweHaslo, toolkit::SimpleComboBox, Autorzy)
KORVALEN_CONTROL(NoweHaslo, toolkit::LabelButton, lblOK)
KORVALEN_CONTROL(NoweHaslo, toolkit::LabelButton, lblAnuluj)
KORVALEN_CONTROL(NoweHaslo, toolkit::Outline, Shape1)

KORVALEN_CONTROL(PoprawHaslo, QLabel, Label1)
KORVALEN_CONTROL(PoprawHaslo, QLineEdit, Text)
KORVALEN_CONTROL(PoprawHaslo, QPlainTextEdit, Opis)
KORVALEN_CONTROL(PoprawHaslo, toolkit::SimpleComboBox, Autorzy)
KORVALEN_CONTROL(PoprawHaslo, toolkit::LabelButton, lblOK)
KORVALEN_CONTROL(PoprawHaslo, toolkit::LabelButton, lblAnuluj)

KORVALEN_CONTROL(ImportDialog, toolkit::FileListBox, File)
KORVALEN_CONTROL(ImportDialog, toolkit::LabelButton, Label2)
KORVALEN_CONTROL(ImportDialog, toolkit::LabelButton, Label1)
KORVALEN_CONTROL(ImportDialog, toolkit::Outline, Shape1)

KORVALEN_CONTROL(::Autorzy, info::CaptionLabel, Label)
KORVALEN_CONTROL(::Autorzy, toolkit::LabelButton, lblOK)
KORVALEN_CONTROL(::Autorzy, toolkit::Outline, Shape1)

KORVALEN_CONTROL(::Aktualizacja, info::CaptionLabel, Label)
KORVALEN_CONTROL(::Aktualizacja, toolkit::LabelButton, Adres1)
KORVALEN_CONTROL(::Aktualizacja, toolkit::LabelButton, lblOK)
KORVALEN_CONTROL(::Aktualizacja, toolkit::Outline, Shape1)

KORVALEN_CONTROL(::Info, info::CaptionLabel, Label)
KORVALEN_CONTROL(::Info, toolkit::LabelButton, Adres1)
KORVALEN_CONTROL(::Info, toolkit::LabelButton, Adres2)
KORVALEN_CONTROL(::Info, toolkit::LabelButton, lblOK)
KORVALEN_CONTROL(::Info, toolkit::Outline, Shape1)

#undef KORVALEN_CONTROL

// One tick of a window's timer, as if its interval had passed.
inline void tick(QTimer* timer) {
    QMetaObject::invokeMethod(timer, "timeout");
}

} // namespace ui
