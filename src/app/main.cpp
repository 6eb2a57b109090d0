// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/Desktop.h"
#include "model/Messages.h"

#include <QApplication>
#include <QByteArray>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The options every Qt program takes, which QApplication and the platform plugin read from
// the command line themselves; each is written with one dash or two. value is what follows
// the option, nothing for a switch.
struct QtOption {
    const char* name;
    const char* value;
    const char* help;
};

constexpr QtOption QtOptions[] = {
    {"platform", "NAZWA[:OPCJE]", "wtyczka platformy (xcb, wayland, offscreen…)"},
    {"platformpluginpath", "FOLDER", "folder, w którym szukać wtyczek platformy"},
    {"platformtheme", "NAZWA", "motyw platformy"},
    {"plugin", "NAZWA", "dodatkowa wtyczka, np. urządzenia wejścia (można powtórzyć)"},
    {"qwindowgeometry", "GEOMETRIA", "rozmiar i miejsce pierwszego okna, np. 800x600+0+0"},
    {"qwindowicon", "PLIK", "ikona okien"},
    {"qwindowtitle", "TYTUŁ", "tytuł pierwszego okna"},
    {"reverse", nullptr, "układ okien od prawej do lewej"},
    {"session", "NAZWA", "sesja, którą przywraca menedżer sesji"},
    {"style", "NAZWA", "styl kontrolek, np. Fusion (także -style=NAZWA)"},
    {"stylesheet", "PLIK", "arkusz stylów Qt (także -stylesheet=PLIK)"},
    {"widgetcount", nullptr, "na końcu wypisuje, ile kontrolek zostało"},
    {"qmljsdebugger", "OPCJE", "debuger QML (także -qmljsdebugger=OPCJE)"},
#ifndef Q_OS_WIN
    {"display", "EKRAN", "serwer X, np. :0 (wtyczka xcb)"},
    {"geometry", "GEOMETRIA", "to samo co -qwindowgeometry (wtyczka xcb)"},
    {"title", "TYTUŁ", "to samo co -qwindowtitle (wtyczka xcb)"},
    {"icon", "PLIK", "to samo co -qwindowicon (wtyczka xcb)"},
    {"name", "NAZWA", "nazwa programu dla menedżera okien (wtyczka xcb)"},
    {"visual", "NUMER", "wizual X dla okien (wtyczka xcb)"},
    {"nograb", nullptr, "program nigdy nie przechwytuje myszy ani klawiatury (wtyczka xcb)"},
    {"dograb", nullptr, "przechwytuje je także pod debugerem (wtyczka xcb)"},
#endif
};

const char* const UsageLine = "Użycie: korvalen [--help | --version | OPCJE QT]\n";

QByteArray usage() {
    QByteArray text = QByteArray(UsageLine) +
                      "\n"
                      "Korvalen to mała polska encyklopedia: lista haseł z opisami, dopisywanie i "
                      "usuwanie\n"
                      "własnych haseł oraz wczytywanie haseł z innych plików *.kvx. Program "
                      "otwiera okno.\n"
                      "\n"
#ifdef Q_OS_WIN
                      "Baza haseł, dane.kvx, jest w kopii zainstalowanej przechowywana w folderze\n"
                      "%APPDATA%\\Korvalen, a w kopii przenośnej w folderze programu.\n"
#else
                      "Baza haseł, dane.kvx, jest w kopii zainstalowanej z pakietu przechowywana "
                      "w folderze\n"
                      "$XDG_DATA_HOME/korvalen (zwykle ~/.local/share/korvalen), a w kopii "
                      "przenośnej\n"
                      "w folderze programu. Więcej: man korvalen.\n"
#endif
                      "\n"
                      "  -h, --help  ta pomoc\n"
                      "  --version   wersja programu\n"
                      "\n"
                      "Opcje Qt, jak w każdym programie Qt (z jednym lub dwoma łącznikami):\n";
    for (const QtOption& option : QtOptions) {
        QByteArray line = QByteArray("  -") + option.name;
        if (option.value) {
            line += QByteArray(" ") + option.value;
        }
        // The descriptions start in one column; the count is of characters, not bytes.
        const qsizetype width = QString::fromUtf8(line).size();
        line += QByteArray(std::max<qsizetype>(1, 30 - width), ' ');
        text += line + option.help + '\n';
    }
    return text;
}

const char* const Version = "korvalen " KORVALEN_VERSION "\n"
                            "Copyright (c) 2026 Korvalen developers\n"
                            "Licencja MIT.\n";

void printError(const QString& text) {
    std::fprintf(stderr, "%s", text.toUtf8().constData());
}

int usageError(const QString& what) {
    printError(QStringLiteral("korvalen: %1.\n").arg(what) + QString::fromUtf8(UsageLine) +
               QStringLiteral("Program nie przyjmuje nazw plików ani opcji innych niż opcje Qt; "
                              "pomoc: korvalen --help\n"));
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
// The platform named on the command line (-platform), which comes before QT_QPA_PLATFORM.
QByteArray platformOption;

void printNoDisplay() {
    if (!platformOption.isEmpty()) {
        std::fprintf(stderr,
                     "korvalen: nie można otworzyć okna programu: nie udało się otworzyć ekranu "
                     "przez wtyczkę „%s” (opcja -platform).\n",
                     platformOption.constData());
        std::fputs("Korvalen jest programem okienkowym: uruchom go na pulpicie graficznym (X11 "
                   "albo Wayland).\n",
                   stderr);
        return;
    }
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
        // What Qt said on the way (the plugin it did not find, the display it could not
        // reach) is told first, then why the program cannot go on.
        for (const HeldMessage& message : *heldMessages) {
            std::fprintf(stderr, "%s\n", message.text.toLocal8Bit().constData());
        }
        printNoDisplay();
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages->push_back({type, QByteArray(context.category), text});
}

QString quoted(const QString& text) {
    return QStringLiteral("„") + text + QStringLiteral("”");
}

// Writes the answer to standard output and closes it: what did not reach it (a full disk, a
// closed pipe) is said on standard error and ends the run with 1, as korvalen-kvx does.
int answer(const QByteArray& text) {
    errno = 0;
    bool written =
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size());
    int error = errno;
    if (written) {
        errno = 0;
        written = std::fflush(stdout) == 0;
        error = errno;
    }
    errno = 0;
    const bool closed = std::fclose(stdout) == 0;
    if (written && closed) {
        return 0;
    }
    if (written) {
        error = errno;
    }
    QString reason;
    switch (error) {
    case EBADF:
        reason = QStringLiteral("nie jest otwarte do zapisu");
        break;
    case EPIPE:
        reason = QStringLiteral("program, który je czytał, już się zakończył");
        break;
    default:
        reason = model::reasonOf(error);
        break;
    }
    printError(QStringLiteral("korvalen: nie można pisać na standardowe wyjście (%1), więc to, "
                              "co zostało na nie wypisane, jest niepełne.\n")
                   .arg(reason));
    return 1;
}

const QtOption* qtOptionNamed(const QString& name) {
    for (const QtOption& option : QtOptions) {
        if (name == QLatin1String(option.name)) {
            return &option;
        }
    }
    return nullptr;
}

// An option's name as the parser reports it: without its dashes and its "=value".
QString nameOf(const QString& argument) {
    return argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1).section(u'=', 0, 0);
}

bool isOption(const QString& argument) {
    return argument.startsWith(u'-') && argument != QLatin1String("-");
}

// The first option on the command line with that name, as it was written (without a value).
QString writtenOption(const QStringList& arguments, const QString& name) {
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--")) {
            break;
        }
        if (isOption(argument) && nameOf(argument) == name) {
            return argument.section(u'=', 0, 0);
        }
    }
    return QLatin1Char('-') + name;
}

// Why the parser refused the command line, in Polish: an unknown option, an option's missing
// value (which can only be at the end, as the next argument is always taken as the value) or
// a value given to a switch.
QString refusalOf(const QCommandLineParser& parser, const QStringList& arguments) {
    if (!parser.unknownOptionNames().isEmpty()) {
        return QStringLiteral("nieznana opcja %1")
            .arg(quoted(writtenOption(arguments, parser.unknownOptionNames().constFirst())));
    }
    const QString& last = arguments.constLast();
    if (isOption(last) && !last.contains(u'=')) {
        if (const QtOption* option = qtOptionNamed(nameOf(last)); option && option->value) {
            return QStringLiteral("brak wartości po opcji %1").arg(quoted(last));
        }
    }
    for (const QString& argument : arguments) {
        if (isOption(argument) && argument.contains(u'=')) {
            const QtOption* option = qtOptionNamed(nameOf(argument));
            if (!option || !option->value) {
                return QStringLiteral("opcja %1 nie przyjmuje wartości")
                    .arg(quoted(argument.section(u'=', 0, 0)));
            }
        }
    }
    return QStringLiteral("błędne wywołanie");
}

} // namespace

int main(int argc, char** argv) {
    // The command line is read, and answered or refused, before the application object exists,
    // so that --help, --version and a wrong call need no display.
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);
    for (const QtOption& option : QtOptions) {
        parser.addOption(option.value ? QCommandLineOption(QString::fromLatin1(option.name), {},
                                                           QStringLiteral("x"))
                                      : QCommandLineOption(QString::fromLatin1(option.name)));
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (!parser.parse(arguments)) {
        return usageError(refusalOf(parser, arguments.mid(1)));
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(QStringLiteral("nieoczekiwany argument %1")
                              .arg(quoted(parser.positionalArguments().constFirst())));
    }
    if (parser.isSet(help)) {
        return answer(usage());
    }
    if (parser.isSet(version)) {
        return answer(Version);
    }

    // Qt gets its options as it reads them itself (one dash, the value apart), whichever way
    // they were written; a session manager's -session is among them.
    std::vector<QByteArray> qtArguments{QByteArray(argv[0])};
    for (const QtOption& option : QtOptions) {
        const QString name = QString::fromLatin1(option.name);
        if (!option.value) {
            if (parser.isSet(name)) {
                qtArguments.push_back(QByteArray("-") + option.name);
            }
            continue;
        }
        for (const QString& value : parser.values(name)) {
            qtArguments.push_back(QByteArray("-") + option.name);
            qtArguments.push_back(value.toLocal8Bit());
        }
    }
    std::vector<char*> qtArgv;
    for (QByteArray& argument : qtArguments) {
        qtArgv.push_back(argument.data());
    }
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtArguments.size());

    if (const QStringList platforms = parser.values(QStringLiteral("platform"));
        !platforms.isEmpty()) {
        platformOption = platforms.constLast().toLocal8Bit();
    }
    std::vector<HeldMessage> held;
    heldMessages = &held;
    previousHandler = qInstallMessageHandler(whileOpeningTheDisplay);
    QApplication application(qtArgc, qtArgv.data());
    qInstallMessageHandler(previousHandler);
    heldMessages = nullptr;
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    app::Desktop::prepareApplication();
    app::Desktop desktop;
    app::Program program(desktop.services());
    if (program.model().folder().isEmpty()) {
        return 1; // no folder for the database; the user has been told why
    }
    program.start();
    if (program.ended()) {
        return program.exitCode();
    }
    return QApplication::exec();
}
