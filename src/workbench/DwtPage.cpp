// The Disability Weights tab over DwtSheet and DwtImport.
#include "workbench/DwtPage.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridColumns.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include "workbench/DwtImport.h"
#include "workbench/EpiGridKeys.h"
#include "setup/EntryRule.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

// The columns naming each row, a sequela's or a cause's code and name, before one column of weights an age-sex group.
grid::GridColumns namedColumns(bool sequelae)
{
    // Both forms have two columns, so the page can take their number from either one. The fixed
    // offset of 2 for the weight cells in shownRows() and show() rests on that number.
    return {{sequelae ? QStringLiteral("Sequela Code") : QStringLiteral("Cob Code"), 1290, grid::readOnlyCells()},
            {sequelae ? QStringLiteral("Sequela Name") : QStringLiteral("Cob Name"), 3200, grid::readOnlyCells()}};
}

} // namespace

// Builds the controls and connects them, without reading the study: entered() fills the page. The
// button handlers all run through guarded().
DwtPage::DwtPage(WorkbenchContext &context, QWidget *parent) : WorkbenchPage(context, parent)
{
    setObjectName(QStringLiteral("DwtPage"));
    auto *v = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Study ID:")), 0, 0);
    head->addWidget(Txtstudyid = new QLineEdit, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Year")), 0, 2);
    head->addWidget(txtStudyyear = new QLineEdit, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Cob Code :")), 1, 0);
    head->addWidget(lblCobcd = new QLabel, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Cob Name :")), 1, 2);
    head->addWidget(lblcobname = new QLabel, 1, 3);
    head->setColumnStretch(4, 1);
    Txtstudyid->setObjectName(QStringLiteral("Txtstudyid"));
    txtStudyyear->setObjectName(QStringLiteral("txtStudyyear"));
    lblCobcd->setObjectName(QStringLiteral("lblCobcd"));
    lblcobname->setObjectName(QStringLiteral("lblcobname"));
    Txtstudyid->setReadOnly(true);
    txtStudyyear->setReadOnly(true);
    Txtstudyid->setMaximumWidth(120);
    txtStudyyear->setMaximumWidth(120);
    v->addLayout(head);
    MSFlgDWT = new grid::FlexGrid;
    MSFlgDWT->setObjectName(QStringLiteral("MSFlgDWT"));
    v->addWidget(MSFlgDWT, 1);
    // Every column holds a disability weight, a share of full health lost.
    m_keys = new EpiGridKeys(*MSFlgDWT, int(namedColumns(false).size()), entryRule(Entry::Share), [this] {
        // The whole grid is compared again after a change, so typing the earlier text back clears
        // the mark and can disable the buttons.
        m_dirty = edited();
        updateButtons();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command6 = button("|<", "Move First", "Command6"));
    buttons->addWidget(Command1 = button("<", "Move Previous", "Command1"));
    buttons->addWidget(Command2 = button(">", "Move Next", "Command2"));
    buttons->addWidget(Command4 = button(">|", "Move Last", "Command4"));
    buttons->addSpacing(12);
    buttons->addWidget(cmdConfrm = button("Confirm", nullptr, "cmdConfrm"));
    buttons->addWidget(CmdUpdateDwt = button("Update", nullptr, "CmdUpdateDwt"));
    buttons->addWidget(cmdImportdwt = button(" Import", nullptr, "cmdImportdwt"));
    buttons->addStretch(1);
    v->addLayout(buttons);
    // Nothing can be stored until updateButtons() finds weights typed or held.
    cmdConfrm->setEnabled(false);
    CmdUpdateDwt->setEnabled(false);
    connect(Command6, &QPushButton::clicked, this, [this] { guarded([&] { move(SheetCursor::First); }); });
    connect(Command1, &QPushButton::clicked, this, [this] { guarded([&] { move(SheetCursor::Previous); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { guarded([&] { move(SheetCursor::Next); }); });
    connect(Command4, &QPushButton::clicked, this, [this] { guarded([&] { move(SheetCursor::Last); }); });
    connect(cmdConfrm, &QPushButton::clicked, this, [this] { guarded([&] { cmdConfrm_Click(); }); });
    connect(CmdUpdateDwt, &QPushButton::clicked, this, [this] { guarded([&] { CmdUpdateDwt_Click(); }); });
    connect(cmdImportdwt, &QPushButton::clicked, this, [this] { guarded([&] { cmdImportdwt_Click(); }); });
}

void DwtPage::guarded(const std::function<void()> &fn)
{
    ui::guardHandler(fn, ui::plainError());
}

// Reads the weight columns and the cause codes before laying out the grid, because the grid's
// width comes from the first and the cursor's range from the second.
void DwtPage::entered()
{
    Txtstudyid->setText(wb.ctx.sBDSId);
    txtStudyyear->setText(QString::number(wb.year()));
    m_columns = dwtColumns(wb.ctx);
    m_codes = dwtCauseCodes(wb.ctx);
    grid::FlexGridModel &g = MSFlgDWT->model();
    const grid::GridColumns named = namedColumns(false);
    // The columns must exist before they are laid out. With three weight columns the grid gets 3 +
    // 2 = 5, the first two fixed.
    g.setCols(int(m_columns.size() + named.size()));
    g.setFixedCols(int(named.size()));
    grid::layOutColumns(g, named);
    for (int c = 0; c < m_columns.size(); ++c)
        grid::layOutColumns(g, {{m_columns[c], 900, entryRule(Entry::Share)}}, int(named.size()) + c);
    // The tab shows the first cause, and the buttons go on from there.
    m_cursor.reset(int(m_codes.size()));
    show();
}

// Leaving the tab is never refused: the typed weights go to m_held and wait there to be stored.
bool DwtPage::mayLeave()
{
    keepShown();
    return true;
}

void DwtPage::closing(bool)
{
    // The grid's edits are held first. Otherwise weights typed only for the cause on show would
    // miss the test below and be lost without a question.
    keepShown();
    if (m_held.empty())
        return;
    if (ui::prompter().msgBox(QStringLiteral("The disability weights typed or imported have not been stored. Store "
                                             "them in the database now?"),
                              ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2) // Esc then Enter keeps nothing
        == ui::vbYes)
        guarded([&] { store(QString()); });
    m_held.clear();
    m_imported = false;
}

// Takes the codes and names from m_shown and only the weights from the grid. Row 0 of the grid is
// the heading and its first two columns name the row, so weight c of row r is at grid row r + 1,
// column c + 2.
std::vector<DwtRow> DwtPage::shownRows() const
{
    std::vector<DwtRow> rows = m_shown.rows;
    const grid::FlexGridModel &g = MSFlgDWT->model();
    for (size_t r = 0; r < rows.size() && int(r) + 1 < g.rows(); ++r) {
        rows[r].cells.clear();
        for (int c = 0; c < m_columns.size(); ++c)
            rows[r].cells << g.textMatrix(int(r) + 1, c + 2);
    }
    return rows;
}

// The cells are compared as text, not as numbers: "0.50" differs from "0.5".
bool DwtPage::edited() const
{
    const std::vector<DwtRow> rows = shownRows();
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].cells != m_shown.rows[r].cells)
            return true;
    return false;
}

// Moves the typed rows from the grid to m_held, which keeps them across causes. It must run before
// anything that calls show() or reads m_held, since show() overwrites the grid.
void DwtPage::keepShown()
{
    // Only the rows typed over are held: the others have nothing to store.
    const std::vector<DwtRow> rows = shownRows();
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].cells != m_shown.rows[r].cells) {
            m_held.store(rows[r]);
            // The held text becomes the new base of comparison, so a second call finds no
            // difference and holds nothing again.
            m_shown.rows[r] = rows[r];
        }
    m_dirty = false;
}

// Fills the grid for the cursor's cause in layers: the cause's rows, then the weights stored for
// the study and year, then the held rows. The held ones come last, so weights not yet stored show
// over those in the database.
void DwtPage::show()
{
    // With no causes there is no code at the cursor to look up, so only the buttons are brought up
    // to date.
    if (m_codes.isEmpty()) {
        updateButtons();
        return;
    }
    const QString code = m_codes[m_cursor.index()];
    lblCobcd->setText(code);
    DwtCause c = dwtCause(wb.db, code, int(m_columns.size()));
    if (!c.known) {
        ui::prompter().msgBox(QStringLiteral("No Cause Of Death  has been setup for the current Study"),
                              ui::vbInformation);
        return;
    }
    lblcobname->setText(c.name);
    loadDwt(wb.db, wb.ctx.sBDSId, wb.year(), m_columns, c.rows);
    m_held.overlay(c.rows);
    // The base of comparison is taken after the overlay, so held weights put back in the grid do
    // not count as new edits.
    m_shown = c;
    grid::FlexGridModel &g = MSFlgDWT->model();
    g.setRows(int(c.rows.size()) + 1);
    // The headings are laid out anew for each cause, as one may list its sequelae and the next
    // only itself.
    grid::layOutColumns(g, namedColumns(c.hasSequelae));
    for (size_t r = 0; r < c.rows.size(); ++r) {
        g.setTextMatrix(int(r) + 1, 0, c.rows[r].code);
        g.setTextMatrix(int(r) + 1, 1, c.rows[r].name);
        // value(k) gives an empty text where a row has fewer cells than there are columns.
        for (int k = 0; k < m_columns.size(); ++k)
            g.setTextMatrix(int(r) + 1, k + 2, c.rows[r].cells.value(k));
    }
    // The current cell starts at the first weight of the first row, past the heading and the
    // naming columns.
    g.setRow(1);
    g.setCol(2);
    grid::widenColsToText(*MSFlgDWT);
    m_keys->reset();
    m_dirty = false;
    updateButtons();
}

// The edits are held before the cursor moves, while the grid and m_shown still belong to the same
// cause.
void DwtPage::move(SheetCursor::Move m)
{
    keepShown();
    if (m_cursor.move(m))
        show();
    // This also covers a cursor that stayed where it was, and a show() that stopped early at an
    // unknown cause.
    updateButtons();
}

// Stores the held rows of all the causes visited or imported, not just those in the grid. On a
// fault they stay held, so the user can correct them and store again.
bool DwtPage::store(const QString &success)
{
    keepShown();
    const std::vector<DwtRow> rows = m_held.rows();
    const DwtStoreResult r = storeDwt(wb.db, wb.ctx.sBDSId, wb.year(), m_columns, rows);
    if (r.fault) {
        // The fault is about the rows held for every cause, not the grid's: only its message is shown.
        showFault(*r.fault);
        return false;
    }
    // The held rows are cleared before show(), which then displays what the database holds with
    // nothing laid over it.
    m_held.clear();
    m_imported = false;
    if (!success.isEmpty())
        ui::prompter().msgBox(success, ui::vbInformation);
    show();
    return true;
}

void DwtPage::cmdConfrm_Click()
{
    // Weights that were only typed are stored without a question. The overwrite question is for
    // imported ones, and "No", the default button, leaves them held.
    if (!m_imported) {
        store(QStringLiteral("Data is stored in the table"));
        return;
    }
    // Imported weights replace the study's stored ones of this year only when the user says so.
    if (dwtStored(wb.db, wb.ctx.sBDSId, wb.year())
        && ui::prompter().msgBox(QStringLiteral("The table datdwt has data already. Do You want to overwrite"),
                                 ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2)
               != ui::vbYes)
        return;
    store(QStringLiteral("The data in the grid is successfully stored in the datdwt Table of database  ")
          + wb.db.path());
}

// Stores the same held rows as Confirm and differs in its message and in asking nothing.
// updateButtons() enables it only when the study already has weights for the year.
void DwtPage::CmdUpdateDwt_Click()
{
    store(QStringLiteral("The data in the grid is successfully updated in the datdwt  Table of database  ")
          + wb.db.path());
}

void DwtPage::cmdImportdwt_Click()
{
    // Typed weights are held first, because show() at the end rebuilds the grid and would discard
    // them.
    keepShown();
    const QString level = wb.ctx.sBPUDscrptr.isEmpty() ? QStringLiteral("BPU") : wb.ctx.sBPUDscrptr;
    const std::optional<QString> chosen = chooseImportFile(
        QStringLiteral("Import DWT  data for the current  ") + level + QStringLiteral(" from"), m_lastImport);
    if (!chosen)
        return;
    const ImportKind kind = formats::kindOfPath(*chosen);
    const QString layout = QStringLiteral("SqlaCode, SqlaName and one weight for each of ")
                           + m_columns.join(QStringLiteral(", "));
    // A path of no known kind is refused here, so the code below can read the kind's value.
    if (!kind) {
        ui::prompter().msgBox(formats::kindRefusal(*chosen, formats::Use::Read), ui::vbExclamation);
        return;
    }
    QString question;
    switch (*kind) {
    case formats::Kind::Dbf:
        question = QStringLiteral("Are you sure that the Database File selected is in the format ") + layout
                   + QStringLiteral(" match with those in the grid?");
        break;
    case formats::Kind::Wk1:
        question = QStringLiteral("Are you sure that the Lotus Worksheet selected is in the format ") + layout
                   + QStringLiteral(" (range DWT) match with those in the grid?");
        break;
    case formats::Kind::Xls:
        question = QStringLiteral("Are you sure that the Excel Worksheet selected is in the format ") + layout
                   + QStringLiteral(" (range DWT) match with those in the grid?");
        break;
    case formats::Kind::Database:
        question = QStringLiteral("Are you sure that the Access Database selected is in the format ") + layout
                   + QStringLiteral(" (table DWT) match with those in the grid?");
        break;
    case formats::Kind::Text:
        // A text line starts with the study, which dwtImport() checks against the current one, so
        // its layout is worded apart from the others.
        question = QStringLiteral("Are you sure that the Text File selected is in the format dwsid;Sqlacd;Sequela "
                                  "and the Age Groups(")
                   + m_columns.join(QLatin1Char(';')) + QStringLiteral(") match with those in the grid?");
        break;
    }
    // Both "No" and "Cancel" end the import, with the held rows unchanged.
    if (ui::prompter().msgBox(question, ui::vbYesNoCancel + ui::vbExclamation) != ui::vbYes)
        return;
    QStringList names;
    // The field names are read along with the rows, since dwtImport() tells by the first of them
    // whether a table starts with a study field.
    const auto source = readImportRowsOrSay(*chosen, kind, dwtImportTable(kind, *chosen), &names);
    if (!source)
        return;
    const DwtImportResult got = dwtImport(*source, names, kind, wb.ctx.sBDSId, m_columns);
    // A fault refuses the whole file before any of its rows reaches m_held.
    if (!got.fault.isEmpty()) {
        ui::prompter().msgBox(got.fault);
        return;
    }
    // The imported rows may belong to any cause. They are only held here, show() overlays them as
    // each cause comes up, and the database changes when they are stored.
    for (const DwtRow &row : got.rows)
        m_held.store(row);
    // Once set, the mark lasts through later imports and typing until a store succeeds or the page
    // closes, so Confirm still asks before overwriting.
    m_imported = m_imported || !got.rows.empty();
    show();
}

// Only Previous and Next follow the cursor. First and Last stay enabled, and move() simply does
// not redraw when the cursor does not move.
void DwtPage::updateButtons()
{
    Command1->setEnabled(m_cursor.canPrevious());
    Command2->setEnabled(m_cursor.canNext());
    // m_dirty stands for edits still only in the grid, m_held for rows already taken from it or
    // imported. Either one is enough to store.
    const bool pending = m_dirty || !m_held.empty();
    // The database is asked on each call, so Update becomes available for the next edits right
    // after a first store.
    const bool stored = dwtStored(wb.db, wb.ctx.sBDSId, wb.year());
    // Confirm stores whatever is typed or held, for any cause: weights typed after a first store are not left
    // behind a disabled button.
    cmdConfrm->setEnabled(pending);
    CmdUpdateDwt->setEnabled(pending && stored);
}

bool DwtPage::editOpen() const
{
    // Without the m_keys object no edit can be open, so the answer is false.
    return m_keys && m_keys->editOpen();
}

} // namespace vorn
