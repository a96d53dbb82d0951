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

int InputSheetPage::addSheet(grid::FlexGrid *grid, Rules rules)
{
    const int s = int(m_sheets.size());
    Sheet added;
    added.grid = grid;
    added.rules = rules;
    m_sheets.push_back(added);
    grid::FlexGridModel &m = grid->model();
    connect(&m, &grid::FlexGridModel::keyPress, this, [this, s](int &key) { guarded([&] { keyPress(s, key); }); });
    connect(&m, &grid::FlexGridModel::keyDown, this,
            [this, s](int &key, int shift) { guarded([&] { keyDown(s, key, shift); }); });
    connect(&m, &grid::FlexGridModel::enterCell, this, [this, s] {
        Sheet &sh = m_sheets[size_t(s)];
        sh.fresh = true;
        sh.typing = false;
    });
    connect(&m, &grid::FlexGridModel::mouseDown, this, [this, s](int b, int, float, float) {
        if (b == grid::flex::RightButton)
            guarded([&] { popupMenu(s); });
    });
    // Ctrl+X, Ctrl+C and Ctrl+V are the sheet's own, so that a paste is checked as typing is (keyDown).
    grid->setProperty("ownClipboardKeys", true);
    return s;
}

void InputSheetPage::popupMenu(int sheet)
{
    if (mnupopup *menus = popupMenus())
        blockEdit(sheet, [&] { menus->doPop(*gridOf(sheet)); });
}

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

void InputSheetPage::blockEdit(int sheet, const std::function<void()> &edit)
{
    Sheet &s = m_sheets[size_t(sheet)];
    grid::FlexGridModel &g = s.grid->model();
    const int rows = g.rows(), cols = g.cols();
    std::vector<QString> before;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            before.push_back(g.textMatrix(r, c));
    auto was = [&](int r, int c) { return before[size_t(r) * size_t(cols) + size_t(c)]; };
    edit();
    bool changed = g.rows() != rows || g.cols() != cols;
    if (!changed) {
        // Only value cells take what a block brings; the checks see each changed one in reading order.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (!isValueCell(sheet, r, c) && g.textMatrix(r, c) != was(r, c))
                    g.setTextMatrix(r, c, was(r, c));
        for (int r = 1; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const QString now = g.textMatrix(r, c);
                if (now == was(r, c))
                    continue;
                changed = true;
                if (const auto why = pastedFault(sheet, r, c, now)) {
                    for (int rr = 0; rr < rows; ++rr)
                        for (int cc = 0; cc < cols; ++cc)
                            g.setTextMatrix(rr, cc, was(rr, cc));
                    showFault(sheet, r - 1, c, *why);
                    return;
                }
            }
    }
    if (!changed)
        return;
    s.dirty = true;
    s.typing = false;
    s.fresh = true;
    cleared(sheet);
}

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

void InputSheetPage::dropEdits()
{
    for (Sheet &s : m_sheets)
        s.dirty = false;
}

void InputSheetPage::stored(int sheet)
{
    Sheet &s = m_sheets[size_t(sheet)];
    s.dirty = false;
    s.typing = false;
}

void InputSheetPage::resetTyping()
{
    for (Sheet &s : m_sheets) {
        s.typing = false;
        s.fresh = true;
        grid::FlexGridModel &g = s.grid->model();
        g.userScroll(g.fixedRows(), g.fixedCols()); // clamped to what the sheet has
    }
}

void InputSheetPage::editorClosed(const grid::FlexGrid *grid)
{
    for (Sheet &s : m_sheets)
        if (s.grid == grid) {
            s.typing = false;
            s.fresh = true;
        }
}

bool InputSheetPage::editOpen() const
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    for (const Sheet &s : m_sheets)
        if (s.grid == focus || s.grid->isAncestorOf(focus))
            return s.typing;
    return false;
}

void InputSheetPage::keyPress(int sheet, int &keyAscii)
{
    Sheet &s = m_sheets[size_t(sheet)];
    grid::FlexGridModel &g = s.grid->model();
    const int key = keyAscii;
    keyAscii = 0;
    const int r = g.row(), c = g.col();
    if (key == key::Escape) {
        if (!s.typing)
            return;
        const auto [tr, tc] = s.typedCell;
        g.setTextMatrix(tr, tc, s.before);
        s.typing = false;
        s.fresh = true;
        s.dirty = s.dirtyBefore;
        cellChanged(sheet, tr);
        return;
    }
    if (key == key::Return) {
        s.fresh = true;
        s.typing = false;
        if (s.rules.fractions && isValueCell(sheet, r, c)) {
            const auto v = sheetNumber(g.textMatrix(r, c));
            if (!g.textMatrix(r, c).trimmed().isEmpty() && (!v || *v < 0 || *v > 1)) {
                ui::prompter().msgBox(
                    QStringLiteral("Value should be less than or equal to 1 or greater than or equal to 0"),
                    ui::vbExclamation);
                return;
            }
        }
        if (enterKey(sheet))
            return;
        // On to the next value cell: along the row, then the next row's first.
        const int first = s.rules.firstCol;
        const int lastCol = g.cols() - 1 - s.rules.colsAfter;
        if (c < lastCol && c >= first) {
            g.setCol(c + 1);
        } else if (r + 1 < g.rows() - s.rules.rowsAfter && s.rules.nextRow) {
            g.setRow(r + 1);
            g.setCol(first);
        }
        g.ensureVisible(g.row(), g.col());
        return;
    }
    if (!isValueCell(sheet, r, c)) {
        keyOutsideValues(sheet, r, c, key);
        return;
    }
    QString text = g.textMatrix(r, c);
    const QChar ch(key);
    if (key == key::Back) {
        text.chop(1);
    } else if (ch.isDigit() || ch == QLatin1Char('.') || (ch == QLatin1Char('-') && c == s.rules.minusCol)) {
        if (s.fresh)
            text.clear();
        if (ch == QLatin1Char('.') && text.contains(QLatin1Char('.'))) {
            ui::prompter().msgBox(QStringLiteral("Please enter valid input"), ui::vbInformation);
            return;
        }
        if (ch == QLatin1Char('-') && !text.isEmpty())
            return;
        text += ch;
    } else {
        return;
    }
    s.fresh = false;
    if (!s.typing) {
        // The cell's text as it was before the first key, for Esc to bring back.
        s.typing = true;
        s.before = g.textMatrix(r, c);
        s.typedCell = {r, c};
        s.dirtyBefore = s.dirty;
    }
    g.setTextMatrix(r, c, text);
    s.dirty = true;
    cellChanged(sheet, r);
}

void InputSheetPage::keyDown(int sheet, int &keyCode, int shift)
{
    Sheet &s = m_sheets[size_t(sheet)];
    grid::FlexGridModel &g = s.grid->model();
    if (keyCode == key::F2 && isValueCell(sheet, g.row(), g.col())) {
        m_shared.editor->open(*s.grid);
        keyCode = 0;
    } else if (keyCode == key::Delete && s.rules.deleteKey) {
        keyCode = 0;
        deleteKey(sheet);
    } else if (shift == ui::CtrlMask && (keyCode == 'X' || keyCode == 'C' || keyCode == 'V')) {
        // As the grid's pop-up menu cuts, copies and pastes through the system clipboard, as a block edit.
        const int k = keyCode;
        keyCode = 0;
        mnupopup *menus = popupMenus();
        if (!menus)
            return;
        menus->popgrid = s.grid;
        if (k == 'C') {
            menus->mnu_cpClipbrd_Click();
            return;
        }
        blockEdit(sheet, [&] {
            if (k == 'V') {
                menus->mnu_PclipBoard_Click();
            } else {
                menus->mnu_cpClipbrd_Click();
                menus->pop_remove_Click();
            }
        });
    }
}

void InputSheetPage::deleteKey(int sheet)
{
    Sheet &s = m_sheets[size_t(sheet)];
    grid::FlexGridModel &g = s.grid->model();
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
                    for (int c = first; c <= last; ++c)
                        g.setTextMatrix(r, c, QString());
                }
            });
            return;
        }
        if ((g.col() == first && g.colSel() == last) || (g.col() == last && g.colSel() == first))
            return;
    }
    blockEdit(sheet, [&] {
        for (int r = g.selTop(); r <= g.selBottom(); ++r)
            for (int c = g.selLeft(); c <= g.selRight(); ++c)
                if (isValueCell(sheet, r, c))
                    g.setTextMatrix(r, c, QString());
    });
}

void InputSheetPage::showFault(int sheet, int row, int col, const QString &message)
{
    ui::prompter().msgBox(message, ui::vbExclamation, QStringLiteral("VORN"));
    grid::FlexGrid *grid = gridOf(sheet);
    if (row >= 0 && col >= 0) {
        grid->model().setRow(row + 1);
        grid->model().setCol(col);
        grid->setFocus();
    }
}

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
    m_shared.lastImport = f.fileName;
    const auto kind = formats::kindOfPath(f.fileName);
    if (!kind) {
        ui::prompter().msgBox(formats::kindRefusal(f.fileName, formats::Use::Read), ui::vbExclamation);
        return std::nullopt;
    }
    QString question = format;
    question.replace(QStringLiteral("%KIND%"), kindWords(*kind));
    if (*kind == formats::Kind::Text)
        question.replace(QLatin1Char(','), QLatin1Char(';'));
    if (ui::prompter().msgBox(question, ui::vbYesNoCancel | ui::vbExclamation) != ui::vbYes)
        return std::nullopt;
    ImportRequest r{f.fileName, QString(), wb.bpuId, ctx.iBDSYear, ctx.sBPUDscrptr};
    if (*kind == formats::Kind::Database && !tableTitle.isEmpty()) {
        bool cancelled = false;
        r.table = ui::prompter().inputBox(QStringLiteral("Enter the table name from which data is to be imported"),
                                          tableTitle, QString(), &cancelled);
        if (cancelled || r.table.trimmed().isEmpty())
            return std::nullopt;
    }
    return r;
}

} // namespace vorn
