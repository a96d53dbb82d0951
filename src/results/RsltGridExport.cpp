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
#include "util/UtilErrors.h"
#include <QFileInfo>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vorn {

namespace {

const QString kWarningTitle = QStringLiteral("Vorn warning");

bool fileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

// The new file is written beside the one it replaces and renamed over it once complete: at every moment the
// name holds the user's old file or the whole new one.
void exportAndReport(const vb::Variant &arr, const QString &target, const QString &table,
                     const grid::FlexGridModel &grid)
{
    ui::PrompterNotices shown;
    reportExport(ExportArrOver(arr, target, table, &shown, rsltFieldNames(grid)));
}

void saveMdb(const vb::Variant &arr, const QString &name, const QString &title, const grid::FlexGridModel &grid)
{
    QString table = titleToFirstDot(title);
    if (fileExists(name)) {
        const int answer = ui::prompter().msgBox(
            QStringLiteral("The specified Database already exists in the directory. Click \r[Yes] to Overwrite it\r"
                           "[No] to Add a new table in then same Database\r[Cancel] to cancel the operation."),
            ui::vbYesNoCancel + ui::vbDefaultButton3, kWarningTitle);
        if (answer == ui::vbNo) {
            table = askNewTableName();
            if (table.isEmpty())
                return;
            ui::PrompterNotices shown;
            reportExport(ExportArr(arr, name, table, true, &shown, rsltFieldNames(grid)));
            return;
        }
        if (answer != ui::vbYes)
            return;
    }
    exportAndReport(arr, name, table, grid);
}

} // namespace

vb::Variant rsltSaveArray(const grid::FlexGridModel &grid)
{
    ui::PrompterNotices shown;
    // The description (or a sequela's code and name) first, then the figures.
    return util::figuresAsNumbers(FnRmvBlanks(FnGridToArr(grid), 2, &shown), 1);
}

vb::Variant rsltFieldNames(const grid::FlexGridModel &grid)
{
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
        const std::optional<formats::Kind> kind = formats::kindOfPath(name, formats::Use::Write);
        if (!kind) {
            ui::prompter().msgBox(formats::kindRefusal(name, formats::Use::Write), ui::vbExclamation, kWarningTitle);
            return;
        }
        // The open study (or a database another program holds) is refused before any question about it.
        if (const QString why = vb::writeRefusal(name); !why.isEmpty())
            throw vb::VbError(vb::kWriteRefused, why);
        switch (*kind) {
        case formats::Kind::Text: SaveArrToFile(state.vSaveArr, 2, savekind::Text, name, QString()); return;
        case formats::Kind::Dbf:
        case formats::Kind::Wk1:
        case formats::Kind::Xls:
            if (fileExists(name) && !askOverwriteExport())
                return;
            exportAndReport(state.vSaveArr, name, titleToFirstDot(title), grid);
            return;
        case formats::Kind::Database: saveMdb(state.vSaveArr, name, title, grid); return;
        }
    } catch (const std::exception &ex) {
        const vb::VbError e = vb::asVbError(ex);
        if (e.number() == vb::err::PathFileAccess)
            ui::prompter().msgBox(QStringLiteral("Specified File is already open by some other Application\r"
                                                 "try to close it and then save the data"),
                                  ui::vbInformation, QStringLiteral("Vorn Reports"));
        else if (e.number() > 0)
            showSaveTerminated(e);
    }
}

bool rsltPrintGrid(const grid::FlexGridModel &grid, ui::Printer &printer, const QString &heading)
{
    try {
        // The cause code and description begin every page across.
        printGridPages(grid, printer, GridPrintLayout{heading, 0, 2, std::max(1, grid.fixedRows())});
        return ui::printFinished(printer);
    } catch (const std::exception &ex) {
        return ui::printFailed(printer, ex);
    }
}

} // namespace vorn
