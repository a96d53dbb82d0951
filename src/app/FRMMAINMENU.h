// FRMMAINMENU: the program's main window, the multiple-document frame with the menu tree, the toolbar, the program's
// progress bar ProgressBar1 and the initialiser's timer Timer1.
#pragma once
#include "app/ShellHost.h"
#include "platform/ui/VbTimer.h"
#include <QMainWindow>
#include <QString>
#include <map>

class QLabel;

class QAction;
class QMdiArea;
class QMenu;
class QProgressBar;
class QToolBar;

namespace vorn {

class FRMMAINMENU : public QMainWindow, public ShellHost
{
    Q_OBJECT
public:
    explicit FRMMAINMENU(QWidget *parent = nullptr);
    ~FRMMAINMENU() override;

    // The single shared instance while it lives (null before the splash shows it and after it is gone).
    static FRMMAINMENU *instance();
    // The splash's step: creates the window when there is none and runs its load handler.
    static FRMMAINMENU *showMainWindow();

    QMdiArea *mdiArea() const { return m_mdi; }
    // "VORN- " followed by the product's full name.
    static QString caption();

    // MDIForm_Load: View, Compute and Results off, Timer1 armed, pending messages run, the window shown.
    void MDIForm_Load();

    // Menu items and menus by name (the leaves' actions and the menus' own actions), toolbar buttons by
    // toolbarItemName(key); null for an unknown name.
    QAction *item(const QString &name) const;
    bool isItemEnabled(const QString &name) const;
    QString itemCaption(const QString &name) const;
    QToolBar *Toolbar1() const { return m_toolbar; }
    QProgressBar *ProgressBar1() const { return m_progress; }
    bool isProgressShown() const;
    ui::VbTimer &Timer1() { return m_timer; }

    // What a click on a menu leaf or a toolbar button does.
    void menuClicked(const QString &itemName);
    void Toolbar1_ButtonClick(const QString &key);

    // ShellHost
    void setProgressRange(int minimum, int maximum) override;
    void setProgressValue(int value) override;
    void setProgressVisible(bool visible) override;
    void showBusy(const QString &what) override;
    void showDone(const QString &what) override;
    void setItemEnabled(const QString &item, bool enabled) override;
    void setItemCaption(const QString &item, const QString &caption) override;
    void setInitialiserArmed(bool armed) override;
    void endProgram() override;
    void placeForm(const QString &form, double top, double left, double width, double height) override;
    double widthTwips() const override;

protected:
    // MDIForm_Unload: the result arrays emptied, every loaded window unloaded, the program ended.
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();

    QMdiArea *m_mdi = nullptr;
    QToolBar *m_toolbar = nullptr;
    QProgressBar *m_progress = nullptr;
    QAction *m_progressAction = nullptr;
    QLabel *m_busy = nullptr;
    QAction *m_busyAction = nullptr;
    bool m_waitCursor = false; // the busy text's wait cursor is set
    ui::VbTimer m_timer;
    std::map<QString, QAction *> m_items;
};

} // namespace vorn
