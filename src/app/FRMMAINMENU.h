// FRMMAINMENU: the program's main window, the multiple-document frame whose MDI area holds the child windows.
#pragma once
#include <QMainWindow>

class QMdiArea;

namespace vorn {

class FRMMAINMENU : public QMainWindow
{
    Q_OBJECT
public:
    explicit FRMMAINMENU(QWidget *parent = nullptr);
    ~FRMMAINMENU() override;

    QMdiArea *mdiArea() const { return m_mdi; }
    // "VORN- " followed by the product's full name.
    static QString caption();

protected:
    // MDIForm_Unload: every loaded window is unloaded; the close cannot be cancelled.
    void closeEvent(QCloseEvent *event) override;

private:
    QMdiArea *m_mdi = nullptr;
};

} // namespace vorn
