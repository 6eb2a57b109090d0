// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// korvalen-kvx: reads, writes and checks Korvalen database files (*.kvx) for people who
// prepare databases and update files.
#include "KvxCommands.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

const char* const Usage =
    "Użycie:\n"
    "  korvalen-kvx decode PLIK.kvx            wypisuje plik bazy jako zwykły tekst (UTF-8)\n"
    "  korvalen-kvx encode TEKST.txt PLIK.kvx  zapisuje tekst (UTF-8) jako plik bazy\n"
    "  korvalen-kvx check PLIK.kvx             liczy hasła i autorów, wypisuje problemy\n"
    "  korvalen-kvx --help                     ta pomoc\n"
    "  korvalen-kvx --version                  wersja programu\n"
    "\n"
    "Tekst ma układ pliku rekordów: najpierw autorzy (imię i nazwisko, pusty wiersz),\n"
    "potem hasła (hasło, opis, pusty wiersz).\n"
    "Kody wyjścia: 0 gotowe, 1 problem z plikiem, 2 błędne wywołanie.\n";

const char* const Version = "korvalen-kvx " KORVALEN_VERSION "\n"
                            "Copyright (c) 2026 Korvalen developers\n"
                            "Licencja MIT.\n";

int usageError(const char* why) {
    std::fprintf(stderr, "korvalen-kvx: %s\n\n%s", why, Usage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    // The same bytes as on Linux: UTF-8 with LF line ends, also when redirected to a file;
    // a console shows them as UTF-8.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
#endif
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        return usageError("brak polecenia.");
    }
    const QString& command = args.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        std::fputs(Version, stdout);
        return 0;
    }
    if (command == QLatin1String("decode") && args.size() == 2) {
        return kvx::decode(args[1]);
    }
    if (command == QLatin1String("encode") && args.size() == 3) {
        return kvx::encode(args[1], args[2]);
    }
    if (command == QLatin1String("check") && args.size() == 2) {
        return kvx::check(args[1]);
    }
    if (command == QLatin1String("decode") || command == QLatin1String("encode") ||
        command == QLatin1String("check")) {
        return usageError("zła liczba argumentów.");
    }
    return usageError("nieznane polecenie.");
}
