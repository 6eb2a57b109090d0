#pragma once

#include "app/Program.h"
#include "toolkit/AddressOpener.h"
#include "toolkit/DeferredMidiPlayer.h"
#include "toolkit/MessageBoxes.h"

#include <QString>

// Where a run keeps its files.
struct ProgramFolders {
    QString data;  // the database and the import files
    QString music; // probe.mid
};

// A portable copy (its own folder can be written) keeps everything in that folder. An
// installed copy keeps the database and the import files in the user's data folder,
// XDG_DATA_HOME/korvalen or, when that is unset or not an absolute path,
// HOME/.local/share/korvalen, and reads the music from its own folder. With neither
// variable usable the own folder is all there is.
ProgramFolders programFolders(const QString& appDir, bool appDirWritable,
                              const QString& xdgDataHome, const QString& home);

// True when this process may create files in the folder (as access(2) sees it, so root
// counts as able to write where the permission bits alone would say no).
bool folderWritable(const QString& dir);

// Makes the data folder and, when it holds no dane.kvx yet, copies the sample database
// from sampleFolder into it, writable for the user. An existing database is never touched.
// False when the folder cannot be made or no database could be put there; the program then
// starts all the same and the store reports what it finds.
bool seedDataFolder(const QString& dataFolder, const QString& sampleFolder);

// The real desktop behind a Program: message boxes, the user's browser and mail program,
// the sound device and the primary screen.
class Desktop {
public:
    // musicModule: the music module's path; empty for the one beside the program.
    explicit Desktop(QString musicModule = {});

    // Application-wide settings every run needs; call once the QApplication exists.
    static void prepareApplication();

    // With music, the main window's player loads the music module once the window is shown.
    ProgramServices services(bool music = true);

private:
    toolkit::QtMessageBoxes m_messages;
    toolkit::DesktopAddressOpener m_opener;
    QString m_musicModule;
    // The player made for the main window, which owns it and lives as long as the Program.
    toolkit::DeferredMidiPlayer* m_player = nullptr;
};
