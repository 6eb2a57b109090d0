// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/Desktop.h"

#include "store/Seeding.h"

#ifdef Q_OS_WIN
#include "music/MciMidiPlayer.h"
#endif

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace app {

namespace {

const QString databaseName = QStringLiteral("dane.kvx");
const QString messageTitle = QStringLiteral("Korvalen");

bool holdsDatabase(const QString& folder) {
    const QFileInfo database(folder + QLatin1Char('/') + databaseName);
    return database.exists() || database.isSymLink();
}

QString movedNotice(const QString& appDir, const QString& fallback) {
    return QStringLiteral(
               "Folderu programu %1 nie można zapisywać, dlatego baza haseł jest teraz "
               "przechowywana w folderze:\n%2\n\n"
               "Tam zapisują się wszystkie zmiany i tam należy kłaść pliki *.kvx do "
               "wczytania. Program uruchomiony z tego miejsca zawsze korzysta z tej bazy, "
               "także wtedy, gdy folder programu znów będzie można zapisywać.")
        .arg(appDir, fallback);
}

QString notSeededNotice(const QString& dataFolder) {
    return QStringLiteral("Nie udało się utworzyć folderu %1 ani umieścić w nim przykładowej "
                          "bazy haseł. Program uruchomi się z pustą bazą, a zmian nie da się "
                          "zapisać, dopóki ten folder nie będzie dostępny.")
        .arg(dataFolder);
}

// A folder whose path pathNameable() refuses, with what the user can do about it.
QString unnamableNotice(const QString& folder, const QString& remedy) {
    return QStringLiteral("Program Korvalen nie może pracować w folderze „%1”: jego ścieżka "
                          "zawiera znaki, które nie są zapisane w kodowaniu UTF-8 (tu pokazane "
                          "jako „\uFFFD”), więc nie da się w nim odczytać ani zapisać bazy "
                          "haseł. %2")
        .arg(folder, remedy);
}

QString unnamableAppDirNotice(const QString& appDir) {
    return unnamableNotice(appDir,
                           QStringLiteral("Zmień nazwę folderu z tymi znakami (albo przenieś "
                                          "program do folderu o innej nazwie) i uruchom "
                                          "program ponownie."));
}

const QString unknownAppDirNotice =
    QStringLiteral("Nie można ustalić folderu, w którym leży program Korvalen: system nie podał "
                   "jego ścieżki, najczęściej dlatego, że jest dłuższa, niż system pozwala. "
                   "Przenieś program do folderu o krótszej ścieżce i uruchom go ponownie.");

QString unnamableUserDataNotice(const QString& userData) {
    return unnamableNotice(userData,
                           QStringLiteral("Zmień nazwę folderu z tymi znakami (albo wskaż "
                                          "w zmiennej XDG_DATA_HOME inny folder, o nazwie "
                                          "zapisanej w UTF-8) i uruchom program ponownie."));
}

#ifdef Q_OS_WIN
const QString noUserFolderNotice =
    QStringLiteral("Nie można ustalić folderu na bazę haseł użytkownika: zmienna APPDATA nie "
                   "jest ustawiona. Ustaw ją (zwykle C:\\Users\\<nazwa>\\AppData\\Roaming) "
                   "i uruchom program ponownie.");
#else
const QString noUserFolderNotice =
    QStringLiteral("Nie można ustalić folderu na bazę haseł użytkownika: zmienne HOME i "
                   "XDG_DATA_HOME nie są ustawione, a konto nie ma katalogu domowego. Ustaw "
                   "zmienną HOME i uruchom program ponownie.");
#endif

// A folder name made of the characters every file system takes.
QString plainName(const QString& name) {
    QString plain;
    for (const QChar c : name.left(40)) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                          c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        plain += keep ? c : QLatin1Char('_');
    }
    if (plain.isEmpty() || plain.startsWith(QLatin1Char('.'))) {
        plain.prepend(QStringLiteral("korvalen"));
    }
    return plain;
}

#ifndef Q_OS_WIN
// The target of a symbolic link as the system gives it; empty when it cannot be read.
QByteArray linkTarget(const char* link) {
    QByteArray target(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink(link, target.data(), size_t(target.size()));
        if (length < 0) {
            return {};
        }
        if (length < target.size()) {
            target.truncate(length);
            return target;
        }
        target.resize(target.size() * 2);
    }
}
#endif

} // namespace

QString installedDataPath() {
    return QStringLiteral(KORVALEN_INSTALLED_DATA_PATH);
}

QString userDataFolder(const QString& xdgDataHome, const QString& home,
                       const QString& accountHome) {
    QString base;
    if (QDir::isAbsolutePath(xdgDataHome)) {
        base = xdgDataHome;
    } else if (QDir::isAbsolutePath(home)) {
        base = home + QStringLiteral("/.local/share");
    } else if (QDir::isAbsolutePath(accountHome)) {
        base = accountHome + QStringLiteral("/.local/share");
    } else {
        return {};
    }
    return QDir::cleanPath(base + QStringLiteral("/korvalen"));
}

QString roamingDataFolder(const QString& appData) {
    const QString base = QDir::fromNativeSeparators(appData);
    if (!QDir::isAbsolutePath(base)) {
        return {};
    }
    return QDir::cleanPath(base + QStringLiteral("/Korvalen"));
}

QString portableFallbackFolder(const QString& userData, const QString& appDir) {
    const QString path = QDir::cleanPath(appDir);
    const QByteArray hash =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(8);
    return userData + QStringLiteral("/przenosne/") + plainName(QFileInfo(path).fileName()) +
           QLatin1Char('-') + QString::fromLatin1(hash);
}

bool pathNameable(const QByteArray& path) {
    return QFile::encodeName(QFile::decodeName(path)) == path;
}

FolderFacts programFacts() {
    FolderFacts facts;
    facts.appDir = QCoreApplication::applicationDirPath();
#ifndef Q_OS_WIN
    // Qt names the program's folder only when the binary's whole path is UTF-8, and gives
    // an empty name otherwise; the system's own name of the binary tells which part is not.
    const QByteArray binary = linkTarget("/proc/self/exe");
    if (const qsizetype slash = binary.lastIndexOf('/'); slash >= 0) {
        const QByteArray folder = slash == 0 ? QByteArray("/") : binary.left(slash);
        if (!pathNameable(folder)) {
            facts.appDir = QFile::decodeName(folder);
            facts.unnamable.appDir = true;
        } else if (facts.appDir.isEmpty()) {
            facts.appDir = QFile::decodeName(folder); // only the binary's own name is not
        }
    }
#endif
    facts.appDirWritable = !facts.unnamable.appDir && folderWritable(facts.appDir);
#ifdef Q_OS_WIN
    facts.appData = qEnvironmentVariable("APPDATA");
#else
    facts.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    facts.unnamable.xdgDataHome = !pathNameable(qgetenv("XDG_DATA_HOME"));
    facts.home = qEnvironmentVariable("HOME");
    facts.unnamable.home = !pathNameable(qgetenv("HOME"));
    if (const passwd* account = ::getpwuid(::geteuid()); account && account->pw_dir) {
        facts.accountHome = QFile::decodeName(account->pw_dir);
        facts.unnamable.accountHome = !pathNameable(account->pw_dir);
    }
#endif
    return facts;
}

ProgramFolders prepareFolders(const FolderFacts& facts) {
    const QString appDir = QDir::cleanPath(facts.appDir);
    // Not even the marker can be looked for there.
    if (facts.unnamable.appDir) {
        return {{}, {}, unnamableAppDirNotice(appDir), true};
    }
    // The system names no folder of a program whose path is longer than it takes (4096
    // bytes on Linux): there is then no folder to look for the database in.
    if (appDir.isEmpty()) {
        return {{}, {}, unknownAppDirNotice, true};
    }
#ifdef Q_OS_WIN
    const QString userData = roamingDataFolder(facts.appData);
    const QString unnamableUserData;
#else
    const UnnamablePaths& unnamable = facts.unnamable;
    const QString userData = userDataFolder(unnamable.xdgDataHome ? QString() : facts.xdgDataHome,
                                            unnamable.home ? QString() : facts.home,
                                            unnamable.accountHome ? QString() : facts.accountHome);
    // The folder the rules would choose were the unnamable paths usable.
    const QString unnamableUserData =
        userData.isEmpty() ? userDataFolder(facts.xdgDataHome, facts.home, facts.accountHome)
                           : QString();
#endif

    const QString installed = QDir::cleanPath(appDir + QLatin1Char('/') + installedDataPath());
    if (QFileInfo(installed + QLatin1Char('/') + InstalledMarkerName).isFile()) {
        if (userData.isEmpty()) {
            return {{},
                    installed,
                    unnamableUserData.isEmpty() ? noUserFolderNotice
                                                : unnamableUserDataNotice(unnamableUserData),
                    true};
        }
        const bool seeded = store::seedDatabase(userData, installed) != store::Seeding::Failed;
        return {userData, installed, seeded ? QString() : notSeededNotice(userData), false};
    }

    if (!userData.isEmpty()) {
        const QString fallback = portableFallbackFolder(userData, appDir);
        if (holdsDatabase(fallback)) {
            return {fallback, appDir, {}, false};
        }
        if (!facts.appDirWritable && holdsDatabase(appDir)) {
            if (store::seedDatabase(fallback, appDir) == store::Seeding::Copied) {
                return {fallback, appDir, movedNotice(appDir, fallback), false};
            }
            QDir().rmdir(fallback); // only when the failed attempt left it empty
        }
    }
    return {appDir, appDir, {}, false};
}

bool folderWritable(const QString& dir) {
    if (dir.isEmpty()) {
        return false;
    }
#ifdef Q_OS_WIN
    // The permission bits say little on Windows (a folder's read-only flag means nothing,
    // Program Files is closed by its access list), so a file is made there and the system
    // deletes it again when it is closed, also should the program die in between.
    const QString probe = QDir::toNativeSeparators(QDir::cleanPath(dir)) +
                          QStringLiteral("\\.korvalen-probe-%1").arg(GetCurrentProcessId());
    const HANDLE file = CreateFileW(
        reinterpret_cast<const wchar_t*>(probe.utf16()), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
#else
    return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
#endif
}

Desktop::Desktop(QString musicModule)
    : m_musicModule(std::move(musicModule)) {}

void Desktop::prepareApplication() {
#ifdef Q_OS_WIN
    // While a copy runs, the installer and the uninstaller find this mutex and refuse to
    // replace or remove the program's files. It goes when the process ends; in the global
    // namespace, so that a copy in another user's session counts too.
    CreateMutexW(nullptr, FALSE, L"Global\\" KORVALEN_APP_ID);
#endif
    // Windows are hidden, never closed; the program ends only through Program::end.
    QApplication::setQuitOnLastWindowClosed(false);
    // The dialogs and the splash have no caption, and the window system must not name them
    // either. Without a display name Qt puts the program's file name in place of a missing
    // title; an empty one is added to the titles instead, which leaves every title as it is.
    // (A title of "" rather than none would bring the file name back.)
    QGuiApplication::setApplicationDisplayName(QStringLiteral(""));
    // The name of the desktop file (without ".desktop"), which a Wayland compositor takes as
    // the windows' app id to find the program's menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(KORVALEN_APP_ID));
#ifndef Q_OS_WIN
    // Windows has the look's font itself; Linux gets one of the same metrics.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
#endif
    // Qt's own texts (the fields' context menus, what screen readers hear of the controls'
    // actions) in Polish, from the system's Qt translations, or on Windows from the folder
    // "translations" beside the program, where its download brings them along with Qt;
    // without them they stay English.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString name = QStringLiteral("qtbase_pl");
    if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        translator->load(name, QCoreApplication::applicationDirPath() +
                                   QStringLiteral("/translations"))) {
        QCoreApplication::installTranslator(translator);
    } else {
        qWarning("korvalen: Qt's Polish translation (qtbase_pl.qm) is missing");
        delete translator;
    }
}

namespace {

// An installed copy keeps the user's settings in the user's configuration folder
// (~/.config/korvalen, on Windows %APPDATA%\korvalen); a portable one beside its database.
QString settingsFile(const FolderFacts& facts, const ProgramFolders& folders) {
    const QString installed =
        QDir::cleanPath(facts.appDir + QLatin1Char('/') + installedDataPath());
    if (QFileInfo(installed + QLatin1Char('/') + InstalledMarkerName).isFile()) {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korvalen"),
                         QStringLiteral("korvalen"))
            .fileName();
    }
    return folders.data.isEmpty() ? QString() : folders.data + QStringLiteral("/korvalen.ini");
}

} // namespace

ProgramServices Desktop::services(bool music) {
    const FolderFacts facts = programFacts();
    const ProgramFolders folders = prepareFolders(facts);
    if (folders.fatal) {
        m_messages.refuse(nullptr, messageTitle, folders.notice);
    } else if (!folders.notice.isEmpty()) {
        m_messages.tell(nullptr, messageTitle, folders.notice);
    }

    ProgramServices s;
    s.folder = folders.data;
    s.musicFolder = folders.music;
    s.dictionaryFolders = model::WordForms::standardFolders(facts.appDir);
    s.settingsFile = settingsFile(facts, folders);
    s.messages = &m_messages;
    s.opener = &m_opener;
    s.makePlayer = [this, music]() -> std::unique_ptr<music::MidiPlayer> {
        if (!music) {
            return std::make_unique<music::SilentMidiPlayer>();
        }
#ifdef Q_OS_WIN
        return std::make_unique<music::MciMidiPlayer>();
#else
        // FluidSynth comes in a module of its own, loaded once the main window is shown.
        auto player = std::make_unique<music::DeferredMidiPlayer>();
        m_player = player.get();
        return player;
#endif
    };
    // The module lies beside a portable program; an installed one has it in its library
    // folder.
    QString module = m_musicModule;
    if (module.isEmpty()) {
        const QString& appDir = facts.appDir;
        module = appDir + QLatin1Char('/') + music::musicModuleFileName();
        if (!QFileInfo::exists(module)) {
            module =
                QDir::cleanPath(appDir + QStringLiteral("/" KORVALEN_INSTALLED_MODULE_PATH "/") +
                                music::musicModuleFileName());
        }
    }
    s.mainWindowShown = [this, module] {
        if (m_player) {
            m_player->makeEngine([module] { return music::loadMusicModule(module); });
        }
    };
    s.screen = toolkit::primaryScreenMetrics;
    s.quit = [](int code) { QCoreApplication::exit(code); };
    return s;
}

} // namespace app
