// defpopunits: the population units window's frame: its controls, loading, activation, the options and combo
// boxes that copy another study's units, and closing.
#include "study/defpopunits.h"
#include "platform/ui/ChoiceKeys.h"
#include "util/ChoiceCombo.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiServices.h"
#include "util/GridView.h"
#include "util/NamedControls.h"
#include "util/mnupopup.h"
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <limits>

namespace vorn {

namespace {

// The units' grids: a heading row and no fixed column.
grid::FlexGrid *unitGrid(const char *name, QWidget *parent)
{
    // Fixed rows never hold units: row 0 is the heading, and data starts at row 1.
    grid::FlexGrid *g = namedGrid(name, parent);
    g->model().setFixedCols(0);
    g->model().setFixedRows(1);
    return g;
}

QComboBox *makeCombo(const char *name, QWidget *parent)
{
    auto *c = named(new QComboBox(parent), name);
    // A choice copies another study's units over the tab: only a choice made in the open list counts.
    takeChoiceFromListOnly(c);
    c->setMinimumContentsLength(8);
    return c;
}

// The frame of two exclusive options with the combo box of the study to copy from.
QGroupBox *optionFrame(const char *name, QRadioButton *a, QRadioButton *b, QComboBox *combo, QWidget *parent)
{
    auto *f = named(new QGroupBox(parent), name);
    auto *l = new QGridLayout(f);
    // Adding the buttons to this layout makes the frame their parent, whatever page they were
    // created on. Qt keeps radio buttons of one parent exclusive, so each frame has its own pair.
    l->addWidget(a, 0, 0);
    l->addWidget(b, 1, 0);
    l->addWidget(combo, 1, 1);
    l->setColumnStretch(2, 1);
    return f;
}

} // namespace

// The order matters: the controls must exist before Form_Load captions and lays them out. The
// stored units are not read here but on the first showing, through Form_Activate.
defpopunits::defpopunits(StudySetupEnv env, QWidget *parent) : QDialog(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("defpopunits"));
    setModal(false);
    buildControls();
    // Esc closes the window from any control, as Form_KeyDown and SSBPU_KeyDown did, except in an open edit (a
    // cell being typed, the F2 editor), which it takes back.
    ui::KeyPreview::closeOnEscape(this, ui::KeyPreview::Scope::Controls);
    // Closing with units typed and not applied asks once.
    ui::declareTypedWork(this, [this] { return m_dirty; });
    ui::guardHandler([this] { Form_Load(); }, ui::plainError());
    // Deleting a map row from the popup menu takes the same path as the Delete key. The key
    // arrives by value while MapGrid_KeyDown wants a reference, so it gets a local copy and
    // whatever it changes there is dropped.
    if (mnupopup *menus = popupMenus())
        menus->setDelRowHandler(QStringLiteral("MAPGRID"), [this](int keyCode, int shift) {
            int k = keyCode;
            MapGrid_KeyDown(k, shift);
        });
}

// The handler set in the constructor captures this. It is replaced by an empty one here, as the
// menu form may live longer than the window and would otherwise call into a destroyed object.
defpopunits::~defpopunits()
{
    if (auto *menus = qobject_cast<mnupopup *>(ui::forms().loaded(QString::fromLatin1(kMnupopupForm))))
        menus->setDelRowHandler(QStringLiteral("MAPGRID"), {});
}

// Creates the controls page by page, then connects them, then declares the grids' editing rules.
// Captions, column headings and the hiding of the combo boxes are left to Form_Load, which needs
// everything made here.
void defpopunits::buildControls()
{
    SSBPU = named(new QTabWidget(this), "SSBPU");
    QWidget *pages[4];
    // The pages' positions are part of the logic: showEvent and reloadFromDatabase take index 0 to
    // be the units grid. The titles stay blank until Form_Load knows the captions.
    for (int i = 0; i < 4; ++i) {
        pages[i] = new QWidget(SSBPU);
        SSBPU->addTab(pages[i], QString());
    }

    // Tab 0: the BPUs.
    MSFGBPU = unitGrid("MSFGBPU", pages[0]);
    BPUDNS = named(new QRadioButton(pages[0]), "BPUDNS");
    BPUUEXISTING = named(new QRadioButton(pages[0]), "BPUUEXISTING");
    CMBBPU = makeCombo("CMBBPU", pages[0]);
    auto *l0 = new QVBoxLayout(pages[0]);
    l0->addWidget(optionFrame("Frame4", BPUDNS, BPUUEXISTING, CMBBPU, pages[0]));
    l0->addWidget(MSFGBPU, 1);

    // Tab 1: the PAG1s.
    MSFLPAG1 = unitGrid("MSFLPAG1", pages[1]);
    OPTPAGDNS = named(new QRadioButton(pages[1]), "OPTPAGDNS");
    PAGUFEXIST = named(new QRadioButton(pages[1]), "PAGUFEXIST");
    CMBPAG1 = makeCombo("CMBPAG1", pages[1]);
    auto *l1 = new QVBoxLayout(pages[1]);
    l1->addWidget(optionFrame("Frame3", OPTPAGDNS, PAGUFEXIST, CMBPAG1, pages[1]));
    l1->addWidget(MSFLPAG1, 1);

    // Tab 2: the map.
    MapGrid = unitGrid("MapGrid", pages[2]);
    lstbpu = named(new UnitList(pages[2]), "lstbpu");
    List1 = named(new UnitList(pages[2]), "List1");
    // The two lists are drag sources only, one row at a time; the drop boxes beside them take the
    // ids.
    for (UnitList *l : {lstbpu, List1}) {
        l->setDragEnabled(true);
        l->setDragDropMode(QAbstractItemView::DragOnly);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    txtbpu = named(new UnitDropBox(pages[2]), "txtbpu");
    pag1 = named(new UnitDropBox(pages[2]), "pag1");
    // The same widths as in mapColumns, so an id typed into a box cannot be longer than its map
    // column allows.
    txtbpu->setMaxLength(kBpuIdWidth);
    pag1->setMaxLength(kPagIdWidth);
    bpuset = namedButton("bpuset", QStringLiteral("&Set"), pages[2]);
    // Push buttons in a QDialog are auto-default, and Enter would press one. Enter is needed in
    // the grids, where it adds a row, so it is switched off here and for the Apply and Close
    // buttons.
    bpuset->setAutoDefault(false);
    Label1 = named(new QLabel(QStringLiteral("Map Table"), pages[2]), "Label1");
    auto *l2 = new QGridLayout(pages[2]);
    l2->addWidget(lstbpu, 0, 0, 3, 1);
    l2->addWidget(List1, 0, 1, 3, 1);
    l2->addWidget(txtbpu, 0, 2);
    l2->addWidget(pag1, 1, 2);
    l2->addWidget(bpuset, 2, 2, Qt::AlignTop);
    l2->addWidget(Label1, 0, 3);
    l2->addWidget(MapGrid, 1, 3, 2, 1);
    for (UnitList *l : {lstbpu, List1})
        l->setMaximumWidth(ui::twipsToPixelsX(2400));
    MapGrid->setMinimumWidth(ui::twipsToPixelsX(3400));
    l2->setColumnStretch(3, 1);

    // Tab 3: the PAG2.
    TXTPAG2id = named(new QLineEdit(pages[3]), "TXTPAG2id");
    TXTPAG2id->setMaxLength(kPagIdWidth);
    txtpag2desc = named(new QLineEdit(pages[3]), "txtpag2desc");
    txtpag2desc->setMaxLength(kUnitNameWidth);
    lblpag2id = named(new QLabel(pages[3]), "lblpag2id");
    lblpag2desc = named(new QLabel(pages[3]), "lblpag2desc");
    OPTDNPAG2 = named(new QRadioButton(pages[3]), "OPTDNPAG2");
    OPTUFEXISPAG2 = named(new QRadioButton(pages[3]), "OPTUFEXISPAG2");
    Cmbpag2 = makeCombo("Cmbpag2", pages[3]);
    auto *frame1 = named(new QGroupBox(pages[3]), "Frame1");
    auto *f1 = new QGridLayout(frame1);
    f1->addWidget(lblpag2id, 0, 0);
    f1->addWidget(TXTPAG2id, 0, 1);
    f1->addWidget(lblpag2desc, 1, 0);
    f1->addWidget(txtpag2desc, 1, 1);
    f1->setColumnStretch(1, 1);
    auto *l3 = new QVBoxLayout(pages[3]);
    l3->addWidget(optionFrame("Frame2", OPTDNPAG2, OPTUFEXISPAG2, Cmbpag2, pages[3]));
    l3->addWidget(frame1);
    l3->addStretch();

    Label2 = named(new QLabel(QStringLiteral("Note:To remove a row from the grid,press Delete [Del] Key and to add a "
                                             "new row move to the last row and press [Enter]."),
                              this),
                   "Label2");
    Label2->setWordWrap(true);
    cmdApply = namedButton("cmdApply", QStringLiteral("&Apply"), this);
    Command2 = namedButton("Command2", QStringLiteral("&Close"), this);
    cmdApply->setAutoDefault(false);
    Command2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Label2, 1);
    buttons->addWidget(cmdApply);
    buttons->addWidget(Command2);
    auto *main = new QVBoxLayout(this);
    main->addWidget(SSBPU, 1);
    main->addLayout(buttons);

    // Wiring.
    connect(SSBPU, &QTabWidget::currentChanged, this, [this](int now) {
        // The signal gives only the tab arrived at, while SSBPU_Click wants the one left, so
        // m_currentTab remembers it. Going from tab 0 to tab 2 stores 2 and calls SSBPU_Click(0).
        // The connection is made after the pages are added, because adding the first page already
        // emits this signal.
        const int previous = m_currentTab;
        m_currentTab = now;
        SSBPU_Click(previous);
    });
    // The clicked signal comes from the user and not from setChecked, so code that selects an
    // option must also call its handler; selectOption does both.
    connect(BPUDNS, &QRadioButton::clicked, this, [this] { BPUDNS_Click(); });
    connect(BPUUEXISTING, &QRadioButton::clicked, this, [this] { BPUUEXISTING_Click(); });
    connect(OPTPAGDNS, &QRadioButton::clicked, this, [this] { OPTPAGDNS_Click(); });
    connect(PAGUFEXIST, &QRadioButton::clicked, this, [this] { PAGUFEXIST_Click(); });
    connect(OPTUFEXISPAG2, &QRadioButton::clicked, this, [this] { OPTUFEXISPAG2_Click(); });
    // The activated signal is not sent for setCurrentIndex, so refilling a combo box and resetting
    // it to -1 copies nothing.
    connect(CMBBPU, &QComboBox::activated, this, [this] { CMBBPU_Click(); });
    connect(CMBPAG1, &QComboBox::activated, this, [this] { CMBPAG1_Click(); });
    connect(Cmbpag2, &QComboBox::activated, this, [this] { Cmbpag2_Click(); });
    // textEdited is sent for typing but not for setText, so filling the boxes from the database
    // does not mark the window as changed.
    connect(TXTPAG2id, &QLineEdit::textEdited, this, [this] { touched(); });
    connect(txtpag2desc, &QLineEdit::textEdited, this, [this] { touched(); });

    grid::FlexGridModel &b = MSFGBPU->model();
    // The key is passed on by reference, so a change made by the handler reaches the model that
    // sent the signal.
    connect(&b, &grid::FlexGridModel::keyDown, this, [this](int &k, int s) { MSFGBPU_KeyDown(k, s); });
    connect(&b, &grid::FlexGridModel::leaveCell, this, [this] { MSFGBPU_LeaveCell(); });
    grid::FlexGridModel &p = MSFLPAG1->model();
    connect(&p, &grid::FlexGridModel::keyDown, this, [this](int &k, int s) { MSFLPAG1_KeyDown(k, s); });
    connect(&p, &grid::FlexGridModel::leaveCell, this, [this] { MSFLPAG1_LeaveCell(); });
    grid::FlexGridModel &m = MapGrid->model();
    connect(&m, &grid::FlexGridModel::keyDown, this, [this](int &k, int s) { MapGrid_KeyDown(k, s); });
    connect(&m, &grid::FlexGridModel::leaveCell, this, [this] { MapGrid_LeaveCell(); });
    // F2's editor; the units grid's box stays when the focus leaves it, leaving the cell takes its text.
    m_editor = new GridEditor(this);
    // One editor box serves all three grids; the units grid alone gets the rule that keeps it
    // open.
    txtGrid = m_editor->box();
    GridEditor::Rules keep;
    keep.keepOnFocusOut = true;
    m_editor->attach(*MSFGBPU, keep);
    m_editor->attach(*MSFLPAG1);
    m_editor->attach(*MapGrid);
    // Enter on the last row and a longer paste add rows; Delete asks the window.
    auto unitGrid = [](grid::ColumnRule other) {
        grid::GridContract c = grid::GridContract::editable(other, true);
        c.windowDeletes = true;
        return c;
    };
    // pag1Grid is copied here, before declareColumns adds the BPU columns to bpuGrid in place.
    // Copied later, it would carry those columns too.
    grid::GridContract bpuGrid = unitGrid(grid::textCells(kUnitNameWidth)), pag1Grid = bpuGrid;
    // The captions are read in Form_Load, after this, so the visible headings are written there by
    // setBpuHeaders and layoutPag1Grid.
    MSFGBPU->declare(grid::declareColumns(bpuGrid, bpuColumns()));
    MSFLPAG1->declare(grid::declareColumns(pag1Grid, pag1Columns()));
    grid::GridContract map = unitGrid(grid::textCells());
    grid::declareColumns(map, mapColumns());
    // The column rules look at one cell by itself; this check gets the row and column too, so
    // mapCellFault can judge a cell by its place in the map.
    map.check = [this](int row, int col, const QString &text) { return mapCellFault(row, col, text); };
    MapGrid->declare(map);
    for (grid::FlexGrid *g : {MSFGBPU, MSFLPAG1, MapGrid}) {
        // An edit taken back with Esc leaves the window as unchanged as it was.
        connect(g, &grid::FlexGrid::cellsEdited, this, [this, g] {
            touched();
            if (g == MapGrid)
                mapFromGrid();
        });
        // The state is saved when an edit opens and put back when Esc ends it. In an unchanged
        // window m_dirty returns to false; in one with earlier changes it stays true.
        connect(g, &grid::FlexGrid::editOpened, this, [this] { m_dirtyBeforeEdit = m_dirty; });
        connect(g, &grid::FlexGrid::editTakenBack, this, [this] { m_dirty = m_dirtyBeforeEdit; });
        connect(&g->model(), &grid::FlexGridModel::mouseDown, this, [this, g](int button, int, float, float) {
            // Other buttons are left to the grid's own selection and editing.
            if (button != grid::flex::RightButton)
                return;
            ui::guardHandler(
                [&] {
                    if (mnupopup *menus = popupMenus()) {
                        if (g == MapGrid)
                            menus->DodelRow(*g, int16_t(button));
                        else
                            menus->doPop(*g);
                    }
                },
                ui::plainError());
        });
    }
    ui::onDoubleClickOrKey(lstbpu, [this](const QModelIndex &) { lstbpu_DblClick(); });
    ui::onDoubleClickOrKey(List1, [this](const QModelIndex &) { List1_DblClick(); });
    // An item view receives its mouse events on the viewport, so a filter on the list itself would
    // miss them.
    lstbpu->viewport()->installEventFilter(this);
    List1->viewport()->installEventFilter(this);
    // The boxes hand each drop to the window and get the result back, so the rules for a drop stay
    // in the window's own methods.
    txtbpu->onDrop = [this](const QString &s, const QString &id) { return txtbpu_DragDrop(s, id); };
    pag1->onDrop = [this](const QString &s, const QString &id) { return pag1_DragDrop(s, id); };
    connect(bpuset, &QPushButton::clicked, this, [this] { bpuset_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

// Called once, by the constructor. It sets sizes, captions and empty grids, starting with the
// option for fresh units; what it leaves in the grids is replaced when the first activation calls
// reloadFromDatabase.
void defpopunits::Form_Load()
{
    m_caps = popLevelCaptions(m_env.ctx);
    resize(ui::twipsToPixels(11475, 7290));
    move(ui::twipsToPixelsPoint(50, 50));
    CMBBPU->hide();
    CMBPAG1->hide();
    Cmbpag2->hide();
    // Runs BPUDNS_Click as well, which gives the units grid an empty list and calls touched;
    // reloadFromDatabase clears m_dirty again before the user can type.
    selectOption(BPUDNS, &defpopunits::BPUDNS_Click);
    BPUDNS->setText(QStringLiteral("Define fresh ") + m_caps.bpu + QStringLiteral("s for the current study"));
    BPUUEXISTING->setText(QStringLiteral("Pick ") + m_caps.bpu + QStringLiteral("s from an existing study"));
    setWindowTitle(m_caps.bpu + QStringLiteral(" Entry Screen for the Current Study"));
    setBpuHeaders();
    SSBPU->setTabText(0, m_caps.bpu);
    SSBPU->setTabText(1, m_caps.pag1);
    SSBPU->setTabText(2, m_caps.bpu + QStringLiteral("-") + m_caps.pag1 + QStringLiteral(" MAP"));
    SSBPU->setTabText(3, m_caps.pag2);
    layoutPag1Grid();
    grid::FlexGridModel &m = MapGrid->model();
    m.setCols(int(mapColumns().size()));
    // One heading row and one blank row to type the first pair in.
    m.setRows(2);
    grid::layOutColumns(m, mapColumns());
}

void defpopunits::selectOption(QRadioButton *option, void (defpopunits::*handler)())
{
    // Selecting an option from code runs its action, as a user's click does.
    const bool blocked = option->blockSignals(true);
    // Signals are off while the button is checked, so no connected slot hears the change and the
    // action runs exactly once, through the call below. The earlier blocking state is restored,
    // not simply switched off.
    option->setChecked(true);
    option->blockSignals(blocked);
    (this->*handler)();
}

// The ids as wide as they are stored, each row's id required; a priority is a whole number; the map pairs a BPU
// id with a PAG1 id.
namespace {

grid::ColumnRule unitId(int width)
{
    grid::ColumnRule id = grid::textCells(width);
    id.required = true;
    return id;
}

} // namespace

// The headings are built from m_caps at each call, so the result is only as current as the
// captions read last.
grid::GridColumns defpopunits::bpuColumns() const
{
    // The lower bound is the negated maximum, so a priority may run from -32767 to 32767 and
    // -32768 is refused.
    return {{m_caps.bpu + QStringLiteral(" Id"), 2000, unitId(kBpuIdWidth)},
            {m_caps.bpu + QStringLiteral(" Name"), 5500, grid::textCells(kUnitNameWidth)},
            {QStringLiteral("Priority"), 1200,
             grid::wholeIn(-std::numeric_limits<int16_t>::max(), std::numeric_limits<int16_t>::max())}};
}

grid::GridColumns defpopunits::pag1Columns() const
{
    return {{m_caps.pag1 + QStringLiteral(" Id"), 2000, unitId(kPagIdWidth)},
            {m_caps.pag1 + QStringLiteral(" Name"), 5500, grid::textCells(kUnitNameWidth)}};
}

// The headings are fixed texts that do not depend on the captions, so this can be used before they
// are loaded.
grid::GridColumns defpopunits::mapColumns()
{
    return {{QStringLiteral("BPU"), 1400, grid::textCells(kBpuIdWidth)},
            {QStringLiteral("PAG1"), 1400, grid::textCells(kPagIdWidth)}};
}

void defpopunits::setBpuHeaders()
{
    grid::FlexGridModel &m = MSFGBPU->model();
    m.setCols(int(bpuColumns().size()));
    grid::layOutColumns(m, bpuColumns());
    // Set after layOutColumns, so the alignment given here for the id column is the one that
    // stands.
    m.setColAlignment(0, grid::flex::AlignLeftBottom);
}

void defpopunits::layoutPag1Grid()
{
    grid::FlexGridModel &m = MSFLPAG1->model();
    m.setCols(int(pag1Columns().size()));
    grid::layOutColumns(m, pag1Columns());
    m.setColAlignment(0, grid::flex::AlignLeftBottom);
}

// ====================================================================== activation

void defpopunits::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing counts as an activation, and the window system usually reports another one right
    // after. That second call finds the snapshot unchanged and does nothing.
    Form_Activate();
    // The first keys typed go to the units grid the window opens on.
    if (SSBPU->currentIndex() == 0)
        MSFGBPU->setFocus(Qt::OtherFocusReason);
}

void defpopunits::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; isActiveWindow lets
    // just the gain through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

// Joins the current study's stored units into one text, so a change made elsewhere shows as a
// simple inequality. Each kind of row has its own leading control character and fields are parted
// by another: id "A" with name "BC" differs from "AB" with "C", and a PAG1 cannot pass for a BPU.
// A closed database gives an empty text.
QString defpopunits::snapshot()
{
    db::Database &db = m_env.db.dbMain;
    if (!db.isOpen())
        return {};
    QString s;
    QString id, name;
    if (storedPag2(db, m_env.ctx.sBDSId, id, name))
        s += id + u'\x1f' + name;
    for (const Pag1Row &r : storedPag1s(db, m_env.ctx.sBDSId))
        s += u'\x1e' + r.id + u'\x1f' + r.name;
    for (const BpuRow &r : storedBpus(db, m_env.ctx.sBDSId))
        s += u'\x1d' + r.id + u'\x1f' + r.name + u'\x1f' + r.priority;
    for (const MapPair &p : storedMap(db, m_env.ctx.sBDSId))
        s += u'\x1c' + p.bpu + u'\x1f' + p.pag1;
    return s;
}

void defpopunits::Form_Activate()
{
    // Coming back to the window keeps what was typed: the tabs are filled from the database when the window
    // opens, when the current study has changed, or when the stored units changed while nothing was typed.
    if (m_activating)
        return;
    // The message box below takes the activation away and gives it back when it closes, which
    // would enter this function again; the flag stops that.
    m_activating = true;
    ui::guardHandler(
        [this] {
            // Before the first load there is no study to differ from, so this is false and the
            // reload follows. Ids are compared without case, as the database does.
            const bool otherStudy = m_loaded && m_study.compare(m_env.ctx.sBDSId, Qt::CaseInsensitive) != 0;
            // With typed changes the first test settles it and the database is not read. This
            // return leaves just the lambda, so the flag is still cleared at the end.
            if (m_loaded && !otherStudy && (m_dirty || snapshot() == m_snapshot))
                return;
            // Changes typed for the former study cannot be kept, since the tabs are about to show
            // another one. The user is told, not asked.
            if (otherStudy && m_dirty)
                ui::prompter().msgBox(QStringLiteral("The current study is now ") + m_env.ctx.sBDSId
                                          + QStringLiteral(": the changes not applied for ") + m_study
                                          + QStringLiteral(" are discarded."),
                                      ui::vbInformation, QStringLiteral("Vorn"));
            reloadFromDatabase();
        },
        ui::plainError());
    m_activating = false;
}

// Fills the tabs in the order PAG1, PAG2, BPU, map. For PAG1 and BPU the option is selected first
// and the grid filled afterwards. Callers must have dealt with typed changes already, as they are
// overwritten here.
void defpopunits::reloadFromDatabase()
{
    db::Database &db = m_env.db.dbMain;
    const QString study = m_env.ctx.sBDSId;
    m_study = study;
    m_loaded = true;
    m_dirty = false;
    m_caps = popLevelCaptions(m_env.ctx);
    // Changing the tab runs SSBPU_Click for the tab being left. It is done before the refill, so
    // the stored units are written last.
    if (SSBPU->currentIndex() != 0)
        SSBPU->setCurrentIndex(0);
    bUnitsFound = false;

    OPTPAGDNS->setText(QStringLiteral("Define fresh ") + m_caps.pag1 + QStringLiteral("s for the current study"));
    PAGUFEXIST->setText(QStringLiteral("Pick ") + m_caps.pag1 + QStringLiteral("s from an existing study"));
    const QList<Pag1Row> pag1s = storedPag1s(db, study);
    if (!pag1s.isEmpty()) {
        // The click handler only refills the combo box and leaves the grid alone, so the stored
        // rows are put in by the next call. In the other branch the handler itself empties the
        // grid.
        selectOption(PAGUFEXIST, &defpopunits::PAGUFEXIST_Click);
        fillPag1Grid(pag1s);
        bUnitsFound = true;
    } else {
        selectOption(OPTPAGDNS, &defpopunits::OPTPAGDNS_Click);
    }

    QString id, name;
    if (storedPag2(db, study, id, name)) {
        TXTPAG2id->setText(id);
        txtpag2desc->setText(name);
        bUnitsFound = true;
        // setChecked does not send clicked, so OPTUFEXISPAG2_Click does not run here and its list
        // of studies is read when the user clicks the option.
        OPTUFEXISPAG2->setChecked(true);
    } else {
        OPTDNPAG2->setChecked(true);
    }

    const QList<BpuRow> bpus = storedBpus(db, study);
    if (!bpus.isEmpty()) {
        // As with the PAG1s: the handler offers the studies to copy from, then the study's own
        // rows go into the grid.
        selectOption(BPUUEXISTING, &defpopunits::BPUUEXISTING_Click);
        fillBpuGrid(bpus);
        bUnitsFound = true;
    } else {
        selectOption(BPUDNS, &defpopunits::BPUDNS_Click);
    }

    // Starts from an empty map, so no pair of the study shown before survives. The stored map is
    // read only when the study has units of some kind.
    units = PopUnitsMap();
    if (bUnitsFound)
        units.map = storedMap(db, study);
    showMap();
    // Taken when the tabs match the database; Form_Activate compares against it to notice units
    // stored since.
    m_snapshot = snapshot();
    // Cleared a second time because the option handlers run above call touched, and loading must
    // not count as typed work.
    m_dirty = false;
}

// ====================================================================== options and combos

void defpopunits::BPUDNS_Click()
{
    // Passing an empty list replaces whatever the grid held, without asking, and counts as a
    // change. The combo box is hidden because there is no study to copy from.
    ui::guardHandler(
        [this] {
            CMBBPU->hide();
            fillBpuGrid({});
            touched();
        },
        ui::plainError());
}

// Only offers the studies; nothing is copied until one is chosen in CMBBPU_Click. For that reason
// touched is not called here.
void defpopunits::BPUUEXISTING_Click()
{
    ui::guardHandler(
        [this] {
            CMBBPU->show();
            const QStringList ids = studiesWithUnits(m_env.db.dbMain, QStringLiteral("_DctBPU"));
            // When no study has units, a list filled earlier stays in place, and the message
            // appears only if the combo box has nothing to offer.
            if (!ids.isEmpty()) {
                CMBBPU->clear();
                CMBBPU->addItems(ids);
                // No study is preselected, since showing one would look as if its units had been
                // copied.
                CMBBPU->setCurrentIndex(-1);
            } else if (CMBBPU->count() == 0) {
                ui::prompter().msgBox(QStringLiteral("NO study exist"));
            }
        },
        ui::plainError());
}

void defpopunits::OPTPAGDNS_Click()
{
    ui::guardHandler(
        [this] {
            CMBPAG1->hide();
            fillPag1Grid({});
            touched();
        },
        ui::plainError());
}

// Unlike the BPU handler, this one clears the combo box before it looks, so an empty result leaves
// no old entries and always brings the message.
void defpopunits::PAGUFEXIST_Click()
{
    ui::guardHandler(
        [this] {
            CMBPAG1->show();
            CMBPAG1->clear();
            const QStringList ids = studiesWithUnits(m_env.db.dbMain, QStringLiteral("_DctPAG1"));
            CMBPAG1->addItems(ids);
            CMBPAG1->setCurrentIndex(-1);
            if (ids.isEmpty())
                ui::prompter().msgBox(QStringLiteral("NO PAG1id exist"));
        },
        ui::plainError());
}

// Works like PAGUFEXIST_Click: the two boxes keep their texts until a study is chosen.
void defpopunits::OPTUFEXISPAG2_Click()
{
    ui::guardHandler(
        [this] {
            Cmbpag2->show();
            Cmbpag2->clear();
            const QStringList ids = studiesWithUnits(m_env.db.dbMain, QStringLiteral("_DctPAG2"));
            Cmbpag2->addItems(ids);
            Cmbpag2->setCurrentIndex(-1);
            if (ids.isEmpty())
                ui::prompter().msgBox(QStringLiteral("NO PAG2id exist"));
        },
        ui::plainError());
}

void defpopunits::CMBBPU_Click()
{
    ui::guardHandler(
        [this] {
            // Without a selection the text would be empty and the lookup would ask for a study
            // with no id.
            if (CMBBPU->currentIndex() < 0)
                return;
            const QList<BpuRow> rows = storedBpus(m_env.db.dbMain, CMBBPU->currentText().trimmed());
            // Returns before the grid is touched, so a study without rows leaves the units on
            // screen, and the changed state, as they were.
            if (rows.isEmpty()) {
                ui::prompter().msgBox(QStringLiteral("No records"));
                return;
            }
            fillBpuGrid(rows);
            touched();
        },
        ui::plainError());
}

void defpopunits::CMBPAG1_Click()
{
    ui::guardHandler(
        [this] {
            if (CMBPAG1->currentIndex() < 0)
                return;
            // The rows are read in full before the grid is filled, so an error while reading
            // leaves the PAG1 grid as it was.
            const QList<Pag1Row> rows = storedPag1s(m_env.db.dbMain, CMBPAG1->currentText().trimmed());
            if (rows.isEmpty()) {
                ui::prompter().msgBox(QStringLiteral("No records"));
                return;
            }
            fillPag1Grid(rows);
            touched();
        },
        ui::plainError());
}

void defpopunits::Cmbpag2_Click()
{
    ui::guardHandler(
        [this] {
            if (Cmbpag2->currentIndex() < 0)
                return;
            // The lookup writes to local variables, so a failed one leaves the texts in the boxes
            // alone.
            QString id, name;
            if (!storedPag2(m_env.db.dbMain, Cmbpag2->currentText().trimmed(), id, name)) {
                ui::prompter().msgBox(QStringLiteral("No records"));
                return;
            }
            TXTPAG2id->setText(id);
            txtpag2desc->setText(name);
            // Needed because setText does not send textEdited; without this call the copied PAG2
            // would not count as a change to apply.
            touched();
        },
        ui::plainError());
}

// ====================================================================== closing

void defpopunits::Command2_Click()
{
    // Goes through the ordinary close event, just as the title bar's button does.
    close();
}

} // namespace vorn
