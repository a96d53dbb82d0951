// The inputs window's frame: opening over the study, the BPU list, the tab switch with its stored-input checks,
// typing into the demographic and cause-of-death sheets, and closing.
#include "workbench/NewFrmInputs.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Twips.h"
#include "study/DEFINESTUDY1.h"
#include "util/GridView.h"
#include "workbench/DemographicSheets.h"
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
    QTimer::singleShot(0, [triesLeft] {
        ui::FormRegistry &f = ui::forms();
        if (f.modalDepth() > 0 && triesLeft > 0) {
            showStudySetupLater(triesLeft - 1);
            return;
        }
        const QString name = QStringLiteral("DEFINESTUDY1");
        if (!f.isRegistered(name))
            return;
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

NewFrmInputs::NewFrmInputs(WorkbenchEnv env, QWidget *parent) : QWidget(parent, Qt::Window), m_env(std::move(env))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Inputs"));
    // Study Setup and this window do not stand open together: its title goes into the caption as it left it.
    if (ui::forms().isLoaded(QStringLiteral("DEFINESTUDY1")))
        ui::forms().unload(QStringLiteral("DEFINESTUDY1"));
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
    buildControls();
    resize(ui::twipsToPixels(11775, 7450));
    if (QWidget *main = ui::mainWindow())
        move(main->geometry().center() - rect().center());
    // Esc closes the window from its tab strips and sheets, but while a cell is being typed or an edit box is open
    // it is theirs: it gives the cell its text back.
    new ui::KeyPreview(
        this,
        [this](int keyCode, int) {
            if (keyCode != key::Escape || editOpen())
                return false;
            close();
            return true;
        },
        ui::KeyPreview::Scope::Controls);
}

NewFrmInputs::~NewFrmInputs() = default;

grid::FlexGrid *NewFrmInputs::gridOf(Sheet sheet) const
{
    switch (sheet) {
    case Pop: return msflgPop;
    case Asdr: return msflgASDR;
    case Dp: return msflgDP;
    default: return msflgCOD;
    }
}

bool NewFrmInputs::openLast() const
{
    return m_wb->settings.vUprAgeIntvl.toString().trimmed() != QLatin1String("0");
}

void NewFrmInputs::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Set up on the first showing only: a dialog opened from a sheet must not wipe what was typed.
    if (m_activated)
        return;
    m_activated = true;
    guarded([&] { activate(); });
}

void NewFrmInputs::refuse(const QString &text, int icon)
{
    ui::prompter().msgBox(text, ui::vbOKOnly | icon);
    m_opened = false;
    QTimer::singleShot(0, this, [this] {
        m_forceClose = true;
        close();
    });
}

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
    m_loading = true;
    // The BPU list, every row unselected, one empty row at the end.
    grid::FlexGridModel &b = msflgBPU->model();
    const int n = int(m_setup.bpuIds.size());
    b.setCols(3);
    b.setRows(n + 2);
    b.setFixedCols(0);
    const QString level = ctx.sBPUDscrptr;
    b.setTextMatrix(0, 0, level + QStringLiteral(" Id"));
    b.setTextMatrix(0, 1, level + QStringLiteral(" Name"));
    b.setTextMatrix(0, 2, QStringLiteral("Select"));
    for (int i = 0; i < n; ++i) {
        b.setTextMatrix(i + 1, 0, m_setup.bpuIds[i]);
        b.setTextMatrix(i + 1, 1, m_setup.bpuNames[i]);
        b.setTextMatrix(i + 1, 2, QStringLiteral("0"));
    }
    b.setColWidth(0, 1500);
    b.setColWidth(1, 3000);
    b.setColWidth(2, 1000);
    b.setColAlignment(2, grid::flex::AlignRightCenter);
    b.setRow(1);
    b.setCol(0);
    lblSTYr->setText(studyCaption(ctx));
    lblPopStdYr->setText(studyCaption(ctx));
    txtDmntr->setText(QStringLiteral("1"));

    layoutAgeSheet(msflgPop->model(), ageRowsLayout(ctx, openLast()));
    layoutAgeSheet(msflgASDR->model(), ageRowsLayout(ctx, openLast()));
    grid::FlexGridModel &dp = msflgDP->model();
    dp.setCols(3);
    dp.setRows(2);
    dp.setFixedCols(0);
    dp.setColAlignment(-1, grid::flex::AlignCenterCenter);
    dp.setColWidth(0, 1000);
    dp.setColWidth(1, 1500);
    dp.setColWidth(2, 1500);
    dp.setTextMatrix(0, 0, QStringLiteral("CDMdl"));
    dp.setTextMatrix(0, 1, QStringLiteral("PGR"));
    dp.setTextMatrix(0, 2, QStringLiteral("IMR"));
    layoutCod();
    m_loading = false;
    fitColumns();
    if (!m_setup.causeWarning.isEmpty())
        ui::prompter().msgBox(m_setup.causeWarning, ui::vbExclamation);

    SSTabInputs->setTabText(0, QStringLiteral("Select ") + level);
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
    const QString mark = b.textMatrix(r, 2);
    if (mark == QLatin1String("0"))
        selectBpu(r);
    else if (mark == QLatin1String("-1"))
        deselectBpu(r);
}

bool NewFrmInputs::anyDirty() const
{
    for (bool d : m_dirty)
        if (d)
            return true;
    return false;
}

bool NewFrmInputs::discardEdits(const QString &what)
{
    for (WorkbenchPage *page : {epiPage, dwtPage})
        if (!page->mayLeave())
            return false;
    if (!anyDirty())
        return true;
    const int answer = ui::prompter().msgBox(QStringLiteral("The values typed or imported on the sheets of ")
                                                 + m_wb->bpuId + QStringLiteral(" have not been confirmed. ") + what
                                                 + QStringLiteral(" and lose them?"),
                                             ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
    if (answer != ui::vbYes)
        return false;
    m_dirty.fill(false);
    return true;
}

void NewFrmInputs::selectBpu(int row)
{
    if (!discardEdits(QStringLiteral("Choose another ") + m_wb->ctx.sBPUDscrptr))
        return;
    grid::FlexGridModel &b = msflgBPU->model();
    for (int i = 1; i <= b.rows() - 2; ++i)
        b.setTextMatrix(i, 2, QStringLiteral("0"));
    m_wb->bpuId = b.textMatrix(row, 0);
    m_wb->bpuName = b.textMatrix(row, 1);
    b.setTextMatrix(row, 2, QStringLiteral("-1"));
    const StudyContext &ctx = m_wb->ctx;
    lblRunWait->setText(QStringLiteral("Loading Data for the current ") + ctx.sBPUDscrptr
                        + QStringLiteral(".Please wait....."));
    lblRunWait->repaint();
    grid::FlexGridModel &dp = msflgDP->model();
    const std::optional<DemogParams> p = loadDemogParams(*m_db, m_wb->bpuId, ctx.iBDSYear);
    dp.setRows(2);
    dp.setTextMatrix(1, 0, p ? p->model : QString());
    dp.setTextMatrix(1, 1, p ? p->pgr : QString());
    dp.setTextMatrix(1, 2, p ? p->imr : QString());
    dp.setRow(1);
    dp.setCol(p ? 1 : 0);
    fitColumns();
    txtMul->clear();
    txtDmntr->setText(QStringLiteral("1"));
    resetSheets();
    m_codReload = true;
    m_dirty.fill(false);
    SSTabInputs->setTabEnabled(1, true);
    const bool causes = !m_setup.causeCodes.isEmpty();
    for (int t = 2; t < SSTabInputs->count(); ++t)
        SSTabInputs->setTabEnabled(t, causes);
    lblBPUDesc3->setText(bpuCaption(ctx, m_wb->bpuName, m_wb->bpuId));
    epiPage->bpuChanged();
    dwtPage->bpuChanged();
    lblRunWait->setText(QString::fromLatin1(kSelectNote));
}

void NewFrmInputs::deselectBpu(int row)
{
    if (!discardEdits(QStringLiteral("Clear the choice")))
        return;
    msflgBPU->model().setTextMatrix(row, 2, QStringLiteral("0"));
    m_wb->bpuId.clear();
    m_wb->bpuName.clear();
    for (int t = 1; t < SSTabInputs->count(); ++t)
        SSTabInputs->setTabEnabled(t, false);
    grid::FlexGridModel &dp = msflgDP->model();
    for (int c = 0; c < 3; ++c)
        dp.setTextMatrix(1, c, QString());
    txtMul->clear();
    resetSheets();
    m_codReload = true;
    epiPage->bpuChanged();
    dwtPage->bpuChanged();
}

void NewFrmInputs::resetSheets()
{
    // The study's own age groups: a sheet laid out in other groups could confirm rows the study does not have.
    layoutAgeSheet(msflgPop->model(), ageRowsLayout(m_wb->ctx, openLast()));
    layoutAgeSheet(msflgASDR->model(), ageRowsLayout(m_wb->ctx, openLast()));
    grid::FlexGridModel &g = msflgCOD->model();
    for (int r = 1; r < g.rows(); ++r)
        for (int c = 2; c < g.cols(); ++c)
            g.setTextMatrix(r, c, QString());
    m_codStored = false;
    m_typing.fill(false);
    m_fresh.fill(true);
    updateSubtabs();
    updateConfirmButtons();
}

// ---- the tab switch

void NewFrmInputs::tabChanged(int tab)
{
    if (m_switching)
        return;
    WorkbenchPage *leaving = m_lastTab == 3 ? epiPage : m_lastTab == 4 ? dwtPage : nullptr;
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
    if (m_wb->bpuId.isEmpty())
        return;
    switch (tab) {
    case 1: enterDemographics(); break;
    case 2: enterCauseOfDeath(); break;
    case 3: epiPage->entered(); break;
    case 4: dwtPage->entered(); break;
    default: break;
    }
}

void NewFrmInputs::sendToStudySetup(const QString &message)
{
    if (!message.isEmpty())
        ui::prompter().msgBox(message, ui::vbInformation);
    m_forceClose = true;
    close();
    showStudySetupLater();
}

// ---- typing into the sheets

bool NewFrmInputs::isValueCell(Sheet sheet, int row, int col) const
{
    const grid::FlexGridModel &g = gridOf(sheet)->model();
    if (row < 1 || row >= g.rows())
        return false;
    switch (sheet) {
    case Pop:
    case Asdr: return col == 2 || col == 3;
    case Dp: return row == 1 && (col == 1 || col == 2);
    case Cod: return row < g.rows() - 1 && col >= 2 && col < g.cols() - 2;
    default: return false;
    }
}

void NewFrmInputs::sheetKeyPress(Sheet sheet, int &keyAscii)
{
    grid::FlexGridModel &g = gridOf(sheet)->model();
    const int key = keyAscii;
    keyAscii = 0;
    const int r = g.row(), c = g.col();
    if (key == key::Escape) {
        if (!m_typing[sheet])
            return;
        const auto [tr, tc] = m_typedCell[sheet];
        g.setTextMatrix(tr, tc, m_before[sheet]);
        m_typing[sheet] = false;
        m_fresh[sheet] = true;
        m_dirty[sheet] = m_dirtyBefore[sheet];
        cellChanged(sheet, tr);
        return;
    }
    if (key == key::Return) {
        m_fresh[sheet] = true;
        m_typing[sheet] = false;
        if (sheet == Cod && isValueCell(sheet, r, c)) {
            const auto v = sheetNumber(g.textMatrix(r, c));
            if (!g.textMatrix(r, c).trimmed().isEmpty() && (!v || *v < 0 || *v > 1)) {
                ui::prompter().msgBox(
                    QStringLiteral("Value should be less than or equal to 1 or greater than or equal to 0"),
                    ui::vbExclamation);
                return;
            }
        }
        // On to the next value cell: along the row, then the next row's first.
        const int first = sheet == Dp ? 1 : 2;
        const int lastCol = sheet == Cod ? g.cols() - 3 : sheet == Dp ? 2 : 3;
        if (c < lastCol && c >= first) {
            g.setCol(c + 1);
        } else if (r + 1 < g.rows() - (sheet == Cod ? 1 : 0) && sheet != Dp) {
            g.setRow(r + 1);
            g.setCol(first);
        }
        g.ensureVisible(g.row(), g.col());
        return;
    }
    if (!isValueCell(sheet, r, c))
        return;
    QString text = g.textMatrix(r, c);
    const QChar ch(key);
    if (key == key::Back) {
        text.chop(1);
    } else if (ch.isDigit() || ch == QLatin1Char('.') || (ch == QLatin1Char('-') && sheet == Dp && c == 1)) {
        if (m_fresh[sheet])
            text.clear();
        if (ch == QLatin1Char('.') && text.contains(QLatin1Char('.'))) {
            ui::prompter().msgBox(QStringLiteral("Please enter valid input"), ui::vbInformation);
            return;
        }
        if (ch == QLatin1Char('-') && !text.isEmpty())
            return;
        text += ch;
    } else {
        return;
    }
    m_fresh[sheet] = false;
    if (!m_typing[sheet]) {
        // The cell's text as it was before the first key, for Esc to bring back.
        m_typing[sheet] = true;
        m_before[sheet] = g.textMatrix(r, c);
        m_typedCell[sheet] = {r, c};
        m_dirtyBefore[sheet] = m_dirty[sheet];
    }
    g.setTextMatrix(r, c, text);
    m_dirty[sheet] = true;
    cellChanged(sheet, r);
}

void NewFrmInputs::cellChanged(Sheet sheet, int row)
{
    fitColumns();
    if (sheet == Pop) {
        updatePersons(row);
        updateSubtabs();
    } else if (sheet == Asdr) {
        updateAsdrPersons();
    } else if (sheet == Cod) {
        updateCodTotals();
    }
    updateConfirmButtons();
}

bool NewFrmInputs::editOpen() const
{
    if (txtGrid->isVisible())
        return true;
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    for (Sheet s : {Pop, Asdr, Dp, Cod}) {
        const grid::FlexGrid *g = gridOf(s);
        if (g == focus || g->isAncestorOf(focus))
            return m_typing[s];
    }
    for (const WorkbenchPage *page : {epiPage, dwtPage})
        if (page->isAncestorOf(focus) && page->editOpen())
            return true;
    return false;
}

void NewFrmInputs::sheetKeyDown(Sheet sheet, int &keyCode, int)
{
    grid::FlexGrid *grid = gridOf(sheet);
    grid::FlexGridModel &g = grid->model();
    if (keyCode == key::F2 && isValueCell(sheet, g.row(), g.col())) {
        m_editor->open(*grid);
        keyCode = 0;
    } else if (keyCode == key::Delete && sheet != Dp) {
        for (int r = g.selTop(); r <= g.selBottom(); ++r)
            for (int c = g.selLeft(); c <= g.selRight(); ++c)
                if (isValueCell(sheet, r, c)) {
                    g.setTextMatrix(r, c, QString());
                    m_dirty[sheet] = true;
                }
        if (sheet == Pop)
            for (int r = 1; r < g.rows(); ++r)
                updatePersons(r);
        if (sheet == Asdr)
            updateAsdrPersons();
        if (sheet == Cod)
            updateCodTotals();
        keyCode = 0;
    }
}

void NewFrmInputs::showFault(Sheet sheet, int row, int col, const QString &message)
{
    ui::prompter().msgBox(message, ui::vbExclamation, QStringLiteral("VORN"));
    grid::FlexGrid *grid = gridOf(sheet);
    if (row >= 0 && col >= 0) {
        grid->model().setRow(row + 1);
        grid->model().setCol(col);
        grid->setFocus();
    }
}

// ---- closing

void NewFrmInputs::cmdOK_Click()
{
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
            m_accepted = false;
            event->ignore();
            return;
        }
    }
    epiPage->closing(m_accepted);
    dwtPage->closing(m_accepted);
    QWidget::closeEvent(event);
}

} // namespace vorn
