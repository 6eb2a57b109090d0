// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/Desktop.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

const char* const Usage =
    "Użycie: korvalen [--help | --version]\n"
    "\n"
    "Korvalen to mała polska encyklopedia: lista haseł z opisami, dopisywanie i usuwanie\n"
    "własnych haseł oraz wczytywanie haseł z innych plików *.kvx. Program otwiera okno.\n"
    "\n"
#ifdef Q_OS_WIN
    "Baza haseł, dane.kvx, jest w kopii zainstalowanej przechowywana w folderze\n"
    "%APPDATA%\\Korvalen, a w kopii przenośnej w folderze programu.\n"
#else
    "Baza haseł, dane.kvx, jest w kopii zainstalowanej z pakietu przechowywana w folderze\n"
    "$XDG_DATA_HOME/korvalen (zwykle ~/.local/share/korvalen), a w kopii przenośnej\n"
    "w folderze programu. Więcej: man korvalen.\n"
#endif
    "\n"
    "  --help     ta pomoc\n"
    "  --version  wersja programu\n";

const char* const Version = "korvalen " KORVALEN_VERSION "\n"
                            "Copyright (c) 2026 Korvalen developers\n"
                            "Licencja MIT.\n";

int usageError(const char* what, const char* argument) {
    std::fprintf(stderr,
                 "korvalen: %s „%s”.\n"
                 "Użycie: korvalen [--help | --version]\n"
                 "Program nie przyjmuje nazw plików ani innych opcji; pomoc: korvalen --help\n",
                 what, argument);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Answered, or refused, before the application object exists, so they need no display.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::printf("%s", Usage);
            return 0;
        }
        if (std::strcmp(argument, "--version") == 0) {
            std::printf("%s", Version);
            return 0;
        }
        // A session manager restoring the desktop starts the program again as Qt told it to,
        // with Qt's own option and the session's name; Qt takes both.
        if (std::strcmp(argument, "-session") == 0 || std::strcmp(argument, "--session") == 0) {
            if (++i == argc) {
                return usageError("brak nazwy sesji po opcji", argument);
            }
            continue;
        }
        return usageError(argument[0] == '-' && argument[1] != '\0' ? "nieznana opcja"
                                                                    : "nieoczekiwany argument",
                          argument);
    }

    QApplication app(argc, argv);
    Desktop::prepareApplication();
    Desktop desktop;
    Program program(desktop.services());
    if (program.model().folder().isEmpty()) {
        return 1; // no folder for the database; the user has been told why
    }
    program.start();
    if (program.ended()) {
        return program.exitCode();
    }
    return QApplication::exec();
}
