// The inputs window: the BPU list, the tab switch with its stored-input checks, and the demographic and
// cause-of-death sheets' grids over the core's loading, checks and Confirm.
#include "workbench/NewFrmInputs.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Twips.h"
#include "platform/value/VbError.h"
#include "study/DEFINESTUDY1.h"
#include "util/GridView.h"
#include "util/mnupopup.h"
#include "workbench/CauseOfDeathSheet.h"
#include "workbench/DemographicSheets.h"
#include "workbench/SheetImports.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/ui/Notice.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

namespace key = ui::key;

constexpr uint32_t kButtonFace = 0x8000000F;
const char *kSelectNote = "Note :  Double-click anywhere in the row to select / deselect.";

void guarded(const std::function<void()> &fn)
{
    ui::guardHandler(fn, ui::plainError());
}

QPushButton *button(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

grid::FlexGrid *sheetGrid(const QString &name, QWidget *parent)
{
    auto *g = new grid::FlexGrid(parent);
    g->setObjectName(name);
    g->model().setFontSize(10);
    return g;
}

QString headingOf(int col)
{
    static const char *h[] = {"Age-x", "Size", "Male", "Female", "Persons"};
    return QString::fromLatin1(h[col]);
}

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

// The hourglass while a sheet loads or stores, whichever way the work ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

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
    // Esc closes the window from its tab strips and sheets; the floating edit box keeps Esc to drop its text.
    ui::KeyPreview::closeOnEscape(this, ui::KeyPreview::Scope::Controls, {txtGrid});
}

NewFrmInputs::~NewFrmInputs() = default;

void NewFrmInputs::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    SSTabInputs = new QTabWidget(this);
    SSTabInputs->setObjectName(QStringLiteral("SSTabInputs"));
    outer->addWidget(SSTabInputs);

    // Tab 0: the BPU list.
    auto *select = new QWidget;
    auto *sl = new QVBoxLayout(select);
    auto *yr = new QHBoxLayout;
    yr->addWidget(new QLabel(QStringLiteral("Study ID and Year:"), select));
    lblSTYr = new QLabel(select);
    yr->addWidget(lblSTYr, 1);
    sl->addLayout(yr);
    msflgBPU = sheetGrid(QStringLiteral("msflgBPU"), select);
    sl->addWidget(msflgBPU, 1);
    lblRunWait = new QLabel(QString::fromLatin1(kSelectNote), select);
    sl->addWidget(lblRunWait);
    SSTabInputs->addTab(select, QStringLiteral("&Select [BPU]"));

    // Tab 1: population, death rates and demographic parameters.
    auto *demog = new QWidget;
    auto *dl = new QVBoxLayout(demog);
    lblBPUDesc = new QLabel(demog);
    dl->addWidget(lblBPUDesc);
    DemogphSubtab = new QTabWidget(demog);
    DemogphSubtab->setObjectName(QStringLiteral("DemogphSubtab"));
    dl->addWidget(DemogphSubtab, 1);
    auto numberBox = [](QWidget *parent) {
        auto *box = new QLineEdit(parent);
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), box));
        box->setMaximumWidth(ui::twipsToPixelsX(1400));
        return box;
    };
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        lblPopStdYr = new QLabel(page);
        l->addWidget(lblPopStdYr);
        msflgPop = sheetGrid(QStringLiteral("msflgPop"), page);
        l->addWidget(msflgPop, 1);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Multiplier:"), page));
        txtMul = numberBox(page);
        txtMul->setObjectName(QStringLiteral("txtMul"));
        txtMul->setToolTip(QStringLiteral("Confirm multiplies the counts shown by this number (empty: 1)"));
        row->addWidget(txtMul);
        row->addStretch(1);
        cmdPopImprt = button(QStringLiteral("&Import"), page);
        cmdPopConfm = button(QStringLiteral("&Confirm"), page);
        row->addWidget(cmdPopImprt);
        row->addWidget(cmdPopConfm);
        l->addLayout(row);
        DemogphSubtab->addTab(page, QStringLiteral("&Population"));
    }
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        lblBPUDesc2 = new QLabel(page);
        l->addWidget(lblBPUDesc2);
        msflgASDR = sheetGrid(QStringLiteral("msflgASDR"), page);
        l->addWidget(msflgASDR, 1);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Denominator:"), page));
        txtDmntr = numberBox(page);
        txtDmntr->setObjectName(QStringLiteral("txtDmntr"));
        txtDmntr->setToolTip(QStringLiteral("The rates shown are deaths per this many persons (empty: 1)"));
        row->addWidget(txtDmntr);
        row->addStretch(1);
        cmdASDRImprt = button(QStringLiteral("&Import"), page);
        cmdASDRConfm = button(QStringLiteral("&Confirm"), page);
        row->addWidget(cmdASDRImprt);
        row->addWidget(cmdASDRConfm);
        l->addLayout(row);
        DemogphSubtab->addTab(page, QStringLiteral("&ASDR(Mortality) "));
    }
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        lblDP = new QLabel(page);
        Label7 = new QLabel(page);
        l->addWidget(lblDP);
        l->addWidget(Label7);
        msflgDP = sheetGrid(QStringLiteral("msflgDP"), page);
        msflgDP->setMinimumHeight(ui::twipsToPixelsY(900));
        l->addWidget(msflgDP);
        l->addWidget(new QLabel(QStringLiteral("CDMdl: the model life-table region (right-click the cell to choose "
                                               "West, South, North or East); PGR: the population growth rate as a "
                                               "decimal fraction, negative for a shrinking population; IMR: infant "
                                               "deaths per 1000 live births."),
                                page));
        l->itemAt(l->count() - 1)->widget()->setProperty("wordWrap", true);
        l->addStretch(1);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        cmdDPConfm = button(QStringLiteral("&Confirm"), page);
        row->addWidget(cmdDPConfm);
        l->addLayout(row);
        DemogphSubtab->addTab(page, QStringLiteral("&Demographic Parameters"));
    }
    lblMsg = new QLabel(QStringLiteral("Please do not click on any other tab until the processing is over"), demog);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->hide();
    dl->addWidget(lblMsg);
    SSTabInputs->addTab(demog, QStringLiteral("&Demographics"));

    // Tab 2: cause-of-death proportions.
    auto *cod = new QWidget;
    auto *cl = new QVBoxLayout(cod);
    lblBPUDesc3 = new QLabel(cod);
    cl->addWidget(lblBPUDesc3);
    msflgCOD = sheetGrid(QStringLiteral("msflgCOD"), cod);
    cl->addWidget(msflgCOD, 1);
    cl->addWidget(new QLabel(QStringLiteral("Enter Cause-Specific Mortality Proportions(CSMP) only.CSMP figures in "
                                            "each column should add upto 1."),
                             cod));
    {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        cmdConfmCOD = button(QStringLiteral("&Confirm"), cod);
        cmdCODImprt = button(QStringLiteral("&Import"), cod);
        cmdAddTot = button(QStringLiteral("&Add Totals"), cod);
        cmdChckTot = button(QStringLiteral("C&heck Totals"), cod);
        for (QPushButton *b : {cmdConfmCOD, cmdCODImprt, cmdAddTot, cmdChckTot})
            row->addWidget(b);
        cl->addLayout(row);
    }
    SSTabInputs->addTab(cod, QStringLiteral("&Cause of Death"));

    // Tabs 3 and 4: pages of their own.
    epiPage = makeEpiTab(*m_wb);
    dwtPage = makeDwtTab(*m_wb);
    SSTabInputs->addTab(epiPage, QStringLiteral("&Epidemiological"));
    SSTabInputs->addTab(dwtPage, QStringLiteral("Disability &Weights"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK = button(QStringLiteral("&OK"), this);
    cmdCancel = button(QStringLiteral("&Close"), this);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);

    txtGrid = new QLineEdit(this);
    txtGrid->setObjectName(QStringLiteral("txtGrid"));
    txtGrid->hide();
    txtGrid->installEventFilter(this);

    auto click = [this](QPushButton *b, void (NewFrmInputs::*fn)()) {
        connect(b, &QPushButton::clicked, this, [this, fn] { guarded([&] { (this->*fn)(); }); });
    };
    click(cmdPopConfm, &NewFrmInputs::cmdPopConfm_Click);
    click(cmdASDRConfm, &NewFrmInputs::cmdASDRConfm_Click);
    click(cmdDPConfm, &NewFrmInputs::cmdDPConfm_Click);
    click(cmdConfmCOD, &NewFrmInputs::cmdConfmCOD_Click);
    click(cmdAddTot, &NewFrmInputs::cmdAddTot_Click);
    click(cmdChckTot, &NewFrmInputs::cmdChckTot_Click);
    click(cmdPopImprt, &NewFrmInputs::cmdPopImprt_Click);
    click(cmdASDRImprt, &NewFrmInputs::cmdASDRImprt_Click);
    click(cmdCODImprt, &NewFrmInputs::cmdCODImprt_Click);
    click(cmdOK, &NewFrmInputs::cmdOK_Click);
    click(cmdCancel, &NewFrmInputs::cmdCancel_Click);

    // The multiplier and the denominator are whole numbers from 1: an empty or zero box becomes 1 when it is left;
    // Enter goes on to the first value cell of the sheet.
    for (auto [box, sheet] : {std::pair{txtMul, Pop}, std::pair{txtDmntr, Asdr}}) {
        connect(box, &QLineEdit::editingFinished, this, [box] {
            if (box->text().toLongLong() < 1)
                box->setText(QStringLiteral("1"));
        });
        connect(box, &QLineEdit::returnPressed, this, [this, sheet] {
            grid::FlexGrid *g = gridOf(sheet);
            if (g->model().rows() > 1) {
                g->model().setRow(1);
                g->model().setCol(2);
            }
            g->setFocus();
        });
    }
    connect(&msflgBPU->model(), &grid::FlexGridModel::dblClick, this,
            [this] { guarded([&] { msflgBPU_DblClick(); }); });
    connect(SSTabInputs, &QTabWidget::currentChanged, this, [this](int tab) { guarded([&] { tabChanged(tab); }); });
    connect(DemogphSubtab, &QTabWidget::currentChanged, this,
            [this](int tab) { guarded([&] { demogSubtabChanged(tab); }); });
    for (Sheet s : {Pop, Asdr, Dp, Cod}) {
        grid::FlexGridModel &m = gridOf(s)->model();
        connect(&m, &grid::FlexGridModel::keyPress, this,
                [this, s](int &key) { guarded([&] { sheetKeyPress(s, key); }); });
        connect(&m, &grid::FlexGridModel::keyDown, this,
                [this, s](int &key, int shift) { guarded([&] { sheetKeyDown(s, key, shift); }); });
        connect(&m, &grid::FlexGridModel::enterCell, this, [this, s] { m_fresh[s] = true; });
        connect(&m, &grid::FlexGridModel::mouseDown, this, [this, s](int b, int, float, float) {
            if (b != grid::flex::RightButton)
                return;
            mnupopup *menus = popupMenus();
            if (!menus)
                return;
            if (s == Dp) {
                if (msflgDP->model().mouseCol() == 0)
                    menus->DoDemPrm(*msflgDP, int16_t(b));
            } else {
                menus->doPop(*gridOf(s));
            }
        });
    }
    connect(&msflgBPU->model(), &grid::FlexGridModel::keyDown, this, [this](int &key, int) {
        if (key == key::Return)
            guarded([&] { msflgBPU_DblClick(); });
    });
}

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

    layoutAgeSheet(msflgPop->model(), ageRowsLayout(ctx, false));
    layoutAgeSheet(msflgASDR->model(), ageRowsLayout(ctx, false));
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

void NewFrmInputs::layoutAgeSheet(grid::FlexGridModel &g, const std::vector<AgeRow> &rows)
{
    const bool was = m_loading;
    m_loading = true;
    g.clear();
    g.setCols(5);
    g.setRows(int(rows.size()) + 1);
    g.setFixedCols(2);
    for (int c = 0; c < 5; ++c) {
        g.setTextMatrix(0, c, headingOf(c));
        g.setColAlignment(c, grid::flex::AlignRightCenter);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        g.setTextMatrix(r, 0, rows[i].bai);
        g.setTextMatrix(r, 1, rows[i].size);
        g.setTextMatrix(r, 2, rows[i].male);
        g.setTextMatrix(r, 3, rows[i].female);
        g.setRow(r);
        g.setCol(4);
        g.setCellBackColor(kButtonFace);
    }
    if (g.rows() > 1) {
        g.setRow(1);
        g.setCol(2);
    }
    m_loading = was;
    fitColumns();
}

void NewFrmInputs::fitColumns()
{
    // Stored rates and proportions carry up to 15 digits: the columns grow rather than cut them.
    for (grid::FlexGrid *g : {msflgBPU, msflgPop, msflgASDR, msflgDP, msflgCOD})
        grid::widenColsToText(*g);
}

void NewFrmInputs::showAgeRows(grid::FlexGridModel &g, const std::vector<AgeRow> &rows, bool persons)
{
    layoutAgeSheet(g, rows);
    if (persons)
        for (int r = 1; r < g.rows(); ++r)
            updatePersons(r);
}

void NewFrmInputs::layoutCod()
{
    grid::FlexGridModel &g = msflgCOD->model();
    const int m = int(m_setup.causeCodes.size());
    const int labels = int(m_setup.codLabels.size());
    g.clear();
    g.setRows(m + 2);
    g.setCols(labels + 4);
    g.setFixedCols(2);
    g.setTextMatrix(0, 0, QStringLiteral("COBCd"));
    g.setTextMatrix(0, 1, QStringLiteral("COBName"));
    for (int i = 0; i < m; ++i) {
        g.setTextMatrix(i + 1, 0, m_setup.causeCodes[i]);
        g.setTextMatrix(i + 1, 1, m_setup.causeNames[i]);
    }
    g.setTextMatrix(m + 1, 0, QStringLiteral("Total"));
    g.setTextMatrix(m + 1, 1, QStringLiteral("All"));
    for (int k = 0; k < labels; ++k)
        g.setTextMatrix(0, k + 2, m_setup.codLabels[k]);
    g.setTextMatrix(0, labels + 2, QStringLiteral("F0-w"));
    g.setTextMatrix(0, labels + 3, QStringLiteral("M0-w"));
    const VornSettings &s = m_wb->settings;
    g.setColWidth(0, s.sicc1 > 0 ? s.sicc1 : 900);
    g.setColWidth(1, s.sicc2 > 0 ? s.sicc2 : 4000);
    for (int c = 2; c < g.cols(); ++c) {
        g.setColWidth(c, s.sicc3 > 0 ? s.sicc3 : 800);
        g.setColAlignment(c, grid::flex::AlignRightCenter);
    }
    if (m > 0 && labels > 0) {
        g.setRow(1);
        g.setCol(2);
    }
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
    layoutAgeSheet(msflgPop->model(), ageRowsLayout(m_wb->ctx, false));
    layoutAgeSheet(msflgASDR->model(), ageRowsLayout(m_wb->ctx, false));
    grid::FlexGridModel &g = msflgCOD->model();
    for (int r = 1; r < g.rows(); ++r)
        for (int c = 2; c < g.cols(); ++c)
            g.setTextMatrix(r, c, QString());
    updateSubtabs();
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

void NewFrmInputs::enterDemographics()
{
    const StudyContext &ctx = m_wb->ctx;
    const QString caption = bpuCaption(ctx, m_wb->bpuName, m_wb->bpuId);
    lblBPUDesc->setText(caption);
    lblBPUDesc2->setText(caption);
    Label7->setText(caption);
    lblPopStdYr->setText(studyCaption(ctx));
    lblDP->setText(QStringLiteral("Enter Demography parameters for the current studyID/Year:") + ctx.sBDSId
                   + QStringLiteral(" / ") + QString::number(ctx.iBDSYear));
    // Typed or imported values not yet confirmed stay as they are.
    const QString pndNo = QStringLiteral("You have to change the Population and death Age group values according "
                                         "to the ASG values which you are going to import, Please change PND "
                                         "values");
    auto check = [&](const QString &table, StoredRows &s,
                     StoredRows (*load)(db::Database &, const StudyContext &, const QString &, int16_t, bool)) {
        if (!s.mismatch)
            return true;
        const int answer = ui::prompter().msgBox(storedMismatchQuestion(table, s.stored, ctx),
                                                 ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        if (answer != ui::vbYes) {
            sendToStudySetup(pndNo);
            return false;
        }
        deleteStoredRows(*m_db, table, m_wb->bpuId, ctx.iBDSYear);
        s = load(*m_db, ctx, m_wb->bpuId, ctx.iBDSYear, openLast());
        return true;
    };
    if (!m_dirty[Pop]) {
        StoredRows pop = loadPopulation(*m_db, ctx, m_wb->bpuId, ctx.iBDSYear, openLast());
        if (!check(QStringLiteral("DatPOP"), pop, &loadPopulation))
            return;
        showAgeRows(msflgPop->model(), pop.rows, true);
    }
    if (!m_dirty[Asdr]) {
        StoredRows asdr = loadAsdr(*m_db, ctx, m_wb->bpuId, ctx.iBDSYear, openLast());
        if (!check(QStringLiteral("DatASDR"), asdr, &loadAsdr))
            return;
        showAgeRows(msflgASDR->model(), asdr.rows, false);
    }
    updateAsdrPersons();
    updateSubtabs();
    // The focus goes to the box of the sub-tab shown: the multiplier on the population sheet, the denominator
    // when the death-rate sheet is shown.
    if (DemogphSubtab->currentIndex() == 1)
        txtDmntr->setFocus();
    else
        txtMul->setFocus();
}

void NewFrmInputs::demogSubtabChanged(int tab)
{
    if (tab == 1) {
        updateAsdrPersons();
        txtDmntr->setFocus();
    } else if (tab == 0) {
        txtMul->setFocus();
    } else if (tab == 2) {
        msflgDP->setFocus();
    }
}

void NewFrmInputs::enterCauseOfDeath()
{
    const StudyContext &ctx = m_wb->ctx;
    lblBPUDesc3->setText(bpuCaption(ctx, m_wb->bpuName, m_wb->bpuId) + QStringLiteral("    ") + studyCaption(ctx));
    if (!m_codReload || m_dirty[Cod])
        return;
    std::optional<WaitCursor> busy(std::in_place);
    CodSheet s = loadCauseOfDeath(*m_db, m_wb->bpuId, ctx.iBDSYear, m_setup.causeCodes, m_setup.codLabels,
                                  m_env.progress);
    busy.reset();
    if (!s.mismatchedCauses.isEmpty()) {
        const QString question
            = QStringLiteral("The cause-of-death proportions stored for ") + m_wb->bpuId + QStringLiteral(" in ")
              + QString::number(ctx.iBDSYear) + QStringLiteral(" for the cause(s) ")
              + s.mismatchedCauses.join(QStringLiteral(", "))
              + QStringLiteral(" are not for the study's YLL age-sex groups (")
              + m_setup.codLabels.join(QStringLiteral(", "))
              + QStringLiteral(").\rYes deletes the stored proportions of these causes only; No keeps them and opens "
                               "Study Setup to change the age groups.");
        if (ui::prompter().msgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes) {
            sendToStudySetup(QStringLiteral("You have to change the Population and death Age group values "
                                            "according to the ASG values which you are going to import, Please "
                                            "change YLL values"));
            return;
        }
        deleteCauseRows(*m_db, m_wb->bpuId, ctx.iBDSYear, s.mismatchedCauses);
        s = loadCauseOfDeath(*m_db, m_wb->bpuId, ctx.iBDSYear, m_setup.causeCodes, m_setup.codLabels);
    }
    grid::FlexGridModel &g = msflgCOD->model();
    for (int r = 0; r < int(s.cells.size()); ++r)
        for (int k = 0; k < s.cells[size_t(r)].size(); ++k)
            g.setTextMatrix(r + 1, k + 2, s.cells[size_t(r)][k]);
    updateCodTotals();
    fitColumns();
    m_codReload = false;
    msflgCOD->setFocus();
}

// ---- derived cells

void NewFrmInputs::updatePersons(int row)
{
    grid::FlexGridModel &g = msflgPop->model();
    if (row < 1 || row >= g.rows())
        return;
    const auto m = sheetNumber(g.textMatrix(row, 2)), f = sheetNumber(g.textMatrix(row, 3));
    g.setTextMatrix(row, 4, m || f ? sheetText(m.value_or(0) + f.value_or(0)) : QString());
}

void NewFrmInputs::updateAsdrPersons()
{
    grid::FlexGridModel &a = msflgASDR->model();
    const std::vector<AgeRow> pop = populationRows();
    for (int r = 1; r < a.rows(); ++r) {
        const QString m = a.textMatrix(r, 2), f = a.textMatrix(r, 3);
        if (m.trimmed().isEmpty() && f.trimmed().isEmpty()) {
            a.setTextMatrix(r, 4, QString());
            continue;
        }
        double pm = 0, pf = 0;
        for (const AgeRow &p : pop)
            if (sheetNumber(p.bai) && sheetNumber(p.bai) == sheetNumber(a.textMatrix(r, 0))) {
                pm = sheetNumber(p.male).value_or(0);
                pf = sheetNumber(p.female).value_or(0);
            }
        a.setTextMatrix(r, 4, sheetText(std::nearbyint(personsRate(m, f, pm, pf) * 1e5) / 1e5));
    }
}

void NewFrmInputs::updateCodTotals()
{
    grid::FlexGridModel &g = msflgCOD->model();
    const int last = g.rows() - 1, fCol = g.cols() - 2, mCol = g.cols() - 1;
    if (last < 1 || fCol < 2)
        return;
    for (int c = 2; c < fCol; ++c) {
        double sum = 0;
        bool any = false;
        for (int r = 1; r < last; ++r)
            if (const auto v = sheetNumber(g.textMatrix(r, c))) {
                sum += *v;
                any = true;
            }
        // Shown to 12 decimals, so that adding up does not show as 0.750000000000001.
        g.setTextMatrix(last, c, any ? sheetText(std::round(sum * 1e12) / 1e12) : QString());
    }
    for (int r = 1; r < last; ++r) {
        double f = 0, m = 0;
        bool anyF = false, anyM = false;
        for (int c = 2; c < fCol; ++c) {
            const auto v = sheetNumber(g.textMatrix(r, c));
            if (!v)
                continue;
            if (g.textMatrix(0, c).startsWith(QLatin1Char('F'), Qt::CaseInsensitive)) {
                f += *v;
                anyF = true;
            } else {
                m += *v;
                anyM = true;
            }
        }
        g.setTextMatrix(r, fCol, anyF ? sheetText(f) : QString());
        g.setTextMatrix(r, mCol, anyM ? sheetText(m) : QString());
    }
}

void NewFrmInputs::updateSubtabs()
{
    // The death rates and parameters follow the population: their sub-tabs open once it holds a value.
    bool any = false;
    const grid::FlexGridModel &g = msflgPop->model();
    for (int r = 1; r < g.rows() && !any; ++r)
        any = !g.textMatrix(r, 2).trimmed().isEmpty() || !g.textMatrix(r, 3).trimmed().isEmpty();
    DemogphSubtab->setTabEnabled(1, any);
    DemogphSubtab->setTabEnabled(2, any);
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
    if (key == key::Return) {
        m_fresh[sheet] = true;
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
    g.setTextMatrix(r, c, text);
    m_dirty[sheet] = true;
    fitColumns();
    if (sheet == Pop) {
        updatePersons(r);
        updateSubtabs();
    } else if (sheet == Asdr) {
        updateAsdrPersons();
    } else if (sheet == Cod) {
        updateCodTotals();
    }
}

void NewFrmInputs::sheetKeyDown(Sheet sheet, int &keyCode, int)
{
    grid::FlexGrid *grid = gridOf(sheet);
    grid::FlexGridModel &g = grid->model();
    if (keyCode == key::F2 && isValueCell(sheet, g.row(), g.col())) {
        m_editTarget = grid;
        FnPlaceEditBox(*grid, *txtGrid, 0, 0);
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

bool NewFrmInputs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtGrid && event->type() == QEvent::KeyPress && m_editTarget) {
        auto *k = static_cast<QKeyEvent *>(event);
        const int code = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ? key::Return
                         : k->key() == Qt::Key_Escape                            ? key::Escape
                                                                                 : 0;
        if (code) {
            grid::FlexGrid *target = m_editTarget;
            guarded([&] { FnEditBoxKey(*target, *txtGrid, code); });
            target->setFocus();
            return true;
        }
    }
    if (watched == txtGrid && event->type() == QEvent::FocusOut)
        txtGrid->hide();
    return QWidget::eventFilter(watched, event);
}

void NewFrmInputs::chooseModelRegion(const QString &region)
{
    msflgDP->model().setTextMatrix(1, 0, region);
    m_dirty[Dp] = true;
}

// ---- what the sheets hold

std::vector<AgeRow> NewFrmInputs::populationRows() const
{
    std::vector<AgeRow> out;
    const grid::FlexGridModel &g = msflgPop->model();
    for (int r = 1; r < g.rows(); ++r)
        out.push_back({g.textMatrix(r, 0), g.textMatrix(r, 1), g.textMatrix(r, 2), g.textMatrix(r, 3)});
    return out;
}

CodSheet NewFrmInputs::codSheet() const
{
    CodSheet sheet;
    sheet.labels = m_setup.codLabels;
    sheet.causes = m_setup.causeCodes;
    const grid::FlexGridModel &g = msflgCOD->model();
    for (int r = 0; r < sheet.causes.size(); ++r) {
        QStringList row;
        for (int k = 0; k < sheet.labels.size(); ++k)
            row << g.textMatrix(r + 1, k + 2);
        sheet.cells.push_back(row);
    }
    return sheet;
}

std::vector<AgeRow> NewFrmInputs::asdrRows() const
{
    std::vector<AgeRow> out;
    const grid::FlexGridModel &g = msflgASDR->model();
    for (int r = 1; r < g.rows(); ++r)
        out.push_back({g.textMatrix(r, 0), g.textMatrix(r, 1), g.textMatrix(r, 2), g.textMatrix(r, 3)});
    return out;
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

// ---- Confirm

namespace {

ui::Prompter &ask()
{
    return ui::prompter();
}

bool yes(const QString &question, int icon = ui::vbQuestion)
{
    return ask().msgBox(question, ui::vbYesNo | icon | ui::vbDefaultButton2) == ui::vbYes;
}

} // namespace

void NewFrmInputs::cmdPopConfm_Click()
{
    const StudyContext &ctx = m_wb->ctx;
    const QString overwrite = QStringLiteral("There is data present in the destination table pertaining to the ")
                              + ctx.sBPUDscrptr + QStringLiteral(" selected.Do you wish to change the existing data?");
    ConfirmResult r;
    {
        // The status line stands while the rows are checked and written, and goes whatever the outcome.
        struct Status {
            QLabel *label;
            explicit Status(QLabel *l) : label(l)
            {
                label->show();
                label->repaint();
            }
            ~Status() { label->hide(); }
        } status(lblMsg);
        r = confirmPopulation(*m_db, m_wb->bpuId, ctx.iBDSYear, populationRows(), txtMul->text(),
                              [&] { return yes(overwrite); });
    }
    if (r.outcome == ConfirmOutcome::Refused) {
        showFault(Pop, r.fault->row, r.fault->col, r.fault->message);
        if (r.fault->row < 0)
            txtMul->setFocus();
        return;
    }
    if (r.outcome != ConfirmOutcome::Stored)
        return;
    m_dirty[Pop] = false;
    if (m_env.rebuildPopulation)
        m_env.rebuildPopulation();
    ask().msgBox(QStringLiteral("The data in the grid is successfully stored in the DatPop Table of database  ")
                     + m_db->path(),
                 ui::vbInformation);
    DemogphSubtab->setTabEnabled(1, true);
    DemogphSubtab->setTabEnabled(2, true);
}

void NewFrmInputs::cmdASDRConfm_Click()
{
    const StudyContext &ctx = m_wb->ctx;
    const QString overwrite = QStringLiteral("There is data present in the destination table pertaining to the ")
                              + ctx.sBPUDscrptr + QStringLiteral(" selected.Do you wish to change the existing data?");
    const ConfirmResult r = confirmAsdr(*m_db, m_wb->bpuId, ctx.iBDSYear, asdrRows(), populationRows(),
                                        txtDmntr->text(), [&] { return yes(overwrite); });
    if (r.outcome == ConfirmOutcome::Refused) {
        showFault(Asdr, r.fault->row, r.fault->col, r.fault->message);
        if (r.fault->row < 0)
            txtDmntr->setFocus();
        return;
    }
    if (r.outcome != ConfirmOutcome::Stored)
        return;
    m_dirty[Asdr] = false;
    if (m_env.rebuildDeaths)
        m_env.rebuildDeaths();
    ask().msgBox(QStringLiteral("The data in the grid is successfully stored in the DatASDR Table of database  ")
                     + m_db->path(),
                 ui::vbInformation);
}

void NewFrmInputs::cmdDPConfm_Click()
{
    StudyContext &ctx = m_wb->ctx;
    const grid::FlexGridModel &g = msflgDP->model();
    const DemogParams p{g.textMatrix(1, 0), g.textMatrix(1, 1), g.textMatrix(1, 2)};
    const QString update = QStringLiteral("There is data exist in the  DatDmgphyPrmtrs Table for the  ") + m_wb->bpuId
                           + QStringLiteral("  ") + QString::number(ctx.iBDSYear)
                           + QStringLiteral("  Do you want to update the data with new changes ");
    const ConfirmResult r = confirmDemogParams(*m_db, ctx, m_wb->bpuId, ctx.iBDSYear, p,
                                               [&] { return yes(update, ui::vbInformation); });
    if (r.outcome == ConfirmOutcome::Refused) {
        ui::prompter().msgBox(r.fault->message, ui::vbExclamation, QStringLiteral("VORN"));
        msflgDP->model().setRow(1);
        msflgDP->model().setCol(r.fault->col);
        msflgDP->setFocus();
        return;
    }
    if (r.outcome != ConfirmOutcome::Stored)
        return;
    m_dirty[Dp] = false;
    ask().msgBox(QStringLiteral("Data in the table DatDmgphyPrmtrs is updated successfully"), ui::vbInformation);
}

void NewFrmInputs::cmdConfmCOD_Click()
{
    const StudyContext &ctx = m_wb->ctx;
    const CodSheet sheet = codSheet();
    updateCodTotals();
    const QString totals = QStringLiteral("The sum total for a particular age-sex group should be equal to 1.There "
                                          "are some columns for which the total is not equal to 1.Do you want to "
                                          "confirm the changes anyway?");
    const QString overwrite = QStringLiteral("The data for this ") + ctx.sBPUDscrptr
                              + QStringLiteral(" is already existing.Do you wish to modify it?");
    const ConfirmResult r = confirmCauseOfDeath(
        *m_db, m_wb->bpuId, ctx.iBDSYear, sheet, [&] { return yes(totals); }, [&] { return yes(overwrite); });
    if (r.outcome == ConfirmOutcome::Refused) {
        showFault(Cod, r.fault->row, r.fault->col + 2, r.fault->message);
        return;
    }
    if (r.outcome != ConfirmOutcome::Stored)
        return;
    m_dirty[Cod] = false;
    ask().msgBox(QStringLiteral("The data in the grid is successfully stored in the DatCSM Table of the database ")
                     + m_db->path(),
                 ui::vbInformation);
}

void NewFrmInputs::cmdAddTot_Click()
{
    updateCodTotals();
}

void NewFrmInputs::cmdChckTot_Click()
{
    updateCodTotals();
    const grid::FlexGridModel &g = msflgCOD->model();
    bool ok = true;
    for (int c = 2; c < g.cols() - 2; ++c)
        ok = ok && std::abs(sheetNumber(g.textMatrix(g.rows() - 1, c)).value_or(0) - 1) < 1e-12;
    if (ok)
        ask().msgBox(QStringLiteral("All the subtotals for the various age-sex groups are equal to 1."),
                     ui::vbInformation);
    else
        ask().msgBox(QStringLiteral("Please check the entries for each Age-Sex Group. The subtotals for some columns "
                                    "are not equal to 1."),
                     ui::vbExclamation);
}

// ---- imports

namespace {

QString kindWords(formats::Kind kind)
{
    switch (kind) {
    case formats::Kind::Text: return QStringLiteral("Text File");
    case formats::Kind::Wk1:
    case formats::Kind::Xls: return QStringLiteral("Lotus/Excel Worksheet");
    case formats::Kind::Dbf: return QStringLiteral("Database File");
    case formats::Kind::Database: return QStringLiteral("Access Database");
    }
    return {};
}

} // namespace

std::optional<ImportRequest> NewFrmInputs::askImport(const QString &what, const QString &format,
                                                     const QString &tableTitle)
{
    const StudyContext &ctx = m_wb->ctx;
    ui::FileDialogRequest d;
    d.title = QStringLiteral("Import ") + what + QStringLiteral(" for the current  ") + ctx.sBPUDscrptr
              + QStringLiteral(" from");
    d.filter = formats::exchangeFileFilter();
    d.initialDir = m_wb->settings.sImpDataPath;
    d.fileName = m_lastImport;
    d.flags = 4100;
    const ui::FileDialogResult f = ui::prompter().getOpenFileName(d);
    if (f.cancelled || f.fileName.isEmpty())
        return std::nullopt;
    m_lastImport = f.fileName;
    const auto kind = importKindOf(f.fileName);
    if (!kind) {
        ui::prompter().msgBox(QDir::toNativeSeparators(f.fileName)
                                  + QStringLiteral(" is not a text, WK1, XLS, dBase or database file."),
                              ui::vbExclamation);
        return std::nullopt;
    }
    QString question = format;
    question.replace(QStringLiteral("%KIND%"), kindWords(*kind));
    if (*kind == formats::Kind::Text)
        question.replace(QLatin1Char(','), QLatin1Char(';'));
    if (ui::prompter().msgBox(question, ui::vbYesNoCancel | ui::vbExclamation) != ui::vbYes)
        return std::nullopt;
    ImportRequest r{f.fileName, QString(), m_wb->bpuId, ctx.iBDSYear, ctx.sBPUDscrptr};
    if (*kind == formats::Kind::Database && !tableTitle.isEmpty()) {
        bool cancelled = false;
        r.table = ui::prompter().inputBox(QStringLiteral("Enter the table name from which data is to be imported"),
                                          tableTitle, QString(), &cancelled);
        if (cancelled || r.table.trimmed().isEmpty())
            return std::nullopt;
    }
    return r;
}

void NewFrmInputs::importAgeSheet(Sheet sheet, const std::optional<ImportRequest> &request)
{
    if (!request)
        return;
    grid::FlexGrid *grid = gridOf(sheet);
    const AgeImport in = importAgeRows(*request, m_wb->ctx, sheet == Pop ? populationRows() : asdrRows());
    if (in.fault) {
        ui::showNotices({*in.fault});
        return;
    }
    grid::FlexGridModel &g = grid->model();
    for (size_t i = 0; i < in.rows.size() && int(i) + 1 < g.rows(); ++i) {
        g.setTextMatrix(int(i) + 1, 2, in.rows[i].male);
        g.setTextMatrix(int(i) + 1, 3, in.rows[i].female);
        if (sheet == Pop)
            updatePersons(int(i) + 1);
    }
    m_dirty[sheet] = true;
    if (sheet == Pop)
        updateSubtabs();
    updateAsdrPersons();
    fitColumns();
}

void NewFrmInputs::cmdPopImprt_Click()
{
    importAgeSheet(Pop, askImport(QStringLiteral("Population data"),
                                  QStringLiteral("Are you sure that the Import file selected is in the format '")
                                      + m_wb->ctx.sBPUDscrptr
                                      + QStringLiteral(",Year,Beginning of Age Interval(BAI),Male Population(M),Female "
                                                       "Population(F),Current Date(UpdDt) and the Age Groups match "
                                                       "with those in the grid?"),
                                  QString()));
}

void NewFrmInputs::cmdASDRImprt_Click()
{
    importAgeSheet(Asdr, askImport(QStringLiteral("ASDR data"),
                                   QStringLiteral("Are you sure that the %KIND% selected is in the format '")
                                       + m_wb->ctx.sBPUDscrptr
                                       + QStringLiteral(",Year,Beginning of Age Interval(BAI),Male ASDR(M),Female "
                                                        "ASDR(F),Current Date(UpdDt) and the Age Groups match with "
                                                        "those in the grid?"),
                                   QStringLiteral("Import ASDR Data from table")));
}

void NewFrmInputs::cmdCODImprt_Click()
{
    const std::optional<ImportRequest> request = askImport(
        QStringLiteral("Cause of Death data"),
        QStringLiteral("Are you sure that the %KIND% selected is in the format '") + m_wb->ctx.sBPUDscrptr
            + QStringLiteral(",Year,COB Code,and CSMs with respect to the various ASGs as shown in the "
                             "grid?"),
        QStringLiteral("Import Cause of Death Data from table"));
    if (!request)
        return;
    const CodImport in = importCauseOfDeath(*request, codSheet());
    if (in.fault) {
        ui::showNotices({*in.fault});
        return;
    }
    grid::FlexGridModel &g = msflgCOD->model();
    for (int r = 0; r < int(in.cells.size()); ++r)
        for (int k = 0; k < in.cells[size_t(r)].size(); ++k)
            g.setTextMatrix(r + 1, k + 2, in.cells[size_t(r)][k]);
    updateCodTotals();
    fitColumns();
    m_dirty[Cod] = true;
    ui::prompter().msgBox(
        QStringLiteral(
            "Import successfully completed.\rThe proportions of %1 of the %2 causes were read; confirm them to store them.")
            .arg(in.causes)
            .arg(m_setup.causeCodes.size()),
        ui::vbInformation);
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
