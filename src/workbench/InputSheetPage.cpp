// The typing of the inputs window's sheet pages, their fault boxes and their import questions.
#include "workbench/InputSheetPage.h"
#include "platform/formats/FileKinds.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/KeyCodes.h"
#include "platform/value/VbError.h"
#include "util/GridView.h"
#include "util/mnupopup.h"
#include "workbench/DemographicSheets.h"
#include "workbench/NewFrmInputsHelpers.h"
#include <QApplication>
#include <QDir>

namespace vorn {

using namespace inputswin;

namespace {

namespace key = ui::key;

// Gives the words that askImport puts in place of %KIND%. Both worksheet kinds share one wording.
QString kindWords(formats::Kind kind)
{
    switch (kind) {
    case formats::Kind::Text: return QStringLiteral("Text File");
    case formats::Kind::Wk1:
    case formats::Kind::Xls: return QStringLiteral("Lotus/Excel Worksheet");
    case formats::Kind::Dbf: return QStringLiteral("Database File");
    case formats::Kind::Database: return QStringLiteral("Access Database");
    }
    return {};
}

} // namespace

InputSheetPage::InputSheetPage(WorkbenchContext &context, SheetPageShared &shared, QWidget *parent)
    : WorkbenchPage(context, parent), m_shared(shared)
{
}

// The handlers keep the index s and look the sheet up afresh, because a later addSheet can make
// m_sheets reallocate and would leave a stored reference dangling. The sheet is pushed before
// declareSheet(s), which reads its rules from m_sheets.
int InputSheetPage::addSheet(grid::FlexGrid *grid, Rules rules)
{
    const int s = int(m_sheets.size());
    Sheet added;
    added.grid = grid;
    added.rules = rules;
    m_sheets.push_back(added);
    grid::FlexGridModel &m = grid->model();
    declareSheet(s);
    // The flag is saved as the edit opens and put back when the edit is taken back. A clean sheet
    // is clean again after Esc, while one with earlier unconfirmed values stays dirty.
    connect(grid, &grid::FlexGrid::editOpened, this, [this, s] {
        Sheet &sh = m_sheets[size_t(s)];
        sh.dirtyBefore = sh.dirty;
    });
    connect(grid, &grid::FlexGrid::editTakenBack, this, [this, s] {
        Sheet &sh = m_sheets[size_t(s)];
        sh.dirty = sh.dirtyBefore;
    });
    connect(grid, &grid::FlexGrid::cellsEdited, this, [this, s](int top, int, int bottom, int) {
        guarded([&] {
            // Marked before the hooks run, so cellChanged and cleared already see the sheet as
            // changed. An edit within one row goes to cellChanged with that row; one spanning
            // several rows goes to cleared.
            m_sheets[size_t(s)].dirty = true;
            if (top == bottom)
                cellChanged(s, top);
            else
                cleared(s);
        });
    });
    connect(grid, &grid::FlexGrid::cellEntered, this, [this, s](int, int) { guarded([&] { enterKey(s); }); });
    connect(&m, &grid::FlexGridModel::keyDown, this,
            [this, s](int &key, int shift) { guarded([&] { keyDown(s, key, shift); }); });
    connect(&m, &grid::FlexGridModel::mouseDown, this, [this, s](int b, int, float, float) {
        if (b == grid::flex::RightButton)
            guarded([&] { popupMenu(s); });
    });
    return s;
}

// Builds the grid's whole contract from the stored Rules, so it can be run again whenever a rule
// changes, as setValueRule does.
void InputSheetPage::declareSheet(int s)
{
    const Rules &rules = m_sheets[size_t(s)].rules;
    // The value cells take the entry rule of the sheet's quantity (a column of another quantity its own); the
    // labels before them and the derived columns and totals after them are the sheet's own. A second point is
    // refused in the sheets' own words.
    grid::ColumnRule valueRule = rules.values;
    // Set on a copy: the rule kept in Rules stays as the page gave it.
    valueRule.saysPoint = QStringLiteral("Please enter valid input");
    grid::GridContract values = grid::GridContract::editable(valueRule);
    // A column table takes the place of the plain declaration. Without one, the columns before
    // firstCol are read-only, except that column 0 takes firstColWords when there are any: with
    // firstCol 2 and no words, columns 0 and 1 are labels.
    if (rules.columnTable)
        grid::declareColumns(values, rules.columnTable(valueRule));
    else
        for (int c = 0; c < rules.firstCol; ++c)
            values.column(c, c == 0 && !rules.firstColWords.isEmpty() ? grid::oneOf(rules.firstColWords)
                                                                      : grid::readOnlyCells());
    // Comes after the table so that a column's own rule replaces the general one. The pair is
    // copied, which keeps the wording set here out of the stored rules.
    for (auto [c, rule] : rules.columns) {
        rule.saysPoint = valueRule.saysPoint;
        values.column(c, rule);
    }
    // These counts run from the right and bottom edges. isValueCell uses the same two, so the
    // contract and the block edits agree on where the value cells end.
    values.derivedCols = rules.colsAfter;
    values.derivedRows = rules.rowsAfter;
    values.windowDeletes = true;
    // The contract's check asks the same pastedFault as blockEdit, so a page states its limits
    // once. An empty string means the text is accepted.
    values.check = [this, s](int row, int col, const QString &text) {
        return pastedFault(s, row, col, text).value_or(QString());
    };
    values.checkFirst = true; // the sheets' Confirm messages name the cell and say what the figure must be
    // Put together when asked for, so it names the BPU and year current at that moment. With name
    // North and id 12 the unit reads "North (12)"; without a name it is the id alone.
    values.place = [this, s] {
        const QString table = QString::fromLatin1(m_sheets[size_t(s)].rules.table);
        const QString unit = wb.bpuName.isEmpty() ? wb.bpuId
                                                  : wb.bpuName + QStringLiteral(" (") + wb.bpuId + QLatin1Char(')');
        return QStringLiteral("BPU %1, %2 %3").arg(unit, table).arg(wb.year());
    };
    m_sheets[size_t(s)].grid->declare(values);
}

void InputSheetPage::setValueRule(int sheet, const grid::ColumnRule &rule)
{
    // Stored before the new declaration, because declareSheet and columnsOf both read the rule
    // from here.
    m_sheets[size_t(sheet)].rules.values = rule;
    declareSheet(sheet);
}

grid::GridColumns InputSheetPage::columnsOf(int sheet) const
{
    const Rules &rules = m_sheets[size_t(sheet)].rules;
    return rules.columnTable ? rules.columnTable(rules.values) : grid::GridColumns{};
}

void InputSheetPage::popupMenu(int sheet)
{
    // Without a menu object the right click does nothing.
    if (mnupopup *menus = popupMenus())
        menus->doPop(*gridOf(sheet));
}

// Accepts unfinished typing as well: empty text, a lone "." and, in minusCol, a lone "-" all pass.
// "1.5" passes, "1.2.3" fails at its second point, and "-3" passes in minusCol alone; the default
// of -1 matches no column.
bool InputSheetPage::typable(int sheet, int col, const QString &text) const
{
    const QString t = text.trimmed();
    bool point = false;
    for (int i = 0; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch == QLatin1Char('.') && !point)
            point = true;
        else if (!ch.isDigit() && !(ch == QLatin1Char('-') && i == 0 && col == m_sheets[size_t(sheet)].rules.minusCol))
            return false;
    }
    return true;
}

// Takes a copy of the texts, lets edit change the grid freely, then compares. This way a paste, a
// cut and Delete need no checks of their own.
void InputSheetPage::blockEdit(int sheet, const std::function<void()> &edit)
{
    Sheet &s = m_sheets[size_t(sheet)];
    grid::FlexGridModel &g = s.grid->model();
    const int rows = g.rows(), cols = g.cols();
    // Texts are stored row after row, so with 5 columns the cell at row 2, column 3 is entry 2 * 5
    // + 3 = 13.
    std::vector<QString> before;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            before.push_back(g.textMatrix(r, c));
    auto was = [&](int r, int c) { return before[size_t(r) * size_t(cols) + size_t(c)]; };
    edit();
    // Once a row or column has gone or come, the copy no longer lines up with the grid. The
    // comparison is then skipped and the edit simply counts as a change.
    bool changed = g.rows() != rows || g.cols() != cols;
    if (!changed) {
        // Only value cells take what a block brings; the checks see each changed one in reading order.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (!isValueCell(sheet, r, c) && g.textMatrix(r, c) != was(r, c))
                    g.setTextMatrix(r, c, was(r, c));
        // Starts below the heading, which the loop above has already restored. That loop leaves
        // changed alone, so a block landing on labels alone ends as no change.
        for (int r = 1; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const QString now = g.textMatrix(r, c);
                if (now == was(r, c))
                    continue;
                changed = true;
                // The first refusal restores the whole grid, including cells already accepted, and
                // returns before the sheet is marked dirty.
                if (const auto why = pastedFault(sheet, r, c, now)) {
                    for (int rr = 0; rr < rows; ++rr)
                        for (int cc = 0; cc < cols; ++cc)
                            g.setTextMatrix(rr, cc, was(rr, cc));
                    // The fault counts data rows from 0, so grid row 3 is reported as 2.
                    showFault(CellFault{r - 1, c, *why, gridOf(sheet)->objectName()});
                    return;
                }
            }
    }
    // Pasting the texts already there neither dirties the sheet nor recalculates it.
    if (!changed)
        return;
    s.dirty = true;
    cleared(sheet);
}

// With 20 rows and rowsAfter 1 the value rows are 1 to 18; with 6 columns, firstCol 2 and
// colsAfter 1 the value columns are 2 to 4.
bool InputSheetPage::isValueCell(int sheet, int row, int col) const
{
    const Sheet &s = m_sheets[size_t(sheet)];
    const grid::FlexGridModel &g = s.grid->model();
    return row >= 1 && row < g.rows() - s.rules.rowsAfter && col >= s.rules.firstCol
           && col < g.cols() - s.rules.colsAfter;
}

bool InputSheetPage::dirty() const
{
    for (const Sheet &s : m_sheets)
        if (s.dirty)
            return true;
    return false;
}

// Clears the flags alone; the texts stay on the sheets until the caller loads others or closes.
void InputSheetPage::dropEdits()
{
    for (Sheet &s : m_sheets)
        s.dirty = false;
}

void InputSheetPage::stored(int sheet)
{
    m_sheets[size_t(sheet)].dirty = false;
}

void InputSheetPage::declined()
{
    ui::prompter().msgBox(QStringLiteral("Nothing was stored: the data stored before are kept, and the values on the "
                                         "sheet stay to be confirmed."),
                          ui::vbInformation);
}

void InputSheetPage::scrollSheetsHome()
{
    for (Sheet &s : m_sheets) {
        grid::FlexGridModel &g = s.grid->model();
        g.userScroll(g.fixedRows(), g.fixedCols()); // clamped to what the sheet has
    }
}

bool InputSheetPage::editOpen() const
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    // While a cell is edited the focus may sit on a child widget of the grid, so descendants count
    // as the grid too.
    for (const Sheet &s : m_sheets)
        if (s.grid == focus || s.grid->isAncestorOf(focus))
            return s.grid->hasOpenEdit();
    return false;
}

// Setting keyCode to 0 tells the grid that the key has been dealt with. F2 outside the value
// cells, and Delete on a sheet without deleteKey, pass through unchanged.
void InputSheetPage::keyDown(int sheet, int &keyCode, int shift)
{
    Sheet &s = m_sheets[size_t(sheet)];
    grid::FlexGridModel &g = s.grid->model();
    if (keyCode == key::F2 && isValueCell(sheet, g.row(), g.col())) {
        m_shared.editor->open(*s.grid);
        keyCode = 0;
    } else if (keyCode == key::Delete && s.rules.deleteKey) {
        // Zeroed first, so the key counts as taken even if deleteKey throws.
        keyCode = 0;
        deleteKey(sheet);
    }
    (void)shift;
}

void InputSheetPage::deleteKey(int sheet)
{
    Sheet &s = m_sheets[size_t(sheet)];
    grid::FlexGridModel &g = s.grid->model();
    // With 1 fixed column and 6 in all, first is 1 and last is 5. A selection from 1 to 4 removes
    // the current row, and one from 1 to 5 or from 5 to 1 does nothing; other selections go on to
    // the plain clearing below.
    if (s.rules.deleteRow && g.row() >= g.fixedRows()) {
        const int first = g.fixedCols(), last = g.cols() - 1;
        if (g.col() == first && g.colSel() == last - 1) {
            blockEdit(sheet, [&] {
                const int r = g.row();
                try {
                    g.removeItem(r);
                } catch (const vb::VbError &e) {
                    // The one data row left is emptied instead.
                    if (e.number() != grid::flex::ErrLastRow)
                        throw;
                    // The row count is unchanged on this path, so blockEdit still compares the
                    // cells and puts back those that are not value cells.
                    for (int c = first; c <= last; ++c)
                        g.setTextMatrix(r, c, QString());
                }
            });
            return;
        }
        if ((g.col() == first && g.colSel() == last) || (g.col() == last && g.colSel() == first))
            return;
    }
    // The selection may reach over labels or totals; those cells are skipped.
    blockEdit(sheet, [&] {
        for (int r = g.selTop(); r <= g.selBottom(); ++r)
            for (int c = g.selLeft(); c <= g.selRight(); ++c)
                if (isValueCell(sheet, r, c))
                    g.setTextMatrix(r, c, QString());
    });
}

// Every way out but a confirmed request returns nothing: a cancelled file dialog, an unknown file
// kind, No or Cancel to the question, and a missing table name.
std::optional<ImportRequest> InputSheetPage::askImport(const QString &what, const QString &format,
                                                       const QString &tableTitle)
{
    const StudyContext &ctx = wb.ctx;
    ui::FileDialogRequest d;
    d.title = QStringLiteral("Import ") + what + QStringLiteral(" for the current  ") + ctx.sBPUDscrptr
              + QStringLiteral(" from");
    d.filter = formats::exchangeFileFilter(formats::Use::Read);
    d.initialDir = wb.settings.sImpDataPath;
    d.fileName = m_shared.lastImport;
    d.flags = 4100;
    const ui::FileDialogResult f = ui::prompter().getOpenFileName(d);
    if (f.cancelled || f.fileName.isEmpty())
        return std::nullopt;
    // Remembered before the kind is checked, so the next dialog starts at this file even when the
    // import is refused or declined.
    m_shared.lastImport = f.fileName;
    const auto kind = formats::kindOfPath(f.fileName);
    if (!kind) {
        ui::prompter().msgBox(formats::kindRefusal(f.fileName, formats::Use::Read), ui::vbExclamation);
        return std::nullopt;
    }
    QString question = format;
    question.replace(QStringLiteral("%KIND%"), kindWords(*kind));
    // For a text file the question shows its field list with semicolons: "A,B,C" becomes "A;B;C".
    // Other commas in the question change too.
    if (*kind == formats::Kind::Text)
        question.replace(QLatin1Char(','), QLatin1Char(';'));
    if (ui::prompter().msgBox(question, ui::vbYesNoCancel | ui::vbExclamation) != ui::vbYes)
        return std::nullopt;
    // The fields are filled by position. The table name, second, stays empty unless the database
    // branch below asks for it.
    ImportRequest r{f.fileName, QString(), wb.bpuId, ctx.iBDSYear, ctx.sBPUDscrptr};
    if (*kind == formats::Kind::Database && !tableTitle.isEmpty()) {
        bool cancelled = false;
        r.table = ui::prompter().inputBox(QStringLiteral("Enter the table name from which data is to be imported"),
                                          tableTitle, QString(), &cancelled);
        // A blank table name counts as a cancel.
        if (cancelled || r.table.trimmed().isEmpty())
            return std::nullopt;
    }
    return r;
}

} // namespace vorn
