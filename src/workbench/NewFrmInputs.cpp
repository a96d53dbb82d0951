// The inputs window's frame: opening over the study, the BPU list, the tab switch, and closing.
#include "workbench/NewFrmInputs.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Twips.h"
#include "platform/ui/YearHeading.h"
#include "study/DEFINESTUDY1.h"
#include "util/GridView.h"
#include "workbench/CauseOfDeathPage.h"
#include "workbench/DemographicSheets.h"
#include "workbench/DemographicsPage.h"
#include "workbench/NewFrmInputsHelpers.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace vorn {

using namespace inputswin;

namespace {

namespace key = ui::key;

// Shows Study Setup on its first tab once no modal window is up any more (this window's loop has ended).
void showStudySetupLater(int triesLeft = 50)
{
    // Each try goes through the event loop again, which lets the modal loops still running finish.
    // After 50 repeats it stops waiting and shows the form even if a modal window is still up.
    QTimer::singleShot(0, [triesLeft] {
        ui::FormRegistry &f = ui::forms();
        if (f.modalDepth() > 0 && triesLeft > 0) {
            showStudySetupLater(triesLeft - 1);
            return;
        }
        const QString name = QStringLiteral("DEFINESTUDY1");
        if (!f.isRegistered(name))
            return;
        // This runs from a timer with no caller to catch an exception, so it carries its own
        // guard.
        ui::guardHandler(
            [&] {
                f.show(name);
                if (auto *w = f.form<DEFINESTUDY1>(name))
                    w->SSTabDstudy->setCurrentIndex(0);
            },
            ui::plainError());
    });
}

} // namespace

// Builds the frame alone; the database is read in activate() on the first showing, when a refusal
// can be shown and the window closed.
NewFrmInputs::NewFrmInputs(WorkbenchEnv env, QWidget *parent) : QWidget(parent, Qt::Window), m_env(std::move(env))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Inputs"));
    ui::headWithYear(this);
    // Study Setup and this window do not stand open together: its title goes into the caption as it left it.
    if (ui::forms().isLoaded(QStringLiteral("DEFINESTUDY1")))
        ui::forms().unload(QStringLiteral("DEFINESTUDY1"));
    // May be null. The static objects below then fill its place in the context; they outlive the
    // window, so references to them stay valid, and activate() turns the window away.
    m_db = m_env.database ? m_env.database() : nullptr;
    static db::Database none;
    static StudyContext noStudy;
    static VornSettings noSettings;
    m_wb.reset(new WorkbenchContext{m_db ? *m_db : none,
                                    m_env.ctx ? *m_env.ctx : noStudy,
                                    m_env.settings ? *m_env.settings : noSettings,
                                    {},
                                    {},
                                    false,
                                    {},
                                    {}});
    m_wb->sendToStudySetup = [this] { sendToStudySetup(QString()); };
    m_wb->showSelectTab = [this] { SSTabInputs->setCurrentIndex(0); };
    m_wb->epiMemory = m_env.epiMemory;
    // The pages get the address of m_setup while it is still empty. activate() later assigns into
    // the same object, so they see the loaded setup without being told.
    m_shared.setup = &m_setup;
    m_shared.fitSheets = [this] { fitSheets(); };
    m_shared.rebuildPopulation = m_env.rebuildPopulation;
    m_shared.rebuildDeaths = m_env.rebuildDeaths;
    m_shared.progress = m_env.progress;
    buildControls();
    resize(ui::twipsToPixels(11775, 7450));
    // Comes after resize, since the window's own centre depends on its final size.
    if (QWidget *main = ui::mainWindow())
        move(main->geometry().center() - rect().center());
    // Esc closes the window from its tab strips and sheets, but while a cell is being typed or an edit box is open
    // it is theirs: it gives the cell its text back.
    ui::KeyPreview::closeOnEscape(this, ui::KeyPreview::Scope::Controls, {}, [this] { return editOpen(); });
}

NewFrmInputs::~NewFrmInputs() = default;

// The pages whose sheets carry dirty flags; discardEdits asks about these together, and about the
// other two through mayLeave.
std::array<InputSheetPage *, 2> NewFrmInputs::sheetPages() const
{
    return {demogPage, codPage};
}

std::array<WorkbenchPage *, 4> NewFrmInputs::pages() const
{
    return {demogPage, codPage, epiPage, dwtPage};
}

void NewFrmInputs::fitSheets()
{
    // Stored rates and proportions carry up to 15 digits: the columns grow rather than cut them.
    for (grid::FlexGrid *g :
         {msflgBPU, demogPage->msflgPop, demogPage->msflgASDR, demogPage->msflgDP, codPage->msflgCOD})
        grid::widenColsToText(*g);
}

void NewFrmInputs::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Set up on the first showing only: a dialog opened from a sheet must not wipe what was typed.
    if (m_activated)
        return;
    // Set before activate() runs, so a show event arriving while one of its message boxes is up
    // cannot start a second setup.
    m_activated = true;
    guarded([&] { activate(); });
}

// The close is queued because this runs inside the show event. m_forceClose skips the question
// about unconfirmed values, and tying the timer to this window drops the call if the window goes
// first.
void NewFrmInputs::refuse(const QString &text, int icon)
{
    ui::prompter().msgBox(text, ui::vbOKOnly | icon);
    m_opened = false;
    QTimer::singleShot(0, this, [this] {
        m_forceClose = true;
        close();
    });
}

// The order matters: the setup is loaded first, then the pages lay out their sheets from it, then
// fitSheets widens columns to texts already in place.
void NewFrmInputs::activate()
{
    if (!m_db || !m_db->isOpen()) {
        refuse(QStringLiteral("There is no study database open."), ui::vbExclamation);
        return;
    }
    const StudyContext &ctx = m_wb->ctx;
    m_setup = loadWorkbenchSetup(*m_db, ctx);
    if (m_setup.refusal) {
        refuse(*m_setup.refusal, m_setup.refusalExclamation ? ui::vbExclamation : 0);
        return;
    }
    m_opened = true;
    // The BPU list, every row unselected, one empty row at the end.
    grid::FlexGridModel &b = msflgBPU->model();
    const int n = int(m_setup.bpuIds.size());
    b.setCols(3);
    // One heading, n BPUs and the empty row: 3 BPUs give 5 rows, with the BPUs in rows 1 to 3.
    // This is why rows() - 2 is the last BPU row in the handlers below.
    b.setRows(n + 2);
    b.setFixedCols(0);
    const QString level = ctx.sBPUDscrptr;
    b.setTextMatrix(0, 0, level + QStringLiteral(" Id"));
    b.setTextMatrix(0, 1, level + QStringLiteral(" Name"));
    b.setTextMatrix(0, 2, QStringLiteral("Select"));
    for (int i = 0; i < n; ++i) {
        b.setTextMatrix(i + 1, 0, m_setup.bpuIds[i]);
        b.setTextMatrix(i + 1, 1, m_setup.bpuNames[i]);
        // The Select column holds its state as text: "0" is not chosen and "-1" is chosen.
        // msflgBPU_DblClick compares these exact strings.
        b.setTextMatrix(i + 1, 2, QStringLiteral("0"));
    }
    b.setColWidth(0, 1500);
    b.setColWidth(1, 3000);
    b.setColWidth(2, 1000);
    b.setColAlignment(2, grid::flex::AlignRightCenter);
    b.setRow(1);
    b.setCol(0);
    lblSTYr->setText(studyCaption(ctx));
    demogPage->layOut();
    codPage->layOut();
    fitSheets();
    if (!m_setup.causeWarning.isEmpty())
        ui::prompter().msgBox(m_setup.causeWarning, ui::vbExclamation);

    SSTabInputs->setTabText(0, QStringLiteral("Select ") + level);
    // The data tabs stay closed until selectBpu has a BPU to load into them.
    for (int t = 1; t < SSTabInputs->count(); ++t)
        SSTabInputs->setTabEnabled(t, false);
    SSTabInputs->setCurrentIndex(0);
    QString title = m_env.studyTitle ? m_env.studyTitle() : QString();
    if (title.isEmpty())
        title = ctx.sBDSTi;
    setWindowTitle(QStringLiteral("Inputs: ") + title + QStringLiteral(" (") + ctx.sBDSId + QStringLiteral(")"));
    msflgBPU->setFocus();
}

// ---- BPU selection

void NewFrmInputs::msflgBPU_DblClick()
{
    grid::FlexGridModel &b = msflgBPU->model();
    const int r = b.row();
    // The empty last row is no BPU: the click changes nothing, so the list always shows the BPU the sheets edit.
    if (r < 1 || r > b.rows() - 2)
        return;
    // The mark decides the direction: a chosen row is cleared and one not chosen becomes the
    // choice.
    const QString mark = b.textMatrix(r, 2);
    if (mark == QLatin1String("0"))
        selectBpu(r);
    else if (mark == QLatin1String("-1"))
        deselectBpu(r);
}

// Returns true when the caller may go on. The argument opens the question's last sentence, as in
// "Close the window and lose them?".
bool NewFrmInputs::discardEdits(const QString &what)
{
    // These two pages decide for themselves and come first; if either refuses, the question about
    // the sheets is not put.
    for (WorkbenchPage *page : {epiPage, dwtPage})
        if (!page->mayLeave())
            return false;
    bool dirty = false;
    for (const InputSheetPage *page : sheetPages())
        dirty = dirty || page->dirty();
    if (!dirty)
        return true;
    // No is the default button, so Enter alone does not lose values.
    const int answer = ui::prompter().msgBox(QStringLiteral("The values typed or imported on the sheets of ")
                                                 + m_wb->bpuId + QStringLiteral(" have not been confirmed. ") + what
                                                 + QStringLiteral(" and lose them?"),
                                             ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
    if (answer != ui::vbYes)
        return false;
    // The flags are dropped only after Yes, so a No leaves the sheets waiting to be confirmed as
    // before.
    for (InputSheetPage *page : sheetPages())
        page->dropEdits();
    return true;
}

void NewFrmInputs::selectBpu(int row)
{
    // Asked while bpuId still names the old BPU, which the question quotes. On No, neither the
    // marks nor the context have changed.
    if (!discardEdits(QStringLiteral("Choose another ") + m_wb->ctx.sBPUDscrptr))
        return;
    grid::FlexGridModel &b = msflgBPU->model();
    // Clearing the other marks first keeps a single row chosen.
    for (int i = 1; i <= b.rows() - 2; ++i)
        b.setTextMatrix(i, 2, QStringLiteral("0"));
    // The id and name go into the shared context before the bpuChanged calls, so the pages find
    // the new BPU there.
    m_wb->bpuId = b.textMatrix(row, 0);
    m_wb->bpuName = b.textMatrix(row, 1);
    b.setTextMatrix(row, 2, QStringLiteral("-1"));
    const StudyContext &ctx = m_wb->ctx;
    lblRunWait->setText(QStringLiteral("Loading Data for the current ") + ctx.sBPUDscrptr
                        + QStringLiteral(".Please wait....."));
    // Paints at once: the loading below holds up the event loop, and a queued update would appear
    // after the wait was over.
    lblRunWait->repaint();
    demogPage->bpuChanged();
    codPage->bpuChanged();
    SSTabInputs->setTabEnabled(1, true);
    const bool causes = !m_setup.causeCodes.isEmpty();
    // The tabs from the third on need causes, so a study without cause codes opens just the first
    // data tab.
    for (int t = 2; t < SSTabInputs->count(); ++t)
        SSTabInputs->setTabEnabled(t, causes);
    epiPage->bpuChanged();
    dwtPage->bpuChanged();
    lblRunWait->setText(QString::fromLatin1(kSelectNote));
}

void NewFrmInputs::deselectBpu(int row)
{
    if (!discardEdits(QStringLiteral("Clear the choice")))
        return;
    msflgBPU->model().setTextMatrix(row, 2, QStringLiteral("0"));
    // Emptied before the pages are told, so bpuChanged finds no BPU chosen. tabChanged also takes
    // an empty id to mean there is nothing to enter.
    m_wb->bpuId.clear();
    m_wb->bpuName.clear();
    for (int t = 1; t < SSTabInputs->count(); ++t)
        SSTabInputs->setTabEnabled(t, false);
    for (WorkbenchPage *page : pages())
        page->bpuChanged();
}

// ---- the tab switch

void NewFrmInputs::tabChanged(int tab)
{
    // Putting the old tab back below fires this handler again; the flag makes that inner call
    // return at once.
    if (m_switching)
        return;
    auto *leaving = qobject_cast<WorkbenchPage *>(SSTabInputs->widget(m_lastTab));
    // The tab widget has already moved on by now, so a page that may not be left is brought back
    // rather than held. m_lastTab still names it, as it is updated only once leaving is allowed.
    if (leaving && leaving != SSTabInputs->widget(tab) && !leaving->mayLeave()) {
        m_switching = true;
        SSTabInputs->setCurrentIndex(m_lastTab);
        m_switching = false;
        return;
    }
    m_lastTab = tab;
    const StudyContext &ctx = m_wb->ctx;
    if (tab == 0) {
        SSTabInputs->setTabText(0, QStringLiteral("Select ") + ctx.sBPUDscrptr);
        return;
    }
    // Without a BPU the page has no data to show, so it is not entered.
    if (m_wb->bpuId.isEmpty())
        return;
    if (auto *page = qobject_cast<WorkbenchPage *>(SSTabInputs->widget(tab)))
        page->entered();
}

void NewFrmInputs::sendToStudySetup(const QString &message)
{
    if (!message.isEmpty())
        ui::prompter().msgBox(message, ui::vbInformation);
    // The forced close asks nothing about unconfirmed values. Showing Study Setup is left to a
    // free function that holds no pointer to this window, which may be gone by then.
    m_forceClose = true;
    close();
    showStudySetupLater();
}

// Tells the Esc handling set up in the constructor to leave the key to the edit. A visible edit
// box is enough; otherwise the page holding the focus is asked.
bool NewFrmInputs::editOpen() const
{
    if (txtGrid->isVisible())
        return true;
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    for (const WorkbenchPage *page : pages())
        if (page->isAncestorOf(focus) && page->editOpen())
            return true;
    return false;
}

// ---- closing

void NewFrmInputs::cmdOK_Click()
{
    // Set before close(), because closeEvent passes it on to the pages.
    m_accepted = true;
    close();
}

void NewFrmInputs::cmdCancel_Click()
{
    m_accepted = false;
    close();
}

void NewFrmInputs::closeEvent(QCloseEvent *event)
{
    if (!m_forceClose) {
        if (!discardEdits(QStringLiteral("Close the window"))) {
            // The window stays open, so an earlier OK is taken back; otherwise closing it later by
            // Esc or the title bar would still count as accepted.
            m_accepted = false;
            event->ignore();
            return;
        }
    }
    // Reached by forced closes too, so the pages are told of the end however the window closes.
    for (WorkbenchPage *page : pages())
        page->closing(m_accepted);
    QWidget::closeEvent(event);
}

} // namespace vorn
