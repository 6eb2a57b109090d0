// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// korvalen-kvx: reads, writes and checks Korvalen database files (*.kvx) for people who
// prepare databases and update files.
#include "tools/kvx/KvxCommands.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const char* const Usage =
    "Użycie:\n"
    "  korvalen-kvx decode PLIK.kvx            wypisuje plik bazy jako zwykły tekst (UTF-8)\n"
    "  korvalen-kvx encode TEKST.txt PLIK.kvx  zapisuje tekst (UTF-8) jako plik bazy\n"
    "  korvalen-kvx check PLIK.kvx             liczy hasła i autorów, wypisuje problemy\n"
    "  korvalen-kvx --help                     ta pomoc (także -h)\n"
    "  korvalen-kvx --version                  wersja programu\n"
    "\n"
    "Zamiast pliku do odczytu można podać „-”: polecenie czyta wtedy standardowe wejście,\n"
    "na przykład potok. „-” w miejscu PLIK.kvx polecenia encode wypisuje bazę na\n"
    "standardowe wyjście. Po „--” żaden argument nie jest już opcją:\n"
    "  korvalen-kvx decode -- -plik.kvx\n"
    "  korvalen-kvx decode dane.kvx | korvalen-kvx encode - nowe.kvx\n"
    "\n"
    "Tekst ma układ pliku rekordów: najpierw autorzy (imię i nazwisko, pusty wiersz),\n"
    "potem hasła (hasło, opis, pusty wiersz).\n"
    "\n"
    "encode zastępuje istniejący plik tak jak zapis w programie Korvalen: dopiero wtedy,\n"
    "gdy nowy jest cały na dysku, z tym samym właścicielem i uprawnieniami, a dowiązanie\n"
    "zostaje dowiązaniem. Nie zastępuje urządzenia, kolejki FIFO ani folderu.\n"
    "\n"
    "Kody wyjścia:\n"
    "  0  gotowe (check: plik bez problemów)\n"
    "  1  problem z plikiem: nie można go odczytać ani zapisać, ma błędy (check wypisuje\n"
    "     je wszystkie) albo nie wszystko dotarło na standardowe wyjście\n"
    "  2  błędne wywołanie: nieznane polecenie albo opcja, zła liczba argumentów\n";

const char* const Version = "korvalen-kvx " KORVALEN_VERSION "\n"
                            "Copyright (c) 2026 Korvalen developers\n"
                            "Licencja MIT.\n";

int usageError(const QString& why) {
    std::fprintf(stderr, "korvalen-kvx: %s\n\n%s", why.toUtf8().constData(), Usage);
    return 2;
}

// Ends the run: standard output is flushed and closed, and a failure there fails the run.
int finish(int status) {
    return kvx::closeStandardOutput() ? status : 1;
}

#ifndef Q_OS_WIN
// A standard stream that the caller closed (korvalen-kvx decode dane.kvx >&-) gets a stand-in
// that refuses what the stream is for: writing to a closed standard output fails as it should,
// and no file the command opens takes the stream's number.
void standInForClosedStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int standIn = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
            if (standIn >= 0 && standIn != fd) {
                ::dup2(standIn, fd);
                ::close(standIn);
            }
        }
    }
}
#endif

struct Argument {
    QString text;
    kvx::FileName name;
};

QList<Argument> argumentsOf(const QCoreApplication& app, int argc, char** argv) {
    QList<Argument> arguments;
#ifdef Q_OS_WIN
    // The command line's own UTF-16 text, which argv would have in the ANSI code page.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    const QStringList texts = app.arguments().mid(1);
    for (const QString& text : texts) {
        arguments.append({text, kvx::fileNameOf(text)});
    }
#else
    // The bytes as given, which the arguments' QString would not keep where they are not UTF-8.
    Q_UNUSED(app);
    for (int i = 1; i < argc; ++i) {
        const kvx::FileName name = kvx::fileNameOf(QByteArray(argv[i]));
        arguments.append({name.text, name});
    }
#endif
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    // The same bytes as on Linux: UTF-8 with LF line ends, also when redirected to a file, and a
    // database read from or written to a pipe byte for byte; a console shows them as UTF-8.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
#else
    standInForClosedStreams();
#endif
    QCoreApplication app(argc, argv);
    QList<Argument> operands;
    bool optionsEnded = false;
    for (const Argument& argument : argumentsOf(app, argc, argv)) {
        const QString& text = argument.text;
        if (optionsEnded || text == QLatin1String("-") || !text.startsWith(QLatin1Char('-'))) {
            operands.append(argument);
        } else if (text == QLatin1String("--")) {
            optionsEnded = true;
        } else if (text == QLatin1String("--help") || text == QLatin1String("-h")) {
            return finish(kvx::writeOut(Usage) ? 0 : 1);
        } else if (text == QLatin1String("--version")) {
            return finish(kvx::writeOut(Version) ? 0 : 1);
        } else {
            return usageError(QStringLiteral("nieznana opcja „%1”.").arg(text));
        }
    }
    if (operands.isEmpty()) {
        return usageError(QStringLiteral("brak polecenia."));
    }
    const QString command = operands.takeFirst().text;
    const auto files = [&](qsizetype count) { return operands.size() == count; };
    if (command == QLatin1String("decode") && files(1)) {
        return finish(kvx::decode(operands[0].name));
    }
    if (command == QLatin1String("encode") && files(2)) {
        return finish(kvx::encode(operands[0].name, operands[1].name));
    }
    if (command == QLatin1String("check") && files(1)) {
        return finish(kvx::check(operands[0].name));
    }
    if (command == QLatin1String("decode") || command == QLatin1String("encode") ||
        command == QLatin1String("check")) {
        return usageError(QStringLiteral("zła liczba argumentów."));
    }
    return usageError(QStringLiteral("nieznane polecenie „%1”.").arg(command));
}
