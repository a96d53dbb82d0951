// mnupopup: the grids' context menus and the actions of their items.
#include "util/mnupopup.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "util/ArrayManager.h"
#include "util/UserComments.h"
#include "util/frmComments.h"
#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>

namespace vorn {

namespace {

// Handed by rptdelrow_Click to a window's key handler as the key code, so "&Del Row" runs the same
// code there as the Delete key does.
constexpr int kDeleteKey = 46;

// The grids whose "&Del Row" reaches their window's key handler.
const char *const kDelRowGrids[] = {"MAPGRID",   "MSFLEXBDMCLSTR", "MSFLEXSUBGRPS",
                                    "MSBDMGRPS", "RPTGRID",        "MSFLXSEQUELADCT"};

QString nameOf(const grid::FlexGrid &g)
{
    return g.objectName();
}

} // namespace

// Builds the six menus once, each with this widget as parent, so Qt deletes them together with it.
// The handlers take no grid: they work on the one that the opening procedure left in popgrid or
// tgtgrid.
mnupopup::mnupopup(GridClipState &clip, QWidget *parent) : QWidget(parent), m_clip(clip)
{
    setObjectName(QString::fromLatin1(kMnupopupForm));
    auto menu = [this](const char *name) {
        QMenu *m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    mnu_pop = menu("mnu_pop");
    item(mnu_pop, "pop_cut", QStringLiteral("C&ut"), [this] { pop_cut_Click(); });
    QMenu *copy = mnu_pop->addMenu(QStringLiteral("&Copy"));
    copy->setObjectName(QStringLiteral("pop_copy"));
    item(copy, "mnu_cpLocal", QStringLiteral("Copy To Local"), [this] { mnu_cpLocal_Click(); });
    item(copy, "mnu_cpClipbrd", QStringLiteral("Copy To ClipBoard"), [this] { mnu_cpClipbrd_Click(); });
    QMenu *paste = mnu_pop->addMenu(QStringLiteral("&Paste"));
    paste->setObjectName(QStringLiteral("mnu_Paste"));
    item(paste, "mnu_PasteLocal", QStringLiteral("Paste Local"), [this] { mnu_PasteLocal_Click(); });
    item(paste, "mnu_PclipBoard", QStringLiteral("Paste Clipboard"), [this] { mnu_PclipBoard_Click(); });
    mnu_pop->addSeparator()->setObjectName(QStringLiteral("sep"));
    item(mnu_pop, "pop_remove", QStringLiteral("&Remove"), [this] { pop_remove_Click(); });
    item(mnu_pop, "pop_comment", QStringLiteral("Co&mment"), [this] { pop_comment_Click(); });

    mnu_fiveagegroup = menu("mnu_fiveagegroup");
    item(mnu_fiveagegroup, "mnu_five_age", QStringLiteral("Five Age Group"), [this] { mnu_five_age_Click(); });
    item(mnu_fiveagegroup, "mnu_seven_age", QStringLiteral("Seven Age Group"), [this] { mnu_seven_age_Click(); });

    rptgrid = menu("rptgrid");
    item(rptgrid, "rptdelrow", QStringLiteral("&Del Row"), [this] { rptdelrow_Click(); });

    mnu_rptpop = menu("mnu_rptpop");
    item(mnu_rptpop, "mnu_five_agegroup", QStringLiteral("Five Year Age Group"), [this] { mnu_five_agegroup_Click(); });

    mnu_Cdml = menu("mnu_Cdml");
    // The order matters: the two renames after the loop find North and East by their positions 2
    // and 3.
    for (const char *region : {"West", "South", "North", "East"}) {
        const QString caption = QString::fromLatin1(region);
        const QByteArray name = "mnu_" + QByteArray(region);
        item(mnu_Cdml, name.constData(), caption, [this, caption] { mnu_region_Click(caption); });
    }
    // The item names as the window names them.
    mnu_Cdml->actions().at(2)->setObjectName(QStringLiteral("mnu_north"));
    mnu_Cdml->actions().at(3)->setObjectName(QStringLiteral("mnu_east"));

    mnuoutputagegrps = menu("mnuoutputagegrps");
    item(mnuoutputagegrps, "mnu_SingleYr", QStringLiteral("Single Year"), [this] { mnu_SingleYr_Click(); });
    item(mnuoutputagegrps, "mnu_FiveYr", QStringLiteral("Five Year"), [this] { mnu_FiveYr_Click(); });
    // This item and the next share their handlers with mnu_fiveagegroup, so the preset goes into
    // the grid that doIntpltrAgeGrps put in tgtgrid.
    item(mnuoutputagegrps, "mnu_FiveAgeGrp", QStringLiteral("Five Age Groups"), [this] { mnu_five_age_Click(); });
    item(mnuoutputagegrps, "mnu_SeverAgeGrp", QStringLiteral("Seven Age Groups"), [this] { mnu_seven_age_Click(); });

    // A shown menu triggers the chosen item itself, so nothing is left to trigger afterwards.
    m_chooser = [](QMenu &m) -> QAction * {
        // exec() also returns the chosen action. It is dropped on purpose: returned to popup(), it
        // would be triggered a second time.
        m.exec(grid::FlexGrid::menuPosition());
        return nullptr;
    };
}

mnupopup::~mnupopup() = default;

QAction *mnupopup::item(QMenu *menu, const char *name, const QString &caption, std::function<void()> handler)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    // The items have no error handling of their own; an error still must not leave the event handler.
    connect(a, &QAction::triggered, this, [handler = std::move(handler)] {
        try {
            handler();
        } catch (const vb::VbError &e) {
            // An error whose number is zero or negative ends the item without a box, the same
            // limit as in util::notifyError.
            if (e.number() > 0)
                ui::prompter().msgBox(QString::number(e.number()) + e.description());
        } catch (const std::exception &e) {
            ui::prompter().msgBox(QString::fromLocal8Bit(e.what()));
        }
    });
    return a;
}

void mnupopup::popup(QMenu *menu)
{
    // One menu at a time: a request while an item is being handled shows nothing.
    if (m_busy || !m_chooser)
        return;
    // Stays set while the menu is open and while its item runs, including a modal window the item
    // shows, so a right click during that time opens no second menu.
    m_busy = true;
    QAction *chosen = nullptr;
    try {
        chosen = m_chooser(*menu);
    } catch (...) {
        // Without this reset, an exception from the chooser would leave m_busy set, and no menu
        // would open again.
        m_busy = false;
        throw;
    }
    if (chosen)
        chosen->trigger();
    m_busy = false;
}

void mnupopup::setDelRowHandler(const QString &gridName, KeyDownHandler handler)
{
    // Names are upper-cased here and again in rptdelrow_Click, so "RptGrid" and "RPTGRID" reach
    // the same entry. An empty handler removes the entry.
    if (handler)
        m_delRow[gridName.toUpper()] = std::move(handler);
    else
        m_delRow.erase(gridName.toUpper());
}

bool mnupopup::isYllCalculatorAgeGrid(const QString &gridName)
{
    // Compared with case, unlike the names of the "&Del Row" grids: "AgeDef" matches, "AGEDEF"
    // does not.
    return gridName == QLatin1String("AgeDef");
}

bool mnupopup::isDalyCalculatorAgeGrid(const QString &gridName)
{
    return gridName == QLatin1String("AgeDefYllCal") || gridName == QLatin1String("AgeDefYldCal");
}

// ---- the procedures

void mnupopup::doPop(grid::FlexGrid &g)
{
    popgrid = &g;
    // The grid moved its current cell to the cell right-clicked (outside a selection); a comment is about it.
    const grid::FlexGridModel &m = g.model();
    // A right click inside a selection leaves the current cell where it was, so the cell under the
    // mouse is preferred. It counts only when it is a data cell: with one fixed row, a click on
    // row 0 falls back to the current cell.
    const bool clicked = m.mouseRow() >= m.fixedRows() && m.mouseCol() >= m.fixedCols() && m.mouseRow() < m.rows()
                         && m.mouseCol() < m.cols();
    m_popRow = clicked ? m.mouseRow() : m.row();
    m_popCol = clicked ? m.mouseCol() : m.col();
    popup(mnu_pop);
}

void mnupopup::doFiveYear(grid::FlexGrid &g, int16_t column)
{
    // There is no button to test here, so each call asks for the menu. The grid and column are set
    // first because the dialog opened by the menu's item fills them, and that item runs before
    // popup() returns.
    grd = &g;
    grdcol = column;
    popup(mnu_rptpop);
}

void mnupopup::DoAgeGrp(grid::FlexGrid &g, int16_t button)
{
    if (button != grid::flex::RightButton)
        return;
    tgtgrid = &g;
    popup(nameOf(g) == QLatin1String("Rptgrid3") ? mnu_rptpop : mnu_fiveagegroup);
}

void mnupopup::DoDemPrm(grid::FlexGrid &g, int16_t button)
{
    if (button != grid::flex::RightButton)
        return;
    tgtgrid = &g;
    popup(mnu_Cdml);
}

void mnupopup::DodelRow(grid::FlexGrid &g, int16_t)
{
    // The button is not looked at, unlike in DoAgeGrp and DoDemPrm, so a caller has to test for
    // the right button itself.
    tgtgrid = &g;
    popup(rptgrid);
}

void mnupopup::doIntpltrAgeGrps(grid::FlexGrid &g, int16_t, int16_t lastSourceAge, int16_t)
{
    // Set before popup(), because "Single Year" reads it while popup() is still running. The
    // button and the last argument are not used.
    iLastAge = lastSourceAge;
    tgtgrid = &g;
    popup(mnuoutputagegrps);
}

// ---- edit menu

// The items act through the grid's editing contract: a cut, paste or removal is checked as typing is.
void mnupopup::pop_cut_Click()
{
    if (!popgrid)
        return;
    // The buffer is filled before the removal, since afterwards the selected text would no longer
    // be there to copy.
    FnGridSelToArr(popgrid->model(), 0, m_clip);
    popgrid->removeSelection(true);
}

void mnupopup::mnu_cpLocal_Click()
{
    if (popgrid)
        FnGridSelToArr(popgrid->model(), 0, m_clip);
}

void mnupopup::mnu_cpClipbrd_Click()
{
    // Passes m_clip just as "Copy To Local" does, so this item replaces the local buffer too, and
    // "Paste Local" then gives the same block.
    if (popgrid)
        CopyArrToClipboard(FnGridSelToArr(popgrid->model(), 0, m_clip));
}

namespace {

// The local buffer as the tabbed text a paste reads.
QString tabbedText(const vb::Variant &block)
{
    // Anything but a two-dimensional array gives an empty text. The loops take their limits from
    // the array, so a block may start at 0 or at 1.
    if (!block.isArray() || block.array().rank() != 2)
        return {};
    const vb::VArray &a = block.array();
    QString text;
    for (int i = a.lbound(1); i <= a.ubound(1); ++i) {
        for (int j = a.lbound(2); j <= a.ubound(2); ++j) {
            if (j > a.lbound(2))
                text += QLatin1Char('\t');
            QString cell = vb::CStr(a(i, j));
            // A cell holding a tab or line feed would otherwise be split, and one starting with a
            // quote would be taken as quoted. Such a cell is wrapped in quotes and its own quotes
            // are doubled: "x" y becomes """x"" y". A quote further inside, as in 5" wide, leaves
            // the cell as it is.
            if (cell.contains(QLatin1Char('\t')) || cell.contains(QLatin1Char('\n'))
                || cell.startsWith(QLatin1Char('"')))
                cell = QLatin1Char('"') + cell.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            text += cell;
        }
        // The last row gets a line end as well: a block of two by two becomes a, tab, b, line end,
        // c, tab, d, line end.
        text += QStringLiteral("\r\n");
    }
    return text;
}

} // namespace

void mnupopup::mnu_PasteLocal_Click()
{
    // The block goes in as text, so both paste items enter the grid through the same pasteText. A
    // buffer that holds no array pastes nothing.
    if (popgrid && m_clip.ArrLocalClip.isArray())
        popgrid->pasteText(tabbedText(m_clip.ArrLocalClip));
}

void mnupopup::mnu_PclipBoard_Click()
{
    if (popgrid)
        popgrid->pasteText(ui::clipboard().text());
}

void mnupopup::pop_remove_Click()
{
    if (popgrid)
        popgrid->removeSelection(false);
}

QString commentPlace(const grid::FlexGrid &g, int row, int col)
{
    const grid::FlexGridModel &m = g.model();
    // The contract's own place comes first; the window title is used only when that is empty. If
    // both are empty, the result is the cell's name alone, without the comma.
    QString where = m.hasContract() && m.contract().place ? m.contract().place() : QString();
    // The grid's own window: a document window's, not the main window's that holds it.
    const QWidget *window = &g;
    while (window->parentWidget() && !window->isWindow()
           && !qobject_cast<const QMdiSubWindow *>(window->parentWidget()))
        window = window->parentWidget();
    if (where.isEmpty())
        where = window->windowTitle();
    const QString cell = grid::gridCellName(m, row, col);
    return where.isEmpty() ? cell : where + QStringLiteral(", ") + cell;
}

void mnupopup::pop_comment_Click()
{
    if (!popgrid)
        return;
    // A copy of its own, because doPop may point popgrid at another grid later. As a QPointer it
    // turns null if the grid is deleted while the editor is open, which is tested before the grid
    // is used.
    QPointer<grid::FlexGrid> g = popgrid;
    // The cell right-clicked, as it was when the menu opened: the editor's own events may move the grid.
    const int row = m_popRow, col = m_popCol;
    ui::FormRegistry &forms = ui::forms();
    const QString form = QString::fromLatin1(kFrmDocumentForm);
    // registerPopupMenus normally registers the editor already. This covers an instance made
    // without it; either way the editor must be bound to this object's sCommentText.
    if (!forms.isRegistered(form))
        forms.registerForm(form, [this] { return new frmDocument(sCommentText); });
    forms.unload(form); // a fresh editor for each comment
    forms.showModal(form);
    // The text outlives the editor because it lies in sCommentText, which the editor holds by
    // reference.
    forms.unload(form);
    // The editor's constructor clears the text, so a comment from an earlier showing cannot turn
    // up here. Empty means that the editor was closed without saving or that a blank text was
    // saved.
    if (sCommentText.isEmpty() || !g)
        return;
    db::Database *db = commentDatabase ? commentDatabase() : nullptr;
    if (!db || !db->isOpen()) {
        ui::prompter().msgBox(QStringLiteral("No study database is open: the comment cannot be stored."),
                              ui::vbExclamation);
        return;
    }
    const grid::FlexGridModel &m = g->model();
    // The grid may have lost rows or columns while the editor was open, so the remembered cell is
    // checked against its present size.
    if (row < 0 || col < 0 || row >= m.rows() || col >= m.cols())
        return;
    // The row names the unit, the table and the cell (its column and row headings) before the comment itself.
    const QString place = commentPlace(*g, row, col);
    // A VbError thrown by the store is shown by the wrapper that item() puts around the handler.
    const CommentStore r = storeUserComment(*db, m.textMatrix(0, col), m.textMatrix(row, col),
                                            place + QStringLiteral(": ") + sCommentText);
    // The 20 and 50 in the message repeat kFldNameSize and kFldValueSize and have to change with
    // them.
    if (r.shortened)
        ui::prompter().msgBox(QStringLiteral("The comment is stored; the column header was cut to 20 and the cell "
                                             "text to 50 characters, as much as the comment table holds."),
                              ui::vbInformation);
}

// ---- age-group presets

void mnupopup::preset(bool seven)
{
    if (!tgtgrid)
        return;
    grid::FlexGrid &g = *tgtgrid;
    grid::FlexGridModel &m = g.model();
    // The column under the mouse is filled if it lies within the grid, otherwise the current
    // column.
    const int c = m.mouseCol() >= 0 && m.mouseCol() < m.cols() ? m.mouseCol() : m.col();
    if (seven) {
        // Seven groups keep the grid's rows and blank the column, while five groups cut the grid
        // to two rows first. A grid of 10 rows with a header ends with 6 rows for five groups; for
        // seven it keeps 10, with the bounds in rows 1 to 7 and blanks in 8 and 9.
        for (int r = 1; r < m.rows(); ++r)
            m.setTextMatrix(r, c, QString());
    } else {
        m.setRows(2);
        m.setTextMatrix(1, c, QString());
    }
    static const char *const five[] = {"0", "5", "15", "45", "60"};
    static const char *const sevenBounds[] = {"0", "5", "15", "30", "45", "60", "70"};
    const int count = seven ? 7 : 5;
    const char *const *bounds = seven ? sevenBounds : five;
    // The layout is the target grid's own: the YLL calculator's age grid has no header row.
    const QString name = nameOf(g);
    int first = 1;
    // For seven groups the YLL grid gets exactly 7 rows, filled from row 0, and a DALY grid
    // exactly 8, filled from row 1. Any other grid is only enlarged here, never cut.
    if (isYllCalculatorAgeGrid(name)) {
        m.setRows(count);
        first = 0;
    } else if (isDalyCalculatorAgeGrid(name)) {
        m.setRows(count + 1);
    } else {
        if (m.rows() < count + 1)
            m.setRows(count + 1);
        // Sent when the rows are in place but before the bounds are written, so a directly
        // connected slot must not read the new bounds from the grid.
        emit ageGroupPresetApplied(&g, name);
    }
    m.setRedraw(true);
    for (int k = 0; k < count; ++k)
        m.setTextMatrix(first + k, c, QString::fromLatin1(bounds[k]));
    if (seven)
        m.refresh();
}

void mnupopup::mnu_five_age_Click()
{
    preset(false);
}

void mnupopup::mnu_seven_age_Click()
{
    preset(true);
}

void mnupopup::mnu_five_agegroup_Click()
{
    // The dialog fills grd and grdcol, so both have to be set before this call. If the program has
    // not registered the dialog, nothing happens.
    ui::FormRegistry &forms = ui::forms();
    const QString form = QString::fromLatin1(kFiveYrAgForm);
    if (forms.isRegistered(form))
        forms.showModal(form);
}

void mnupopup::mnu_region_Click(const QString &region)
{
    // The region goes into row 1, column 0, whichever cell was clicked.
    if (tgtgrid)
        tgtgrid->model().setTextMatrix(1, 0, region);
}

void mnupopup::rptdelrow_Click()
{
    if (!tgtgrid)
        return;
    const QString name = nameOf(*tgtgrid).toUpper();
    bool known = false;
    for (const char *n : kDelRowGrids)
        known = known || name == QLatin1String(n);
    // A handler set by setDelRowHandler is not enough: a grid that is to offer row deletion must
    // also be listed in kDelRowGrids.
    if (!known)
        return;
    auto it = m_delRow.find(name);
    if (it != m_delRow.end() && it->second)
        it->second(kDeleteKey, 0);
}

void mnupopup::mnu_SingleYr_Click()
{
    if (!tgtgrid)
        return;
    grid::FlexGridModel &m = tgtgrid->model();
    const int n = iLastAge;
    const int open = interpolatorOpenInterval ? interpolatorOpenInterval() : 0;
    // The last source age itself gets a row only when the open-interval flag is set. With iLastAge
    // 5, flag 0 gives ages 0 to 4 in 6 rows including the header; any other flag gives 0 to 5 in 7
    // rows.
    const int ages = open == 0 ? n : n + 1;
    m.setRows(ages + 1);
    for (int k = 0; k < ages; ++k)
        m.setTextMatrix(k + 1, 0, QString::number(k));
}

void mnupopup::mnu_FiveYr_Click()
{
    if (!tgtgrid)
        return;
    // As doFiveYear does, without its own menu (only one pop-up menu is shown at a time).
    grd = tgtgrid;
    grdcol = 0;
    mnu_five_agegroup_Click();
}

mnupopup *popupMenus()
{
    ui::FormRegistry &forms = ui::forms();
    const QString form = QString::fromLatin1(kMnupopupForm);
    if (!forms.isRegistered(form))
        return nullptr;
    return forms.form<mnupopup>(form);
}

void popUpOnRightButton(QObject *context, grid::FlexGrid *grid)
{
    // The shared menus are looked up at each click, so a grid may be connected before
    // registerPopupMenus has run. With context as the receiver, Qt drops the connection when
    // context is destroyed.
    QObject::connect(&grid->model(), &grid::FlexGridModel::mouseDown, context, [grid](int button, int, float, float) {
        if (button == grid::flex::RightButton)
            if (mnupopup *menus = popupMenus())
                menus->doPop(*grid);
    });
}

void registerPopupMenus(GridClipState &clip)
{
    ui::forms().registerForm(QString::fromLatin1(kMnupopupForm), [&clip] { return new mnupopup(clip); });
    // The comments editor is a window of the program like the others (registered with them, hooked by tests).
    ui::forms().registerForm(QString::fromLatin1(kFrmDocumentForm), [] {
        mnupopup *menus = popupMenus();
        // Static because frmDocument keeps a reference to the string for its whole life; a local
        // one would be gone once this function returns.
        static QString unused;
        return new frmDocument(menus ? menus->sCommentText : unused);
    });
}

} // namespace vorn
