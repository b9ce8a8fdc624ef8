// Renders the main window on a program folder with a scaled recipe into a PNG (for the README).
#include "app/CMehloraDlg.h"
#include "app/Wiring.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "Aufruf: mehlora-screenshot <Programmordner> <Rezept> <Menge> [Bild.png]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir::setCurrent(folder);
    paths::setProgramFolder(folder);
    CMehloraDlg window(mainWindowHooks());
    window.initialise();
    window.resize(1100, 760);
    const int index = window.chooser()->findText(QString::fromLocal8Bit(argv[2]));
    if (index < 0) {
        std::fprintf(stderr, "Rezept nicht gefunden\n");
        return 1;
    }
    window.timerFired(CMehloraDlg::kSplashTimer);
    QTest::qWait(400); // the splash fades out
    // The offscreen platform hands the activation to every window it shows; give it back.
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window))
        std::fprintf(stderr, "Fenster wurde nicht aktiv; das Bild zeigt es trotzdem.\n");
    window.chooser()->setFocus();
    window.chooser()->setCurrentIndex(index);
    Q_EMIT window.chooser()->activated(index);
    window.amountEdit()->setFocus();
    QCoreApplication::processEvents();
    window.amountEdit()->setText(QString::fromLocal8Bit(argv[3]));
    const QString out = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("screenshot.png");
    QTimer::singleShot(1500, [&] {
        window.grab().save(out);
        app.quit();
    });
    return app.exec();
}
