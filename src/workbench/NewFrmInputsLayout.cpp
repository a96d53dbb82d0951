// The inputs window's controls, placed on the frame and its tabs and wired to the handlers, and the sheets' layout.
#include "workbench/NewFrmInputs.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"
#include "util/GridView.h"
#include "util/NamedControls.h"
#include "util/mnupopup.h"
#include "workbench/NewFrmInputsHelpers.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vorn {

using namespace inputswin;

namespace {

namespace key = ui::key;

constexpr uint32_t kButtonFace = 0x8000000F;

QPushButton *button(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

grid::FlexGrid *sheetGrid(const QString &name, QWidget *parent)
{
    grid::FlexGrid *g = namedGrid(name, parent);
    g->model().setFontSize(10);
    return g;
}

QString headingOf(int col)
{
    static const char *h[] = {"Age-x", "Size", "Male", "Female", "Persons"};
    return QString::fromLatin1(h[col]);
}

} // namespace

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

    m_editor = new GridEditor(this);
    txtGrid = m_editor->box();
    m_editor->setGuard([this](const std::function<void()> &work) {
        guarded(work);
        // What the box gave the cell is a finished edit: Esc after it no longer takes it back.
        grid::FlexGrid *target = m_editor->grid();
        for (Sheet sh : {Pop, Asdr, Dp, Cod})
            if (gridOf(sh) == target) {
                m_typing[sh] = false;
                m_fresh[sh] = true;
            }
        if (target)
            target->setFocus();
    });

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
        connect(&m, &grid::FlexGridModel::enterCell, this, [this, s] {
            m_fresh[s] = true;
            m_typing[s] = false;
        });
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

} // namespace vorn
