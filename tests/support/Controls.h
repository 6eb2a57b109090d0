// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

// The windows' controls, found as a user-level test finds them: by their object names, which
// are the old control names (docs/architecture.md, "Names"). A control that is not there
// fails the test at once. Each finder is named for the control's role, as the window's member
// is; the string beside it is the object name it looks for.

#include "app/SplashWindow.h"
#include "editing/CorrectEntryDialog.h"
#include "editing/ImportDialog.h"
#include "editing/NewEntryDialog.h"
#include "info/AuthorsDialog.h"
#include "info/CreditsDialog.h"
#include "info/UpdateDialog.h"
#include "main_window/MainWindow.h"
#include "search/SearchDialog.h"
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

#define KORVALEN_CONTROL(Window, Type, Name, ObjectName)                                           \
    inline Type* Name(const Window* window) {                                                      \
        return find<Type>(window, ObjectName);                                                     \
    }                                                                                              \
    inline Type* Name(const Window& window) {                                                      \
        return find<Type>(&window, ObjectName);                                                    \
    }

KORVALEN_CONTROL(app::SplashWindow, QLabel, picture, "Img")
KORVALEN_CONTROL(app::SplashWindow, QTimer, timer, "Timer")

KORVALEN_CONTROL(main_window::MainWindow, QWidget, form, "form")
KORVALEN_CONTROL(main_window::MainWindow, QTimer, musicTimer, "Timer")
KORVALEN_CONTROL(main_window::MainWindow, toolkit::SimpleComboBox, list, "List")
KORVALEN_CONTROL(main_window::MainWindow, QPlainTextEdit, descriptionBox, "Text")
KORVALEN_CONTROL(main_window::MainWindow, QLabel, entryCount, "LblHasel")
KORVALEN_CONTROL(main_window::MainWindow, toolkit::LabelButton, nextButton, "ImgPrawo")
KORVALEN_CONTROL(main_window::MainWindow, toolkit::LabelButton, previousButton, "ImgLewo")
KORVALEN_CONTROL(main_window::MainWindow, toolkit::LabelButton, banner, "ImgBanner")
KORVALEN_CONTROL(main_window::MainWindow, toolkit::Outline, greyOutline, "Shape2")
KORVALEN_CONTROL(main_window::MainWindow, toolkit::Outline, whiteOutline, "Shape1")
KORVALEN_CONTROL(main_window::MainWindow, toolkit::LabelButton, titlePicture, "Image1")
KORVALEN_CONTROL(main_window::MainWindow, QMenu, fileMenu, "mnuPlik")
KORVALEN_CONTROL(main_window::MainWindow, QMenu, entryMenu, "mnuHaslo")
KORVALEN_CONTROL(main_window::MainWindow, QAction, newEntryAction, "mnuNowe")
KORVALEN_CONTROL(main_window::MainWindow, QAction, importAction, "mnuZpliku")
KORVALEN_CONTROL(main_window::MainWindow, QAction, deleteAction, "mnuUsun")
KORVALEN_CONTROL(main_window::MainWindow, QAction, musicAction, "mnuMuzyka")
KORVALEN_CONTROL(main_window::MainWindow, QAction, fileSeparator, "mnuKrecha1")
KORVALEN_CONTROL(main_window::MainWindow, QAction, exitAction, "mnuWyjscie")
KORVALEN_CONTROL(main_window::MainWindow, QMenu, aboutMenu, "mnuOprogramie")
KORVALEN_CONTROL(main_window::MainWindow, QAction, authorsAction, "mnuAutorzyhasel")
KORVALEN_CONTROL(main_window::MainWindow, QAction, updateAction, "mnuAktualizacja")
KORVALEN_CONTROL(main_window::MainWindow, QAction, creditsAction, "mnuInfo")
KORVALEN_CONTROL(main_window::MainWindow, QAction, entrySeparator, "mnuKrecha2")
KORVALEN_CONTROL(main_window::MainWindow, QAction, searchAction, "mnuSzukaj")
KORVALEN_CONTROL(main_window::MainWindow, QAction, correctAction, "mnuPopraw")
KORVALEN_CONTROL(main_window::MainWindow, QAction, undoAction, "mnuCofnij")
KORVALEN_CONTROL(main_window::MainWindow, QAction, redoAction, "mnuPonow")
KORVALEN_CONTROL(main_window::MainWindow, QMenu, viewMenu, "mnuWidok")
KORVALEN_CONTROL(main_window::MainWindow, QAction, backAction, "mnuWstecz")
KORVALEN_CONTROL(main_window::MainWindow, QAction, forwardAction, "mnuDalej")
KORVALEN_CONTROL(main_window::MainWindow, QAction, largerTextAction, "mnuPowieksz")
KORVALEN_CONTROL(main_window::MainWindow, QAction, smallerTextAction, "mnuPomniejsz")
KORVALEN_CONTROL(main_window::MainWindow, QAction, normalTextAction, "mnuZwyklyRozmiar")
KORVALEN_CONTROL(main_window::MainWindow, QLabel, takenBackLine, "LblStan")

KORVALEN_CONTROL(search::SearchDialog, QLabel, prompt, "Label1")
KORVALEN_CONTROL(search::SearchDialog, QLineEdit, queryField, "Szukaj")
KORVALEN_CONTROL(search::SearchDialog, QListView, hitList, "Wyniki")
KORVALEN_CONTROL(search::SearchDialog, QLabel, hitCount, "LblZnalezione")
KORVALEN_CONTROL(search::SearchDialog, toolkit::LabelButton, okButton, "lblOK")
KORVALEN_CONTROL(search::SearchDialog, toolkit::LabelButton, cancelButton, "lblAnuluj")
KORVALEN_CONTROL(search::SearchDialog, toolkit::Outline, outline, "Shape1")

KORVALEN_CONTROL(editing::NewEntryDialog, QLabel, headwordCaption, "Label1")
KORVALEN_CONTROL(editing::NewEntryDialog, QLineEdit, headwordField, "Text")
KORVALEN_CONTROL(editing::NewEntryDialog, QLabel, descriptionCaption, "Label2")
KORVALEN_CONTROL(editing::NewEntryDialog, QPlainTextEdit, descriptionBox, "Opis")
KORVALEN_CONTROL(editing::NewEntryDialog, QLabel, authorCaption, "Label3")
KORVALEN_CONTROL(editing::NewEntryDialog, toolkit::SimpleComboBox, authorBox, "Autorzy")
KORVALEN_CONTROL(editing::NewEntryDialog, toolkit::LabelButton, okButton, "lblOK")
KORVALEN_CONTROL(editing::NewEntryDialog, toolkit::LabelButton, cancelButton, "lblAnuluj")
KORVALEN_CONTROL(editing::NewEntryDialog, toolkit::Outline, outline, "Shape1")

KORVALEN_CONTROL(editing::CorrectEntryDialog, QLabel, headwordCaption, "Label1")
KORVALEN_CONTROL(editing::CorrectEntryDialog, QLineEdit, headwordField, "Text")
KORVALEN_CONTROL(editing::CorrectEntryDialog, QPlainTextEdit, descriptionBox, "Opis")
KORVALEN_CONTROL(editing::CorrectEntryDialog, toolkit::SimpleComboBox, authorBox, "Autorzy")
KORVALEN_CONTROL(editing::CorrectEntryDialog, toolkit::LabelButton, okButton, "lblOK")
KORVALEN_CONTROL(editing::CorrectEntryDialog, toolkit::LabelButton, cancelButton, "lblAnuluj")

KORVALEN_CONTROL(editing::ImportDialog, toolkit::FileListBox, fileList, "File")
KORVALEN_CONTROL(editing::ImportDialog, toolkit::LabelButton, okButton, "Label2")
KORVALEN_CONTROL(editing::ImportDialog, toolkit::LabelButton, cancelButton, "Label1")
KORVALEN_CONTROL(editing::ImportDialog, toolkit::Outline, outline, "Shape1")

KORVALEN_CONTROL(info::AuthorsDialog, toolkit::CaptionLabel, caption, "Label")
KORVALEN_CONTROL(info::AuthorsDialog, toolkit::LabelButton, okButton, "lblOK")
KORVALEN_CONTROL(info::AuthorsDialog, toolkit::Outline, outline, "Shape1")

KORVALEN_CONTROL(info::UpdateDialog, toolkit::CaptionLabel, caption, "Label")
KORVALEN_CONTROL(info::UpdateDialog, toolkit::LabelButton, address, "Adres1")
KORVALEN_CONTROL(info::UpdateDialog, toolkit::LabelButton, okButton, "lblOK")
KORVALEN_CONTROL(info::UpdateDialog, toolkit::Outline, outline, "Shape1")

KORVALEN_CONTROL(info::CreditsDialog, toolkit::CaptionLabel, caption, "Label")
KORVALEN_CONTROL(info::CreditsDialog, toolkit::LabelButton, firstAddress, "Adres1")
KORVALEN_CONTROL(info::CreditsDialog, toolkit::LabelButton, secondAddress, "Adres2")
KORVALEN_CONTROL(info::CreditsDialog, toolkit::LabelButton, okButton, "lblOK")
KORVALEN_CONTROL(info::CreditsDialog, toolkit::Outline, outline, "Shape1")

#undef KORVALEN_CONTROL

// One tick of a window's timer, as if its interval had passed.
inline void tick(QTimer* timer) {
    // QTimer::timeout is a private signal that other code cannot emit directly, so it is invoked
    // by name. The timer need not be running, and its interval is not restarted. Called on the
    // timer's own thread, this runs directly connected slots before it returns.
    QMetaObject::invokeMethod(timer, "timeout");
}

} // namespace ui
