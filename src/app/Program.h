// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "app/DiskWatcher.h"
#include "editing/Deletion.h"
#include "editing/LostChanges.h"
#include "editing/Undo.h"
#include "model/EntryDatabase.h"
#include "model/WordForms.h"
#include "music/MidiPlayer.h"
#include "toolkit/Twips.h"

#include <QString>

#include <functional>
#include <memory>

namespace toolkit {
class AddressOpener;
class MessageBoxes;
} // namespace toolkit

namespace editing {
class CorrectEntryDialog;
class ImportDialog;
class NewEntryDialog;
} // namespace editing

namespace info {
class AuthorsDialog;
class CreditsDialog;
class UpdateDialog;
} // namespace info

namespace main_window {
class MainWindow;
} // namespace main_window

namespace search {
class SearchDialog;
} // namespace search

namespace app {

class SplashWindow;

// What the program takes from the desktop; tests hand in stand-ins.
struct ProgramServices {
    QString folder;      // the database and the import files
    QString musicFolder; // where probe.mid is read from; the folder above when empty
    toolkit::MessageBoxes* messages = nullptr;
    toolkit::AddressOpener* opener = nullptr;
    std::function<std::unique_ptr<music::MidiPlayer>()> makePlayer;
    // Called once the main window has first been painted: what start-up put off (the music
    // engine) may load now. May be empty.
    std::function<void()> mainWindowShown;
    std::function<toolkit::ScreenMetrics()> screen;
    std::function<void(int exitCode)> quit; // leaves the event loop
    // Where the Polish dictionary of word forms is looked for; none: words have no forms.
    QStringList dictionaryFolders;
    // The user's settings (the text size), an INI file; none: nothing is kept.
    QString settingsFile;
};

// The composition root: owns the model, the disk watcher and every window, creates each window
// the first time it is needed, and is the only place that connects windows to each other.
// Windows live, hidden when not in use, until the program ends.
class Program {
public:
    explicit Program(ProgramServices services);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Creates the splash, whose Load handler sets everything in motion.
    void start();
    // Ends the whole program at once: every window goes and no handler runs after this.
    void end(int exitCode);
    bool ended() const { return m_ended; }
    int exitCode() const { return m_exitCode; }

    model::EntryDatabase& model() { return m_model; }

    // The windows, each made on first use.
    SplashWindow& splashWindow();
    main_window::MainWindow& mainWindow();
    editing::NewEntryDialog& newEntryDialog();
    editing::ImportDialog& importDialog();
    info::AuthorsDialog& authorsDialog();
    info::UpdateDialog& updateDialog();
    info::CreditsDialog& creditsDialog();
    search::SearchDialog& searchDialog();
    editing::CorrectEntryDialog& correctEntryDialog();

private:
    QString musicFolder() const {
        return m_services.musicFolder.isEmpty() ? m_services.folder : m_services.musicFolder;
    }
    void connectMainWindow(main_window::MainWindow& main);
    void afterFirstPaint(main_window::MainWindow& main);
    template <typename Window>
    Window& dialog(std::unique_ptr<Window>& slot, const std::function<Window*()>& make);

    ProgramServices m_services;
    model::WordForms m_wordForms;
    model::EntryDatabase m_model;
    editing::Deletion m_deletion;
    editing::Undo m_undo;
    editing::LostChanges m_lostChanges;
    DiskWatcher m_diskWatcher;
    std::unique_ptr<SplashWindow> m_splashWindow;
    std::unique_ptr<main_window::MainWindow> m_mainWindow;
    std::unique_ptr<editing::NewEntryDialog> m_newEntryDialog;
    std::unique_ptr<editing::ImportDialog> m_importDialog;
    std::unique_ptr<info::AuthorsDialog> m_authorsDialog;
    std::unique_ptr<info::UpdateDialog> m_updateDialog;
    std::unique_ptr<info::CreditsDialog> m_creditsDialog;
    std::unique_ptr<search::SearchDialog> m_searchDialog;
    std::unique_ptr<editing::CorrectEntryDialog> m_correctEntryDialog;
    bool m_ended = false;
    int m_exitCode = 0;
};

} // namespace app
