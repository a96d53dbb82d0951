// The program's entry: the application object and the splash, which leads to the main window.
#include "app/FRMMAINMENU.h"
#include "app/ProductInfo.h"
#include "app/ShellForms.h"
#include "platform/ui/QtServices.h"
#include "platform/ui/UiServices.h"
#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(vorn::productShortName());
    vorn::ui::installQtServices();
    vorn::ui::setApplicationTitle(vorn::productShortName());
    vorn::startProgram();
    const int rc = app.exec();
    // File > Exit ends without the unload handlers; the window goes with the program.
    delete vorn::FRMMAINMENU::instance();
    return rc;
}
