// defpopunits: the three grids (typing, the cell checks, the F2 edit box, row deletion) and the map tab (the two
// lists, drag and drop onto the two boxes, the Set button).
#include "study/defpopunits.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "util/GridEdit.h"
#include "util/GridView.h"
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace vorn {

namespace {

// Splits the dragged text into list name and id. An empty return means that the data holds no unit
// id, and *id is then left as it was. Exactly two parts are required: "L\nB7" gives the name "L"
// and the id "B7", while an id with a line break of its own makes three parts and is refused.
QString mimeSource(const QMimeData *data, QString *id)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kUnitIdMime)))
        return {};
    const QStringList parts = QString::fromUtf8(data->data(QString::fromLatin1(kUnitIdMime))).split(u'\n');
    if (parts.size() != 2)
        return {};
    *id = parts.at(1);
    return parts.at(0);
}

} // namespace

// ====================================================================== drag and drop

QMimeData *UnitList::mimeData(const QList<QListWidgetItem *> &items) const
{
    // With null data Qt starts no drag. Otherwise the object made below passes to the caller,
    // which owns it from then on.
    if (items.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    const QString id = items.first()->text();
    // The drop handlers compare this name with the lists' own objectName(), so each list needs a
    // distinct, non-empty name without a line break.
    data->setData(QString::fromLatin1(kUnitIdMime), (objectName() + u'\n' + id).toUtf8());
    data->setText(id);
    return data;
}

UnitDropBox::UnitDropBox(QWidget *parent) : QLineEdit(parent)
{
    setAcceptDrops(true);
    // The id comes from the lists only.
    setReadOnly(true);
}

// Three things must hold in turn: the data names a source list, a handler is set, and the handler
// takes the id. With no handler set each drop is refused.
bool UnitDropBox::dropUnit(const QMimeData *data)
{
    QString id;
    const QString source = mimeSource(data, &id);
    return !source.isEmpty() && onDrop && onDrop(source, id);
}

void UnitDropBox::dragEnterEvent(QDragEnterEvent *event)
{
    // While the drag hovers, just the format is checked. Whether this box takes that id from that
    // list is settled at the drop, so a BPU held over the PAG1 box still looks acceptable.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kUnitIdMime)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void UnitDropBox::dragMoveEvent(QDragMoveEvent *event)
{
    dragEnterEvent(reinterpret_cast<QDragEnterEvent *>(event));
}

void UnitDropBox::dropEvent(QDropEvent *event)
{
    if (dropUnit(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// ====================================================================== grid contents

void defpopunits::fillBpuGrid(const QList<BpuRow> &rows)
{
    grid::FlexGridModel &m = MSFGBPU->model();
    m.clear();
    // One header row plus the units, or plus one blank row to type in when there are none: 3 units
    // give 4 rows, 0 units give 2.
    m.setRows(int(rows.size()) + 1 + (rows.isEmpty() ? 1 : 0));
    setBpuHeaders();
    for (int i = 0; i < rows.size(); ++i) {
        m.setTextMatrix(i + 1, 0, rows[i].id);
        m.setTextMatrix(i + 1, 1, rows[i].name);
        m.setTextMatrix(i + 1, 2, rows[i].priority);
    }
}

void defpopunits::fillPag1Grid(const QList<Pag1Row> &rows)
{
    grid::FlexGridModel &m = MSFLPAG1->model();
    m.clear();
    // Sized as the BPU grid is: header plus units, with one blank row standing in when the list is
    // empty, so that row 1 exists.
    m.setRows(int(rows.size()) + 1 + (rows.isEmpty() ? 1 : 0));
    layoutPag1Grid();
    for (int i = 0; i < rows.size(); ++i) {
        m.setTextMatrix(i + 1, 0, rows[i].id);
        m.setTextMatrix(i + 1, 1, rows[i].name);
    }
}

QList<BpuRow> defpopunits::bpuRows() const
{
    QList<BpuRow> rows;
    const grid::FlexGridModel &m = MSFGBPU->model();
    // Blank typing rows are passed on too and ids are not trimmed, so whoever reads the list has
    // to expect both. A grid without a third column yields an empty priority.
    for (int r = 1; r < m.rows(); ++r)
        rows.push_back({m.textMatrix(r, 0), m.textMatrix(r, 1), m.cols() > 2 ? m.textMatrix(r, 2) : QString()});
    return rows;
}

QList<Pag1Row> defpopunits::pag1Rows() const
{
    QList<Pag1Row> rows;
    const grid::FlexGridModel &m = MSFLPAG1->model();
    for (int r = 1; r < m.rows(); ++r)
        rows.push_back({m.textMatrix(r, 0), m.textMatrix(r, 1)});
    return rows;
}

// The map is the one last stored in units, not the grid's present text. Call mapFromGrid() first
// if map cells may have changed since.
PopUnitsInput defpopunits::input() const
{
    return {TXTPAG2id->text(), txtpag2desc->text(), pag1Rows(), bpuRows(), units.map};
}

// Redraws the map grid from units.map alone. Cell text not yet read by mapFromGrid() is lost here,
// as are blank rows between pairs.
void defpopunits::showMap()
{
    grid::FlexGridModel &m = MapGrid->model();
    m.clear();
    m.setRows(int(units.map.size()) + 1 + (units.map.isEmpty() ? 1 : 0));
    grid::layOutColumns(m, mapColumns());
    for (int i = 0; i < units.map.size(); ++i) {
        m.setTextMatrix(i + 1, 0, units.map[i].bpu);
        m.setTextMatrix(i + 1, 1, units.map[i].pag1);
    }
    m.setRow(1);
    m.setCol(0);
    m.setLeftCol(0);
}

void defpopunits::showLists()
{
    // Clearing deletes the list items, so an item pointer or a selection taken before this call is
    // gone after it. Callers pass on the item's text, not the item.
    lstbpu->clear();
    lstbpu->addItems(units.lstbpu);
    List1->clear();
    List1->addItems(units.List1);
    txtbpu->setText(units.txtbpu);
    pag1->setText(units.pag1);
}

void defpopunits::mapFromGrid()
{
    // The map grid is the map: what is typed there counts as much as what Set adds.
    QList<MapPair> map;
    const grid::FlexGridModel &m = MapGrid->model();
    for (int r = 1; r < m.rows(); ++r) {
        const MapPair p{m.textMatrix(r, 0).trimmed(), m.textMatrix(r, 1).trimmed()};
        // A half-filled row is kept as a pair with one empty side; a row with both cells blank is
        // skipped. Grid row and map index can therefore drift apart: with rows 1 and 3 filled and
        // row 2 blank, row 3 is index 1, not 2.
        if (!p.bpu.isEmpty() || !p.pag1.isEmpty())
            map << p;
    }
    units.map = map;
}

// ====================================================================== typing and the cell checks

void defpopunits::MSFGBPU_LeaveCell()
{
    // The length check applies to columns whose rule is marked required, and an overlong text is
    // emptied, not cut: with a maxLength of 10, 10 characters stay and 11 leave the cell blank.
    grid::FlexGridModel &m = MSFGBPU->model();
    // An id longer than its column takes goes.
    if (const grid::ColumnRule &rule = m.contract().rule(m.col());
        m.row() >= 1 && rule.required && m.text().size() > rule.maxLength)
        m.setText(QString());
    // An edit box still open hands its text to the cell being left before it is hidden and
    // cleared. The editor serves other grids as well, so its grid is compared first, or text meant
    // for another grid would land here.
    if (txtGrid->isVisible() && m_editor->grid() == MSFGBPU) {
        m.setText(txtGrid->text());
        txtGrid->hide();
        txtGrid->clear();
    }
}

void defpopunits::MSFLPAG1_LeaveCell()
{
    grid::FlexGridModel &m = MSFLPAG1->model();
    // An id longer than its column takes goes.
    if (const grid::ColumnRule &rule = m.contract().rule(m.col());
        m.row() >= 1 && rule.required && m.text().size() > rule.maxLength)
        m.setText(QString());
}

// Blank text, the header row and columns past the second pass unchecked, so a cell can be emptied
// at any time. The id is trimmed and then compared with the rows now in the unit grids, case
// included, so units typed but not yet applied are accepted.
QString defpopunits::mapCellFault(int row, int col, const QString &text) const
{
    const grid::FlexGridModel &m = MapGrid->model();
    const QString t = text.trimmed();
    if (row < 1 || t.isEmpty() || col > 1)
        return {};
    const QString cell = grid::gridCellName(m, row, col);
    bool known = false;
    if (col == 0) {
        for (const BpuRow &r : bpuRows())
            known = known || r.id == t;
        if (!known)
            return QStringLiteral("The cell %1 takes the id of a BPU of the list: \"%2\" is none.").arg(cell, t);
        // The cell's own row is skipped, or an unchanged id would be reported as its own
        // duplicate. With B1 in row 2, typing B1 into row 4 is refused with row 2 named.
        for (int r = 1; r < m.rows(); ++r)
            if (r != row && m.textMatrix(r, 0).trimmed() == t)
                return QStringLiteral("The cell %1: BPU %2 is mapped already, in row %3.").arg(cell, t).arg(r);
        return {};
    }
    // There is no duplicate check for this column: several BPUs may belong to one PAG1, whereas a
    // BPU has one.
    for (const Pag1Row &r : pag1Rows())
        known = known || r.id == t;
    return known ? QString()
                 : QStringLiteral("The cell %1 takes the id of a PAG1 unit of the list: \"%2\" is none.").arg(cell, t);
}

// Works on the model's current cell, so it has to run while the cursor still stands on the cell
// being left.
void defpopunits::MapGrid_LeaveCell()
{
    grid::FlexGridModel &m = MapGrid->model();
    if (m.row() < 1)
        return;
    // What Enter refuses is not kept by leaving the cell either, and it is said.
    if (const QString why = mapCellFault(m.row(), m.col(), m.text()); !why.isEmpty()) {
        m.setText(QString());
        ui::prompter().msgBox(why, ui::vbExclamation);
    }
    // Read after the check, so that units.map takes in the emptied cell and not the refused id.
    mapFromGrid();
}

bool defpopunits::eventFilter(QObject *watched, QEvent *event)
{
    // Mouse presses in an item view arrive at its viewport, not at the list widget, so the
    // viewports are compared. Returning true swallows the press on an empty list, and neither a
    // selection nor a drag begins.
    if (event->type() == QEvent::MouseButtonPress && (watched == lstbpu->viewport() || watched == List1->viewport())) {
        UnitList *list = watched == lstbpu->viewport() ? lstbpu : List1;
        if (list->count() == 0) {
            ui::prompter().msgBox(QStringLiteral("Values are not there"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ====================================================================== Delete

bool defpopunits::wholeRows(grid::FlexGrid &g)
{
    // A part of a row is emptied and no more; whole rows go on to the row's own deletion.
    ui::PrompterNotices shown;
    return FnClearGridSel(g.model(), false, &shown);
}

void defpopunits::removeGridRow(grid::FlexGrid &g)
{
    grid::FlexGridModel &m = g.model();
    // Three rows mean a header and at least two data rows, so the current one can go. With one
    // data row left its cells are blanked instead, which keeps a row to type in. The row removed
    // is the model's current one; callers set it beforehand.
    if (m.rows() >= 3) {
        m.removeItem(m.row());
    } else {
        for (int c = 0; c < m.cols(); ++c)
            m.setTextMatrix(1, c, QString());
    }
}

void defpopunits::MSFGBPU_KeyDown(int &keyCode, int)
{
    ui::guardHandler(
        [&] {
            if (keyCode == ui::key::Delete) {
                // Marked before any question is asked, because wholeRows() may already have
                // emptied cells by the time the user cancels.
                touched();
                if (wholeRows(*MSFGBPU))
                    deleteBpuRow();
            }
        },
        ui::plainError());
}

// Deletes the unit from the database at once, without waiting for Apply. The order is question,
// database, grid, then map and lists, so a cancelled question leaves all of them as they were.
void defpopunits::deleteBpuRow()
{
    grid::FlexGridModel &m = MSFGBPU->model();
    // A row without an id has nothing stored under it, so it skips the count and the database and
    // just leaves the grid.
    const QString id = m.textMatrix(m.row(), 0).trimmed();
    db::Database &db = m_env.db.dbMain;
    const int inputs = id.isEmpty() ? 0 : bpuInputRowsOfStudy(db, m_env.ctx.sBDSId, id);
    QString question = QStringLiteral("Are you sure to delete the row ?");
    if (inputs > 0)
        question += QStringLiteral("\r")
                    + QStringLiteral("%1 input row(s) of %2 for this study's years will be deleted "
                                     "with it.")
                          .arg(inputs)
                          .arg(id);
    if (ui::prompter().msgBox(question, ui::vbOKCancel, QStringLiteral("Vorn")) != ui::vbOK)
        return;
    // The grid row goes only once the database has let the unit go.
    if (!id.isEmpty())
        deleteBpu(db, m_env.ctx.sBDSId, id);
    removeGridRow(*MSFGBPU);
    if (!id.isEmpty()) {
        // The unit is taken out of units before the redraw, since showMap() and showLists() draw
        // from there and would bring it back.
        units.removeBpu(id);
        showMap();
        showLists();
    }
}

void defpopunits::MSFLPAG1_KeyDown(int &keyCode, int)
{
    ui::guardHandler(
        [&] {
            if (keyCode == ui::key::Delete) {
                touched();
                if (wholeRows(*MSFLPAG1))
                    deletePag1Row();
            }
        },
        ui::plainError());
}

// Removes a PAG1 together with the BPUs mapped to it, asking a second time if there are such BPUs.
// Both questions default to their second button, so a stray Enter deletes nothing. Like a BPU's
// deletion, this reaches the database before Apply.
void defpopunits::deletePag1Row()
{
    if (ui::prompter().msgBox(QStringLiteral("Do you want to delete the Row ?"),
                              ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, QStringLiteral("Vorn"))
        != ui::vbYes)
        return;
    grid::FlexGridModel &m = MSFLPAG1->model();
    const QString id = m.textMatrix(m.row(), 0).trimmed();
    db::Database &db = m_env.db.dbMain;
    // Read before the deletion: the list gives the count for the question and afterwards tells
    // which rows to take out of the BPU grid, when the database may no longer link them to this
    // PAG1.
    const QStringList bpus = id.isEmpty() ? QStringList() : bpusOfPag1(db, m_env.ctx.sBDSId, id);
    if (!bpus.isEmpty()) {
        const QString q = QStringLiteral("There are ") + QString::number(bpus.size())
                          + QStringLiteral(" Row(s) of data in Bpu Dictionary Mapped to the current PAG1 id ")
                          + QStringLiteral("\r") + QStringLiteral("These will be lost if the current pagid is deleted.")
                          + QStringLiteral("\r") + QStringLiteral("Do you still want to continue ?");
        if (ui::prompter().msgBox(q, ui::vbOKCancel + ui::vbQuestion + ui::vbDefaultButton2, QStringLiteral("vorn"))
            != ui::vbOK)
            return;
    }
    if (!id.isEmpty())
        deletePag1(db, m_env.ctx.sBDSId, id);
    removeGridRow(*MSFLPAG1);
    // The deleted BPUs leave the BPU grid and the map, so that no later Apply writes them again.
    units.removePag1(id);
    for (const QString &b : bpus) {
        units.removeBpu(b);
        grid::FlexGridModel &bm = MSFGBPU->model();
        // Going from the bottom up keeps the unchecked rows at their numbers: removing row 5
        // shifts row 6, which has been checked already. Letter case is ignored here, unlike in the
        // map's own id checks.
        for (int r = bm.rows() - 1; r >= 1; --r)
            if (bm.textMatrix(r, 0).trimmed().compare(b, Qt::CaseInsensitive) == 0) {
                // removeGridRow() acts on the current row, so the cursor is moved to the match
                // first.
                bm.setRow(r);
                removeGridRow(*MSFGBPU);
            }
    }
    showMap();
    showLists();
}

void defpopunits::MapGrid_KeyDown(int &keyCode, int)
{
    ui::guardHandler(
        [&] {
            grid::FlexGridModel &m = MapGrid->model();
            if (keyCode != ui::key::Delete || !wholeRows(*MapGrid))
                return;
            touched();
            // Brings units.map level with the grid before the pair is looked up in it.
            mapFromGrid();
            const QString bpu = m.textMatrix(m.row(), 0).trimmed();
            // The pair is sought by its two ids because blank grid rows have no place in
            // units.map, so the row number does not give the index. A blank row matches nothing
            // and just leaves the grid. The search stops at the first match, so one pair goes even
            // if two are alike.
            for (int i = 0; i < units.map.size(); ++i)
                if (units.map[i].bpu == bpu && units.map[i].pag1 == m.textMatrix(m.row(), 1).trimmed()) {
                    units.removeRow(i);
                    break;
                }
            removeGridRow(*MapGrid);
            // The grid has the last word: the map is read again once the row is gone, and
            // showMap() is not needed.
            mapFromGrid();
            showLists();
        },
        ui::plainError());
}

// ====================================================================== the map tab

void defpopunits::lstbpu_DblClick()
{
    ui::guardHandler(
        [this] {
            // The text is handed over before showLists() rebuilds the list and deletes the item.
            // If takeBpu() declines, the lists stay as drawn.
            if (lstbpu->currentItem() && units.takeBpu(lstbpu->currentItem()->text()))
                showLists();
        },
        ui::plainError());
}

void defpopunits::List1_DblClick()
{
    ui::guardHandler(
        [this] {
            if (List1->currentItem() && units.takePag1(List1->currentItem()->text()))
                showLists();
        },
        ui::plainError());
}

bool defpopunits::txtbpu_DragDrop(const QString &source, const QString &id)
{
    // Starts as false, so a handler that ends early reports the drop as refused.
    bool taken = false;
    ui::guardHandler(
        [&] {
            // Only a BPU dragged from the BPU list, by its value.
            taken = source == lstbpu->objectName() && units.takeBpu(id);
            if (taken)
                showLists();
        },
        ui::plainError());
    return taken;
}

bool defpopunits::pag1_DragDrop(const QString &source, const QString &id)
{
    bool taken = false;
    ui::guardHandler(
        [&] {
            // The source is compared first, so a BPU dragged onto this box is turned away before
            // units is asked, even if a PAG1 has the same id.
            taken = source == List1->objectName() && units.takePag1(id);
            if (taken)
                showLists();
        },
        ui::plainError());
    return taken;
}

void defpopunits::bpuset_Click()
{
    ui::guardHandler(
        [this] {
            // A single click in a list chooses as much as a double-click or a drop does.
            if (units.txtbpu.isEmpty() && lstbpu->currentItem() && lstbpu->currentItem()->isSelected())
                units.takeBpu(lstbpu->currentItem()->text());
            // A box already filled wins over the list's selection. The item must be selected as
            // well as current, since a list can have a current item that the user has not chosen.
            if (units.pag1.isEmpty() && List1->currentItem() && List1->currentItem()->isSelected())
                units.takePag1(List1->currentItem()->text());
            // An empty answer means that the pair was added to units.map. A refusal text is shown
            // as it is, and the window is not marked as changed.
            const QString refused = units.set(m_caps);
            if (!refused.isEmpty()) {
                ui::prompter().msgBox(refused, ui::vbExclamation, QStringLiteral("Vorn"));
                return;
            }
            touched();
            showMap();
            showLists();
        },
        ui::plainError());
}

} // namespace vorn
