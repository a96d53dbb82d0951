// The DALY calculator window.
#include "calculators/frmDALYCal.h"
#include "platform/grid/NumberBox.h"
#include "setup/EntryRule.h"
#include "calculators/CalcNumbers.h"
#include "calculators/CalcDataGrid.h"
#include "calculators/CalcWindowParts.h"
#include "platform/ui/KeyPreview.h"
#include "util/GridView.h"
#include "util/NamedControls.h"
#include "compinputs/AgeSexGroups.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "util/mnupopup.h"
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

namespace vorn {

using calcui::makeLabel;
using calcui::makeMarker;
using calcui::place;
using calcui::placeButton;

namespace {

void setRowLabels(grid::FlexGridModel &g, std::initializer_list<const char *> labels)
{
    int r = 1;
    for (const char *l : labels)
        g.setTextMatrix(r++, 0, QString::fromLatin1(l));
}

// The labels come as a zero-based array, one per age group, and go after the fixed label column.
// With three groups ubound is 2, so the grid gets 1 + 2 + 1 = 4 columns and the groups land in
// columns 1 to 3. The column count is set first, as a heading needs a column to go into.
void setHeadings(grid::FlexGridModel &g, const vb::Variant &labels)
{
    const vb::VArray &list = labels.array();
    const grid::GridColumns fixed = calcDataColumns();
    g.setCols(int(fixed.size()) + list.ubound(1) + 1);
    grid::layOutColumns(g, fixed);
    for (int i = 0; i <= list.ubound(1); ++i)
        g.setTextMatrix(0, int(fixed.size()) + i, list.at({i}).toString());
}

} // namespace

// The positions given here are a starting layout; layoutSheetsNow later moves the three sheets and
// their labels. Order matters: the editors take the grids' models and so are made after the grids,
// m_edit comes before the wiring that attaches it, and Form_Load runs once the controls it fills
// exist.
frmDALYCal::frmDALYCal(const CalculatorEnv &env, CalculatorShared &shared, QWidget *parent)
    : QWidget(parent), m_env(env), m_shared(shared)
{
    m_client = calcui::setUpCalculatorWindow(this, QStringLiteral("frmDALYCal"), QStringLiteral("DALY Calculator"),
                                             "Print..", QStringLiteral("Option not available"), mnu_File);
    // The DAP sets, the ages and the buttons at least; Input data lays the sheets out below them.
    m_client->setMinimumSize(ui::twipsToPixels(11400, 2300));
    QWidget *c = m_client;
    Label6 = makeLabel(c, QStringLiteral("Select Discounting, Age Weight Parameter(DAP) set"), 135, 45);
    flexBuiltInDAP = place(namedGrid("flexBuiltInDAP", c), 90, 360, 5955, 1455);
    Label1 = makeLabel(c, QStringLiteral("Define Age intervals"), 6615, 45);
    AgeDefYldCal = place(namedGrid("AgeDefYldCal", c), 6480, 360, 1215, 1455);
    AgeDefYllCal = place(namedGrid("AgeDefYllCal", c), 7680, 360, 1215, 1455);
    ID_BUILD = placeButton(namedButton("ID_BUILD", QStringLiteral("Build Age Intervals"), c), 9450, 90, 1185, 465);
    CmdInputData = placeButton(namedButton("CmdInputData", QStringLiteral("Input data"), c), 9450, 570, 1185, 420);
    ID_COMPUTE = placeButton(namedButton("ID_COMPUTE", QStringLiteral("Compute DALYs"), c), 9450, 1035, 1185, 465);
    Label5 = makeLabel(c, QStringLiteral("Decimals"), 8310, 1935);
    ID_DecPlcs = new QLineEdit(c);
    ID_DecPlcs->setObjectName(QStringLiteral("ID_DecPlcs"));
    ID_DecPlcs->setMaxLength(2);
    grid::takeNumbers(ID_DecPlcs, entryRule(Entry::Decimals), QStringLiteral("Decimals"));
    ID_DecPlcs->setGeometry(ui::twipsToPixelsRect(9480, 1875, 885, 345));
    Label2 = makeLabel(c, QStringLiteral("Epidemiological Data Input Sheet for YLD"), 135, 2010);
    flexData = place(namedGrid("flexData", c), 90, 2280, 11265, 1755);
    Label3 = makeLabel(c, QStringLiteral("Mortality Data Input Sheet for YLL"), 135, 4170);
    flexYLLData = place(namedGrid("flexYLLData", c), 90, 4440, 11265, 1200);
    Label4 = makeLabel(c, QStringLiteral("DALY output"), 180, 5670);
    flexDALYData = place(namedGrid("flexDALYData", c), 135, 6030, 11265, 2070);
    Image3 = makeMarker(c, 9200, 150);
    Image4 = makeMarker(c, 9200, 630);
    Image5 = makeMarker(c, 5400, 2010);
    Image6 = makeMarker(c, 5400, 4170);
    // The sheets stay out of sight until they are of use: Input data reveals the two input sheets,
    // and a completed computation reveals the DALY sheet.
    for (QWidget *w : std::initializer_list<QWidget *>{Label2, flexData, Label3, flexYLLData, Label4, flexDALYData})
        w->hide();
    CmdInputData->setEnabled(false);
    ID_COMPUTE->setEnabled(false);
    for (grid::FlexGrid *g : {AgeDefYldCal, AgeDefYllCal}) {
        g->model().setRows(2);
        g->model().setCols(1);
        g->model().setFixedRows(1);
        g->model().setFixedCols(0);
        g->model().setColWidth(0, 900);
    }
    flexData->model().setRows(6);
    flexData->model().setCols(6);
    flexYLLData->model().setRows(4);
    flexYLLData->model().setCols(6);
    flexDALYData->model().setRows(2);
    flexDALYData->model().setCols(2);
    m_edit = new GridEditor(this);

    connect(ID_BUILD, &QPushButton::clicked, this, [this] { ID_BUILD_Click(); });
    connect(CmdInputData, &QPushButton::clicked, this, [this] { CmdInputData_Click(); });
    connect(ID_COMPUTE, &QPushButton::clicked, this, [this] { ID_COMPUTE_Click(); });
    ID_DecPlcs->installEventFilter(this);

    // One m_pending serves this editor and both data sheet editors. They hold it by reference, so
    // it has to outlive them.
    m_dapEditor = std::make_unique<CalcDapEditor>(flexBuiltInDAP->model(), m_pending, true, &m_shown);
    calcui::wireDapGrid(this, flexBuiltInDAP, m_dapEditor.get());
    wireAgeGrid(AgeDefYldCal, m_yldAgeEditor);
    wireAgeGrid(AgeDefYllCal, m_yllAgeEditor);
    wireDataGrid(flexData, m_yldEditor, QStringLiteral("Not a Valid Entry"), Image5);
    wireDataGrid(flexYLLData, m_yllEditor, QStringLiteral("Not a valid Entry"), Image6);
    popUpOnRightButton(this, flexDALYData);
    Form_Load();
    // Its figures are never stored: closing once they are typed asks.
    ui::watchTypedWork(this);
    resize(ui::twipsToPixels(11400, 2250));
}

frmDALYCal::~frmDALYCal()
{
    // The controls go after this window's own parts: nothing they do while going may reach those parts.
    calcui::detachControls(this);
}

void frmDALYCal::Form_Load()
{
    m_active = true;
    m_pending = 0;
    fillCalcDapGrid(flexBuiltInDAP->model(), true);
    grid::widenColsToText(*flexBuiltInDAP);
    Form_Activate();
}

bool frmDALYCal::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

void frmDALYCal::Form_Activate()
{
    // Data entry stays open: switching to another window and back changes nothing the user typed or can type.
    AgeDefYllCal->model().setTextMatrix(0, 0, QStringLiteral("YLL"));
    AgeDefYldCal->model().setTextMatrix(0, 0, QStringLiteral("YLD"));
    for (grid::FlexGrid *g : {flexData, flexYLLData, flexDALYData})
        grid::layOutColumns(g->model(), calcDataColumns());
    // The box is filled only when empty, so a figure being typed survives a switch of windows.
    // With no setting yet the box shows 2, and the assignment below stores 2 back, which leaves
    // box and setting agreeing.
    if (ID_DecPlcs->text().isEmpty()) {
        const vb::Variant &d = m_env.settings.ToolDecPlcs;
        ID_DecPlcs->setText(d.isEmpty() || d.isNull() ? QStringLiteral("2") : vb::CStr(d));
    }
    m_env.settings.ToolDecPlcs = decimalsSetting(ID_DecPlcs->text());
}

// Works through its checks in a fixed order: neither age list runs backwards, the YLL list is
// filled and turned into groups, then the YLD list likewise, then the two sets of groups are
// mapped onto each other. A failed check says so and returns at once; the marker and the two
// buttons are reached only when all of them pass.
void frmDALYCal::ID_BUILD_Click()
{
    ui::guardHandler(
        [this] {
            grid::FlexGridModel &yll = AgeDefYllCal->model();
            grid::FlexGridModel &yld = AgeDefYldCal->model();
            // A list that runs backwards would make groups such as F60-44; nothing is kept of it.
            for (const auto &[g, column] : {std::pair{&yll, "YLL"}, std::pair{&yld, "YLD"}})
                if (const QString problem = ageListProblem(*g, 1, QString::fromLatin1(column)); !problem.isEmpty()) {
                    ui::prompter().msgBox(problem, ui::vbOKOnly + ui::vbExclamation);
                    return;
                }
            // Room for the longer column: finer YLD groups are as welcome as finer YLL groups.
            const int rows = std::max(yll.rows(), yld.rows());
            // Both age lists share one array, YLL in column 0 and YLD in column 1, and the ASGDfn
            // calls below pick their list by the same numbers. The longer list sets the size: 8
            // and 12 rows give room for 12.
            vb::VArray defs = vb::VArray::make2D(rows, 2);
            copyAgeColumn(yll, 1, defs, 0);
            copyAgeColumn(yld, 1, defs, 1);
            m_shared.ArrAgeDfnCal = vb::Variant(defs);
            if (!hasAgeDefinition(yll, 1)) {
                ui::prompter().msgBox(QStringLiteral("Please fill the Yll  ASG"));
                return;
            }
            ui::PrompterNotices notices;
            if (!ASGDfn(m_shared.ArrAgeDfnCal, 0, m_asgYll, vb::Variant(), &notices)) {
                ui::prompter().msgBox(QStringLiteral("Please define Age Groups"));
                return;
            }
            flexYLLData->setEnabled(true);
            setHeadings(flexYLLData->model(), m_asgYll);
            if (!hasAgeDefinition(yld, 1)) {
                ui::prompter().msgBox(QStringLiteral("Please fill the YLD  ASG"));
                return;
            }
            if (!ASGDfn(m_shared.ArrAgeDfnCal, 1, m_asgYld, vb::Variant(), &notices)) {
                ui::prompter().msgBox(QStringLiteral("Please define Age Groups"));
                return;
            }
            flexData->setEnabled(true);
            setHeadings(flexData->model(), m_asgYld);
            // The mapping needs both sets of groups, hence its place after both ASGDfn calls. It
            // is kept in m_ageMap because ID_COMPUTE_Click reads it again to bring the two sheets
            // together.
            m_ageMap = calcAgeMapArray(m_asgYld, m_asgYll);
            const CalcAgeMap map = calcAgeMap(m_ageMap);
            if (!map.feasible) {
                ui::prompter().msgBox(
                    QStringLiteral("The data you have entered in YLL and YLd do not map. Please enter the proper data"),
                    ui::vbOKOnly, QStringLiteral("Feesability Option"));
                return;
            }
            // One heading row plus the inputs: four for YLD, two for YLL. The rows must be there
            // before setRowLabels writes into them.
            flexData->model().setRows(5);
            flexYLLData->model().setRows(3);
            setRowLabels(flexData->model(), {"Age at onset", "Duration", "Disability Weight", "Cases"});
            setRowLabels(flexYLLData->model(), {"Age at Death", "Deaths"});
            grid::FlexGridModel &out = flexDALYData->model();
            // DALYs are given for the age groups of the side the mapping aims at, so the output
            // takes that side's headings. A row count of 1 leaves just those headings until there
            // are results.
            setHeadings(out, map.yldIsTarget ? m_asgYld : m_asgYll);
            out.setRows(1);
            for (grid::FlexGrid *g : {flexData, flexYLLData, flexDALYData}) {
                grid::layOutColumns(g->model(), calcDataColumns());
                grid::widenColsToText(*g);
            }
            layoutSheets();
            Image3->show();
            ID_COMPUTE->setEnabled(true);
            CmdInputData->setEnabled(true);
        },
        [](const vb::VbError &e) {
            // An index out of range is taken to mean age lists that define no groups and gets the
            // same words as a failed ASGDfn; other errors show their own description.
            return ui::Notice{e.number() == vb::err::SubscriptOutOfRange ? QStringLiteral("Please define Age Groups")
                                                                         : e.description(),
                              ui::Severity::Plain,
                              {}};
        });
}

void frmDALYCal::CmdInputData_Click()
{
    for (QWidget *w : std::initializer_list<QWidget *>{Label2, flexData, Label3, flexYLLData, Image4})
        w->show();
    calcui::maximiseInMainWindow(this);
    layoutSheets();
    // From here the age groups are fixed: building again would change the columns under figures
    // already typed. m_entering also switches on the age check, which the sheet editors ask about
    // through their checking callback when a cell is left.
    CmdInputData->setEnabled(false);
    ID_BUILD->setEnabled(false);
    m_entering = true;
    grid::FlexGridModel &d = flexData->model();
    if (d.rows() > 1 && d.cols() > 1) {
        d.setRow(1);
        d.setCol(1);
    }
    flexData->setFocus();
}

// Takes the old results away when a computation ends without new ones, so they do not stand beside
// inputs they were not made from. The index of the first result row doubles as a count: if results
// begin at row 5, setting 5 rows keeps rows 0 to 4.
void frmDALYCal::cutResults()
{
    flexData->model().setRows(calcFirstResultRow(CalcKind::IYLD));
    flexYLLData->model().setRows(calcFirstResultRow(CalcKind::YLL));
    flexDALYData->model().setRows(1);
    layoutSheets();
}

void frmDALYCal::layoutSheets()
{
    // After the grids have taken their new rows and font (they do so from the event queue).
    QMetaObject::invokeMethod(this, &frmDALYCal::layoutSheetsNow, Qt::QueuedConnection);
}

// Stacks label and grid three times from Label2's position down, since the fitted grids differ in
// height. With Label2 at y 134 and 15 high, its grid starts at 153; if that grid is 120 high, the
// next label goes to 283. Hidden sheets take their space too, so showing the DALY sheet later
// moves nothing above it.
void frmDALYCal::layoutSheetsNow()
{
    const int x = flexData->x();
    const int maxWidth = std::max(m_client->width(), ui::twipsToPixelsX(11400)) - x - 8;
    int y = Label2->y();
    for (auto [label, g] :
         {std::pair<QLabel *, grid::FlexGrid *>{Label2, flexData}, {Label3, flexYLLData}, {Label4, flexDALYData}}) {
        label->move(label->x(), y);
        y += label->height() + 4;
        g->move(x, y);
        calcui::fitGrid(g, maxWidth);
        y += g->height() + 10;
    }
    m_client->setMinimumHeight(y);
}

void frmDALYCal::ID_COMPUTE_Click()
{
    ui::guardHandler(
        [this] {
            // The decimals are read from the box again, so the results follow it even if it has
            // not lost the focus.
            m_env.settings.ToolDecPlcs = decimalsSetting(ID_DecPlcs->text());
            const CalcAgeMap map = calcAgeMap(m_ageMap);
            if (!map.feasible) {
                ui::prompter().msgBox(
                    QStringLiteral("!!! The Asg you have entered are not feesable. Please Enter valid asgs  !!!"),
                    ui::vbOKOnly, QStringLiteral("Feesability Check"));
                return;
            }
            const std::optional<std::vector<CalcDapSet>> chosen = calcui::takeChosenDapSets(flexBuiltInDAP);
            if (!chosen)
                return;
            if (chosen->empty()) {
                cutResults();
                ui::prompter().msgBox(QStringLiteral("Please select r,k,Beta and c values from the list"));
                return;
            }
            // The life table is fetched for this computation, so a change in the Preferences
            // counts from the next press of the button.
            const DalyResult res = computeDalyRows(flexData->model(), flexYLLData->model(), map, *chosen,
                                                   {calculatorLifeTable(m_env), &m_env.errors});
            if (!res.refusal().isEmpty()) {
                // No row of a computation that did not complete is shown.
                cutResults();
                ui::prompter().msgBox(res.refusal(), ui::vbOKOnly + ui::vbExclamation, windowTitle());
                // YLD and YLL have their own sheets, so the side that refused decides which grid
                // gets the cursor. Row 0 and column 0 hold headings and labels: a position below 1
                // names no input cell, and the focus then stays where it is.
                const CalcResult &part = res.refusedInYld ? res.yld : res.yll;
                grid::FlexGrid *g = res.refusedInYld ? flexData : flexYLLData;
                if (!part.ok() && part.row >= 1 && part.col >= 1 && part.col < g->model().cols()) {
                    g->model().setRow(part.row);
                    g->model().setCol(part.col);
                    g->setFocus();
                }
                return;
            }
            // Comes out between 0 and 15 whatever the setting holds: a setting of 20 rounds to 15
            // places.
            const int d = calcDecimalPlaces(m_env.settings.ToolDecPlcs);
            writeResultRows(flexData->model(), calcFirstResultRow(CalcKind::IYLD), QStringLiteral("IYLD["), *chosen,
                            res.yld.values, d, true, 300);
            writeResultRows(flexYLLData->model(), calcFirstResultRow(CalcKind::YLL), QStringLiteral("YLL["), *chosen,
                            res.yll.values, d, false, 300);
            grid::FlexGridModel &out = flexDALYData->model();
            setHeadings(out, map.yldIsTarget ? m_asgYld : m_asgYll);
            writeResultRows(out, 1, QStringLiteral("DALY["), *chosen, res.daly.values, d, false, 0);
            for (grid::FlexGrid *g : {flexData, flexYLLData, flexDALYData})
                grid::widenColsToText(*g);
            Label4->show();
            flexDALYData->show();
            layoutSheets();
            ui::holdTypedWork(this, false); // the figures typed are computed: closing loses nothing unapplied
        },
        ui::plainError());
}

// The member passed in takes ownership of the editor; the wiring keeps only the raw pointer, so
// the editor has to live as long as the grid's events can reach it.
void frmDALYCal::wireAgeGrid(grid::FlexGrid *grid, std::unique_ptr<CalcAgeGridEditor> &editor)
{
    editor = std::make_unique<CalcAgeGridEditor>(grid->model(), 1, &m_shown);
    calcui::wireAgeGrid(this, grid, editor.get(), m_edit, QStringLiteral("DALY Calculator"));
}

// A refused age works through two calls of the editor: LeaveCell empties the cell, stores its
// column in m_pending and asks for the focus, and EnterCell then moves the cursor back to that
// column. Until Input data sets m_entering, no age is checked. lastCellDone is left unset, so
// Enter in the last cell starts nothing further.
void frmDALYCal::wireDataGrid(grid::FlexGrid *grid, std::unique_ptr<CalcDataGridEditor> &editor,
                              const QString &invalidKey, QLabel *marker)
{
    editor = std::make_unique<CalcDataGridEditor>(grid->model(), m_pending, false, invalidKey, &m_shown);
    editor->checking = [this] { return m_entering; };
    editor->takeFocus = [grid] { grid->setFocus(); };
    calcui::wireDataGrid(this, grid, editor.get(), m_edit, marker);
}

// Leaving the decimals box stores its figure at once: 3 gives 3, an empty box gives 2. The event
// is not swallowed, so the box still handles the loss of focus itself.
bool frmDALYCal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched == ID_DecPlcs)
        m_env.settings.ToolDecPlcs = decimalsSetting(ID_DecPlcs->text());
    return QWidget::eventFilter(watched, event);
}

} // namespace vorn
