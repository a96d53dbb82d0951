#include "app/FRMMAINMENU.h"
#include "app/ProductInfo.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/UiServices.h"
#include <QCloseEvent>
#include <QMdiArea>

namespace vorn {

FRMMAINMENU::FRMMAINMENU(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FRMMAINMENU"));
    setWindowTitle(caption());
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdi);
    resize(1024, 720);
    ui::setMainWindow(this);
    ui::forms().setMdiArea(m_mdi);
}

FRMMAINMENU::~FRMMAINMENU()
{
    if (ui::forms().mdiArea() == m_mdi)
        ui::forms().setMdiArea(nullptr);
}

QString FRMMAINMENU::caption()
{
    return QStringLiteral("VORN- ") + productFullName();
}

void FRMMAINMENU::closeEvent(QCloseEvent *event)
{
    ui::forms().unloadAll();
    event->accept();
}

} // namespace vorn
