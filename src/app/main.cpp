// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/Desktop.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// Opening the display. Qt ends a program it cannot open a display for with an English
// sentence about reinstalling it and an abort; the user is told in Polish which display could
// not be opened instead, and the program ends with status 1. What Qt says while it opens the
// display is held back until it is known whether the display opened, and then passed on.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage>* heldMessages = nullptr;

void printNoDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    std::fputs("korvalen: nie można otworzyć okna programu: ", stderr);
    if (!platform.isEmpty()) {
        std::fprintf(stderr,
                     "nie udało się otworzyć ekranu przez wtyczkę „%s” (zmienna "
                     "QT_QPA_PLATFORM).\n",
                     platform.constData());
    } else if (x11.isEmpty() && wayland.isEmpty()) {
        std::fputs("brak ekranu, bo zmienne DISPLAY i WAYLAND_DISPLAY nie są ustawione.\n", stderr);
    } else {
        if (!x11.isEmpty()) {
            std::fprintf(stderr, "nie można połączyć się z ekranem X „%s” (zmienna DISPLAY)",
                         x11.constData());
        }
        if (!wayland.isEmpty()) {
            std::fprintf(stderr,
                         "%snie można połączyć się z ekranem Wayland „%s” (zmienna "
                         "WAYLAND_DISPLAY)",
                         x11.isEmpty() ? "" : " ani ", wayland.constData());
        }
        std::fputs(".\n", stderr);
    }
    std::fputs("Korvalen jest programem okienkowym: uruchom go na pulpicie graficznym (X11 albo "
               "Wayland).\n",
               stderr);
}

void whileOpeningTheDisplay(QtMsgType type, const QMessageLogContext& context,
                            const QString& text) {
    if (type == QtFatalMsg) {
        printNoDisplay();
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages->push_back({type, QByteArray(context.category), text});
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

    std::vector<HeldMessage> held;
    heldMessages = &held;
    previousHandler = qInstallMessageHandler(whileOpeningTheDisplay);
    QApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    heldMessages = nullptr;
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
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
