// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

// The windows' controls, found as a user-level test finds them: by their object names, which
// are the control names of the windows' descriptions. A control that is not there fails the
// test at once.

#include "app/SplashWindow.h"
#include "editing/CorrectEntryDialog.h"
#include "editing/ImportDialog.h"
#include "editing/NewEntryDialog.h"
#include "info/AuthorsDialog.h"
#include "info/CreditsDialog.h"
#include "info/UpdateDialog.h"
#include "main_window/MainWindow.h"
#include "main_window/SearchDialog.h"
#include "toolkit/CaptionLabel.h"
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

KORVALEN_CONTROL(app::SplashWindow, QLabel, Img)
KORVALEN_CONTROL(app::SplashWindow, QTimer, Timer)

KORVALEN_CONTROL(main_window::MainWindow, QWidget, form)
KORVALEN_CONTROL(main_window::MainWindow, QTimer, Timer)
KORVALEN_CONTROL(main_window::MainWindow, toolkit::SimpleComboBox, List)
KORVALEN_CONTROL(main_window::MainWindow, QPlainTextEdit, Text)
KORVALEN_CONTROL(main_window::MainWindow, QLabel, ImgPrawo2)
KORVALEN_CONTROL(main_window::MainWindow, QLabel, ImgPrawo1)
KORVALEN_CONTROL(main_window::MainWindow, QLabel, ImgLewo2)
KORVALEN_CONTROL(main_window::MainWindow, QLabel, ImgLewo1)
KORVALEN_CONTROL(main_window::MainWindow, QLabel, LblHasel)
KORVALEN_CONTROL(main_window::MainWindow, toolkit::LabelButton, ImgPrawo)
KORVALEN_CONTROL(main_window::MainWindow, toolkit::LabelButton, ImgLewo)
KORVALEN_CONTROL(main_window::MainWindow, toolkit::LabelButton, ImgBanner)
KORVALEN_CONTROL(main_window::MainWindow, toolkit::Outline, Shape2)
KORVALEN_CONTROL(main_window::MainWindow, toolkit::Outline, Shape1)
KORVALEN_CONTROL(main_window::MainWindow, toolkit::LabelButton, Image1)
KORVALEN_CONTROL(main_window::MainWindow, QMenu, mnuPlik)
KORVALEN_CONTROL(main_window::MainWindow, QMenu, mnuHaslo)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuNowe)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuZpliku)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuUsun)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuMuzyka)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuKrecha1)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuWyjscie)
KORVALEN_CONTROL(main_window::MainWindow, QMenu, mnuOprogramie)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuAutorzyhasel)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuAktualizacja)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuInfo)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuKrecha2)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuSzukaj)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuPopraw)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuCofnij)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuPonow)
KORVALEN_CONTROL(main_window::MainWindow, QMenu, mnuWidok)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuWstecz)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuDalej)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuPowieksz)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuPomniejsz)
KORVALEN_CONTROL(main_window::MainWindow, QAction, mnuZwyklyRozmiar)
KORVALEN_CONTROL(main_window::MainWindow, QLabel, LblStan)

KORVALEN_CONTROL(main_window::SearchDialog, QLabel, Label1)
KORVALEN_CONTROL(main_window::SearchDialog, QLineEdit, Szukaj)
KORVALEN_CONTROL(main_window::SearchDialog, QListView, Wyniki)
KORVALEN_CONTROL(main_window::SearchDialog, QLabel, LblZnalezione)
KORVALEN_CONTROL(main_window::SearchDialog, toolkit::LabelButton, lblOK)
KORVALEN_CONTROL(main_window::SearchDialog, toolkit::LabelButton, lblAnuluj)
KORVALEN_CONTROL(main_window::SearchDialog, toolkit::Outline, Shape1)

KORVALEN_CONTROL(editing::NewEntryDialog, QLabel, Label1)
KORVALEN_CONTROL(editing::NewEntryDialog, QLineEdit, Text)
KORVALEN_CONTROL(editing::NewEntryDialog, QLabel, Label2)
KORVALEN_CONTROL(editing::NewEntryDialog, QPlainTextEdit, Opis)
KORVALEN_CONTROL(editing::NewEntryDialog, QLabel, Label3)
KORVALEN_CONTROL(editing::NewEntryDialog, toolkit::SimpleComboBox, Autorzy)
KORVALEN_CONTROL(editing::NewEntryDialog, toolkit::LabelButton, lblOK)
KORVALEN_CONTROL(editing::NewEntryDialog, toolkit::LabelButton, lblAnuluj)
KORVALEN_CONTROL(editing::NewEntryDialog, toolkit::Outline, Shape1)

KORVALEN_CONTROL(editing::CorrectEntryDialog, QLabel, Label1)
KORVALEN_CONTROL(editing::CorrectEntryDialog, QLineEdit, Text)
KORVALEN_CONTROL(editing::CorrectEntryDialog, QPlainTextEdit, Opis)
KORVALEN_CONTROL(editing::CorrectEntryDialog, toolkit::SimpleComboBox, Autorzy)
KORVALEN_CONTROL(editing::CorrectEntryDialog, toolkit::LabelButton, lblOK)
KORVALEN_CONTROL(editing::CorrectEntryDialog, toolkit::LabelButton, lblAnuluj)

KORVALEN_CONTROL(editing::ImportDialog, toolkit::FileListBox, File)
KORVALEN_CONTROL(editing::ImportDialog, toolkit::LabelButton, Label2)
KORVALEN_CONTROL(editing::ImportDialog, toolkit::LabelButton, Label1)
KORVALEN_CONTROL(editing::ImportDialog, toolkit::Outline, Shape1)

KORVALEN_CONTROL(::info::AuthorsDialog, toolkit::CaptionLabel, Label)
KORVALEN_CONTROL(::info::AuthorsDialog, toolkit::LabelButton, lblOK)
KORVALEN_CONTROL(::info::AuthorsDialog, toolkit::Outline, Shape1)

KORVALEN_CONTROL(::info::UpdateDialog, toolkit::CaptionLabel, Label)
KORVALEN_CONTROL(::info::UpdateDialog, toolkit::LabelButton, Adres1)
KORVALEN_CONTROL(::info::UpdateDialog, toolkit::LabelButton, lblOK)
KORVALEN_CONTROL(::info::UpdateDialog, toolkit::Outline, Shape1)

KORVALEN_CONTROL(::info::CreditsDialog, toolkit::CaptionLabel, Label)
KORVALEN_CONTROL(::info::CreditsDialog, toolkit::LabelButton, Adres1)
KORVALEN_CONTROL(::info::CreditsDialog, toolkit::LabelButton, Adres2)
KORVALEN_CONTROL(::info::CreditsDialog, toolkit::LabelButton, lblOK)
KORVALEN_CONTROL(::info::CreditsDialog, toolkit::Outline, Shape1)

#undef KORVALEN_CONTROL

// One tick of a window's timer, as if its interval had passed.
inline void tick(QTimer* timer) {
    QMetaObject::invokeMethod(timer, "timeout");
}

} // namespace ui
