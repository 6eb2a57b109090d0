#include "app/Desktop.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Desktop::prepareApplication();
    Desktop desktop;
    Program program(desktop.services());
    program.start();
    if (program.ended()) {
        return program.exitCode();
    }
    return QApplication::exec();
}
