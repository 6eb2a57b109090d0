#pragma once

#include "app/Program.h"
#include "toolkit/AddressOpener.h"
#include "toolkit/MessageBoxes.h"

// The real desktop behind a Program: message boxes, the user's browser and mail program,
// the sound device and the primary screen.
class Desktop {
public:
    // Application-wide settings every run needs; call once the QApplication exists.
    static void prepareApplication();

    ProgramServices services(bool music = true);

private:
    toolkit::QtMessageBoxes m_messages;
    toolkit::DesktopAddressOpener m_opener;
};
