#include "app/CMehloraApp.h"

#include "app/CMehloraDlg.h"
#include "app/ExampleOffer.h"
#include "app/QtTranslations.h"
#include "app/WidgetPrompter.h"
#include "app/Wiring.h"
#include "controls/IconSet.h"
#include "monitoring/SensorService.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QIcon>

int CMehloraApp::run(int argc, char** argv) {
    // The sensor service runs where there is no display: decided before any GUI object exists.
    if (argc > 1 && qstrcmp(argv[1], monitoring::kServiceOption) == 0)
        return monitoring::runSensorService(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mehlora"));
    QApplication::setOrganizationName(QStringLiteral("Tavrel"));
    // The process ends with the main window, not with the last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(IconSet::programIcon());
    installGermanQtTranslations(app);
    WidgetPrompter prompter;
    Prompter::install(&prompter);
    // A file named on the command line is meant from the folder the program was started in.
    const QStringList arguments = paths::absoluteArguments(QApplication::arguments());
    // Data files are opened by bare name: the data folder is the working folder.
    paths::enterProgramFolder();
    if (!paths::isPortable())
        exampleoffer::offerExamples(paths::programFolder(), paths::folderOf(paths::executableFile()));

    if (arguments.size() > 1 && !copyRecipeFromCommandLine(arguments.at(1)))
        return 0;

    CMehloraDlg window(mainWindowHooks());
    window.initialise();
    if (window.ended())
        return 0;
    window.exec();
    return 0;
}
