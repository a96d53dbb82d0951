// DEFINESTUDY1: the study tab: a new study's boxes, the studies grid with its year list and deletion, the DAP grids.
#include "study/DEFINESTUDY1.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridColumns.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "study/DapSets.h"
#include "study/StudyDeletion.h"
#include "study/StudyIds.h"
#include "study/StudyRecords.h"
#include "util/GridArray.h"
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace vorn {

namespace {

// The studies grid's columns: the row's number, then each study's id, year, title, scheme and whether it is
// current. A new column is one row.
grid::GridColumns studiesColumns()
{
    // Widths are in twips, and a row's position is its grid column. The handlers below use these
    // positions as plain numbers: 1 for the id, 2 for the year, 3 for the title and 5 for the
    // current mark, which dbgrid2_DblClick writes to the last column. Moving or inserting a column
    // means changing them as well.
    return {{{}, 400},
            {QStringLiteral("Study Id"), 750},
            {QStringLiteral("Year"), 700},
            {QStringLiteral("Study Title"), 2800},
            {QStringLiteral("PAG"), 700},
            {QStringLiteral("Slct"), 600}};
}

// The headings of the studies' columns, after the row's number.
vb::Variant headerArray()
{
    const grid::GridColumns columns = studiesColumns();
    vb::VArray h = vb::VArray::make1D(int(columns.size()) - 1);
    // Column 0 has no heading and is skipped, so each heading moves down by one: "Study Id" from
    // column 1 goes to element 0 and "Slct" from column 5 to element 4.
    for (size_t c = 1; c < columns.size(); ++c)
        h(int(c) - 1) = vb::Variant(columns[c].heading);
    return vb::Variant(h);
}

} // namespace

// Empties the page for a new study. Clearing a box that held text fires textChanged and so enables
// the box after it; the id box has none before it and is enabled outright.
void DEFINESTUDY1::OPTDEFNSTD_Click()
{
    lblselpro->show();
    chk->show();
    chkcurstud->show();
    txtstdid->clear();
    txtryear->clear();
    txtstdtitle->clear();
    dbgrid2->hide();
    txtstdid->setEnabled(true);
    setupState.bPendingChanges = true;
    setupState.bJustLoaded = false;
}

void DEFINESTUDY1::OpTEXSTD_Click()
{
    ui::guardHandler(
        [this] {
            lblselpro->hide();
            chk->hide();
            chkcurstud->hide();
            db::Database &db = m_env.db.dbMain;
            // Ends here when the check with an empty id answers true; the mark is hidden by then,
            // but boxes and grid are untouched.
            if (FnStudyNotInDB(db, QString()))
                return;
            StudyRow row;
            if (currentStudyRow(db, row)) {
                txtryear->setText(QString::number(row.year));
                txtstdid->setText(row.id);
                txtstdtitle->setText(row.title);
            } else {
                ui::prompter().msgBox(QStringLiteral("Please select a Study from -Pick an existing study "));
            }
            const vb::Variant list = studiesGridList(db);
            // The boxes are disabled only after their texts are set. Setting the id fires
            // textChanged, which enables the year box, and the year does the same for the title,
            // so disabling them earlier would be undone.
            txtryear->setEnabled(false);
            txtstdid->setEnabled(false);
            txtstdtitle->setEnabled(false);
            chkcurstud->setEnabled(false);
            showStudiesList(list);
            const grid::GridColumns columns = studiesColumns();
            // Bounded by both counts, since the number of columns in the grid depends on the list
            // just shown.
            for (int c = 0; c < int(columns.size()) && c < dbgrid2->model().cols(); ++c)
                dbgrid2->model().setColWidth(c, columns[size_t(c)].width);
            // The columns add up to 5950 twips, so this minimum shows them all with 450 to spare.
            dbgrid2->setMinimumWidth(ui::twipsToPixelsX(6400));
            dbgrid2->model().refresh();
        },
        ui::numberedError());
}

// Shows the studies handed in, under one heading row and beside one fixed column. The headings
// come from studiesColumns in both branches. The grid is made visible at the end because
// OPTDEFNSTD_Click hides it.
void DEFINESTUDY1::showStudiesList(const vb::Variant &list)
{
    grid::FlexGridModel &m = dbgrid2->model();
    m.setFixedRows(1);
    m.setFixedCols(1);
    if (list.isArray()) {
        FnArrToGrid(list, m, 0, 0, headerArray());
    } else {
        // No study left: the grid shows its headers only.
        m.clear();
        m.setRows(2);
        const grid::GridColumns columns = studiesColumns();
        m.setCols(int(columns.size()));
        for (int c = 1; c < int(columns.size()); ++c)
            m.setTextMatrix(0, c, columns[size_t(c)].heading);
    }
    dbgrid2->show();
}

void DEFINESTUDY1::reloadStudiesGrid()
{
    showStudiesList(studiesTable(m_env.db.dbMain));
}

// studyIdKeyPress judges the key against the text already in the box. Its notices are shown before
// the box is cleared, and the key code goes back through the reference, so the caller sees the
// verdict's key and not the one pressed.
void DEFINESTUDY1::txtstdid_KeyPress(int &keyAscii)
{
    ui::guardHandler(
        [&] {
            const KeyVerdict v = studyIdKeyPress(txtstdid->text(), keyAscii);
            ui::showNotices(v.notices);
            if (v.clearBox)
                txtstdid->clear();
            keyAscii = v.keyAscii;
        },
        handlerError());
}

void DEFINESTUDY1::txtstdid_LostFocus()
{
    ui::guardHandler(
        [this] {
            if (txtstdid->text().isEmpty()) {
                // OK returns the user to the empty box; Cancel lets the focus go.
                if (ui::prompter().msgBox(QStringLiteral("Study Id Cannot Be Blank:"), ui::vbOKCancel,
                                          QStringLiteral("vorn"))
                    == ui::vbOK)
                    txtstdid->setFocus();
                return;
            }
            if (FnStudyNotInDB(m_env.db.dbMain, txtstdid->text())) {
                // Enabled first, because a disabled widget cannot take the focus.
                txtryear->setEnabled(true);
                txtryear->setFocus();
            }
        },
        handlerError());
}

void DEFINESTUDY1::txtryear_KeyPress(int &keyAscii)
{
    keyAscii = studyYearKeyPress(keyAscii).keyAscii;
}

// Turns the text into the list of study years. Only a valid entry replaces
// setupState.VctrStudyYears; after a bad one the earlier years stay, and the parser decides
// whether the box is cleared and a message shown.
void DEFINESTUDY1::txtryear_LostFocus()
{
    const YearEntry e = parseStudyYears(txtryear->text());
    if (e.valid) {
        setupState.VctrStudyYears = e.years;
        return;
    }
    if (e.clearBox)
        txtryear->clear();
    if (e.showMessage)
        ui::prompter().msgBox(QString::fromLatin1(kNotValidDate));
}

void DEFINESTUDY1::txtstdtitle_KeyPress(int &keyAscii)
{
    ui::guardHandler(
        [&] {
            const KeyVerdict v = studyTitleKeyPress(txtstdtitle->text(), keyAscii);
            ui::showNotices(v.notices);
            if (v.clearBox)
                txtstdtitle->clear();
            keyAscii = v.keyAscii;
        },
        handlerError());
}

void DEFINESTUDY1::txtstdtitle_Change()
{
    if (!m_env.db.bNewDB)
        chkcurstud->setEnabled(true);
}

void DEFINESTUDY1::txtstdtitle_LostFocus()
{
    lblselpro->show();
    chkcurstud->show();
    // An empty title pulls the focus back, but only while the box is enabled and the window
    // visible: OpTEXSTD_Click disables the box, and a window being hidden loses its focus too.
    if (txtstdtitle->text().isEmpty() && txtstdtitle->isEnabled() && isVisible())
        txtstdtitle->setFocus();
}

// Serves real keys and the made-up ones that the mouse handlers send. Each call first refills the
// year list, so the list is ready before dropYearList sizes and marks it.
void DEFINESTUDY1::dbgrid2_KeyDown(int &keyCode, int shift)
{
    ui::guardHandler(
        [&] {
            grid::FlexGridModel &m = dbgrid2->model();
            lstYear->clear();
            // The id is taken from the cell to the left of the current one, which is the study's
            // id when the current cell is the year. Column 0 has no left neighbour and leaves the
            // list empty.
            if (m.col() >= 1)
                for (int y : studyYears(m_env.db.dbMain, m.textMatrix(m.row(), m.col() - 1)))
                    lstYear->addItem(QString::number(y));
            // Ctrl+Space drops the list; so do the keys that open any drop-down list.
            const bool drop = (shift == ui::CtrlMask && keyCode == ui::key::Space)
                              || (shift == 0 && keyCode == ui::key::F4)
                              || (shift == ui::AltMask && keyCode == ui::key::Down);
            if (m.col() == 2 && drop) {
                dropYearList();
                keyCode = 0;
            } else if (m.col() == 1 && keyCode == ui::key::Delete) {
                if (ui::prompter().msgBox(QStringLiteral(" Do U want to delete the selected study"), ui::vbYesNo)
                    != ui::vbYes)
                    return;
                // Read before the cursor moves. text() gives the current cell, so setCol(5) and
                // later setCol(2) choose what is read: first the current mark, which forbids
                // deletion when "True", then the year.
                const QString id = m.textMatrix(m.row(), 1);
                m.setCol(5);
                if (m.text() == QLatin1String("True")) {
                    ui::prompter().msgBox(QStringLiteral("Please select the current study the current study should be "
                                                         "different from the study to be deleted"),
                                          ui::vbInformation, QStringLiteral("Study Deletion"));
                    return;
                }
                m.setCol(2);
                DeleteStudy(id, vb::CInt(vb::Variant(m.text())));
                reloadStudiesGrid();
            }
        },
        ui::numberedError());
}

// Places the list over the current cell. The cell's rectangle is relative to the grid's viewport
// while the list is a child of the window, so the corner is mapped first. Four rows fit: at 17
// pixels a row the height is 4 * 17 + 4 = 72.
void DEFINESTUDY1::dropYearList()
{
    grid::FlexGridModel &m = dbgrid2->model();
    const QRect cell = dbgrid2->cellRect(m.row(), m.col());
    const QPoint at = dbgrid2->viewport()->mapTo(this, cell.topLeft());
    lstYear->setGeometry(at.x(), at.y(), cell.width(), lstYear->sizeHintForRow(0) * 4 + 4);
    lstYear->show();
    // The list and the tab widget are siblings, so it must be raised to lie above the page.
    lstYear->raise();
    lstYear->setFocus();
    // The list opens on the year the cell shows, marked as the current one where the row is the current study's,
    // so Down moves to the next year.
    const QString shown = m.textMatrix(m.row(), 2).trimmed();
    const bool current = m.cols() >= 6 && m.textMatrix(m.row(), 5) == QLatin1String("True");
    for (int i = 0; i < lstYear->count(); ++i) {
        QListWidgetItem *item = lstYear->item(i);
        const bool mark = current && item->text() == shown;
        QFont f = item->font();
        f.setBold(mark);
        item->setFont(f);
        item->setToolTip(mark ? QStringLiteral("The current year") : QString());
        if (item->text() == shown)
            lstYear->setCurrentRow(i);
    }
    // When no entry matches the cell's year, the first one is selected, because lstYear_Click does
    // nothing without a current item.
    if (!lstYear->currentItem() && lstYear->count() > 0)
        lstYear->setCurrentRow(0);
}

void DEFINESTUDY1::DeleteStudy(const QString &id, int year)
{
    ui::PrompterQuestions questions;
    // The namespace must be named: inside this class, plain DeleteStudy finds the member and hides
    // the free function.
    vorn::DeleteStudy(m_env.db.dbMain, id, year, questions);
}

void DEFINESTUDY1::dbgrid2_Click()
{
    grid::FlexGridModel &m = dbgrid2->model();
    if (m.mouseCol() == 2) {
        // Control is none of the keys that drop the list, so this call only refills the years for
        // the row clicked.
        int k = ui::key::Control;
        dbgrid2_KeyDown(k, ui::CtrlMask);
    }
}

// A left press on the year column acts as Ctrl+Space. The timer starts after the drop, and
// yearListTakesClicks uses it to ignore the second click of a double-click.
void DEFINESTUDY1::dbgrid2_MouseDown(int button, int, float, float)
{
    if (button == grid::flex::LeftButton && dbgrid2->model().mouseCol() == 2) {
        int k = ui::key::Space;
        dbgrid2_KeyDown(k, ui::CtrlMask);
        m_yearListDropped.start();
    }
}

// Moving the pointer over another column closes the year list.
void DEFINESTUDY1::dbgrid2_MouseMove(int, int, float, float)
{
    if (dbgrid2->model().mouseCol() != 2)
        lstYear->hide();
}

void DEFINESTUDY1::dbgrid2_DblClick()
{
    ui::guardHandler(
        [this] {
            grid::FlexGridModel &m = dbgrid2->model();
            // Headings are not studies, and with fewer than six columns there is no current mark
            // in column 5 to read.
            if (m.row() < m.fixedRows() || m.cols() < 6)
                return;
            // On the current study's year the double-click opens the list of its years, to make another current.
            if (m.col() == 2 && m.textMatrix(m.row(), 5) == QLatin1String("True")) {
                int k = ui::key::Space;
                dbgrid2_KeyDown(k, ui::CtrlMask);
                return;
            }
            m.refresh();
            m.setCol(4);
            const int row = m.row();
            const QString id = m.textMatrix(row, 1);
            const int year = vb::CInt(vb::Variant(m.textMatrix(row, 2)));
            // On a refusal the marks, the boxes and the study's arrays all stay as they were.
            if (!makeStudyCurrent(m_env.db.dbMain, id, year))
                return;
            const int last = m.cols() - 1;
            // Rewrites the mark in each row, so exactly one reads "True": with studies in rows 1
            // to 3 and row 2 chosen, the column becomes False, True, False.
            for (int r = m.fixedRows(); r < m.rows(); ++r)
                m.setTextMatrix(r, last, r == row ? QStringLiteral("True") : QStringLiteral("False"));
            txtstdid->setText(id);
            txtryear->setText(m.textMatrix(row, 2));
            txtstdtitle->setText(m.textMatrix(row, 3));
            m.refresh();
            resetStudyArrays(m_env);
            // The hook is optional, so it is tested before the call.
            if (m_env.hooks.armInitialiser)
                m_env.hooks.armInitialiser();
            InitDAP(m_env.ctx);
        },
        ui::numberedError());
}

// Makes the chosen year current, but only in the current study's row; on another study's row a
// choice just closes the list. The id is read from the grid's current row, which must still be the
// row the list was dropped on.
void DEFINESTUDY1::lstYear_Click()
{
    ui::guardHandler(
        [this] {
            grid::FlexGridModel &m = dbgrid2->model();
            if (!lstYear->currentItem() || m.cols() < 6)
                return;
            const QString id = m.textMatrix(m.row(), 1);
            const int year = vb::CInt(vb::Variant(lstYear->currentItem()->text()));
            if (m.textMatrix(m.row(), 5) != QLatin1String("True")) {
                lstYear->hide();
                return;
            }
            // Writes to the grid's current cell, which is the year because dbgrid2_KeyDown drops
            // the list only in column 2.
            m.setText(QString::number(year));
            lstYear->hide();
            // Ids compare without case in the database, as the upper-cased comparison did.
            if (!makeStudyCurrent(m_env.db.dbMain, id, year))
                return;
            // The Reference Year box shows the current study's year, as the grid does.
            txtstdid->setText(id);
            txtryear->setText(QString::number(year));
            if (m_env.hooks.armInitialiser)
                m_env.hooks.armInitialiser();
        },
        handlerError());
}

// On a row that is not the current study's, whatever key is pressed closes the list. On the
// current one Return chooses as a click does, Escape closes without a change, and other keys do
// nothing here.
void DEFINESTUDY1::lstYear_KeyDown(int keyCode, int)
{
    grid::FlexGridModel &m = dbgrid2->model();
    if (m.cols() < 6 || m.textMatrix(m.row(), 5) != QLatin1String("True")) {
        lstYear->hide();
        return;
    }
    if (keyCode == ui::key::Return)
        lstYear_Click();
    else if (keyCode == ui::key::Escape)
        lstYear->hide();
}

// ---------------------------------------------------------------------- DAP grids

void DEFINESTUDY1::filbuildandaddldap()
{
    ui::guardHandler([this] { vorn::filbuildandaddldap(flexBuiltInDAP->model(), flexAddlDAP->model()); },
                     [](const vb::VbError &e) {
                         // An error whose number is zero or negative gives an empty notice instead
                         // of its description.
                         return e.number() > 0 ? ui::Notice{e.description(), ui::Severity::Plain, {}} : ui::Notice{};
                     });
    // The built-in sets are few: the grid shows every row and column whole, so each set can be read and chosen
    // without scrolling.
    grid::widenColsToText(*flexBuiltInDAP);
    // Measured after the columns are widened; taken earlier, the minimum size would fit the old
    // widths and cut the text.
    flexBuiltInDAP->setMinimumSize(grid::widthToShowAllCols(*flexBuiltInDAP, false),
                                   grid::heightToShowRows(*flexBuiltInDAP, flexBuiltInDAP->model().rows()));
}

void DEFINESTUDY1::flexBuiltInDAP_Click()
{
    ui::guardHandler([this] { chooseBuiltInDap(flexBuiltInDAP->model(), m_env.ctx.MtxDAP); }, ui::numberedError());
}

void DEFINESTUDY1::flexAddlDAP_Click()
{
    // A click here only shows this message; it chooses no set.
    ui::prompter().msgBox(QString::fromLatin1(kYetToBeDeveloped));
}

} // namespace vorn
