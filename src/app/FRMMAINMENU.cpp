// The main window: its menus and toolbar built from the tables, the patterns applied by name, load and unload.
#include "app/FRMMAINMENU.h"
#include "app/AppState.h"
#include "app/FileCommands.h"
#include "app/Initialiser.h"
#include "app/MenuCommands.h"
#include "app/ProductInfo.h"
#include "app/ShellForms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiServices.h"
#include "platform/value/VbError.h"
#include "util/ArrayManager.h"
#include "util/ChoiceCombo.h"
#include "util/GridClipboard.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QMenuBar>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <vector>

namespace vorn {

namespace {

} // namespace

FRMMAINMENU::FRMMAINMENU(QWidget *parent) : QMainWindow(parent)
{
    keepModifiedKeysFromCombos();
    setObjectName(QStringLiteral("FRMMAINMENU"));
    setWindowTitle(caption());
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    // A document window larger than the area (on a small screen) is reached by scrolling the area.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    resize(1024, 720);
    buildMenus();
    buildToolbar();

    // Designed disabled with an interval of 1 ms: whoever wants the study reloaded enables it.
    m_timer.setInterval(1);
    m_timer.setHandler([this] { Timer1_Timer(appState(), *this); });

    ui::setMainWindow(this);
    ui::forms().setMdiArea(m_mdi);
}

FRMMAINMENU::~FRMMAINMENU()
{
    m_timer.setEnabled(false);
    if (ui::forms().mdiArea() == m_mdi)
        ui::forms().setMdiArea(nullptr);
}

FRMMAINMENU *FRMMAINMENU::instance()
{
    return qobject_cast<FRMMAINMENU *>(ui::mainWindow());
}

FRMMAINMENU *FRMMAINMENU::showMainWindow()
{
    FRMMAINMENU *w = instance();
    if (!w) {
        w = new FRMMAINMENU;
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    w->MDIForm_Load();
    return w;
}

QString FRMMAINMENU::caption()
{
    return QStringLiteral("VORN- ") + productFullName();
}

void FRMMAINMENU::buildMenus()
{
    std::vector<QMenu *> parents; // the open menu at each depth
    const auto &tree = menuTree();
    for (size_t i = 0; i < tree.size(); ++i) {
        const MenuItemDef &d = tree[i];
        const QString name = QString::fromLatin1(d.name);
        const QString text = QString::fromUtf8(d.caption);
        const bool hasChildren = i + 1 < tree.size() && tree[i + 1].depth > d.depth;
        parents.resize(size_t(d.depth));
        QAction *action = nullptr;
        if (hasChildren) {
            QMenu *menu = d.depth == 0 ? menuBar()->addMenu(text) : parents.back()->addMenu(text);
            menu->setObjectName(name);
            action = menu->menuAction();
            parents.push_back(menu);
        } else {
            action = parents.back()->addAction(text);
            if (*d.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
            connect(action, &QAction::triggered, this, [this, name] { menuClicked(name); });
        }
        action->setObjectName(name);
        m_items[name] = action;
    }
}

void FRMMAINMENU::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Toolbar1"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const QStyle::StandardPixmap icons[] = {QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogOpenButton,
                                            QStyle::SP_FileDialogListView, QStyle::SP_DialogCloseButton,
                                            QStyle::SP_BrowserStop};
    int k = 0;
    for (const ToolbarButtonDef &b : toolbarButtons()) {
        const QString key = QString::fromLatin1(b.key);
        QAction *a = m_toolbar->addAction(style()->standardIcon(icons[k++]), QString::fromLatin1(b.tooltip));
        a->setToolTip(QString::fromLatin1(b.tooltip));
        a->setObjectName(toolbarItemName(key));
        a->setData(key);
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        m_items[toolbarItemName(key)] = a;
    }
    // ProgressBar1 sits at the toolbar's right end.
    auto *spacer = new QWidget(m_toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(spacer);
    m_busy = new QLabel(m_toolbar);
    m_busy->setObjectName(QStringLiteral("BusyText"));
    m_busyAction = m_toolbar->addWidget(m_busy);
    m_busyAction->setVisible(false);
    m_progress = new QProgressBar(m_toolbar);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(ui::twipsToPixels(1935, 135));
    m_progressAction = m_toolbar->addWidget(m_progress);
}

void FRMMAINMENU::MDIForm_Load()
{
    applyPattern(MenuPattern::Load);
    // On screen before the first tick: the start-up check it runs says what it does there.
    show();
    QCoreApplication::processEvents();
    m_timer.setEnabled(true);
}

QAction *FRMMAINMENU::item(const QString &name) const
{
    auto it = m_items.find(name);
    return it == m_items.end() ? nullptr : it->second;
}

bool FRMMAINMENU::isItemEnabled(const QString &name) const
{
    const QAction *a = item(name);
    return a && a->isEnabled();
}

QString FRMMAINMENU::itemCaption(const QString &name) const
{
    const QAction *a = item(name);
    return a ? a->text() : QString();
}

bool FRMMAINMENU::isProgressShown() const
{
    return m_progressAction->isVisible();
}

void FRMMAINMENU::menuClicked(const QString &itemName)
{
    runMenuCommand(appState(), *this, itemName);
}

void FRMMAINMENU::Toolbar1_ButtonClick(const QString &key)
{
    vorn::Toolbar1_ButtonClick(appState(), *this, key);
}

void FRMMAINMENU::setProgressRange(int minimum, int maximum)
{
    m_progress->setRange(minimum, maximum);
}

void FRMMAINMENU::setProgressValue(int value)
{
    m_progress->setValue(value);
}

void FRMMAINMENU::setProgressVisible(bool visible)
{
    m_progressAction->setVisible(visible);
    // Long steps process no window messages: lay the bar out and paint it now, or it would show only afterwards.
    if (visible && isVisible()) {
        if (QLayout *l = m_toolbar->layout())
            l->activate();
        m_progress->repaint();
    }
}

void FRMMAINMENU::showBusy(const QString &what)
{
    m_busy->setText(what);
    m_busyAction->setVisible(!what.isEmpty());
    if (!what.isEmpty() && !m_waitCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (what.isEmpty() && m_waitCursor)
        QApplication::restoreOverrideCursor();
    m_waitCursor = !what.isEmpty();
    // The work that follows processes no window messages: lay out and paint now.
    if (isVisible()) {
        if (QLayout *l = m_toolbar->layout())
            l->activate();
        repaint();
    }
}

void FRMMAINMENU::setItemEnabled(const QString &name, bool enabled)
{
    if (QAction *a = item(name))
        a->setEnabled(enabled);
}

void FRMMAINMENU::setItemCaption(const QString &name, const QString &text)
{
    // A level name is text, not a caption with an access key.
    if (QAction *a = item(name))
        a->setText(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
}

void FRMMAINMENU::showDone(const QString &what)
{
    showBusy(what);
    if (m_waitCursor)
        QApplication::restoreOverrideCursor();
    m_waitCursor = false;
    // The word goes after a while, unless a later one has taken its place.
    QTimer::singleShot(8000, m_busy, [this, what] {
        if (!m_waitCursor && m_busy->text() == what)
            m_busyAction->setVisible(false);
    });
}

void FRMMAINMENU::setInitialiserArmed(bool armed)
{
    m_timer.setEnabled(armed);
}

void FRMMAINMENU::endProgram()
{
    // A window holding typed work asks first, as its own closing does; one kept open keeps the program running.
    ui::FormRegistry &forms = ui::forms();
    for (const QString &name : forms.loadedForms()) {
        const QPointer<QWidget> w = forms.loaded(name);
        if (!w || !forms.isVisible(name) || !ui::holdsTypedWork(w))
            continue;
        w->close();
        if (w && w->isVisible())
            return;
    }
    m_timer.setEnabled(false);
    endProgramAtOnce();
}

void FRMMAINMENU::placeForm(const QString &form, double top, double left, double width, double height)
{
    QWidget *w = ui::forms().loaded(form);
    if (!w)
        return;
    QWidget *frame = ui::forms().subWindow(form);
    if (!frame)
        frame = w;
    QRect g = frame->geometry();
    if (left >= 0)
        g.moveLeft(ui::twipsToPixelsX(left));
    if (top >= 0)
        g.moveTop(ui::twipsToPixelsY(top));
    if (width >= 0)
        g.setWidth(ui::twipsToPixelsX(width));
    if (height >= 0)
        g.setHeight(ui::twipsToPixelsY(height));
    if (frame->isWindow()) {
        // A window of its own: the place is that of its frame, measured from the main window's corner (not the
        // screen's), over the main window, and the title bar stays on the screen.
        frame->resize(g.size());
        frame->move(frameGeometry().topLeft() + g.topLeft());
        ui::placeOverMainWindow(frame);
        ui::placeOnScreen(*frame, frame->pos());
        return;
    }
    frame->setGeometry(g);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(frame))
        ui::keepInsideDocumentArea(sub);
}

double FRMMAINMENU::widthTwips() const
{
    return ui::pixelsToTwipsX(frameGeometry().width());
}

void FRMMAINMENU::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // As designed where the screen has the room; a smaller screen holds it whole.
    ui::fitOnScreen(this);
}

void FRMMAINMENU::closeEvent(QCloseEvent *event)
{
    AppState &state = appState();
    recordSessionEnd(state);
    state.results.clearArrays();
    m_timer.setEnabled(false);
    ui::forms().unloadAll();
    event->accept();
    const auto &end = state.hooks.endProgram;
    if (end)
        end();
    else
        QCoreApplication::quit();
}

} // namespace vorn
