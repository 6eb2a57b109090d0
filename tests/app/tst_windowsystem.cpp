// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/Desktop.h"
#include "editing/ImportDialog.h"
#include "editing/NewEntryDialog.h"
#include "info/AuthorsDialog.h"
#include "info/CreditsDialog.h"
#include "info/UpdateDialog.h"
#include "main_window/MainWindow.h"
#include "support/Controls.h"
#include "support/ProgramFixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWindow>

namespace {

// The windows activated, in order, of those watched.
class ActivationLog : public QObject {
public:
    explicit ActivationLog(std::initializer_list<QWidget*> windows) {
        for (QWidget* window : windows) {
            window->installEventFilter(this);
        }
    }

    QStringList activated;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) {
            activated << watched->objectName();
        }
        return false;
    }
};

} // namespace

// What the window system is told of the program's windows: each dialog belongs to the main
// window, and the program goes by the name of its desktop file.
class TestWindowSystem : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;

    // Opens a dialog through its menu command, as the user does.
    QWidget* open(const QString& which) {
        app::Program& p = f->program();
        main_window::MainWindow& mainWindow = f->mainWindow();
        if (which == QLatin1String("new entry")) {
            ui::newEntryAction(mainWindow)->trigger();
            return &p.newEntryDialog();
        }
        if (which == QLatin1String("import")) {
            ui::importAction(mainWindow)->trigger();
            return &p.importDialog();
        }
        if (which == QLatin1String("authors")) {
            ui::authorsAction(mainWindow)->trigger();
            return &p.authorsDialog();
        }
        if (which == QLatin1String("update")) {
            ui::updateAction(mainWindow)->trigger();
            return &p.updateDialog();
        }
        ui::creditsAction(mainWindow)->trigger();
        return &p.creditsDialog();
    }

private slots:
    void initTestCase() { app::Desktop::prepareApplication(); }

    void cleanup() { f.reset(); }

    // A Wayland compositor finds the program's menu entry and icon by this name.
    void theDesktopFileNameNamesThePackagesDesktopFile() {
        const QString name = QGuiApplication::desktopFileName();
        QFile entry(QStringLiteral(PACKAGING_DIR "/") + name + QStringLiteral(".desktop"));
        QVERIFY2(!name.isEmpty() && entry.open(QIODevice::ReadOnly),
                 qPrintable(QStringLiteral("no desktop file %1").arg(entry.fileName())));
        QVERIFY(entry.readAll().split('\n').contains("Exec=korvalen"));
    }

    void eachDialogStaysOverTheMainWindowWithTheKeyboard_data() {
        QTest::addColumn<QString>("dialog");
        for (const char* name : {"new entry", "import", "authors", "update", "credits"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

    // While a dialog is open the window system keeps it over the main window, and the main
    // window, disabled, hands the keyboard on to it when it is activated (by a click on it).
    void eachDialogStaysOverTheMainWindowWithTheKeyboard() {
        QFETCH(QString, dialog);
        f = std::make_unique<ProgramFixture>(ProgramFixture::database({{"Dąb", "Drzewo."}}));
        QVERIFY(f->start());
        main_window::MainWindow& mainWindow = f->mainWindow();
        QApplication::setActiveWindow(&mainWindow);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&mainWindow));

        QWidget* window = open(dialog);
        QVERIFY(window->isVisible());
        QVERIFY(!mainWindow.isEnabled());
        QVERIFY(window->windowHandle());
        QCOMPARE(window->windowHandle()->transientParent(), mainWindow.windowHandle());
        QTRY_COMPARE(QApplication::activeWindow(), window);

        // Asked of the window system, as a window manager does on a click.
        ActivationLog log({&mainWindow, window});
        mainWindow.activateWindow();
        QTRY_COMPARE(log.activated, (QStringList{mainWindow.objectName(), window->objectName()}));
        QCOMPARE(QApplication::activeWindow(), window);
        QVERIFY(window->isVisible());
    }
};

QTEST_MAIN(TestWindowSystem)
#include "tst_windowsystem.moc"
