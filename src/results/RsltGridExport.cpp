// The result grid's Save As and printout: the export goes through ExportArr / SaveArrToFile, the printout through
// the program's printer.
#include "results/RsltGridExport.h"
#include "platform/formats/FileKinds.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Printer.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "platform/files/SafeSave.h"
#include "platform/value/VbError.h"
#include "util/ArrayManager.h"
#include "util/ExportArr.h"
#include "util/ExportBoxes.h"
#include "util/GridArray.h"
#include "util/PrintArr.h"
#include "util/SaveTable.h"
#include "util/SaveArrToFile.h"
#include "util/SaveAsByKind.h"
#include "util/UtilErrors.h"
#include <QFileInfo>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vorn {

// Saving works on an array taken from the grid, while printing reads the grid itself. A save
// builds the array first and stops if nothing is left, then asks for a name, and hands array,
// headings and path to saveAsByKind as one job. The array and the dialog live in the caller's
// RsltExportState, so both outlast the call. Saving and printing each catch exceptions themselves,
// so a failure ends in a message or a false result.
vb::Variant rsltSaveArray(const grid::FlexGridModel &grid)
{
    ui::PrompterNotices shown;
    // The description (or a sequela's code and name) first, then the figures.
    return util::figuresAsNumbers(FnRmvBlanks(FnGridToArr(grid), 2, &shown), 1);
}

vb::Variant rsltFieldNames(const grid::FlexGridModel &grid)
{
    // The upper bound is cols - 2 because column 0 is skipped: a grid of 5 columns gives names 0
    // to 3, with column 1 at index 0.
    vb::VArray names({vb::Dim{0, grid.cols() - 2}});
    for (int c = 1; c < grid.cols(); ++c)
        names(c - 1) = vb::Variant(grid.textMatrix(0, c));
    return vb::Variant(names);
}

void rsltSaveAs(const grid::FlexGridModel &grid, RsltExportState &state, const QString &statOutFolder)
{
    try {
        state.vSaveArr = rsltSaveArray(grid);
        if (!state.vSaveArr.isArray()) {
            ui::prompter().msgBox(QStringLiteral("Please check the data on the grid before saving it."),
                                  ui::vbExclamation);
            return;
        }
        ui::CommonDialog &dlg = state.CDlgRslt;
        // The dialog is kept in state between exports, so a name left from the last one would make
        // a cancel look like a choice.
        dlg.fileName.clear();
        dlg.dialogTitle = QStringLiteral("Save Results As");
        dlg.flags = ui::cdlOFNHideReadOnly + ui::cdlOFNFileMustExist;
        dlg.filter = formats::exchangeFileFilter(formats::Use::Write);
        dlg.initDir = statOutFolder;
        dlg.showSave();
        const QString name = vb::Trim(dlg.fileName);
        const QString title = dlg.fileTitle;
        // A cancelled dialog leaves the empty name.
        if (name.isEmpty())
            return;
        SaveAsJob job;
        job.rows = state.vSaveArr;
        job.fieldNames = rsltFieldNames(grid);
        job.path = name;
        job.table = titleToFirstDot(title);
        // The lambda refers to state instead of copying the array, so the job has to run before
        // this function returns.
        job.writeText = [&](const QString &path) {
            return SaveArrToFile(state.vSaveArr, 2, formats::Kind::Text, path, QString());
        };
        saveAsByKind(job);
    } catch (const std::exception &ex) {
        if (const vb::VbError e = vb::asVbError(ex); e.number() > 0)
            showSaveTerminated(e);
    }
}

bool rsltPrintGrid(const grid::FlexGridModel &grid, ui::Printer &printer, const QString &heading)
{
    try {
        // The cause code and description begin every page across.
        printGridPages(grid, printer, GridPrintLayout{heading, 0, 2, std::max(1, grid.fixedRows())});
        // This stays inside the try so that an exception while ending the document also reaches
        // printFailed.
        return ui::printFinished(printer);
    } catch (const std::exception &ex) {
        return ui::printFailed(printer, ex);
    }
}

} // namespace vorn
