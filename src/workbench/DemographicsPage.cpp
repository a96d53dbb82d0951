// The inputs window's population, death-rate and demographic-parameter sheets: their layout, entering them,
// their derived cells, their imports and their Confirms.
#include "workbench/DemographicsPage.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridColumns.h"
#include "platform/grid/GridFit.h"
#include "platform/grid/NumberBox.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Twips.h"
#include "setup/EntryRule.h"
#include "util/mnupopup.h"
#include "workbench/NewFrmInputsHelpers.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QFrame>
#include <QPushButton>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>
#include <iterator>
#include <map>

namespace vorn {

using namespace inputswin;

namespace {

// Marks the persons cells as derived: layoutAgeSheet and enterKey paint them in this colour, while
// the cells that take typing keep the grid's own.
constexpr uint32_t kButtonFace = 0x8000000F;

constexpr const char *kIntervalNote = "Note : Double Click the Last Row to Switch between Open ended age interval and "
                                      "Closed interval of 5 years.";
constexpr const char *kModelRegionHelp
    = "Coale and Demeny Life Table Model Available options:  West(Low Mortality), South(High Mortality), North and "
      "East.\n\nThe regional model life tables are described in: Coale A.J., Demeny P. Regional Model Life Tables and "
      "Stable Populations. Princeton University Press, 1966; and in its second edition, Coale A.J., Demeny P., "
      "Vaughan B., Academic Press, 1983.";

// The demographic-parameter sheet's columns: heading, width, what a cell takes (the region column takes its
// words) and the tip over the heading. A new column is one row.
struct ParameterColumn {
    const char *heading;
    int width; // twips
    // A function rather than a finished rule, so entryRule runs when parameterRules asks for it
    // and not during static initialisation. Null means the column has no number rule;
    // parameterRules then leaves it out.
    grid::ColumnRule (*rule)();
    // Null for the region column, whose heading shows the bubbdemo label through bubb instead of a
    // tool tip.
    const char *tip;
};
// The order of these rows is part of the contract: bpuChanged and cmdDPConfm_Click read and write
// the cells by position as model, growth rate and infant mortality, and pastedFault takes column 1
// as the growth rate. The table itself supplies the widths and headings in layOut, the tips in
// parameterHelp and the rules below.
const ParameterColumn kParameterColumns[] = {
    {"CDMdl", 1000, nullptr, nullptr},
    {"PGR", 1500, [] { return entryRule(Quantity::GrowthRate); }, "Population Grouth Rate (In Decimals)"},
    {"IMR", 1500, [] { return entryRule(Quantity::InfantMortality); }, "Infant Mortality Rate per 1000 live births"},
};

// Builds the number rules keyed by grid column. The region row has no rule, so the map holds keys
// 1 and 2, and column 0 is governed by the words given in firstColWords.
std::map<int, grid::ColumnRule> parameterRules()
{
    std::map<int, grid::ColumnRule> rules;
    for (int c = 0; c < int(std::size(kParameterColumns)); ++c)
        if (kParameterColumns[c].rule)
            rules[c] = kParameterColumns[c].rule();
    return rules;
}

} // namespace

DemographicsPage::DemographicsPage(WorkbenchContext &context, SheetPageShared &shared, QWidget *parent)
    : InputSheetPage(context, shared, parent)
{
    buildControls();
}

// Builds the three sub-tabs, then registers their grids as sheets, then connects the signals. The
// tabs are added in the order population 0, death rates 1, parameters 2, and subtabChanged,
// updateSubtabs and entered rely on those indexes. A grid must exist before addSheet, and the
// sheet numbers must be set before columnsOf and gridOf are asked for them.
void DemographicsPage::buildControls()
{
    auto *dl = new QVBoxLayout(this);
    lblBPUDesc = new QLabel(this);
    dl->addWidget(lblBPUDesc);
    DemogphSubtab = new QTabWidget(this);
    DemogphSubtab->setObjectName(QStringLiteral("DemogphSubtab"));
    dl->addWidget(DemogphSubtab, 1);
    auto numberBox = [](QWidget *parent) {
        auto *box = new QLineEdit(parent);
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
        lblPopNote = new QLabel(QString::fromLatin1(kIntervalNote), page);
        lblPopNote->setObjectName(QStringLiteral("lblPopNote"));
        l->addWidget(lblPopNote);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Multiplier:"), page));
        txtMul = numberBox(page);
        txtMul->setObjectName(QStringLiteral("txtMul"));
        txtMul->setToolTip(QStringLiteral("Confirm multiplies the counts shown by this number (empty: 1)"));
        row->addWidget(txtMul);
        row->addStretch(1);
        cmdPopImprt = plainButton(QStringLiteral("&Import"), page);
        cmdPopConfm = plainButton(QStringLiteral("&Confirm"), page);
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
        Label32 = new QLabel(QString::fromLatin1(kIntervalNote), page);
        Label32->setObjectName(QStringLiteral("Label32"));
        l->addWidget(Label32);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Denominator:"), page));
        txtDmntr = numberBox(page);
        txtDmntr->setObjectName(QStringLiteral("txtDmntr"));
        txtDmntr->setToolTip(QStringLiteral("The rates shown are deaths per this many persons (empty: 1)"));
        row->addWidget(txtDmntr);
        row->addStretch(1);
        cmdASDRImprt = plainButton(QStringLiteral("&Import"), page);
        cmdASDRConfm = plainButton(QStringLiteral("&Confirm"), page);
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
        // The model-region help: shown while the mouse is on the CDMdl heading, over the grid (bubb).
        bubbdemo = new QLabel(QString::fromLatin1(kModelRegionHelp), page);
        bubbdemo->setObjectName(QStringLiteral("bubbdemo"));
        bubbdemo->setWordWrap(true);
        // A label leaves its background unpainted by default, so without this the grid underneath
        // would show through the help text. The palette below gives it the tool-tip colours.
        bubbdemo->setAutoFillBackground(true);
        bubbdemo->setFrameShape(QFrame::Box);
        bubbdemo->setMargin(4);
        QPalette tip = bubbdemo->palette();
        tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
        tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
        bubbdemo->setPalette(tip);
        bubbdemo->setAttribute(Qt::WA_TransparentForMouseEvents);
        bubbdemo->hide();
        l->addStretch(1);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        cmdDPConfm = plainButton(QStringLiteral("&Confirm"), page);
        row->addWidget(cmdDPConfm);
        l->addLayout(row);
        DemogphSubtab->addTab(page, QStringLiteral("&Demographic Parameters"));
    }
    lblMsg = new QLabel(QStringLiteral("Please do not click on any other tab until the processing is over"), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->hide();
    dl->addWidget(lblMsg);

    // The value cells: male and female on the age sheets (persons is derived), the growth and infant mortality
    // rates on the parameter sheet (the region is chosen by its first letter or from its pop-up menu; the growth
    // rate may be negative).
    m_pop = addSheet(msflgPop, {.firstCol = 2,
                                .colsAfter = 1,
                                .values = wholeEntryRule(Quantity::Population),
                                .columnTable = &ageSheetColumns,
                                .deleteRow = true,
                                .table = "Population"});
    // Column 2 is male, 3 female and 4 the derived persons. enterKey and importAgeSheet use these
    // numbers directly while other places go by key, so a change to the column order has to reach
    // both. Unlike the counts of the population sheet, rates may be fractions, hence entryRule
    // instead of wholeEntryRule.
    m_asdr = addSheet(msflgASDR, {.firstCol = 2,
                                  .colsAfter = 1,
                                  .values = entryRule(Quantity::DeathRate),
                                  .columnTable = &ageSheetColumns,
                                  .deleteRow = true,
                                  .table = "Death Rates"});
    // The age sheets read their cells by their columns' keys from the start, before a BPU lays their rows out.
    for (int sheet : {m_pop, m_asdr})
        grid::layOutColumns(gridOf(sheet)->model(), columnsOf(sheet));
    connect(&msflgPop->model(), &grid::FlexGridModel::dblClick, this,
            [this] { guarded([&] { switchLastInterval(m_pop); }); });
    connect(&msflgASDR->model(), &grid::FlexGridModel::dblClick, this,
            [this] { guarded([&] { switchLastInterval(m_asdr); }); });
    connect(&msflgDP->model(), &grid::FlexGridModel::mouseMove, this, [this] { parameterHelp(); });
    m_dp = addSheet(msflgDP, {.firstCol = 1,
                              .nextRow = false,
                              .minusCol = 1,
                              .columns = parameterRules(),
                              .deleteKey = false,
                              .table = "Demographic Parameters",
                              .firstColWords = {QStringLiteral("West"), QStringLiteral("South"),
                                                QStringLiteral("North"), QStringLiteral("East")}});

    auto click = [this](QPushButton *b, void (DemographicsPage::*fn)()) {
        // The member pointer is captured by copy, because the parameter is gone by the time the
        // button is clicked.
        connect(b, &QPushButton::clicked, this, [this, fn] { guarded([&] { (this->*fn)(); }); });
    };
    click(cmdPopConfm, &DemographicsPage::cmdPopConfm_Click);
    click(cmdASDRConfm, &DemographicsPage::cmdASDRConfm_Click);
    click(cmdDPConfm, &DemographicsPage::cmdDPConfm_Click);
    click(cmdPopImprt, &DemographicsPage::cmdPopImprt_Click);
    click(cmdASDRImprt, &DemographicsPage::cmdASDRImprt_Click);

    // The multiplier and the denominator are whole numbers from 1 (an empty box becomes 1 when it is left), and the
    // sheet's cells take what is typed per that number; Enter goes on to the first value cell of the sheet.
    grid::takeNumbers(txtMul, entryRule(Entry::Multiplier), QStringLiteral("Multiplier"));
    grid::takeNumbers(txtDmntr, entryRule(Entry::Denominator), QStringLiteral("Denominator"));
    connect(txtMul, &QLineEdit::textChanged, this, [this] {
        // An empty or unreadable box, or a number below 1, counts as 1, which also keeps the
        // division below from meeting zero.
        const double per = std::max(1.0, sheetNumber(txtMul->text()).value_or(1));
        // Rounded down, so that the largest count accepted still fits once multiplied. Were the
        // population limit 1,000,500, a multiplier of 1000 would give floor(1000.5) = 1000,
        // standing for 1,000,000 people; rounding up to 1001 would pass the limit.
        const double most = std::floor(wholeEntryRule(Quantity::Population).max / per);
        grid::ColumnRule counts = grid::wholeIn(0, most);
        if (per != 1)
            counts.saysRange = QStringLiteral("The multiplier is %1: a count typed here stands for %1 times as many "
                                              "people, so it is at most %2 (%3 people).")
                                   .arg(boundNumber(per), boundNumber(most), boundNumber(most * per));
        // Replaces the rule given at registration. Clearing the box in code also raises
        // textChanged, so when bpuChanged empties the multiplier the cells go back to the plain
        // limit.
        setValueRule(m_pop, counts);
    });
    connect(txtDmntr, &QLineEdit::textChanged, this, [this] {
        setValueRule(m_asdr,
                     entryRulePer(Quantity::DeathRate, std::max(1.0, sheetNumber(txtDmntr->text()).value_or(1))));
    });
    for (auto [box, grid] : {std::pair{txtMul, msflgPop}, std::pair{txtDmntr, msflgASDR}}) {
        // Setting or clearing the text in code does not raise editingFinished, so a multiplier box
        // emptied by bpuChanged stays empty until the user leaves it or presses Enter there.
        connect(box, &QLineEdit::editingFinished, this, [box] {
            if (box->text().trimmed().isEmpty())
                box->setText(QStringLiteral("1"));
        });
        // Row 0 is the heading, so more than one row means there is a first age group to go to;
        // otherwise just the focus moves.
        connect(box, &QLineEdit::returnPressed, this, [g = grid] {
            if (g->model().rows() > 1) {
                g->model().setRow(1);
                g->model().setCol(2);
            }
            g->setFocus();
        });
    }
    // The signal also comes when Qt itself changes the tab, as it does when updateSubtabs disables
    // the one being shown.
    connect(DemogphSubtab, &QTabWidget::currentChanged, this,
            [this](int tab) { guarded([&] { subtabChanged(tab); }); });
}

// The age sheets take the base page's menu. The parameter sheet has one for the region column
// alone: a right click over either rate opens nothing, and neither does one when no menu object is
// available.
void DemographicsPage::popupMenu(int sheet)
{
    if (sheet != m_dp) {
        InputSheetPage::popupMenu(sheet);
        return;
    }
    mnupopup *menus = popupMenus();
    if (menus && msflgDP->model().mouseCol() == 0)
        menus->DoDemPrm(*msflgDP, int16_t(grid::flex::RightButton));
}

// Anything but "0" means the last age group is open, a missing or empty setting included; blanks
// around the text are ignored, so " 0 " still means closed.
bool DemographicsPage::openLast() const
{
    return wb.settings.vUprAgeIntvl.toString().trimmed() != QLatin1String("0");
}

// Prepares the page for the study: captions, blank age sheets in the study's groups, and the
// parameter sheet as a heading plus a single data row. No stored values are read here; bpuChanged
// reads the parameters and entered the age sheets.
void DemographicsPage::layOut()
{
    const StudyContext &ctx = wb.ctx;
    lblPopStdYr->setText(studyCaption(ctx));
    txtDmntr->setText(QStringLiteral("1"));
    layoutAgeSheets();
    grid::FlexGridModel &dp = msflgDP->model();
    dp.setCols(int(std::size(kParameterColumns)));
    dp.setRows(2);
    // The region in column 0 is itself an entry, so no column is fixed, whereas the age sheets fix
    // their first two.
    dp.setFixedCols(0);
    dp.setColAlignment(-1, grid::flex::AlignCenterCenter);
    for (int c = 0; c < dp.cols(); ++c) {
        dp.setColWidth(c, kParameterColumns[c].width);
        dp.setTextMatrix(0, c, QString::fromLatin1(kParameterColumns[c].heading));
    }
}

// Lays both sheets out with empty values, which discards whatever they held. The caller must
// therefore be at a point where the typed figures are to go, as when the study or the BPU changes.
void DemographicsPage::layoutAgeSheets()
{
    // The study's own age groups: a sheet laid out in other groups could confirm rows the study does not have.
    layoutAgeSheet(msflgPop->model(), ageRowsLayout(wb.ctx, openLast()));
    layoutAgeSheet(msflgASDR->model(), ageRowsLayout(wb.ctx, openLast()));
}

// Moves the page to another BPU. The parameters are read at once, but the age sheets are just
// blanked; entered fills them from the database. The order matters at the end: updateSubtabs must
// see the blank population, which closes the other two sub-tabs until figures are there again, and
// dropEdits comes last because entered skips sheets that are still dirty.
void DemographicsPage::bpuChanged()
{
    grid::FlexGridModel &dp = msflgDP->model();
    if (!wb.bpuId.isEmpty()) {
        const std::optional<DemogParams> p = loadDemogParams(wb.db, wb.bpuId, wb.ctx.iBDSYear);
        dp.setRows(2);
        dp.setTextMatrix(1, 0, p ? p->model : QString());
        dp.setTextMatrix(1, 1, p ? p->pgr : QString());
        dp.setTextMatrix(1, 2, p ? p->imr : QString());
        dp.setRow(1);
        // With stored parameters the cursor waits on the growth rate; with none it starts at the
        // region, which has to be chosen first.
        dp.setCol(p ? 1 : 0);
        fitSheets();
        txtMul->clear();
        txtDmntr->setText(QStringLiteral("1"));
    } else {
        for (int c = 0; c < dp.cols(); ++c)
            dp.setTextMatrix(1, c, QString());
        txtMul->clear();
    }
    layoutAgeSheets();
    scrollSheetsHome();
    updateSubtabs();
    dropEdits();
}

// Rebuilds one age sheet from the given rows: row i of the vector becomes grid row i + 1 under the
// heading, so 18 groups make 19 grid rows. Everything shown before is cleared, and the persons
// cells are left for updatePersons or updateAsdrPersons to fill.
void DemographicsPage::layoutAgeSheet(grid::FlexGridModel &g, const std::vector<AgeRow> &rows)
{
    // The grid is cleared before the new sizes are set, so that no text or colour of an earlier
    // layout lingers in rows that are used again.
    g.clear();
    const grid::GridColumns columns = columnsOf(&g == &msflgPop->model() ? m_pop : m_asdr);
    g.setCols(int(columns.size()));
    g.setRows(int(rows.size()) + 1);
    g.setFixedCols(2);
    grid::layOutColumns(g, columns);
    for (int c = 0; c < g.cols(); ++c)
        g.setColAlignment(c, grid::flex::AlignRightCenter);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        setAgeRow(g, r, rows[i]);
        // The colour applies to the current cell, so the cursor has to visit each persons cell; it
        // is put back on the first male cell afterwards.
        g.setRow(r);
        g.setCol(grid::columnOfKey(g, agekey::persons));
        g.setCellBackColor(kButtonFace);
    }
    if (g.rows() > 1) {
        g.setRow(1);
        g.setCol(2);
    }
    fitSheets();
}

// The persons flag is for the population grid, since updatePersons writes to that grid whichever
// one is passed in. Death rates pass false: their persons figures need the population, so entered
// computes them after both sheets are filled.
void DemographicsPage::showAgeRows(grid::FlexGridModel &g, const std::vector<AgeRow> &rows, bool persons)
{
    layoutAgeSheet(g, rows);
    if (persons)
        for (int r = 1; r < g.rows(); ++r)
            updatePersons(r);
}

// Refreshes what depends on the edited cell. A population edit changes its own row's sum and may
// open or close the sub-tabs; the death-rate persons are left until subtabChanged shows that
// sheet, which recomputes them.
void DemographicsPage::cellChanged(int sheet, int row)
{
    fitSheets();
    if (sheet == m_pop) {
        updatePersons(row);
        updateSubtabs();
    } else if (sheet == m_asdr) {
        updateAsdrPersons();
    }
}

// Follows the clearing of a whole sheet, so it goes through all the population rows where
// cellChanged needs just one. With both figures gone updatePersons blanks the sum, and
// updateSubtabs then closes the other sub-tabs.
void DemographicsPage::cleared(int sheet)
{
    if (sheet == m_pop) {
        for (int r = 1; r < msflgPop->model().rows(); ++r)
            updatePersons(r);
        updateSubtabs();
    }
    // The persons death rates weigh by the population.
    updateAsdrPersons();
    fitSheets();
}

// Decides what Enter does on an age sheet. False leaves the key to the grid's ordinary move down
// the column; true means it has been dealt with here. The study's group count sets the limit: with
// 18 groups, Enter on row 18 adds nothing, while row 17, if it is the last one shown, may add row
// 18. The open-interval flag passed for that count does not matter, as it changes a width and not
// the number of rows.
bool DemographicsPage::enterKey(int sheet)
{
    if (sheet != m_pop && sheet != m_asdr)
        return false;
    grid::FlexGrid *view = gridOf(sheet);
    grid::FlexGridModel &g = view->model();
    const int r = g.row();
    const int col = g.col();
    // Enter goes down the column as in every grid; a row with no value stops it, and the last row's Enter adds
    // a group.
    if (const grid::GridColumns columns = columnsOf(sheet);
        r < 1 || col < 0 || col >= int(columns.size()) || columns[size_t(col)].rule.readOnly)
        return false;
    // The row of the study's last group ends the sheet: nothing further is added.
    if (r >= int(ageRowsLayout(wb.ctx, false).size()))
        return true;
    // One figure is enough: a row with a male count and no female one lets Enter go on, and the
    // gap is left for Confirm to report.
    bool any = false;
    for (int c = 2; c <= 4; ++c)
        any = any || !g.textMatrix(r, c).trimmed().isEmpty();
    if (!any) {
        g.setCol(2);
        ui::prompter().msgBox(QStringLiteral("Please enter atleast one value before inserting a new row"),
                              ui::vbExclamation, QStringLiteral("VORN-008"));
        view->setFocus();
        return true;
    }
    // There is already a row below, so nothing needs adding and the ordinary move applies.
    if (r < g.rows() - 1)
        return false;
    // The next group after the last one shown: five years from where it ends (an open one counts no width).
    const AgeRow here = ageRowOf(g, r);
    // A last row that begins at 45 with width 5 gives 50 for the new one. An unreadable cell
    // counts as 0 here; checkAgeGroups compares the resulting ages with the study's before
    // anything is stored.
    const double next = sheetNumber(here.bai).value_or(0) + sheetNumber(here.size).value_or(0);
    // The count includes the heading: from row 10 the grid grows to 12 rows, numbered 0 to 11, and
    // the new group is row 11.
    g.setRows(r + 2);
    grid::setCellOf(g, r + 1, agekey::bai, sheetText(next));
    grid::setCellOf(g, r + 1, agekey::size, QStringLiteral("5"));
    g.setRow(r + 1);
    // Column 4 is visited just to colour the new persons cell; the cursor then returns to the
    // column where Enter was pressed.
    g.setCol(4);
    g.setCellBackColor(kButtonFace);
    // An added row counts as an edit, so that entered does not reload the stored rows over it.
    setDirty(sheet, true);
    fitSheets();
    g.setCol(col);
    g.ensureVisible(g.row(), g.col());
    view->setFocus();
    return true;
}

// Switches the width of the last row between "5" and "w". The row's male cell must hold something
// first, and an empty one is answered with a message while the cursor waits on it.
void DemographicsPage::switchLastInterval(int sheet)
{
    grid::FlexGrid *view = gridOf(sheet);
    grid::FlexGridModel &g = view->model();
    const int last = g.rows() - 1;
    if (last < 1)
        return;
    g.setRow(last);
    g.setCol(grid::columnOfKey(g, agekey::male));
    if (grid::cellOf(g, last, agekey::male).trimmed().isEmpty()) {
        ui::prompter().msgBox(QStringLiteral("Enter values in the cells before switching to the open age interval"),
                              ui::vbExclamation);
        return;
    }
    // Compared as a number, so another spelling of 5 also switches to "w". Anything else, "w"
    // included, yields no 5 and becomes "5".
    grid::setCellOf(g, last, agekey::size,
                    sheetNumber(grid::cellOf(g, last, agekey::size)) == 5.0 ? QStringLiteral("w")
                                                                            : QStringLiteral("5"));
    if (sheet == m_pop)
        updatePersons(last);
    else
        updateAsdrPersons();
    view->setFocus();
}

// Says what is wrong with a single value typed or pasted, or nothing when it may stand. The age
// sheets need the neighbouring row too, because the beginning age of the next group tells where
// this one ends.
std::optional<QString> DemographicsPage::pastedFault(int sheet, int row, int col, const QString &text) const
{
    if (sheet == m_dp && col > 0 && col < int(std::size(kParameterColumns)) && kParameterColumns[col].rule) {
        // Confirm's own check, asked of the one value typed or pasted (the other cells taken as sound).
        DemogParams p{QStringLiteral("West"), QStringLiteral("0"), QStringLiteral("0")};
        (col == 1 ? p.pgr : p.imr) = text;
        // The fault must be about this column. The check looks at all the parameters, and a
        // complaint about one of the filler values must not be blamed on the cell being entered.
        if (const auto fault = checkDemogParams(p); fault && fault->col == col)
            return fault->message;
        return std::nullopt;
    }
    // An empty cell is no fault while the sheet is being filled; the missing figure is reported at
    // Confirm.
    if ((sheet != m_pop && sheet != m_asdr) || text.trimmed().isEmpty())
        return std::nullopt;
    const grid::FlexGridModel &g = gridOf(sheet)->model();
    const QString bai = grid::cellOf(g, row, agekey::bai);
    // The last row has no successor, and the empty text tells the population checks that its group
    // is open.
    const QString next = row + 1 < g.rows() ? grid::cellOf(g, row + 1, agekey::bai) : QString();
    // A count is bounded by what its age group holds once multiplied, as it is finished, not first at Confirm.
    if (typable(sheet, col, text))
        return sheet == m_pop ? populationCountFault(bai, col, text, txtMul->text(), next) : std::nullopt;
    // Text that typable turned down gets a message naming the cell, worded for the sheet it is on.
    // A typable death rate has already returned without one above.
    if (sheet == m_pop)
        return populationFault(bai, col, text, txtMul->text(), next);
    return asdrRateFault(bai, col, text, txtDmntr->text());
}

// Runs on each mouse move over the parameter grid and picks the help for the heading under the
// mouse: the long label for the region, a tool tip for the two rates.
void DemographicsPage::parameterHelp()
{
    const grid::FlexGridModel &m = msflgDP->model();
    // A heading's help goes as soon as the mouse leaves the heading, not when the tip would time out.
    auto noTip = [this] {
        // Qt shows one tool tip for the whole application, so it is hidden only if this grid had
        // set one; otherwise each mouse move here could take away another widget's tip.
        if (!msflgDP->toolTip().isEmpty())
            QToolTip::hideText();
        msflgDP->setToolTip(QString());
    };
    if (m.mouseRow() != 0) {
        noTip();
        return;
    }
    switch (m.mouseCol()) {
    case 0:
        noTip();
        bubb();
        break;
    default:
        if (const int c = m.mouseCol(); c > 0 && c < int(std::size(kParameterColumns))) {
            msflgDP->setToolTip(QString::fromLatin1(kParameterColumns[c].tip));
            // Coming from the region heading, its label would still be up and cover part of the
            // grid's surroundings beside the tool tip.
            bubbdemo->hide();
        } else {
            noTip();
        }
        break;
    }
}

void DemographicsPage::bubb()
{
    // Below the data row, so the cells stay in view and take their clicks (the label lets clicks through too).
    const grid::FlexGridModel &m = msflgDP->model();
    const QRect row = msflgDP->cellRect(m.rows() - 1, 0);
    // The cell rectangle is in the viewport's coordinates, while the label is placed in those of
    // its parent page, so the point has to be mapped between them.
    const QPoint below = msflgDP->viewport()->mapTo(bubbdemo->parentWidget(), row.bottomLeft());
    // Starts 340 twips, a little under a quarter of an inch, right of the grid's left edge and 6
    // pixels below the last row.
    const QPoint at(msflgDP->geometry().left() + ui::twipsToPixelsX(580 - 240), below.y() + 6);
    // The label belongs to no layout, so its place and size are set by hand each time it is shown.
    bubbdemo->setGeometry(QRect(at, QSize(ui::twipsToPixelsX(4000), ui::twipsToPixelsY(2500))));
    bubbdemo->show();
    // The Confirm button was created after the label and would otherwise be drawn over it where
    // the two overlap.
    bubbdemo->raise();
    bubbdemo->repaint();
}

// True means a fault was found and has been shown, and the caller must stop. Both age Confirms ask
// this first, because Delete and Enter can leave the sheet with other groups than the study's.
bool DemographicsPage::ageRowsFault(int sheet)
{
    const auto f = checkAgeGroups(sheet == m_pop ? populationRows() : asdrRows(), wb.ctx, wb.ctx.sBPUDscrptr);
    if (!f)
        return false;
    showFault(*f);
    return true;
}

// Fills the page when it is entered. Each age sheet that has no pending edits is loaded,
// population before death rates, and the derived rates come after both since they weigh by the
// population shown. If the user keeps stored rows that do not fit the study's groups, the method
// ends early and sends them to the study setup.
void DemographicsPage::entered()
{
    const StudyContext &ctx = wb.ctx;
    const QString caption = bpuCaption(ctx, wb.bpuName, wb.bpuId);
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
    // Shared by both tables, with the loader passed in so that it can load again. True means the
    // rows may be shown; false means the user was sent away and entered must return at once.
    auto check = [&](const QString &table, StoredRows &s,
                     StoredRows (*load)(db::Database &, const StudyContext &, const QString &, int16_t, bool)) {
        if (!s.mismatch)
            return true;
        const int answer = ui::prompter().msgBox(storedMismatchQuestion(table, s.stored, ctx),
                                                 ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        if (answer != ui::vbYes) {
            ui::prompter().msgBox(pndNo, ui::vbInformation);
            wb.sendToStudySetup();
            return false;
        }
        // The rows go from the database right away, not at Confirm. Loading again then finds
        // nothing stored and gives the study's own groups with empty values, replacing the
        // mismatched result the caller holds.
        deleteStoredRows(wb.db, table, wb.bpuId, ctx.iBDSYear);
        s = load(wb.db, ctx, wb.bpuId, ctx.iBDSYear, openLast());
        return true;
    };
    if (!isDirty(m_pop)) {
        StoredRows pop = loadPopulation(wb.db, ctx, wb.bpuId, ctx.iBDSYear, openLast());
        if (!check(QStringLiteral("DatPOP"), pop, &loadPopulation))
            return;
        showAgeRows(msflgPop->model(), pop.rows, true);
    }
    if (!isDirty(m_asdr)) {
        StoredRows asdr = loadAsdr(wb.db, ctx, wb.bpuId, ctx.iBDSYear, openLast());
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

void DemographicsPage::subtabChanged(int tab)
{
    if (tab == 1) {
        // Edits on the population sheet do not touch this sheet's persons column, so it is brought
        // up to date whenever the sheet comes into view.
        updateAsdrPersons();
        txtDmntr->setFocus();
    } else if (tab == 0) {
        txtMul->setFocus();
    } else if (tab == 2) {
        msflgDP->setFocus();
    }
}

// ---- derived cells

void DemographicsPage::updatePersons(int row)
{
    grid::FlexGridModel &g = msflgPop->model();
    if (row < 1 || row >= g.rows())
        return;
    const AgeRow cells = ageRowOf(g, row);
    // One readable figure is enough, the other counting as 0: male 1200 with an empty female cell
    // shows 1200. With neither, the cell is blank rather than 0.
    const auto m = sheetNumber(cells.male), f = sheetNumber(cells.female);
    grid::setCellOf(g, row, agekey::persons, m || f ? sheetText(m.value_or(0) + f.value_or(0)) : QString());
}

void DemographicsPage::updateAsdrPersons()
{
    grid::FlexGridModel &a = msflgASDR->model();
    // Taken from the sheet and not from the database, so population figures that are typed but not
    // yet confirmed already weigh in.
    const std::vector<AgeRow> pop = populationRows();
    for (int r = 1; r < a.rows(); ++r) {
        const AgeRow rate = ageRowOf(a, r);
        // Without a rate there is nothing to average, and a blank tells this apart from a computed
        // 0.
        if (rate.male.trimmed().isEmpty() && rate.female.trimmed().isEmpty()) {
            grid::setCellOf(a, r, agekey::persons, QString());
            continue;
        }
        // The groups are matched by beginning age as a number, not by row, because either sheet
        // may have lost or gained rows. The extra test that the age can be read matters: two
        // unreadable ages are both empty optionals and would compare equal. With no match the
        // weights stay 0.
        double pm = 0, pf = 0;
        for (const AgeRow &p : pop)
            if (sheetNumber(p.bai) && sheetNumber(p.bai) == sheetNumber(rate.bai)) {
                pm = sheetNumber(p.male).value_or(0);
                pf = sheetNumber(p.female).value_or(0);
            }
        // Rounded to five decimals for display. Rates 0.004 and 0.002 with populations 1000 and
        // 2000 give 8 / 3000 = 0.002666..., times 1e5 is 266.67, rounds to 267 and shows 0.00267.
        // Confirm computes the figure again from the rates, unrounded.
        grid::setCellOf(a, r, agekey::persons,
                        sheetText(std::nearbyint(personsRate(rate.male, rate.female, pm, pf) * 1e5) / 1e5));
    }
}

void DemographicsPage::updateSubtabs()
{
    // The death rates and parameters follow the population: their sub-tabs open once it holds a value.
    bool any = false;
    const grid::FlexGridModel &g = msflgPop->model();
    // Stops at the first row with a figure. Any text other than blanks counts, even a 0; whether
    // the figures are acceptable is for Confirm to decide.
    for (int r = 1; r < g.rows() && !any; ++r) {
        const AgeRow cells = ageRowOf(g, r);
        any = !cells.male.trimmed().isEmpty() || !cells.female.trimmed().isEmpty();
    }
    // Disabling the sub-tab being shown makes Qt move to another one, which brings subtabChanged
    // into play.
    DemogphSubtab->setTabEnabled(1, any);
    DemogphSubtab->setTabEnabled(2, any);
}

// ---- what the sheets hold

std::vector<AgeRow> DemographicsPage::populationRows() const
{
    // Element i is grid row i + 1, the heading being left out. The texts are as shown, with the
    // multiplier not yet applied.
    std::vector<AgeRow> out;
    const grid::FlexGridModel &g = msflgPop->model();
    for (int r = 1; r < g.rows(); ++r)
        out.push_back(ageRowOf(g, r));
    return out;
}

std::vector<AgeRow> DemographicsPage::asdrRows() const
{
    std::vector<AgeRow> out;
    const grid::FlexGridModel &g = msflgASDR->model();
    for (int r = 1; r < g.rows(); ++r)
        out.push_back(ageRowOf(g, r));
    return out;
}

// Confirms the population in steps: age groups, then the figures with the multiplier, then the
// overwrite question if rows exist, then the write. Whatever follows the Stored test happens just
// for rows that were written.
void DemographicsPage::cmdPopConfm_Click()
{
    if (ageRowsFault(m_pop))
        return;
    const StudyContext &ctx = wb.ctx;
    const QString overwrite = QStringLiteral("There is data present in the destination table pertaining to the ")
                              + ctx.sBPUDscrptr + QStringLiteral(" selected. Do you wish to change the existing data?");
    ConfirmResult r;
    {
        // The status line stands while the rows are checked and written, and goes whatever the outcome.
        struct Status {
            QLabel *label;
            explicit Status(QLabel *l) : label(l)
            {
                label->show();
                // Painted at once, because the work below keeps the event loop from drawing the
                // label until it is over.
                label->repaint();
            }
            ~Status() { label->hide(); }
        } status(lblMsg);
        r = confirmPopulation(wb.db, wb.bpuId, ctx.iBDSYear, populationRows(), txtMul->text(),
                              [&] { return yes(overwrite); });
    }
    if (r.outcome == ConfirmOutcome::Refused) {
        showFault(*r.fault);
        // A negative row means the fault is in no cell of the sheet, so the focus goes to the
        // multiplier box.
        if (r.fault->row < 0)
            txtMul->setFocus();
        return;
    }
    // No return is needed here: a declined overwrite is not Stored either, so the next test ends
    // the method.
    if (r.outcome == ConfirmOutcome::Declined)
        declined();
    if (r.outcome != ConfirmOutcome::Stored)
        return;
    stored(m_pop);
    // The callback is optional and is called once the rows are stored, so that whoever set it
    // works from the new figures.
    if (m_shared.rebuildPopulation)
        m_shared.rebuildPopulation();
    ui::prompter().msgBox(
        QStringLiteral("The data in the grid is successfully stored in the DatPop Table of database  ") + wb.db.path(),
        ui::vbInformation);
    DemogphSubtab->setTabEnabled(1, true);
    DemogphSubtab->setTabEnabled(2, true);
}

void DemographicsPage::cmdASDRConfm_Click()
{
    if (ageRowsFault(m_asdr))
        return;
    const StudyContext &ctx = wb.ctx;
    const QString overwrite = QStringLiteral("There is data present in the destination table pertaining to the ")
                              + ctx.sBPUDscrptr + QStringLiteral(" selected. Do you wish to change the existing data?");
    // The population goes in as typed, without the multiplier. A weighted mean does not change
    // when both weights are scaled alike: 1 and 2 give the same persons rate as 1000 and 2000.
    const ConfirmResult r = confirmAsdr(wb.db, wb.bpuId, ctx.iBDSYear, asdrRows(), populationRows(), txtDmntr->text(),
                                        [&] { return yes(overwrite); });
    if (r.outcome == ConfirmOutcome::Refused) {
        showFault(*r.fault);
        // As with the population, a fault without a row concerns the box, here the denominator.
        if (r.fault->row < 0)
            txtDmntr->setFocus();
        return;
    }
    if (r.outcome == ConfirmOutcome::Declined)
        declined();
    if (r.outcome != ConfirmOutcome::Stored)
        return;
    stored(m_asdr);
    if (m_shared.rebuildDeaths)
        m_shared.rebuildDeaths();
    ui::prompter().msgBox(
        QStringLiteral("The data in the grid is successfully stored in the DatASDR Table of database  ") + wb.db.path(),
        ui::vbInformation);
}

void DemographicsPage::cmdDPConfm_Click()
{
    // Not const, unlike in the other Confirms: storing the parameters also updates the study's
    // copy in memory.
    StudyContext &ctx = wb.ctx;
    const grid::FlexGridModel &g = msflgDP->model();
    // Read by position from the single data row, in the order of kParameterColumns. A cell still
    // holding unchecked text is fine here, since confirmDemogParams can refuse it with a fault.
    const DemogParams p{g.textMatrix(1, 0), g.textMatrix(1, 1), g.textMatrix(1, 2)};
    const QString update = QStringLiteral("There is data exist in the  DatDmgphyPrmtrs Table for the  ") + wb.bpuId
                           + QStringLiteral("  ") + QString::number(ctx.iBDSYear)
                           + QStringLiteral("  Do you want to update the data with new changes ");
    const ConfirmResult r = confirmDemogParams(wb.db, ctx, wb.bpuId, ctx.iBDSYear, p,
                                               [&] { return yes(update, ui::vbInformation); });
    if (r.outcome == ConfirmOutcome::Refused) {
        showFault(*r.fault);
        return;
    }
    if (r.outcome == ConfirmOutcome::Declined)
        declined();
    if (r.outcome != ConfirmOutcome::Stored)
        return;
    stored(m_dp);
    ui::prompter().msgBox(QStringLiteral("Data in the table DatDmgphyPrmtrs is updated successfully"),
                          ui::vbInformation);
}

// Puts imported figures on an age sheet without storing them; that still takes a Confirm. An
// absent request changes nothing, and a fault is shown before a single cell is written, so the
// sheet keeps what it had.
void DemographicsPage::importAgeSheet(int sheet, const std::optional<ImportRequest> &request)
{
    if (!request)
        return;
    const AgeImport in = importAgeRows(*request, wb.ctx, sheet == m_pop ? populationRows() : asdrRows());
    if (in.fault) {
        ui::showNotices({*in.fault});
        return;
    }
    grid::FlexGridModel &g = gridOf(sheet)->model();
    // Imported rows are laid by position, element i on grid row i + 1, and the loop ends with the
    // shorter of the two. Ages and widths are not written, so the sheet keeps its own groups.
    for (size_t i = 0; i < in.rows.size() && int(i) + 1 < g.rows(); ++i) {
        g.setTextMatrix(int(i) + 1, 2, in.rows[i].male);
        g.setTextMatrix(int(i) + 1, 3, in.rows[i].female);
        if (sheet == m_pop)
            updatePersons(int(i) + 1);
    }
    // Marks the figures as pending, so that coming back to the page does not replace them with the
    // stored rows.
    setDirty(sheet, true);
    if (sheet == m_pop)
        updateSubtabs();
    // Needed for either sheet: imported rates change the figures to average, and an imported
    // population changes their weights.
    updateAsdrPersons();
    fitSheets();
    if (in.note)
        ui::showNotices({*in.note});
}

void DemographicsPage::cmdPopImprt_Click()
{
    // askImport is an argument, so the question and the choice of source are over before
    // importAgeSheet starts.
    importAgeSheet(m_pop,
                   askImport(QStringLiteral("Population data"),
                             QStringLiteral("Are you sure that the Import file selected is in the format '")
                                 + wb.ctx.sBPUDscrptr
                                 + QStringLiteral(",Year,Beginning of Age Interval(BAI),Male Population(M),Female "
                                                  "Population(F),Current Date(UpdDt) and the Age Groups match "
                                                  "with those in the grid?"),
                             QString()));
}

void DemographicsPage::cmdASDRImprt_Click()
{
    importAgeSheet(m_asdr, askImport(QStringLiteral("ASDR data"),
                                     QStringLiteral("Are you sure that the %KIND% selected is in the format '")
                                         + wb.ctx.sBPUDscrptr
                                         + QStringLiteral(",Year,Beginning of Age Interval(BAI),Male ASDR(M),Female "
                                                          "ASDR(F),Current Date(UpdDt) and the Age Groups match with "
                                                          "those in the grid?"),
                                     QStringLiteral("Import ASDR Data from table")));
}

} // namespace vorn
