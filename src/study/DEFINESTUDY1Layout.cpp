// DEFINESTUDY1: the Study Setup window's controls, placed on the frame and its five tabs, and wired to the handlers.
#include "study/DEFINESTUDY1.h"
#include "setup/EntryRule.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/ChoiceKeys.h"
#include "util/ChoiceCombo.h"
#include "study/StudyIds.h"
#include "util/NamedControls.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QGuiApplication>
#include <QListWidget>
#include <QStyleHints>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Builds the window's widgets page by page and ties their signals to the handlers that the class's
// tab files define. buildControls creates the five pages, lets one builder fill each, then adds
// the bottom buttons and the floating year list. Each builder creates its controls, lays them out
// and connects them last, storing the pointers in members that the handlers use, so no handler may
// run before its page is built. Qt parents own the widgets, so nothing is deleted by hand. The
// lambdas drop signal arguments that a handler does not take.
QLineEdit *makeBox(const char *name, QWidget *parent)
{
    return named(new QLineEdit(parent), name);
}

// Radio buttons with the same parent exclude each other in Qt, so the parent passed here decides
// the group: the options of one page never clear those of another.
QRadioButton *makeOption(const char *name, const QString &caption, QWidget *parent)
{
    return named(new QRadioButton(caption, parent), name);
}

} // namespace

// The tab widget's currentChanged is connected only near the end. Adding the first page already
// emits that signal, and an earlier connection would run SSTabDstudy_Click while the pages are
// still empty.
void DEFINESTUDY1::buildControls()
{
    SSTabDstudy = new QTabWidget(this);
    SSTabDstudy->setObjectName(QStringLiteral("SSTabDstudy"));
    // The position of a caption is the tab's index and must match the builder given the same page
    // below. The letter after & becomes the tab's Alt key.
    const char *captions[5] = {"&Define Study", "Age &Groups", "&Pop Units -  Aggt. Schema", "&Causes of Burden",
                               "Sqlacd"};
    QWidget *pages[5];
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget(SSTabDstudy);
        SSTabDstudy->addTab(pages[i], QString::fromLatin1(captions[i]));
    }
    buildStudyTab(pages[0]);
    buildAgeTab(pages[1]);
    buildSchemeTab(pages[2]);
    buildCausesTab(pages[3]);
    buildSequelaTab(pages[4]);

    cmdApply = namedButton("cmdApply", QStringLiteral(" &Apply"), this);
    cmdCancel = namedButton("cmdCancel", QStringLiteral("Close"), this);
    // Qt makes push buttons in a dialog auto-default, so Return typed in a box could press Apply
    // or Close. Switching this off leaves Return to the control that has the focus.
    cmdApply->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(SSTabDstudy);
    main->addLayout(buttons);

    // The year list floats over the studies grid when it is dropped.
    lstYear = new QListWidget(this);
    lstYear->setObjectName(QStringLiteral("lstYear"));
    // The list belongs to no layout: it stays hidden until dropYearList places it over a cell by
    // hand.
    lstYear->hide();
    lstYear->installEventFilter(this);

    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApplyButton_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The signal carries only the new index, while the handler is given the tab being left, so
    // m_currentTab remembers it. Going from tab 0 to tab 3 stores 3 and then calls
    // SSTabDstudy_Click(0); the member already holds the new tab when the handler runs.
    connect(SSTabDstudy, &QTabWidget::currentChanged, this, [this](int now) {
        const int previous = m_currentTab;
        m_currentTab = now;
        SSTabDstudy_Click(previous);
    });
    // The click passes through yearListTakesClicks first, because the list may have opened under a
    // mouse that is still in the middle of a double-click.
    connect(lstYear, &QListWidget::itemClicked, this, [this] {
        if (yearListTakesClicks())
            lstYear_Click();
    });
}

// Tells whether a click on the year list is meant for it. dbgrid2_MouseDown drops the list and
// starts the timer, so the second click of a double-click on the year cell can land on the list.
// With an interval of 400 ms, a click 150 ms after the drop is ignored and one at 400 ms counts. A
// timer never started lets each click through.
bool DEFINESTUDY1::yearListTakesClicks() const
{
    return !m_yearListDropped.isValid()
           || m_yearListDropped.elapsed() >= QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

// The boxes form a chain: a change in the id enables the year, a change in the year enables the
// title, and a change in the title may enable the mark as current. The studies grid sends its keys
// and mouse events through its model to the dbgrid2 handlers.
void DEFINESTUDY1::buildStudyTab(QWidget *page)
{
    OPTDEFNSTD = makeOption("OPTDEFNSTD", QStringLiteral("Define new Study"), page);
    OPTEXSTD = makeOption("OPTEXSTD", QStringLiteral("Pick an existing Study"), page);
    txtstdid = makeBox("txtstdid", page);
    // Qt applies this limit to text set from code as well as to typed text, so a longer id would
    // be cut when shown.
    txtstdid->setMaxLength(kStudyIdMaxLength);
    txtryear = makeBox("txtryear", page);
    txtryear->setToolTip(QStringLiteral("One year (2020), years separated by commas (2020,2021) or a range of "
                                        "years with a hyphen (2020-2021)"));
    txtstdtitle = makeBox("txtstdtitle", page);
    // The check box and its label are children of this frame, so hiding the frame hides both, and
    // showing it brings back only those not hidden themselves.
    chk = new QFrame(page);
    chk->setObjectName(QStringLiteral("chk"));
    chkcurstud = new QCheckBox(chk);
    chkcurstud->setObjectName(QStringLiteral("chkcurstud"));
    lblselpro = new QLabel(QStringLiteral("Mark as Current"), chk);
    lblselpro->setObjectName(QStringLiteral("lblselpro"));
    auto *chkLayout = new QHBoxLayout(chk);
    chkLayout->addWidget(chkcurstud);
    chkLayout->addWidget(lblselpro);
    dbgrid2 = namedGrid("dbgrid2", page);
    flexBuiltInDAP = namedGrid("flexBuiltInDAP", page);
    flexAddlDAP = namedGrid("flexAddlDAP", page);

    auto *g = new QGridLayout(page);
    g->addWidget(OPTDEFNSTD, 0, 0);
    g->addWidget(OPTEXSTD, 0, 1);
    g->addWidget(new QLabel(QStringLiteral(" Study Id (Max 5 Chrs)"), page), 1, 0);
    g->addWidget(txtstdid, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Reference Year"), page), 2, 0);
    g->addWidget(txtryear, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Study Title"), page), 3, 0);
    g->addWidget(txtstdtitle, 3, 1);
    g->addWidget(chk, 4, 0, 1, 2);
    g->addWidget(dbgrid2, 5, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Discounting and Age Weight Parameters (DAP)"), page), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Built in DAP Set"), page), 1, 2);
    g->addWidget(flexBuiltInDAP, 2, 2, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Additional DAP Set for Sensitivity Analysis"), page), 4, 2);
    g->addWidget(flexAddlDAP, 5, 2);

    // clicked comes from the user's action, not from setChecked, so code that checks an option
    // must also call its handler if the page is to follow.
    connect(OPTDEFNSTD, &QRadioButton::clicked, this, [this] { OPTDEFNSTD_Click(); });
    connect(OPTEXSTD, &QRadioButton::clicked, this, [this] { OpTEXSTD_Click(); });
    // Any change of a box's text, typed or set, enables the box after it.
    connect(txtstdid, &QLineEdit::textChanged, this, [this] { txtryear->setEnabled(true); });
    connect(txtryear, &QLineEdit::textChanged, this, [this] { txtstdtitle->setEnabled(true); });
    connect(txtstdtitle, &QLineEdit::textChanged, this, [this] { txtstdtitle_Change(); });
    // The window filters these controls' events, seeing each one before the control does.
    for (QWidget *w : std::initializer_list<QWidget *>{txtstdid, txtryear, txtstdtitle, chkcurstud})
        w->installEventFilter(this);

    // The studies are listed, not typed; Delete on a study's id asks before the study goes.
    grid::GridContract studies = grid::GridContract::figures();
    // Set before declare receives the contract. The Delete key is then the window's business, and
    // dbgrid2_KeyDown asks the question and removes the study.
    studies.windowDeletes = true;
    dbgrid2->declare(studies);
    grid::FlexGridModel &m = dbgrid2->model();
    // The key code travels by reference: dbgrid2_KeyDown sets it to 0 when it has used the key.
    // That works only while the handler runs directly inside the signal, so this must not become a
    // queued connection.
    connect(&m, &grid::FlexGridModel::keyDown, this, [this](int &k, int s) { dbgrid2_KeyDown(k, s); });
    connect(&m, &grid::FlexGridModel::click, this, [this] { dbgrid2_Click(); });
    connect(&m, &grid::FlexGridModel::dblClick, this, [this] { dbgrid2_DblClick(); });
    connect(&m, &grid::FlexGridModel::mouseDown, this,
            [this](int b, int s, float x, float y) { dbgrid2_MouseDown(b, s, x, y); });
    connect(&m, &grid::FlexGridModel::mouseMove, this,
            [this](int b, int s, float x, float y) { dbgrid2_MouseMove(b, s, x, y); });
    connect(&flexBuiltInDAP->model(), &grid::FlexGridModel::click, this, [this] { flexBuiltInDAP_Click(); });
    connect(&flexAddlDAP->model(), &grid::FlexGridModel::click, this, [this] { flexAddlDAP_Click(); });
}

// The three age grids share one contract and one set of handlers, connected in the loop at the
// end. They differ in the columns that ageGridColumns returns for each and in how an edit marks
// the pending changes.
void DEFINESTUDY1::buildAgeTab(QWidget *page)
{
    rptgrid = namedGrid(kYllGridName, page);
    Rptgrid2 = namedGrid(kYldGridName, page);
    Rptgrid3 = namedGrid(kPndGridName, page);
    Optdfnage = makeOption("Optdfnage", QStringLiteral(" Define afresh"), page);
    OPTUFES = makeOption("OPTUFES", QStringLiteral(" Pick from existing study"), page);
    OPTDISPEXISAGDFN = makeOption("OPTDISPEXISAGDFN", QStringLiteral("Display Existing"), page);
    Combo1 = new QComboBox(page);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // A choice copies another study's age groups over the grids.
    takeChoiceFromListOnly(Combo1);
    lblstdcombo = new QLabel(QStringLiteral(" Study  Id"), page);
    lblstdcombo->setObjectName(QStringLiteral("lblstdcombo"));
    txtstudid = makeBox("txtstudid", page);
    txtStudTitle = new QLabel(page);
    txtStudTitle->setObjectName(QStringLiteral("txtStudTitle"));
    lblhelp = new QLabel(QStringLiteral("Note:  To  remove  a  row from the YLL or YLD  grids You can press  Delete "
                                        "[Del] Key.To add a new row move to the last row and press [Enter]."),
                         page);
    lblhelp->setObjectName(QStringLiteral("lblhelp"));
    lblhelp->setWordWrap(true);
    // The study picker starts hidden, and Qt's layouts give hidden widgets no room, so the options
    // close up until it is shown.
    lblstdcombo->hide();
    Combo1->hide();

    auto *g = new QGridLayout(page);
    g->addWidget(new QLabel(QStringLiteral("Current Study Id:"), page), 0, 0);
    g->addWidget(txtstudid, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Current Study Title:"), page), 1, 0);
    g->addWidget(txtStudTitle, 1, 1, 1, 2);
    g->addWidget(rptgrid, 2, 0);
    g->addWidget(Rptgrid2, 2, 1);
    g->addWidget(Rptgrid3, 2, 2);
    auto *options = new QVBoxLayout;
    options->addWidget(Optdfnage);
    options->addWidget(OPTUFES);
    options->addWidget(OPTDISPEXISAGDFN);
    options->addWidget(lblstdcombo);
    options->addWidget(Combo1);
    options->addStretch();
    g->addLayout(options, 2, 3);
    g->addWidget(lblhelp, 3, 0, 1, 4);

    connect(OPTDISPEXISAGDFN, &QRadioButton::clicked, this, [this] { OPTDISPEXISAGDFN_Click(); });
    connect(Optdfnage, &QRadioButton::clicked, this, [this] { Optdfnage_Click(); });
    connect(OPTUFES, &QRadioButton::clicked, this, [this] { OPTUFES_Click(); });
    // activated fires for a choice made by the user, not when code fills the list or sets its
    // index, so loading the study ids cannot copy age groups over the grids.
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    for (grid::FlexGrid *gr : {rptgrid, Rptgrid2, Rptgrid3}) {
        // An age typed and taken back with Esc leaves no change pending.
        connect(gr, &grid::FlexGrid::editOpened, this, [this] { m_pendingBeforeEdit = setupState.bPendingChanges; });
        // Puts back the flag as it stood when the editor opened instead of clearing it. If another
        // change was already pending, the stored value is true and it stays pending after Esc.
        connect(gr, &grid::FlexGrid::editTakenBack, this, [this] { setupState.bPendingChanges = m_pendingBeforeEdit; });
        grid::FlexGridModel &m = gr->model();
        // Ages, one a row; Enter on the last row adds one; Delete asks before a row goes.
        grid::GridContract ages = grid::GridContract::editable(entryRule(Quantity::Age), true);
        // As in the studies grid, the window handles Delete itself, here through ageGrid_KeyDown.
        ages.windowDeletes = true;
        gr->declare(grid::declareColumns(ages, ageGridColumns(*gr)));
        // An edit in Rptgrid2 or Rptgrid3 marks changes as pending here; an edit in rptgrid does
        // not set the flag at this point.
        connect(gr, &grid::FlexGrid::cellsEdited, this, [this, gr] {
            if (gr != rptgrid)
                setupState.bPendingChanges = true;
        });
        // gr is captured by value. The loop variable is gone when the signal arrives, so a capture
        // by reference would dangle.
        connect(&m, &grid::FlexGridModel::keyDown, this, [this, gr](int &k, int s) { ageGrid_KeyDown(*gr, k, s); });
        connect(&m, &grid::FlexGridModel::mouseDown, this,
                [this, gr](int b, int, float, float) { ageGrid_MouseDown(*gr, b); });
    }
}

// The three options decide how the boxes are used: show the study's scheme, pick another from
// CMBPAGSCH, or type a new one. The handlers in the scheme tab's file enable, fill and clear the
// boxes accordingly.
void DEFINESTUDY1::buildSchemeTab(QWidget *page)
{
    // Each option has an Alt key of its own on the page; Alt+D, which the first tab names too, is the page's.
    optDispExst = makeOption("optDispExst", QStringLiteral("Displa&y Current Schema"), page);
    Option2 = makeOption("Option2", QStringLiteral("Pick an &existing Schema"), page);
    OptPOPDN = makeOption("OptPOPDN", QStringLiteral("&Define New Schema"), page);
    Txtpagsch = makeBox("Txtpagsch", page);
    Txtpagsch->setMaxLength(5);
    CMBPAGSCH = new QComboBox(page);
    CMBPAGSCH->setObjectName(QStringLiteral("CMBPAGSCH"));
    // A choice shows another scheme's level names in the boxes.
    takeChoiceFromListOnly(CMBPAGSCH);
    // Option2_Click shows the list; the other two options hide it again.
    CMBPAGSCH->hide();
    txtbpu = makeBox("txtbpu", page);
    tXTPAG1 = makeBox("tXTPAG1", page);
    TXTPAG2 = makeBox("TXTPAG2", page);

    auto *g = new QGridLayout(page);
    g->addWidget(optDispExst, 0, 0);
    g->addWidget(Option2, 0, 1);
    g->addWidget(OptPOPDN, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Here Give Generic Terms for    Population Units and Aggregates"), page), 1,
                 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("PAGSch"), page), 2, 0);
    g->addWidget(Txtpagsch, 2, 1);
    g->addWidget(CMBPAGSCH, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("PAG2"), page), 3, 0);
    g->addWidget(TXTPAG2, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Level - 1 Population Aggregates"), page), 4, 0);
    g->addWidget(tXTPAG1, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Basic Population Units (BPU)"), page), 5, 0);
    g->addWidget(txtbpu, 5, 1);
    // The sketch spans rows 3 to 5, beside the three level boxes, and runs in the same order, from
    // the top aggregate down to the basic units.
    auto *diagram = new QLabel(QStringLiteral("PAG2\nPAG1(1)    PAG1(2)\nBPU1  BPU2  ......  BPUk"), page);
    diagram->setAlignment(Qt::AlignCenter);
    g->addWidget(diagram, 3, 2, 3, 1);
    // Row 6 holds nothing and takes the spare height, which keeps the rows above together when the
    // window grows.
    g->setRowStretch(6, 1);

    connect(optDispExst, &QRadioButton::clicked, this, [this] { optDispExst_Click(); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Option2_Click(); });
    connect(OptPOPDN, &QRadioButton::clicked, this, [this] { OptPOPDN_Click(); });
    // Being activated and not currentIndexChanged, this stays silent while Option2_Click clears
    // and refills the list.
    connect(CMBPAGSCH, &QComboBox::activated, this, [this] { CMBPAGSCH_Click(); });
    Txtpagsch->installEventFilter(this);
}

// Data3 is the model behind the table and belongs to the window, not to the page. It is only
// attached here; bindCauseGrid binds it to the current study and sizes the columns.
void DEFINESTUDY1::buildCausesTab(QWidget *page)
{
    txtcstudy = makeBox("txtcstudy", page);
    // For display only: bindCauseGrid writes the current study's id here.
    txtcstudy->setEnabled(false);
    Data3 = new StudyCauseModel(m_env.db.dbMain, this);
    Data3->setObjectName(QStringLiteral("Data3"));
    DbGridCauseGrps = new QTableView(page);
    DbGridCauseGrps->setObjectName(QStringLiteral("DbGridCauseGrps"));
    DbGridCauseGrps->setModel(Data3);
    CmdSlctCauseGrps = namedButton("CmdSlctCauseGrps",
                                   QStringLiteral("Select all causes in the dictionaries for the current study"), page);
    CmdUnSlctCauseGrps = namedButton("CmdUnSlctCauseGrps",
                                     QStringLiteral("Unselect all causes in the dictionaries for the current study"),
                                     page);
    CmdSwpCauses = namedButton("CmdSwpCauses", QStringLiteral("Swap"), page);

    auto *g = new QGridLayout(page);
    g->addWidget(new QLabel(QStringLiteral("Current Study Id"), page), 0, 0);
    g->addWidget(txtcstudy, 0, 1);
    g->addWidget(DbGridCauseGrps, 1, 0, 1, 3);
    g->addWidget(CmdSlctCauseGrps, 2, 0);
    g->addWidget(CmdUnSlctCauseGrps, 2, 1);
    g->addWidget(CmdSwpCauses, 2, 2);

    connect(CmdSlctCauseGrps, &QPushButton::clicked, this, [this] { CmdSlctCauseGrps_Click(); });
    connect(CmdUnSlctCauseGrps, &QPushButton::clicked, this, [this] { CmdUnSlctCauseGrps_Click(); });
    connect(CmdSwpCauses, &QPushButton::clicked, this, [this] { CmdSwpCauses_Click(); });
    // The tick column toggles on a click (its double-click's first click toggled already) and on Space; a
    // double-click, Space or Return elsewhere in a row, and Return on a tick, runs the handler's Apply.
    ui::onDoubleClickOrKey(DbGridCauseGrps, [this](const QModelIndex &i) {
        // Column 2 is the tick column, the same number as kTickColumn in TickClicks.
        // DbGridCauseGrps_DblClick toggles that column itself, so calling it here would undo the
        // first click: an empty tick is set by the first click and would be cleared again by the
        // double-click.
        if (i.column() != 2)
            DbGridCauseGrps_DblClick(i);
        else
            CmdApply_Click();
    });
    // Done last because Qt asks the newest event filter first: Space on a tick toggles it and is
    // consumed before any filter installed earlier on the table sees it.
    wireCauseTicks();
}

// The combo's current index is the page's only position. The four buttons just move it, and the
// index change makes LstSqlacd_Click refill the name and the grid of causes.
void DEFINESTUDY1::buildSequelaTab(QWidget *page)
{
    LstSqlacd = new QComboBox(page);
    LstSqlacd->setObjectName(QStringLiteral("LstSqlacd"));
    // Typing into the list is discarded; the sequela shown changes by a choice in the open list or the buttons.
    takeChoiceFromListOnly(LstSqlacd);
    txtsqla = makeBox("txtsqla", page);
    MsflxdtCobcd = namedGrid("MsflxdtCobcd", page);
    CmdMvfst = namedButton("CmdMvfst", QStringLiteral("Move First"), page);
    CmdPrerec = namedButton("CmdPrerec", QStringLiteral("<"), page);
    Cmdrec = namedButton("Cmdrec", QStringLiteral(">"), page);
    CmdLastrec = namedButton("CmdLastrec", QStringLiteral(">|"), page);
    grid::FlexGridModel &m = MsflxdtCobcd->model();
    // One row is left for the headings, and with no fixed column both the code and the name are
    // ordinary cells.
    m.setRows(1);
    m.setCols(int(sequelaCauseColumns().size()));
    m.setFixedCols(0);

    auto *g = new QGridLayout(page);
    g->addWidget(new QLabel(QStringLiteral("Pick from Existing Sequela:"), page), 0, 0);
    g->addWidget(LstSqlacd, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Sequela :"), page), 1, 0);
    g->addWidget(txtsqla, 1, 1, 1, 3);
    g->addWidget(MsflxdtCobcd, 2, 0, 1, 4);
    g->addWidget(CmdMvfst, 3, 0);
    g->addWidget(CmdPrerec, 3, 1);
    g->addWidget(Cmdrec, 3, 2);
    g->addWidget(CmdLastrec, 3, 3);

    // Unlike the other combos, this one uses currentIndexChanged, which also fires when code sets
    // the index. The move buttons depend on that; with activated they would change the list but
    // not the causes shown.
    connect(LstSqlacd, &QComboBox::currentIndexChanged, this, [this] { LstSqlacd_Click(); });
    connect(CmdMvfst, &QPushButton::clicked, this, [this] { CmdMvfst_Click(); });
    connect(CmdPrerec, &QPushButton::clicked, this, [this] { CmdPrerec_Click(); });
    connect(Cmdrec, &QPushButton::clicked, this, [this] { Cmdrec_Click(); });
    connect(CmdLastrec, &QPushButton::clicked, this, [this] { CmdLastrec_Click(); });
}

} // namespace vorn
