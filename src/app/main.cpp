// The program's entry: the application object and the main window.
#include "app/FRMMAINMENU.h"
#include "app/ProductInfo.h"
#include "platform/ui/UiServices.h"
#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(vorn::productShortName());
    vorn::ui::setApplicationTitle(vorn::productShortName());
    vorn::FRMMAINMENU mainWindow;
    mainWindow.show();
    return app.exec();
}
