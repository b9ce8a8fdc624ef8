#include "app/WidgetPrompter.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mehlora"));
    QApplication::setOrganizationName(QStringLiteral("Tavrel"));
    WidgetPrompter prompter;
    Prompter::install(&prompter);
    QLabel window(QStringLiteral("Mehlora"));
    window.show();
    return app.exec();
}
