// frmSplash: the start-up window; after 2.5 seconds it shows the main window and closes; a click on it ends the program.
#pragma once
#include "platform/ui/VbTimer.h"
#include <QFrame>
#include <QWidget>
#include <functional>

class QLabel;

namespace vorn {

class frmSplash : public QWidget
{
    Q_OBJECT
public:
    // showMainWindow runs when the timer fires, before the splash unloads itself; endProgram after a click has
    // unloaded it.
    explicit frmSplash(std::function<void()> showMainWindow, std::function<void()> endProgram = {},
                       QWidget *parent = nullptr);

    ui::VbTimer Timer1;
    QFrame *Frame1 = nullptr;
    QLabel *imgLogo = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;

    void Timer1_Timer();
    void Frame1_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_showMainWindow;
    std::function<void()> m_endProgram;
};

// The product logo (drawn, 93 x 88 pixels).
QPixmap productLogo();

} // namespace vorn
