// The epidemiological and disability-weight pages of the inputs window.
#include "workbench/WorkbenchTabs.h"
#include "workbench/DwtPage.h"
#include "workbench/EpiPage.h"
#include "platform/formats/FileKinds.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Prompter.h"
#include "platform/value/Runtime.h"
#include "util/NamedControls.h"
#include "platform/grid/FlexGrid.h"
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

namespace vorn {

// Gives the pages of the inputs window their shared helpers for buttons, faults and import files,
// and builds two of those pages. An import runs in two steps: chooseImportFile yields a path, or
// nothing on cancel, and readImportRowsOrSay turns a path into rows. Messages and the file dialog
// go through ui::prompter().
QPushButton *WorkbenchPage::button(const char *text, const char *tip, const char *name)
{
    QPushButton *b = namedButton(name, QString::fromLatin1(text), nullptr);
    if (tip)
        b->setToolTip(QString::fromLatin1(tip));
    return b;
}

void WorkbenchPage::showFault(const CellFault &fault, int firstCol)
{
    ui::prompter().msgBox(fault.message, ui::vbExclamation, QStringLiteral("VORN"));
    // Searched from the window, not from this page, so a fault can point at a grid on another
    // page; the match is by object name.
    auto *grid = fault.grid.isEmpty() ? nullptr : window()->findChild<grid::FlexGrid *>(fault.grid);
    if (!grid || fault.row < 0 || fault.col < 0)
        return;
    // The page holding the grid comes to the front: a tab of the window, or of a page's own tabs.
    for (QWidget *w = grid; w && w != window(); w = w->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()); tabs && tabs->currentWidget() != w)
                tabs->setCurrentWidget(w);
    // Data rows count from 0 below one heading row: a fault at row 0, column 2 with firstCol 3
    // selects grid row 1, column 5.
    grid->model().setRow(fault.row + 1);
    grid->model().setCol(firstCol + fault.col);
    grid->setFocus();
}

std::optional<QString> WorkbenchPage::chooseImportFile(const QString &title, QString &lastImport)
{
    ui::FileDialogRequest req;
    req.title = title;
    req.filter = formats::exchangeFileFilter(formats::Use::Read);
    req.flags = ui::cdlOFNHideReadOnly | ui::cdlOFNFileMustExist;
    req.initialDir = wb.settings.sImpDataPath;
    req.fileName = lastImport;
    const ui::FileDialogResult chosen = ui::prompter().getOpenFileName(req);
    if (chosen.cancelled)
        return std::nullopt;
    // Reached only after a pick, so cancelling keeps the earlier file name for the next dialog.
    lastImport = chosen.fileName;
    return chosen.fileName;
}

std::optional<std::vector<ImportRow>> WorkbenchPage::readImportRowsOrSay(const QString &path, ImportKind kind,
                                                                         const QString &table, QStringList *fieldNames)
{
    try {
        ui::PrompterNotices shown;
        return readImportRows(path, kind, table, &shown, fieldNames);
    } catch (const vb::VbError &e) {
        // Only error 3011 becomes a message and an empty result; any other VbError is thrown on to
        // the caller.
        if (e.number() == 3011) {
            ui::prompter().msgBox(QStringLiteral("Specified Table, Range or file dose not exist.\r make sure the "
                                                 "given name is right"),
                                  ui::vbInformation, QStringLiteral(" VORN:File not found error "));
            return std::nullopt;
        }
        throw;
    }
}

WorkbenchPage *makeEpiTab(WorkbenchContext &context)
{
    // Made without a parent, so the caller must take ownership; context must outlive the page,
    // which keeps a reference to it.
    return new EpiPage(context);
}

WorkbenchPage *makeDwtTab(WorkbenchContext &context)
{
    return new DwtPage(context);
}

} // namespace vorn
