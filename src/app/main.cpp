#include "app/Program.h"
#include "toolkit/AddressOpener.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/MidiPlayer.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Windows are hidden, never closed; the program ends only through Program::end.
    QApplication::setQuitOnLastWindowClosed(false);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});

    toolkit::QtMessageBoxes messages;
    toolkit::DesktopAddressOpener opener;
    Program program({QCoreApplication::applicationDirPath(), &messages, &opener,
                     [] { return std::make_unique<toolkit::SilentMidiPlayer>(); },
                     toolkit::primaryScreenMetrics,
                     [](int code) { QCoreApplication::exit(code); }});
    program.start();
    if (program.ended()) {
        return program.exitCode();
    }
    return QApplication::exec();
}
