// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "app/Program.h"
#include "music/DeferredMidiPlayer.h"
#include "toolkit/AddressOpener.h"
#include "toolkit/MessageBoxes.h"

#include <QString>

namespace app {

// Where a run keeps its files is decided by where the program lives, never by whether its
// folder can be written at the moment:
//
// - An installed copy is one whose installed data folder (the program's folder followed by
//   installedDataPath(), /usr/share/korvalen for /usr/bin) holds the package's marker file
//   "installed". It keeps the database and the import files in the user's data folder,
//   userDataFolder(), seeded once from the installed sample, and reads the music from the
//   installed data folder. It never writes a file of the package, whoever runs it.
// - Any other copy is portable and keeps everything in its own folder. When that folder
//   cannot be written, the database is copied into a folder of its own in the user's data
//   folder, portableFallbackFolder(), and the user is told once where it is kept. From then
//   on that copy of the database is the one used at every start from the same place, also
//   once the program's folder can be written again, so no entry seems to vanish. Deleting
//   the fallback folder (after copying its dane.kvx back) returns the copy to its own folder.

// On Windows the installer puts the data and the marker beside the program, and the user's
// data folder is %APPDATA%\Korvalen, roamingDataFolder().

// The installed data folder, relative to the folder of an installed binary.
QString installedDataPath();
inline const QString InstalledMarkerName = QStringLiteral("installed");

// XDG_DATA_HOME/korvalen or, when that is unset or not an absolute path, HOME/.local/share/
// korvalen, or else accountHome/.local/share/korvalen (the home folder of the user's account
// entry). Empty when none of them is an absolute path.
QString userDataFolder(const QString& xdgDataHome, const QString& home, const QString& accountHome);

// APPDATA/Korvalen (Windows), or empty when APPDATA is not an absolute path.
QString roamingDataFolder(const QString& appData);

// The folder that takes the database of a portable copy in appDir whose folder cannot be
// written: userData/przenosne/<name of appDir>-<8 hex digits of its path's hash>.
QString portableFallbackFolder(const QString& userData, const QString& appDir);

// True when a QString can hold the path of these bytes, that is when QFile names them to
// the system again as they are. On Linux that takes UTF-8: a folder whose name has other
// bytes (a name written in ISO-8859-2, say) cannot be opened by the program at all.
bool pathNameable(const QByteArray& path);

// The paths of FolderFacts that pathNameable() refuses (Linux only). Such a path is still
// given in FolderFacts, with U+FFFD for the bytes that are not UTF-8, to tell the user.
struct UnnamablePaths {
    bool appDir = false;
    bool xdgDataHome = false;
    bool home = false;
    bool accountHome = false;
};

// What the decision is made from; programFacts() gathers them for this process.
struct FolderFacts {
    QString appDir;              // the folder of the running binary
    bool appDirWritable = false; // consulted for a portable copy only
    QString xdgDataHome;
    QString home;
    QString accountHome;
    QString appData = {}; // Windows only; the three above are Linux only
    UnnamablePaths unnamable = {};
};
FolderFacts programFacts();

// Where a run keeps its files.
struct ProgramFolders {
    QString data;       // the database and the import files; empty when no folder may be used
    QString music;      // probe.mid
    QString notice;     // what the user must be told before the program starts (Polish), if any
    bool fatal = false; // the notice explains why the program cannot start
};

// Decides the folders for the facts, makes the data folder and seeds it when it has no
// database yet. A portable copy whose fallback folder cannot be made or seeded stays in its
// own folder, where the store reports what it meets.
//
// An unnamable path counts as unset when the rules have another choice. When the program's
// folder is unnamable, or an installed copy has no user data folder but an unnamable one,
// the result is fatal and names that folder; nothing is made anywhere then.
[[nodiscard]] ProgramFolders prepareFolders(const FolderFacts& facts);

// True when this process may create files in the folder (as access(2) sees it, so root
// counts as able to write where the permission bits alone would say no; on Windows by
// making a file there that the system deletes at once).
bool folderWritable(const QString& dir);

// The real desktop behind a Program: message boxes, the user's browser and mail program,
// the sound device and the primary screen.
class Desktop {
public:
    // musicModule: the music module's path; empty for the program's own.
    explicit Desktop(QString musicModule = {});

    // Application-wide settings every run needs, Qt's Polish translation among them; call once
    // the QApplication exists.
    static void prepareApplication();

    // Decides the folders (see above) and tells the user what prepareFolders() says must be
    // told. The services' folder is empty when the program cannot start; the user has then
    // been told why. With music, the main window's player loads the music module once the
    // window is shown.
    ProgramServices services(bool music = true);

private:
    toolkit::QtMessageBoxes m_messages;
    toolkit::DesktopAddressOpener m_opener{m_messages};
    QString m_musicModule;
    // The player made for the main window, which owns it and lives as long as the Program.
    music::DeferredMidiPlayer* m_player = nullptr;
};

} // namespace app
