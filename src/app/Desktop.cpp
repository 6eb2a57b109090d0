#include "app/Desktop.h"

#include "toolkit/FluidMidiPlayer.h"

#include <QApplication>
#include <QFont>

void Desktop::prepareApplication() {
    // Windows are hidden, never closed; the program ends only through Program::end.
    QApplication::setQuitOnLastWindowClosed(false);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

ProgramServices Desktop::services(bool music) {
    ProgramServices s;
    s.folder = QCoreApplication::applicationDirPath();
    s.messages = &m_messages;
    s.opener = &m_opener;
    s.makePlayer = [music]() -> std::unique_ptr<toolkit::MidiPlayer> {
        if (music) {
            return std::make_unique<toolkit::FluidMidiPlayer>();
        }
        return std::make_unique<toolkit::SilentMidiPlayer>();
    };
    s.screen = toolkit::primaryScreenMetrics;
    s.quit = [](int code) { QCoreApplication::exit(code); };
    return s;
}
