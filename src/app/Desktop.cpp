#include "app/Desktop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QtGlobal>

#include <unistd.h>

namespace {

const QString databaseName = QStringLiteral("dane.kvx");

} // namespace

ProgramFolders programFolders(const QString& appDir, bool appDirWritable,
                              const QString& xdgDataHome, const QString& home) {
    if (appDirWritable) {
        return {appDir, appDir};
    }
    QString base;
    if (QDir::isAbsolutePath(xdgDataHome)) {
        base = xdgDataHome;
    } else if (QDir::isAbsolutePath(home)) {
        base = home + QStringLiteral("/.local/share");
    } else {
        return {appDir, appDir};
    }
    return {QDir::cleanPath(base + QStringLiteral("/korvalen")), appDir};
}

bool folderWritable(const QString& dir) {
    if (dir.isEmpty()) {
        return false;
    }
    return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
}

bool seedDataFolder(const QString& dataFolder, const QString& sampleFolder) {
    if (!QDir().mkpath(dataFolder)) {
        qWarning("korvalen: cannot create the data folder %s", qUtf8Printable(dataFolder));
        return false;
    }
    const QString target = dataFolder + QLatin1Char('/') + databaseName;
    const QFileInfo existing(target);
    if (existing.exists() || existing.isSymLink()) {
        return existing.exists();
    }
    const QString sample = sampleFolder + QLatin1Char('/') + databaseName;
    if (!QFileInfo::exists(sample)) {
        return false;
    }
    // QFile::copy writes into a temporary file beside the target and renames it, so a copy
    // that fails half-way leaves no partial database behind.
    if (!QFile::copy(sample, target)) {
        qWarning("korvalen: cannot copy the sample database to %s", qUtf8Printable(target));
        return false;
    }
    // The copy takes the installed file's permissions, which may be read-only.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ReadOwner |
                                      QFileDevice::WriteOwner);
    return true;
}

Desktop::Desktop(QString musicModule)
    : m_musicModule(std::move(musicModule)) {}

void Desktop::prepareApplication() {
    // Windows are hidden, never closed; the program ends only through Program::end.
    QApplication::setQuitOnLastWindowClosed(false);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

ProgramServices Desktop::services(bool music) {
    const QString appDir = QCoreApplication::applicationDirPath();
    const ProgramFolders folders =
        programFolders(appDir, folderWritable(appDir), qEnvironmentVariable("XDG_DATA_HOME"),
                       qEnvironmentVariable("HOME"));
    if (folders.data != appDir) {
        seedDataFolder(folders.data, appDir);
    }

    ProgramServices s;
    s.folder = folders.data;
    s.musicFolder = folders.music;
    s.messages = &m_messages;
    s.opener = &m_opener;
    s.makePlayer = [this, music]() -> std::unique_ptr<toolkit::MidiPlayer> {
        if (!music) {
            return std::make_unique<toolkit::SilentMidiPlayer>();
        }
        auto player = std::make_unique<toolkit::DeferredMidiPlayer>();
        m_player = player.get();
        return player;
    };
    const QString module = m_musicModule.isEmpty()
                               ? appDir + QLatin1Char('/') + toolkit::musicModuleFileName()
                               : m_musicModule;
    s.mainWindowShown = [this, module] {
        if (m_player) {
            m_player->makeEngine([module] { return toolkit::loadMusicModule(module); });
        }
    };
    s.screen = toolkit::primaryScreenMetrics;
    s.quit = [](int code) { QCoreApplication::exit(code); };
    return s;
}
