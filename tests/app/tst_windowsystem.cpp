// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/Desktop.h"
#include "editing/ImportDialog.h"
#include "editing/NoweHaslo.h"
#include "info/Aktualizacja.h"
#include "info/Autorzy.h"
#include "info/Info.h"
#include "main_window/Zor.h"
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
        Program& p = f->program();
        Zor& zor = f->zor();
        if (which == QLatin1String("new entry")) {
            ui::mnuNowe(zor)->trigger();
            return &p.noweHaslo();
        }
        if (which == QLatin1String("import")) {
            ui::mnuZpliku(zor)->trigger();
            return &p.importDialog();
        }
        if (which == QLatin1String("authors")) {
            ui::mnuAutorzyhasel(zor)->trigger();
            return &p.autorzy();
        }
        if (which == QLatin1String("update")) {
            ui::mnuAktualizacja(zor)->trigger();
            return &p.aktualizacja();
        }
        ui::mnuInfo(zor)->trigger();
        return &p.info();
    }

private slots:
    void initTestCase() { Desktop::prepareApplication(); }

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
        Zor& zor = f->zor();
        QApplication::setActiveWindow(&zor);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&zor));

        QWidget* window = open(dialog);
        QVERIFY(window->isVisible());
        QVERIFY(!zor.isEnabled());
        QVERIFY(window->windowHandle());
        QCOMPARE(window->windowHandle()->transientParent(), zor.windowHandle());
        QTRY_COMPARE(QApplication::activeWindow(), window);

        // Asked of the window system, as a window manager does on a click.
        ActivationLog log({&zor, window});
        zor.activateWindow();
        QTRY_COMPARE(log.activated, (QStringList{zor.objectName(), window->objectName()}));
        QCOMPARE(QApplication::activeWindow(), window);
        QVERIFY(window->isVisible());
    }
};

QTEST_MAIN(TestWindowSystem)
#include "tst_windowsystem.moc"
