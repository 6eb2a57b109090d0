// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "app/Program.h"
#include "support/Recorders.h"
#include "support/ScriptedMessageBoxes.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace main_window {
class MainWindow;
}
namespace app {
class SplashWindow;
}

// A temporary program folder with a database, and a Program on it with scripted message
// boxes, a recording player and opener, and a screen of the test's choosing.
class ProgramFixture {
public:
    // plain: the database's plain record lines (authors: name, ""; entries: name, text, "").
    // dictionaryFolders: where the program looks for the Polish dictionary of word forms;
    // none unless given, so that words have no forms.
    explicit ProgramFixture(const QStringList& plain = {}, const QString& folder = {},
                            const QStringList& dictionaryFolders = {});
    ~ProgramFixture();

    // Debian's folder of Hunspell dictionaries, where hunspell-pl puts the Polish one.
    static inline const QString SystemDictionaries = QStringLiteral("/usr/share/hunspell");

    // Lines for a database of the given entries (headword, description pairs) and authors.
    static QStringList database(const QList<QPair<QString, QString>>& entries,
                                const QStringList& authors = {});

    void writeDatabase(const QStringList& plain);
    QByteArray databaseBytes() const;
    QString path(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

    // Runs start-up: the splash's Load, then its timer until the main window is shown
    // (or the program has ended). Returns false if neither happened in time.
    bool start();

    app::Program& program() { return *m_program; }
    main_window::MainWindow& mainWindow();
    app::SplashWindow& splashWindow();

    ScriptedMessageBoxes messages;
    RecordingAddressOpener opener;
    RecordingMidiPlayer* player = nullptr; // owned by the main window once created
    // When set, the main window gets this player instead of a recording one.
    std::function<std::unique_ptr<music::MidiPlayer>()> makePlayer;
    toolkit::ScreenMetrics screen{1024, 96.0};
    QList<int> quitCodes;
    // Each time the program said the main window is shown: whether it was visible then.
    QList<bool> mainWindowShown;

private:
    QTemporaryDir m_dir;
    QString m_folder;
    std::unique_ptr<app::Program> m_program;
};
