// The Epidemiological tab: By-Cause and Sequelae sheets over EpiSession.
#include "workbench/EpiPage.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include "workbench/EpiGridKeys.h"
#include "workbench/FrmAGFrctn.h"
#include "workbench/EpiImport.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "platform/grid/NumberBox.h"
#include "setup/EntryRule.h"
#include <QTabWidget>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Starts at "1", the same factor rate() falls back to, so the first sheet shows the stored values
// unscaled. The text is set before the page builders connect textChanged, so building a box never
// runs rateChanged.
QLineEdit *rateBox(const char *name, const QString &caption)
{
    auto *e = new QLineEdit(QStringLiteral("1"));
    e->setObjectName(QString::fromLatin1(name));
    // Whole numbers from 1: the factors scale what is shown.
    grid::takeNumbers(e, entryRule(Entry::Denominator), caption);
    e->setMaximumWidth(90);
    return e;
}

// The tooltip names the column and the age-sex group of the cell under the pointer.
void showCellTips(grid::FlexGrid &view)
{
    // The coordinates the signal carries are ignored; the model is asked which cell the pointer is
    // over. The range test guards textMatrix when the pointer is over no cell. The view is the
    // receiver, so the connection ends with it.
    QObject::connect(&view.model(), &grid::FlexGridModel::mouseMove, &view, [&view](int, int, float, float) {
        const grid::FlexGridModel &g = view.model();
        const int r = g.mouseRow(), c = g.mouseCol();
        if (r >= 0 && c >= 0 && r < g.rows() && c < g.cols())
            view.setToolTip(g.textMatrix(0, c) + QStringLiteral(" For Age Sex Group: ") + g.textMatrix(r, 0));
    });
}

// A label with a name shows data (a code, a cause or sequela name, a help line): its minimum is a code's width, not
// its text's, so however long its text it never widens the window. Its size hint stays: a layout gives a label with
// none no room, and draws it over the caption beside it.
QLabel *label(const QString &text, const char *name = nullptr)
{
    // Only a named label gets the reduced minimum, eight times the width of "W"; a fixed caption
    // without a name keeps the minimum its text asks for.
    auto *l = new QLabel(text);
    if (name) {
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("W")) * 8);
    }
    return l;
}

// An empty level gives "&Go To BPU". It is used once when the page is built and again in
// showCause, because the study's level may not be known, or may differ, when the button is made.
QString goToCaption(const QString &level)
{
    return QStringLiteral("&Go To ") + (level.isEmpty() ? QStringLiteral("BPU") : level);
}

} // namespace

// Both pages are built and added before currentChanged is connected, since adding the first tab
// already makes it current and would run the handler. The Sequelae tab starts disabled and is
// opened and closed by the ChkSqleOvrd check box.
EpiPage::EpiPage(WorkbenchContext &context, QWidget *parent) : WorkbenchPage(context, parent)
{
    setObjectName(QStringLiteral("EpiPage"));
    auto *layout = new QVBoxLayout(this);
    EpiTab = new QTabWidget(this);
    EpiTab->setObjectName(QStringLiteral("EpiTab"));
    auto *byCause = new QWidget;
    auto *bySequela = new QWidget;
    buildCausePage(byCause);
    buildSequelaPage(bySequela);
    EpiTab->addTab(byCause, QStringLiteral("By &Cause"));
    EpiTab->addTab(bySequela, QStringLiteral("Sequelae"));
    EpiTab->setTabEnabled(1, false);
    layout->addWidget(EpiTab);
    // Entering the Sequelae tab first keeps what was typed for the cause, then sets the sequela
    // cursor to the number of sequelae of that cause (0 without causes) and shows one. m_loading
    // holds this back while entered() is still replacing labels, causes and session.
    connect(EpiTab, &QTabWidget::currentChanged, this, [this](int tab) {
        guarded([&] {
            lblhelp->clear();
            if (tab == 1 && !m_loading) {
                keepShown(false);
                m_sequela.reset(m_causes.empty() ? 0 : int(m_causes[size_t(m_cause.index())].sequelae.size()));
                showSequela();
            }
        });
    });
}

EpiPage::~EpiPage() = default;

// An exception must not travel out of a slot into Qt's event loop, so the button, tab and rate
// handlers that do real work run it through here, as does the store made in closing().
void EpiPage::guarded(const std::function<void()> &fn)
{
    ui::guardHandler(fn, ui::plainError());
}

// Runs before entered(), so m_labels is still empty and the grid gets only its headings and one
// blank row; entered() lays it out again for the study's groups. The rate boxes are connected
// last, after the grid and its keys that rateChanged uses exist.
void EpiPage::buildCausePage(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *head = new QGridLayout;
    head->addWidget(lblBDdec = label(QString(), "lblBDdec"), 0, 0);
    head->addWidget(lblBpuID = label(QString(), "lblBpuID"), 0, 1);
    head->addWidget(label(QStringLiteral("Year:")), 0, 2);
    head->addWidget(lblYear = label(QString(), "lblYear"), 0, 3);
    head->addWidget(label(QStringLiteral("Cause Code")), 1, 0);
    head->addWidget(lblcode = label(QString(), "lblcode"), 1, 1);
    head->addWidget(label(QStringLiteral("Cause Name")), 1, 2);
    head->addWidget(lblcname = label(QString(), "lblcname"), 1, 3);
    head->setColumnStretch(3, 1);
    v->addLayout(head);
    auto *rates = new QHBoxLayout;
    rates->addWidget(label(QStringLiteral("Incidence Rate Per:")));
    rates->addWidget(txtIncRate = rateBox("txtIncRate", QStringLiteral("Incidence Rate Per")));
    rates->addWidget(label(QStringLiteral("Person Years")));
    rates->addSpacing(20);
    rates->addWidget(label(QStringLiteral("Annual Prevalence Per:")));
    rates->addWidget(txtPrvlRate = rateBox("txtPrvlRate", QStringLiteral("Annual Prevalence Per")));
    rates->addWidget(label(QStringLiteral("Persons")));
    rates->addStretch(1);
    v->addLayout(rates);
    flex1 = new grid::FlexGrid;
    flex1->setObjectName(QStringLiteral("flex1"));
    layoutGrid(*flex1, false);
    v->addWidget(flex1, 1);
    // The callback compares the whole grid with what was shown instead of just setting the flag,
    // so typing the old value back makes the sheet unedited again and Confirm can turn grey.
    m_causeKeys = new EpiGridKeys(*flex1, 1, entryRule(Entry::Share), [this] {
        m_causeDirty = edited(false);
        lblhelp->clear();
        updateButtons();
    });
    // The column rules depend on the two factors, because cells are typed in the shown unit. They
    // hold only for the present factors, which is why rateChanged declares them again after each
    // change.
    m_causeKeys->declareColumns(epiColumnRules(m_inc, m_prv));
    // The average age of the prevalent cases can be given as fractions of each age-sex interval.
    m_causeKeys->setRightPressAction(5, [this] { showAgeFractionDialog(*flex1, 5); });
    showCellTips(*flex1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdBgn = button("|<", "Move First", "cmdBgn"));
    buttons->addWidget(cmdPrev = button("<", "Move Previous", "cmdPrev"));
    buttons->addWidget(cmdNext = button(">", "Move Next", "cmdNext"));
    buttons->addWidget(cmdEnd = button(">|", "Move Last", "cmdEnd"));
    buttons->addSpacing(12);
    buttons->addWidget(cmdAdd = button("Add Records", "Add Records", "cmdAdd"));
    buttons->addWidget(cmdcommit = button("&Confirm", "Write the held rows to the database", "cmdcommit"));
    buttons->addWidget(cmdImport = button("&Import", "Import the rows of this BPU and year", "cmdImport"));
    buttons->addWidget(cmdGoto = button("&Go To BPU", "Back to the choice of the BPU", "cmdGoto"));
    // Its caption names the study's level from the start, so the window opens as wide as it stays.
    cmdGoto->setText(goToCaption(wb.ctx.sBPUDscrptr));
    buttons->addSpacing(12);
    buttons->addWidget(ChkSqleOvrd = new QCheckBox(QStringLiteral("Sequelae   Override")));
    ChkSqleOvrd->setObjectName(QStringLiteral("ChkSqleOvrd"));
    buttons->addStretch(1);
    v->addLayout(buttons);
    v->addWidget(lblhelp = label(QString(), "lblhelp"));
    // Nothing can be held or typed yet; updateButtons enables it later.
    cmdcommit->setEnabled(false);
    connect(cmdBgn, &QPushButton::clicked, this, [this] { guarded([&] { moveCause(SheetCursor::First); }); });
    connect(cmdPrev, &QPushButton::clicked, this, [this] { guarded([&] { moveCause(SheetCursor::Previous); }); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { guarded([&] { moveCause(SheetCursor::Next); }); });
    connect(cmdEnd, &QPushButton::clicked, this, [this] { guarded([&] { moveCause(SheetCursor::Last); }); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { guarded([&] { cmdAdd_Click(); }); });
    connect(cmdcommit, &QPushButton::clicked, this, [this] { guarded([&] { cmdcommit_Click(); }); });
    connect(cmdImport, &QPushButton::clicked, this, [this] { guarded([&] { cmdImport_Click(); }); });
    connect(cmdGoto, &QPushButton::clicked, this, [this] {
        if (wb.showSelectTab)
            wb.showSelectTab();
    });
    // The first tab's caption is built from lblcode and lblcname, so those must be set before this
    // runs: code "A1" and name "X" give "[A1]X". Switching the box off closes the Sequelae tab and
    // brings back the plain caption.
    connect(ChkSqleOvrd, &QCheckBox::toggled, this, [this](bool on) {
        EpiTab->setTabEnabled(1, on);
        EpiTab->setTabText(0, on ? QStringLiteral("[") + lblcode->text().trimmed() + QStringLiteral("]")
                                       + lblcname->text().trimmed()
                                 : QStringLiteral("By &Cause"));
    });
    connect(txtIncRate, &QLineEdit::textChanged, this, [this] { guarded([&] { rateChanged(false, EpiI); }); });
    connect(txtPrvlRate, &QLineEdit::textChanged, this, [this] { guarded([&] { rateChanged(false, EpiP); }); });
}

// Mirrors the By-Cause page with its own grid, factors and dirty flag, so the two sheets can show
// different units. It has no Confirm button: the one on the By-Cause page writes the held rows of
// both sheets.
void EpiPage::buildSequelaPage(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *head = new QGridLayout;
    head->addWidget(label(QStringLiteral("Sequelae Code")), 0, 0);
    head->addWidget(lblSqleCD = label(QString(), "lblSqleCD"), 0, 1);
    head->addWidget(label(QStringLiteral("Sequelae Name")), 0, 2);
    head->addWidget(lblSQLEName = label(QString(), "lblSQLEName"), 0, 3);
    head->addWidget(lblSQBddec = label(QStringLiteral("BPU:"), "lblSQBddec"), 1, 0);
    head->addWidget(lblSqBpu = label(QString(), "lblSqBpu"), 1, 1);
    head->addWidget(label(QStringLiteral("Year:")), 1, 2);
    head->addWidget(lblSQYear = label(QString(), "lblSQYear"), 1, 3);
    head->setColumnStretch(3, 1);
    v->addLayout(head);
    auto *rates = new QHBoxLayout;
    rates->addWidget(label(QStringLiteral("Incidence Rate Per:")));
    rates->addWidget(txtSQIncRate = rateBox("txtSQIncRate", QStringLiteral("Incidence Rate Per")));
    rates->addWidget(label(QStringLiteral("Person Years")));
    rates->addSpacing(20);
    rates->addWidget(label(QStringLiteral("Annual Prevalence Per:")));
    rates->addWidget(txtSQPrv = rateBox("txtSQPrv", QStringLiteral("Annual Prevalence Per")));
    rates->addWidget(label(QStringLiteral("Persons")));
    rates->addStretch(1);
    v->addLayout(rates);
    grdSqle = new grid::FlexGrid;
    grdSqle->setObjectName(QStringLiteral("grdSqle"));
    layoutGrid(*grdSqle, true);
    v->addWidget(grdSqle, 1);
    showCellTips(*grdSqle);
    m_sequelaKeys = new EpiGridKeys(*grdSqle, 1, entryRule(Entry::Share), [this] {
        m_sequelaDirty = edited(true);
        lblSQHlp->clear();
        updateButtons();
    });
    // Uses the sequela factors, not m_inc and m_prv; rateChanged(true, ...) renews these rules.
    m_sequelaKeys->declareColumns(epiColumnRules(m_sqInc, m_sqPrv));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSqFst = button("|<", "Move First", "cmdSqFst"));
    buttons->addWidget(cmdSqPrev = button("<", "Move Previous", "cmdSqPrev"));
    buttons->addWidget(cmdSqNxt = button(">", "Move Next", "cmdSqNxt"));
    buttons->addWidget(cmdSqlst = button(">|", "Move Last", "cmdSqlst"));
    buttons->addSpacing(12);
    buttons->addWidget(cmdSqAdd = button("Add Records", "Add Records", "cmdSqAdd"));
    buttons->addWidget(cmdSqImport = button("&Import", "Import the sequela rows of this BPU and year", "cmdSqImport"));
    buttons->addStretch(1);
    v->addLayout(buttons);
    v->addWidget(lblSQHlp = label(QString(), "lblSQHlp"));
    connect(cmdSqFst, &QPushButton::clicked, this, [this] { guarded([&] { moveSequela(SheetCursor::First); }); });
    connect(cmdSqPrev, &QPushButton::clicked, this, [this] { guarded([&] { moveSequela(SheetCursor::Previous); }); });
    connect(cmdSqNxt, &QPushButton::clicked, this, [this] { guarded([&] { moveSequela(SheetCursor::Next); }); });
    connect(cmdSqlst, &QPushButton::clicked, this, [this] { guarded([&] { moveSequela(SheetCursor::Last); }); });
    connect(cmdSqAdd, &QPushButton::clicked, this, [this] { guarded([&] { cmdSqAdd_Click(); }); });
    connect(cmdSqImport, &QPushButton::clicked, this, [this] { guarded([&] { cmdSqImport_Click(); }); });
    connect(txtSQIncRate, &QLineEdit::textChanged, this, [this] { guarded([&] { rateChanged(true, EpiI); }); });
    connect(txtSQPrv, &QLineEdit::textChanged, this, [this] { guarded([&] { rateChanged(true, EpiP); }); });
}

// Called by the page builders and again by entered() when the labels are known. It fixes the
// layout the other methods rely on: row 0 and column 0 are headings, row k + 1 belongs to label k,
// and column c + 1 to measure c.
void EpiPage::layoutGrid(grid::FlexGrid &g, bool sequela)
{
    grid::FlexGridModel &m = g.model();
    const std::vector<EpiColumn> columns = epiColumns();
    m.setCols(int(columns.size()));
    // One row more than there are labels, but at least two, since a grid needs a row that is not
    // fixed below its heading: 10 labels give 11 rows, no labels give 2.
    m.setRows(std::max(2, int(m_labels.size()) + 1));
    m.setFixedRows(1);
    m.setFixedCols(1);
    for (int c = 0; c < m.cols(); ++c) {
        m.setTextMatrix(0, c, sequela ? columns[size_t(c)].sequelaHeading : columns[size_t(c)].heading);
        m.setColWidth(c, columns[size_t(c)].width);
    }
    for (int k = 0; k < m_labels.size(); ++k)
        m.setTextMatrix(k + 1, 0, m_labels[k]);
    grid::widenColsToText(g);
}

// Writes every label's row, blank where cells has no row for it, so passing {} clears the sheet
// and nothing of the cause shown before stays behind.
void EpiPage::fillGrid(grid::FlexGrid &g, const EpiCells &cells)
{
    grid::FlexGridModel &m = g.model();
    for (int k = 0; k < m_labels.size(); ++k)
        for (int c = 0; c < EpiMeasureCount; ++c)
            m.setTextMatrix(k + 1, c + 1, k < int(cells.size()) ? cells[size_t(k)].value(c) : QString());
    // Long numbers widen their column rather than lose digits.
    grid::widenColsToText(g);
}

// Reads the text as it stands, in the shown unit. The result has one row per label even if the
// grid has fewer rows, so it can be compared directly with the cells made for the same labels.
EpiCells EpiPage::cellsOf(const grid::FlexGrid &g) const
{
    const grid::FlexGridModel &m = g.model();
    EpiCells out;
    for (int k = 0; k < m_labels.size(); ++k) {
        QStringList row;
        for (int c = 0; c < EpiMeasureCount; ++c)
            row << (k + 1 < m.rows() ? m.textMatrix(k + 1, c + 1) : QString());
        out.push_back(row);
    }
    return out;
}

EpiCells EpiPage::causeCells() const
{
    return cellsOf(*flex1);
}

EpiCells EpiPage::sequelaCells() const
{
    return cellsOf(*grdSqle);
}

// An empty result means there is no cause to file cells under, and keepShown then keeps nothing.
QString EpiPage::shownCause() const
{
    return m_causes.empty() ? QString() : m_causes[size_t(m_cause.index())].code;
}

// A cause without sequelae sets the cursor to a count of 0, so the index has to be tested against
// the list before it is used. Empty covers both cases: no causes, and no sequelae for this cause.
QString EpiPage::shownSequela() const
{
    if (m_causes.empty())
        return QString();
    const auto &s = m_causes[size_t(m_cause.index())].sequelae;
    return m_sequela.index() < int(s.size()) ? s[size_t(m_sequela.index())].code : QString();
}

// Text that is no factor, such as an emptied box, counts as 1 when a sheet is filled, so the
// values then appear in stored units. While the user types, rateChanged treats such text
// differently and keeps the factor in force.
double EpiPage::rate(const QLineEdit *box) const
{
    return rateFactor(box->text()).value_or(1);
}

// The rows kept when the window closes with OK while hold-in-memory is on; the next window that holds rows in
// memory takes up those of its BPU and year. Without the program's slot they last as long as this page.
EpiHeld &EpiPage::memory()
{
    return wb.epiMemory ? *wb.epiMemory : m_ownMemory;
}

// Sets the page up for the BPU and year now chosen. The labels and causes are read first because
// the session and the grid layout need the labels. m_held belongs to the page, not to the session,
// so rows held for a BPU visited earlier are still there.
void EpiPage::entered()
{
    m_loading = true;
    m_labels = epiLabels(wb.ctx);
    m_causes = epiCauses(wb.db, wb.ctx);
    m_session = std::make_unique<EpiSession>(wb.db, wb.settings.cmbVORNADW, wb.bpuId, wb.year(), m_labels, m_held);
    // Remembered rows are taken up only for keys the page holds nothing for, so a table typed or
    // imported on this page wins over the one an earlier window left in memory.
    if (wb.holdInMem)
        for (const EpiTable &t : memory().tablesOf(wb.bpuId, wb.year()))
            if (!m_held.find(t.key))
                m_held.store(t);
    layoutGrid(*flex1, false);
    layoutGrid(*grdSqle, true);
    // What the grids contain at this moment is taken as shown, with no table behind it. Without
    // this, edited() would compare the newly laid out grids with the cells of the sheet before and
    // could report edits nobody made.
    m_causeShown = EpiShown{{}, causeCells()};
    m_sequelaShown = EpiShown{{}, sequelaCells()};
    m_causeDirty = m_sequelaDirty = false;
    EpiTab->setCurrentIndex(0);
    m_loading = false;
    // The cursor must know the new number of causes before showCause or updateButtons uses it; an
    // index left from a longer list would reach past the end of m_causes.
    m_cause.reset(int(m_causes.size()));
    if (m_causes.empty()) {
        ui::prompter().msgBox(QStringLiteral("No Cause of Death has been setup for the Current Study."),
                              ui::vbExclamation, QStringLiteral("Vorn"));
        updateButtons();
        return;
    }
    showCause();
}

// The typed cells are kept before the session is dropped, because keepShown does nothing without
// one. The session made its keys for the BPU it was created with, so the cells are filed there.
// m_held is left alone, and entered() makes the next session.
void EpiPage::bpuChanged()
{
    keepShown(false);
    keepShown(true);
    m_session.reset();
}

// False means a cell was refused and has been shown to the user. The By-Cause sheet is tried
// first; if it is refused, the sequela sheet is not looked at.
bool EpiPage::mayLeave()
{
    // What was typed stays held; it is written by Confirm (or offered when the window closes).
    return keepShown(false) && keepShown(true);
}

// Ends in one of three ways: nothing held, nothing done; closed with OK while hold-in-memory is
// on, the held tables go to memory() without a question; otherwise the user is asked whether to
// store them.
void EpiPage::closing(bool accepted)
{
    // A missing session alone is no reason to stop: after bpuChanged there is none, yet m_held can
    // still contain rows that have to be offered.
    if (!m_session && m_held.empty())
        return;
    keepShown(false);
    keepShown(true);
    if (m_held.empty())
        return;
    if (accepted && wb.holdInMem) {
        for (const EpiTable &t : m_held.all())
            memory().store(t);
        return;
    }
    if (ui::prompter().msgBox(QStringLiteral("The epidemiological rows typed or imported have not been confirmed. "
                                             "Store them in the database now?"),
                              ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2) // Esc then Enter keeps nothing
        == ui::vbYes)
        guarded([&] { storeEpiTables(wb.db, wb.settings.cmbVORNADW, m_held.all(), m_labels); });
    // Emptied whichever button was pressed, so a later call does not ask about the same rows
    // again.
    m_held = EpiHeld();
}

// Compares text, not numbers, so a value written in another form, "0.50" over "0.5", counts as an
// edit.
bool EpiPage::edited(bool sequela) const
{
    return cellsOf(sequela ? *grdSqle : *flex1) != (sequela ? m_sequelaShown : m_causeShown).cells;
}

// Called after a keep or an add succeeded. It takes the table as the session now sees it and the
// grid's own text as the new point of comparison, so edited() is false from here on. The grid is
// not refilled, and the user's own way of writing a number stays.
void EpiPage::shownIs(bool sequela, const EpiKey &key)
{
    (sequela ? m_sequelaShown : m_causeShown) = EpiShown{m_session->view(key).table,
                                                         sequela ? sequelaCells() : causeCells()};
    (sequela ? m_sequelaDirty : m_causeDirty) = false;
}

// Keeps the typed cells of the shown cause (or sequela) as its held table; a refused cell is shown and the
// sheet stays where it is.
bool EpiPage::keepShown(bool sequela)
{
    if (!m_session)
        return true;
    bool &dirty = sequela ? m_sequelaDirty : m_causeDirty;
    // The flag is a reference to the member, so a sheet found equal to what was shown is also
    // marked clean here. An untouched sheet therefore never becomes a held table just because the
    // user moved on.
    dirty = dirty && edited(sequela);
    if (!dirty)
        return true;
    const QString cause = shownCause();
    const QString sq = sequela ? shownSequela() : QString();
    if (cause.isEmpty() || (sequela && sq.isEmpty()))
        return true;
    grid::FlexGrid &g = sequela ? *grdSqle : *flex1;
    const EpiKey key = m_session->key(cause, sq);
    // The cells are in the shown unit, so the two factors go with them. What was shown goes too,
    // so that cells never typed over can be told from typed ones.
    const auto fault = m_session->keep(key, cellsOf(g), sequela ? m_sqInc : m_inc, sequela ? m_sqPrv : m_prv,
                                       sequela ? &m_sequelaShown : &m_causeShown);
    if (fault) {
        showFault(*fault);
        return false;
    }
    shownIs(sequela, key);
    updateButtons();
    return true;
}

// Fills the By-Cause sheet for the cause under the cursor, replacing whatever the grid holds.
// Callers must first keep or add typed cells, and m_session must exist whenever there are causes.
void EpiPage::showCause()
{
    if (m_causes.empty())
        return;
    const EpiCause &c = m_causes[size_t(m_cause.index())];
    lblBDdec->setText(wb.ctx.sBPUDscrptr.isEmpty() ? QStringLiteral("BPU:") : wb.ctx.sBPUDscrptr + QLatin1Char(':'));
    cmdGoto->setText(goToCaption(wb.ctx.sBPUDscrptr));
    lblBpuID->setText(wb.bpuId);
    lblYear->setText(QString::number(wb.year()));
    lblcode->setText(c.code);
    lblcname->setText(c.name);
    const EpiKey key = m_session->key(c.code);
    EpiSession::View view = m_session->view(key);
    // The stored rows use age-sex groups the study does not have, so they do not fit the sheet's
    // rows. OK deletes them and reads the view again, since the old one still describes the
    // deleted rows. Cancel goes to the select tab without loading the cause; if no such callback
    // is set, the sheet is shown from the view as it is.
    if (!view.foreign.isEmpty()) {
        const int answer = ui::prompter().msgBox(
            QStringLiteral("The data in the table donot correspond with age definition you have declared in define "
                           "study:\rclick ok to delete the data in table and cancel to change the ASG in study "
                           "setup\r(OK deletes the rows of cause %1 for %2, %3; stored groups %4)")
                .arg(c.code, wb.bpuId)
                .arg(wb.year())
                .arg(view.foreign.join(QStringLiteral(", "))),
            ui::vbOKCancel + ui::vbCritical, QStringLiteral("vorn :warning"));
        if (answer == ui::vbOK) {
            m_session->deleteStored(key);
            view = m_session->view(key);
        } else if (wb.showSelectTab) {
            wb.showSelectTab();
            return;
        }
    }
    // The factors are read before the cells are made, as these are scaled by them: 0.002 per
    // person-year with 1000 in the box is shown as 2. The same cells go into m_causeShown and the
    // grid, so the fresh sheet compares as unedited.
    m_inc = rate(txtIncRate);
    m_prv = rate(txtPrvlRate);
    m_causeShown = EpiShown{view.table, epiCells(view.table, int(m_labels.size()), m_inc, m_prv)};
    fillGrid(*flex1, m_causeShown.cells);
    // Row 1, column 1 is the first cell that can be typed in, past the heading row and the label
    // column.
    flex1->model().setRow(1);
    flex1->model().setCol(1);
    m_causeKeys->reset();
    m_causeDirty = false;
    ChkSqleOvrd->setEnabled(!c.sequelae.empty());
    ChkSqleOvrd->setChecked(!c.sequelae.empty());
    // Emitted by hand because setChecked sends nothing when the state stays the same. Going from
    // one cause with sequelae to another would otherwise leave the former cause's code and name on
    // the tab. When the state did change, the handler runs twice with the same result.
    emit ChkSqleOvrd->toggled(ChkSqleOvrd->isChecked());
    // The sequela cursor belongs to the cause now shown. It is reset before updateButtons, which
    // enables the sequela buttons from its count and position.
    m_sequela.reset(int(c.sequelae.size()));
    updateButtons();
}

// Fills the Sequelae sheet for the current cause and the sequela cursor. The BPU caption is copied
// from the By-Cause page, so showCause has to have run for this BPU before.
void EpiPage::showSequela()
{
    if (m_causes.empty())
        return;
    const EpiCause &c = m_causes[size_t(m_cause.index())];
    lblSQBddec->setText(lblBDdec->text());
    lblSqBpu->setText(wb.bpuId);
    lblSQYear->setText(QString::number(wb.year()));
    lblSQHlp->clear();
    // The order matters: the message quotes the first tab's caption while it can still name the
    // cause, and unchecking the box then resets that caption and disables the Sequelae tab, which
    // by then is no longer the current one.
    if (c.sequelae.empty()) {
        fillGrid(*grdSqle, {});
        m_sequelaShown = EpiShown{{}, sequelaCells()};
        m_sequelaDirty = false;
        ui::prompter().msgBox(QStringLiteral("No Sequelae present for ") + EpiTab->tabText(0));
        EpiTab->setCurrentIndex(0);
        ChkSqleOvrd->setChecked(false);
        return;
    }
    const EpiSequela &s = c.sequelae[size_t(m_sequela.index())];
    lblSqleCD->setText(s.code);
    lblSQLEName->setText(s.name);
    const EpiSession::View view = m_session->view(m_session->key(c.code, s.code));
    m_sqInc = rate(txtSQIncRate);
    m_sqPrv = rate(txtSQPrv);
    m_sequelaShown = EpiShown{view.table, epiCells(view.table, int(m_labels.size()), m_sqInc, m_sqPrv)};
    fillGrid(*grdSqle, m_sequelaShown.cells);
    grdSqle->model().setRow(1);
    grdSqle->model().setCol(1);
    m_sequelaKeys->reset();
    m_sequelaDirty = false;
    updateButtons();
}

// Both sheets are kept before the cursor moves, because keepShown files the cells under the cause
// and sequela the cursors point at; moved first, the cells would land on the next cause. A refused
// cell in either sheet stops the move.
void EpiPage::moveCause(SheetCursor::Move move)
{
    if (m_causes.empty() || !keepShown(true) || !keepShown(false))
        return;
    lblhelp->clear();
    if (m_cause.move(move))
        showCause();
    // Has to follow showCause, whose check box handler writes a caption of its own and which sets
    // the two labels read here. Only Previous and Next replace the caption.
    if (move == SheetCursor::Previous || move == SheetCursor::Next)
        EpiTab->setTabText(0, QStringLiteral("[") + lblcode->text() + QStringLiteral("] ") + lblcname->text());
    updateButtons();
}

// The cause stays the same, so only the sequela sheet has to be kept and the By-Cause grid is left
// untouched.
void EpiPage::moveSequela(SheetCursor::Move move)
{
    if (!keepShown(true))
        return;
    if (m_sequela.move(move))
        showSequela();
    updateButtons();
}

// Adds the shown cells of the cause at once, whether or not they were edited. With hold-in-memory
// on, the session is asked to hold them instead of writing them, and r.held chooses the message.
void EpiPage::cmdAdd_Click()
{
    if (!m_session || m_causes.empty())
        return;
    lblhelp->clear();
    const EpiKey key = m_session->key(shownCause());
    // Asked before addRecords, because once the rows are written the view could no longer tell an
    // update from a first insertion, and the message below depends on that.
    const bool stored = m_session->view(key).stored;
    const EpiSession::AddResult r = m_session->addRecords(key, causeCells(), m_inc, m_prv, wb.holdInMem, &m_causeShown);
    if (r.fault) {
        lblhelp->setText(r.fault->message);
        showFault(*r.fault);
        return;
    }
    shownIs(false, key);
    lblhelp->setText(r.held   ? QStringLiteral("Records Added:")
                     : stored ? QStringLiteral("Records Updated:")
                              : QStringLiteral("Records Added to database:"));
    updateButtons();
}

// An empty sequela code also covers a study without causes, so m_causes needs no test of its own.
// The By-Cause edits follow only after the sequela rows were accepted; a fault in the sequela
// sheet returns before them.
void EpiPage::cmdSqAdd_Click()
{
    const QString sq = shownSequela();
    if (!m_session || sq.isEmpty())
        return;
    const EpiKey key = m_session->key(shownCause(), sq);
    const bool stored = m_session->view(key).stored;
    const EpiSession::AddResult r = m_session->addRecords(key, sequelaCells(), m_sqInc, m_sqPrv, wb.holdInMem,
                                                          &m_sequelaShown);
    if (r.fault) {
        showFault(*r.fault);
        return;
    }
    shownIs(true, key);
    lblSQHlp->setText(r.held   ? QStringLiteral("Records Added:")
                      : stored ? QStringLiteral("Records Updated To Database Successfully:")
                               : QStringLiteral("Records Added To Database Successfully:"));
    // The By-Cause grid of the cause is stored with it when it holds edits.
    if (m_causeDirty)
        cmdAdd_Click();
    updateButtons();
}

// Cells still being typed in either sheet are kept first, so Confirm writes what the user sees and
// not just what was held before. A refused cell ends it with nothing written.
void EpiPage::cmdcommit_Click()
{
    if (!m_session || !keepShown(false) || !keepShown(true))
        return;
    if (!m_session->hasHeld()) {
        ui::prompter().msgBox(QStringLiteral("No data to store in the database:"));
        updateButtons();
        return;
    }
    const ConfirmResult r = m_session->confirm();
    if (r.outcome == ConfirmOutcome::Refused) {
        // Copied because the result is const and the message needs its prefix; the fault keeps its
        // cell, so showFault can still point at it.
        CellFault fault = *r.fault;
        fault.message = QStringLiteral("Commiting the tables terminated :\r") + fault.message;
        showFault(fault);
        return;
    }
    // Nothing was held after all: nothing is said to be stored.
    if (r.outcome != ConfirmOutcome::Stored) {
        updateButtons();
        return;
    }
    // The rows are in the database now. Left in memory, they would be taken up again by the next
    // entered() as if still unconfirmed.
    memory().removeAllOf(wb.bpuId, wb.year());
    ui::prompter().msgBox(QStringLiteral("Data stored into table successfully:"));
    // Both sheets are read again from the session, the cause first, since showCause resets the
    // sequela cursor that showSequela uses.
    showCause();
    if (EpiTab->currentIndex() == 1)
        showSequela();
}

void EpiPage::cmdImport_Click()
{
    runImport(false);
}

void EpiPage::cmdSqImport_Click()
{
    runImport(true);
}

// Typed cells are kept first because the refresh at the end overwrites the grid. Each later step
// can end the import: no file chosen, an unknown kind, an answer other than Yes, no table name,
// nothing read, a fault in a row. All of these come before holdImported, so the held tables are
// then unchanged.
void EpiPage::runImport(bool sequelae)
{
    if (!m_session || !keepShown(false) || !keepShown(true))
        return;
    const QString level = wb.ctx.sBPUDscrptr.isEmpty() ? QStringLiteral("BPU") : wb.ctx.sBPUDscrptr;
    const std::optional<QString> chosen = chooseImportFile(
        QStringLiteral("Import Age Duration Weight for the current  ") + level + QStringLiteral(" from"), m_lastImport);
    if (!chosen)
        return;
    const ImportKind kind = formats::kindOfPath(*chosen);
    if (!kind) {
        ui::prompter().msgBox(formats::kindRefusal(*chosen, formats::Use::Read), ui::vbExclamation);
        return;
    }
    const QString question = epiImportQuestion(kind, level, sequelae);
    // The question tells the layout the file must have; No and Cancel both end the import here.
    if (ui::prompter().msgBox(question, ui::vbYesNoCancel + ui::vbExclamation) != ui::vbYes)
        return;
    QString table = epiImportTable(kind, wb.bpuId, QString());
    // Only a database file needs a name from the user; for the other table kinds the name comes
    // from the BPU. It is asked after the layout was accepted, and a blank name counts as
    // cancelling.
    if (kind == formats::Kind::Database) {
        bool cancelled = false;
        table = ui::prompter().inputBox(QStringLiteral("Enter the table name from which data is to be imported"),
                                        QStringLiteral("Import Age duration weight from table"), QString(), &cancelled);
        if (cancelled || table.trimmed().isEmpty())
            return;
    }
    const auto source = readImportRowsOrSay(*chosen, kind, table);
    if (!source)
        return;
    const EpiImportResult got = epiImport(*source, wb.bpuId, wb.year(), m_labels, m_causes, sequelae);
    if (!got.fault.isEmpty()) {
        ui::prompter().msgBox(got.fault);
        return;
    }
    m_session->holdImported(got.tables);
    ui::prompter().msgBox(QStringLiteral("Data Imported successfully:\r%1 rows of %2 tables are held until Confirm.")
                              .arg(got.rows)
                              .arg(got.tables.size()));
    if (sequelae)
        showSequela();
    else {
        // The result of the move is ignored on purpose: even if the cursor already stood on the
        // first cause, the sheet has to be filled again to show the imported rows.
        m_cause.move(SheetCursor::First);
        showCause();
    }
}

// Runs at each change of the text, so typing 1000 over a factor of 1 passes through 10 and 100,
// and every step rescales from the factor before it.
void EpiPage::rateChanged(bool sequela, int measure)
{
    QLineEdit *box = sequela ? (measure == EpiI ? txtSQIncRate : txtSQPrv)
                             : (measure == EpiI ? txtIncRate : txtPrvlRate);
    double &factor = sequela ? (measure == EpiI ? m_sqInc : m_sqPrv) : (measure == EpiI ? m_inc : m_prv);
    const std::optional<double> n = rateFactor(box->text());
    // Text that is no factor yet, such as an emptied box, leaves the cells and the old factor
    // alone, so the next valid number still rescales from the right unit. An equal factor needs no
    // work.
    if (!n || *n == factor)
        return;
    // The shown values keep their meaning: they are rescaled to the new unit.
    grid::FlexGrid &g = sequela ? *grdSqle : *flex1;
    EpiCells cells = cellsOf(g);
    // Only the column of this measure changes: a rate shown as 2 per 1000 becomes 200 when the box
    // reads 100000.
    rescaleCells(cells, measure, factor, *n);
    // What was shown is rescaled alike, so a cell not typed over still reads as not typed over.
    rescaleCells((sequela ? m_sequelaShown : m_causeShown).cells, measure, factor, *n);
    // Set only after both rescalings, which need the old factor. It is a reference, so this
    // updates m_inc, m_prv or their sequela counterpart, which keepShown later uses to turn the
    // cells back into stored units.
    factor = *n;
    fillGrid(g, cells);
    (sequela ? m_sequelaKeys : m_causeKeys)
        ->declareColumns(sequela ? epiColumnRules(m_sqInc, m_sqPrv) : epiColumnRules(m_inc, m_prv));
}

// Called after every step that can change a cursor, the held tables or a dirty flag, as the
// buttons do not follow these by themselves.
void EpiPage::updateButtons()
{
    const bool any = !m_causes.empty();
    cmdPrev->setEnabled(any && m_cause.canPrevious());
    cmdNext->setEnabled(any && m_cause.canNext());
    cmdBgn->setEnabled(any);
    cmdEnd->setEnabled(any);
    cmdAdd->setEnabled(any);
    cmdImport->setEnabled(m_session != nullptr);
    // Cells typed but not yet kept also enable Confirm, because cmdcommit_Click keeps them before
    // it looks for held tables.
    cmdcommit->setEnabled(m_session && (m_session->hasHeld() || m_causeDirty || m_sequelaDirty));
    cmdSqPrev->setEnabled(m_sequela.canPrevious());
    cmdSqNxt->setEnabled(m_sequela.canNext());
    cmdSqAdd->setEnabled(m_sequela.count() > 0);
}

// Looks at both sheets, whichever tab is in front. The pointers are tested so that a sheet without
// its key handler counts as having no open edit.
bool EpiPage::editOpen() const
{
    return (m_causeKeys && m_causeKeys->editOpen()) || (m_sequelaKeys && m_sequelaKeys->editOpen());
}

} // namespace vorn
