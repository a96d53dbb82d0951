// The YLL and YLD calculator window.
#include "calculators/frmYLLCal.h"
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
#include <QComboBox>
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

// Texts that differ between the three calculators. rows has four slots and rowCount tells how many
// are filled; the rest are nullptr, so a loop over rows must stop at rowCount.
struct ModeText {
    const char *caption;
    const char *sheetTitle;
    const char *rows[4];
    int rowCount;
};

// Indexed by the calculator mode: 0 YLL, 1 IYLD, 2 PYLD. kindOf, computeButton and cbCOBLst_Commit
// hard-code the same numbering, so a change of order here has to be made there too.
const ModeText kModes[3] = {
    {"YLL Calculator", "Data Inputs and Results", {"Age at Death", "Deaths", nullptr, nullptr}, 2},
    {"IYLD Calculator",
     "Epidemiological Data Input Sheet for YLD",
     {"Age at onset", "Duration", "Disability Weight", "Incident Cases"},
     4},
    {"PYLD Calculator",
     "Epidemiological Data Input Sheet for YLD",
     {"Age of Prevalent Cases", "Disability Weight", "Prevalence Cases", nullptr},
     3},
};

// A mode other than 1 or 2 counts as YLL, the same fallback computeButton uses, so that the button
// and the kind of computation agree.
CalcKind kindOf(int mode)
{
    return mode == 1 ? CalcKind::IYLD : mode == 2 ? CalcKind::PYLD : CalcKind::YLL;
}

// Builds the formatter that guardHandler applies to an error: the given text with the error's
// description behind it. Both strings are captured by value, so the formatter does not depend on
// the caller's copies.
ui::ErrorFormatter computeError(const QString &text, const QString &title)
{
    return [text, title](const vb::VbError &e) {
        return ui::Notice{text + e.description(), ui::Severity::Plain, title};
    };
}

} // namespace

// Order matters here: the controls are created first, then the shared cell editor, then the grid
// rules that point to both, and Form_Load fills in the values last. The watch for typed work
// starts after that, once the loaded values are in place.
frmYLLCal::frmYLLCal(const CalculatorEnv &env, CalculatorShared &shared, QWidget *parent)
    : QWidget(parent), m_env(env), m_shared(shared)
{
    m_client = calcui::setUpCalculatorWindow(this, QStringLiteral("frmYLLCal"), QStringLiteral("Calculator"),
                                             "Print...", QStringLiteral("Yet to be developed"), mnu_File);
    // The first band (DAP sets, ages, buttons, cause and decimals) at least; Input Data makes room for the sheet.
    m_client->setMinimumSize(ui::twipsToPixels(11400, 2900));
    QWidget *c = m_client;
    Label6 = makeLabel(c, QStringLiteral("Select Discounting, Age Weight Parameter(DAP) set"), 135, 90);
    flexBuiltInDAP = place(namedGrid("flexBuiltInDAP", c), 135, 360, 6045, 1770);
    Label1 = makeLabel(c, QStringLiteral("Define Age intervals"), 7065, 90);
    AgeDef = place(namedGrid("AgeDef", c), 7155, 390, 1530, 1680);
    ID_BUILD = placeButton(namedButton("ID_BUILD", QStringLiteral("Build Age Intervals"), c), 9870, 75, 1320, 450);
    CmdInputData = placeButton(namedButton("CmdInputData", QStringLiteral("Input Data"), c), 9870, 570, 1320, 420);
    // The three compute buttons lie practically on top of one another. Form_Load and
    // ID_BUILD_Click show the one that belongs to the mode and hide the other two.
    ID_COMPUTE_YLL = placeButton(namedButton("ID_COMPUTE_YLL", QStringLiteral("Compute YLLs"), c), 9870, 1020, 1320,
                                 450);
    ID_COMPUTE_YLD = placeButton(namedButton("ID_COMPUTE_YLD", QStringLiteral("Compute IYLDs"), c), 9870, 1020, 1320,
                                 450);
    ID_COMPUTE_PYLD = placeButton(namedButton("ID_COMPUTE_PYLD", QStringLiteral("Compute PYLDs"), c), 9880, 1040, 1320,
                                  450);
    Label3 = makeLabel(c, QStringLiteral("Cause"), 165, 2175);
    cbCOBLst = new QComboBox(c);
    cbCOBLst->setObjectName(QStringLiteral("cbCOBLst"));
    cbCOBLst->setEditable(true);
    // Without this, Enter in the editable box would add the typed text to the list; here a typed
    // cause is used for the row title and the list stays as it is.
    cbCOBLst->setInsertPolicy(QComboBox::NoInsert);
    cbCOBLst->setGeometry(ui::twipsToPixelsRect(165, 2490, 4905, 360));
    Label4 = makeLabel(c, QStringLiteral("User Indentification"), 5445, 2175);
    txtUserIden = new QLineEdit(c);
    txtUserIden->setGeometry(ui::twipsToPixelsRect(5445, 2490, 3165, 345));
    Label5 = makeLabel(c, QStringLiteral("Decimal Places"), 8910, 2175);
    ID_DecPlcs = new QLineEdit(QStringLiteral("2"), c);
    ID_DecPlcs->setObjectName(QStringLiteral("ID_DecPlcs"));
    ID_DecPlcs->setMaxLength(2);
    grid::takeNumbers(ID_DecPlcs, entryRule(Entry::Decimals), QStringLiteral("Decimal Places"));
    ID_DecPlcs->setGeometry(ui::twipsToPixelsRect(9240, 2490, 735, 345));
    Label2 = makeLabel(c, QString(), 150, 2970);
    flexData = place(namedGrid("flexData", c), 120, 3360, 11265, 1905);
    Image3 = makeMarker(c, 9600, 150);
    Image4 = makeMarker(c, 9600, 630);
    Image5 = makeMarker(c, 5100, 2520);
    Image6 = makeMarker(c, 8640, 2520);
    Image7 = makeMarker(c, 11200, 2970);
    // The buttons follow the order of work: Build Age Intervals enables Input Data and the compute
    // button of the mode, because before it the sheet has no age columns.
    for (QWidget *w : std::initializer_list<QWidget *>{CmdInputData, ID_COMPUTE_YLL, ID_COMPUTE_YLD, ID_COMPUTE_PYLD})
        w->setEnabled(false);
    // Build shows the sheet; the cause box and the two labels wait for Input Data.
    for (QWidget *w : std::initializer_list<QWidget *>{Label3, cbCOBLst, Label2, flexData})
        w->hide();
    grid::FlexGridModel &d = flexData->model();
    d.setRows(4);
    d.setCols(2);
    // One column without fixed rows or columns, so the first starting age is cell (0, 0), the cell
    // ID_BUILD_Click tests for an empty list.
    AgeDef->model().setRows(5);
    AgeDef->model().setCols(1);
    AgeDef->model().setFixedRows(0);
    AgeDef->model().setFixedCols(0);
    AgeDef->model().setColWidth(0, 1200);
    // One cell editor serves both the age grid and the data sheet. It has to exist before
    // wireAgeGrid and wireDataGrid, which hand the pointer on.
    m_edit = new GridEditor(this);

    connect(ID_BUILD, &QPushButton::clicked, this, [this] { ID_BUILD_Click(); });
    connect(CmdInputData, &QPushButton::clicked, this, [this] { CmdInputData_Click(); });
    connect(ID_COMPUTE_YLL, &QPushButton::clicked, this, [this] { ID_COMPUTE_YLL_Click(); });
    connect(ID_COMPUTE_YLD, &QPushButton::clicked, this, [this] { ID_COMPUTE_YLD_Click(); });
    connect(ID_COMPUTE_PYLD, &QPushButton::clicked, this, [this] { ID_COMPUTE_PYLD_Click(); });
    // For the cause it is the combo's inner line edit that is watched, since eventFilter compares
    // against that object and not against the combo.
    for (QWidget *w : std::initializer_list<QWidget *>{ID_DecPlcs, txtUserIden, cbCOBLst->lineEdit()})
        w->installEventFilter(this);
    wireDapGrid();
    wireAgeGrid();
    wireDataGrid();
    Form_Load();
    // Its figures are never stored: closing once they are typed asks.
    ui::watchTypedWork(this);
    resize(ui::twipsToPixels(11400, 2600));
}

frmYLLCal::~frmYLLCal()
{
    // The controls go after this window's own parts: nothing they do while going may reach those parts.
    calcui::detachControls(this);
}

void frmYLLCal::Form_Load()
{
    m_active = true;
    m_pending = 0;
    fillCalcDapGrid(flexBuiltInDAP->model(), false);
    grid::widenColsToText(*flexBuiltInDAP);
    // The menu's mode is taken here for the first look of the window and read again at each Build.
    // A mode outside 0 to 2 leaves caption and buttons untouched, as kModes has no entry for it.
    m_mode = m_env.iCalMode;
    if (m_mode >= 0 && m_mode <= 2) {
        setWindowTitle(QString::fromLatin1(kModes[m_mode].caption));
        ID_COMPUTE_YLL->setVisible(m_mode == 0);
        ID_COMPUTE_YLD->setVisible(m_mode == 1);
        ID_COMPUTE_PYLD->setVisible(m_mode == 2);
    }
    SetAgeDefData();
    ID_DecPlcs->setText(vb::CStr(m_env.settings.ToolDecPlcs));
}

// Brings back the starting ages of the last accepted Build from the shared state, so they need not
// be typed again; without such a Build the grid stays as the constructor made it.
void frmYLLCal::SetAgeDefData()
{
    if (!m_shared.ArrAgeDfnCal.isArray())
        return;
    const vb::VArray &a = m_shared.ArrAgeDfnCal.array();
    grid::FlexGridModel &g = AgeDef->model();
    // One row more than there are ages: with an upper bound of 4 the ages fill rows 0 to 4 and the
    // grid gets 6 rows, leaving row 5 for a further age.
    g.setRows(a.ubound(1) + 2);
    for (int r = 0; r <= a.ubound(1); ++r)
        g.setTextMatrix(r, 0, vb::CStr(a.at({r, 0})));
}

QPushButton *frmYLLCal::computeButton() const
{
    return m_mode == 1 ? ID_COMPUTE_YLD : m_mode == 2 ? ID_COMPUTE_PYLD : ID_COMPUTE_YLL;
}

// Turns the starting ages into the columns of the data sheet: check the list, store it in the
// shared state, derive the group labels, then size and title the sheet for the mode. Each failed
// check returns before the sheet is touched.
void frmYLLCal::ID_BUILD_Click()
{
    ui::guardHandler(
        [this] {
            grid::FlexGridModel &a = AgeDef->model();
            if (a.textMatrix(0, 0).isEmpty()) {
                ui::prompter().msgBox(QStringLiteral("Please fill the Age definition"),
                                      ui::vbOKOnly + ui::vbInformation);
                return;
            }
            // A list that runs backwards would make groups such as F60-44; nothing is kept of it, not even for the
            // next opening of the window.
            if (const QString problem = ageListProblem(a, 0); !problem.isEmpty()) {
                ui::prompter().msgBox(problem, ui::vbOKOnly + ui::vbExclamation);
                return;
            }
            // The ages go into column 0 of three, the column SetAgeDefData reads back.
            vb::VArray defs = vb::VArray::make2D(a.rows(), 3);
            copyAgeColumn(a, 0, defs, 0);
            // Stored before the labels are made, so the ages remain for the next opening even when
            // ASGDfn then refuses them.
            m_shared.ArrAgeDfnCal = vb::Variant(defs);
            vb::Variant labels;
            ui::PrompterNotices notices;
            if (!ASGDfn(m_shared.ArrAgeDfnCal, 0, labels, vb::Variant(), &notices)) {
                ui::prompter().msgBox(QStringLiteral("Please define Age intervals"));
                return;
            }
            m_shared.ArrAsgCal = labels;
            // The mode is read anew, and anything outside 0 to 2 becomes 0, so the index into
            // kModes is valid.
            m_mode = m_env.iCalMode >= 0 && m_env.iCalMode <= 2 ? m_env.iCalMode : 0;
            const ModeText &mt = kModes[m_mode];
            const vb::VArray &list = labels.array();
            grid::FlexGridModel &d = flexData->model();
            const grid::GridColumns fixed = calcDataColumns();
            // The age groups follow the fixed columns: with labels 0 to 9 the sheet gets ten
            // columns more than calcDataColumns lists.
            d.setCols(int(fixed.size()) + list.ubound(1) + 1);
            // One header row plus the input rows of the mode: 3 rows for YLL, 5 for IYLD, 4 for
            // PYLD.
            d.setRows(mt.rowCount + 1);
            flexData->setEnabled(true);
            flexData->show();
            setWindowTitle(QString::fromLatin1(mt.caption));
            for (QPushButton *b : {ID_COMPUTE_YLL, ID_COMPUTE_YLD, ID_COMPUTE_PYLD}) {
                b->setVisible(b == computeButton());
                b->setEnabled(b == computeButton());
            }
            Label2->setText(QString::fromLatin1(mt.sheetTitle));
            Label2->adjustSize();
            for (int r = 0; r < mt.rowCount; ++r)
                d.setTextMatrix(r + 1, 0, QString::fromLatin1(mt.rows[r]));
            for (int i = 0; i <= list.ubound(1); ++i)
                d.setTextMatrix(0, int(fixed.size()) + i, list.at({i}).toString());
            // The widths come after all titles are written, since widenColsToText measures the
            // text in the cells; the fit to the window in turn needs the final widths.
            grid::layOutColumns(d, fixed);
            grid::widenColsToText(*flexData);
            fitSheet();
            CmdInputData->setEnabled(true);
            Image3->show();
        },
        computeError(QString(), QString()));
}

// Moves from defining ages to entering figures. Build is disabled and nothing in this class
// enables it again, so the age columns cannot change under figures already typed; other ages need
// the window opened anew.
void frmYLLCal::CmdInputData_Click()
{
    calcui::setWindowHeightTwips(this, 6220);
    flexData->show();
    flexData->setEnabled(true);
    grid::layOutColumns(flexData->model(), calcDataColumns());
    for (QWidget *w : std::initializer_list<QWidget *>{cbCOBLst, Label3, Label2, Image4})
        w->show();
    CmdInputData->setEnabled(false);
    ID_BUILD->setEnabled(false);
    // Set before fitSheet is asked for: it lets fitSheetNow grow the window, and it turns on the
    // checking of the data editor.
    m_entering = true;
    fitSheet();
    grid::FlexGridModel &d = flexData->model();
    // Starts at the first cell below the header row and right of the row titles, provided the
    // sheet has one.
    if (d.rows() > 1 && d.cols() > 1) {
        d.setRow(1);
        d.setCol(1);
    }
    flexData->setFocus();
}

// Because the call is queued on this window, Qt drops it if the window is destroyed first.
void frmYLLCal::fitSheet()
{
    // After the grid has taken its new rows and font (it does so from the event queue).
    QMetaObject::invokeMethod(this, &frmYLLCal::fitSheetNow, Qt::QueuedConnection);
}

void frmYLLCal::fitSheetNow()
{
    // The width is never taken as less than 11400 twips, so a narrow window does not squeeze the
    // sheet. At 15 twips to a pixel that is 760, less 8 for the sheet's left edge and 8 for a
    // margin: 744 pixels.
    calcui::fitGrid(flexData, std::max(m_client->width(), ui::twipsToPixelsX(11400)) - flexData->x() - 8);
    if (m_entering)
        calcui::growToShow(this, m_client, flexData->geometry().bottom());
}

// Puts the chosen cause into the title of the count row. It runs on Enter and again when the box
// loses the focus, which does no harm as the title is written whole each time.
void frmYLLCal::cbCOBLst_Commit()
{
    const QString text = cbCOBLst->currentText();
    if (text.isEmpty())
        return;
    const QString name = GetString(text, QStringLiteral(";"), 2);
    // This is the last input row of the mode, equal to rowCount in kModes.
    const int row = m_mode == 0 ? 2 : m_mode == 1 ? 4 : 3;
    const char *prefix = m_mode == 0 ? "Deaths for " : m_mode == 1 ? "Incident cases for " : "Prevalent cases for ";
    grid::FlexGridModel &d = flexData->model();
    // The sheet starts with 4 rows, 0 to 3, so row 4 of the IYLD calculator exists only once Build
    // has made 5.
    if (row < d.rows())
        d.setTextMatrix(row, 0, QString::fromLatin1(prefix) + name);
    Image5->show();
}

// The compute handlers store the setting again themselves, so a computation does not depend on the
// focus having left this box.
void frmYLLCal::ID_DecPlcs_LostFocus()
{
    m_env.settings.ToolDecPlcs = decimalsSetting(ID_DecPlcs->text());
}

// True means that sets holds at least one set; on false it is left unchanged and the caller just
// stops.
bool frmYLLCal::chooseSets(std::vector<CalcDapSet> &sets)
{
    const std::optional<std::vector<CalcDapSet>> chosen = calcui::takeChosenDapSets(flexBuiltInDAP);
    if (!chosen)
        return false;
    if (chosen->empty()) {
        // Nothing is chosen, so the result rows of an earlier computation are cut off and the
        // typed figures above them stay.
        flexData->model().setRows(calcFirstResultRow(kindOf(m_mode)));
        ui::prompter().msgBox(QStringLiteral("Please select the r,k, Beta,c values from the list"));
        return false;
    }
    sets = *chosen;
    return true;
}

void frmYLLCal::refuse(CalcKind kind, const CalcResult &res)
{
    grid::FlexGridModel &d = flexData->model();
    d.setRows(calcFirstResultRow(kind));
    ui::prompter().msgBox(res.refusal, ui::vbOKOnly + ui::vbExclamation, windowTitle());
    // Checked against the sheet after the cut. Row 0 and column 0 hold titles, so a refusal that
    // names no input cell leaves the current cell alone. The focus moves after the message is
    // closed.
    if (res.row >= 1 && res.row < d.rows() && res.col >= 1 && res.col < d.cols()) {
        d.setRow(res.row);
        d.setCol(res.col);
        flexData->setFocus();
    }
}

void frmYLLCal::ID_COMPUTE_YLL_Click()
{
    ui::guardHandler(
        [this] {
            m_env.settings.ToolDecPlcs = decimalsSetting(ID_DecPlcs->text());
            std::vector<CalcDapSet> sets;
            if (!chooseSets(sets))
                return;
            // YLL is the one kind given the life table; computeYld passes an empty Variant in its
            // place. The results come back complete before a row is written, so a refusal leaves
            // no half-filled rows.
            const CalcResult res = computeCalcRows(flexData->model(), CalcKind::YLL, sets,
                                                   {calculatorLifeTable(m_env), &m_env.errors});
            if (!res.ok())
                return refuse(CalcKind::YLL, res);
            writeResultRows(flexData->model(), calcFirstResultRow(CalcKind::YLL), QStringLiteral("YLL["), sets,
                            res.values, calcDecimalPlaces(m_env.settings.ToolDecPlcs), false, 300);
            grid::widenColsToText(*flexData);
            fitSheet();
            ui::holdTypedWork(this, false); // the figures typed are computed: closing loses nothing unapplied
        },
        computeError(QStringLiteral("Error from Yll Calculator: "), QStringLiteral("YLL Calculator")));
}

// The common path of IYLD and PYLD. It catches nothing itself: both callers wrap it in
// guardHandler, which puts the right title on an error.
void frmYLLCal::computeYld(CalcKind kind)
{
    m_env.settings.ToolDecPlcs = decimalsSetting(ID_DecPlcs->text());
    std::vector<CalcDapSet> sets;
    if (!chooseSets(sets))
        return;
    const CalcResult res = computeCalcRows(flexData->model(), kind, sets, {vb::Variant(), &m_env.errors});
    if (!res.ok())
        return refuse(kind, res);
    writeResultRows(flexData->model(), calcFirstResultRow(kind),
                    kind == CalcKind::IYLD ? QStringLiteral("IYLD[") : QStringLiteral("PYLD["), sets, res.values,
                    calcDecimalPlaces(m_env.settings.ToolDecPlcs), true, 300);
    grid::widenColsToText(*flexData);
    fitSheet();
    // Reached only after the rows are written; a refusal or a missing DAP set returns earlier and
    // the typed work stays held.
    ui::holdTypedWork(this, false);
}

void frmYLLCal::ID_COMPUTE_YLD_Click()
{
    ui::guardHandler([this] { computeYld(CalcKind::IYLD); },
                     computeError(QStringLiteral("Error from YLD Calculator is : "),
                                  QStringLiteral("IYld Calculator")));
}

void frmYLLCal::ID_COMPUTE_PYLD_Click()
{
    ui::guardHandler([this] { computeYld(CalcKind::PYLD); },
                     computeError(QStringLiteral("Error from PYLD Calculator is: "),
                                  QStringLiteral("PYLD Calculator")));
}

// This window owns the editor and the grid wiring gets a bare pointer, which is why the destructor
// detaches the controls before the editors go.
void frmYLLCal::wireDapGrid()
{
    m_dapEditor = std::make_unique<CalcDapEditor>(flexBuiltInDAP->model(), m_pending, false, &m_shown);
    calcui::wireDapGrid(this, flexBuiltInDAP, m_dapEditor.get());
}

void frmYLLCal::wireAgeGrid()
{
    m_ageEditor = std::make_unique<CalcAgeGridEditor>(AgeDef->model(), 0, &m_shown);
    calcui::wireAgeGrid(this, AgeDef, m_ageEditor.get(), m_edit, QStringLiteral("Definestudy"));
}

void frmYLLCal::wireDataGrid()
{
    m_dataEditor = std::make_unique<CalcDataGridEditor>(flexData->model(), m_pending, true,
                                                        QStringLiteral("Not a valid Entry"), &m_shown);
    // The three callbacks are set before the grid is wired. They look up m_entering and the
    // compute button when called, so they follow a later Build or Input Data.
    m_dataEditor->checking = [this] { return m_entering; };
    m_dataEditor->lastCellDone = [this] { computeButton()->setFocus(); };
    m_dataEditor->takeFocus = [this] { flexData->setFocus(); };
    calcui::wireDataGrid(this, flexData, m_dataEditor.get(), m_edit, Image7, QStringLiteral("flexdata_KeyPress"));
}

// Enter in the cause box is swallowed, so the line edit does not act on it as well. Focus events
// are handled and still passed on, as the controls need them for their own state.
bool frmYLLCal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        // Enter in the cause box confirms the cause.
        if (enter && watched == cbCOBLst->lineEdit()) {
            cbCOBLst_Commit();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == ID_DecPlcs)
            ID_DecPlcs_LostFocus();
        else if (watched == txtUserIden)
            Image6->show();
        else if (watched == cbCOBLst->lineEdit())
            cbCOBLst_Commit();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorn
