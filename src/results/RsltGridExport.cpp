// The result grid's Save As and printout: the export goes through ExportArr / SaveArrToFile, the printout through
// the program's printer.
#include "results/RsltGridExport.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Printer.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "platform/value/SafeSave.h"
#include "platform/value/VbError.h"
#include "util/ArrayManager.h"
#include "util/ExportArr.h"
#include "util/ExportBoxes.h"
#include "util/GridArray.h"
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
            table = ui::prompter().inputBox(QStringLiteral("Enter a destination table name"),
                                            QStringLiteral("Vorn Save menu"));
            ui::PrompterNotices shown;
            reportExport(ExportArr(arr, name, table, true, &shown, rsltFieldNames(grid)));
            return;
        }
        if (answer != ui::vbYes)
            return;
    }
    exportAndReport(arr, name, table, grid);
}

int16_t add16(int16_t a, int b)
{
    const int v = a + b;
    if (v > INT16_MAX || v < INT16_MIN)
        throw vb::VbError(vb::err::Overflow);
    return int16_t(v);
}

} // namespace

RsltFileKind rsltFileKind(const QString &fileName)
{
    const QString name = vb::Trim(fileName);
    if (vb::Like(name, QStringLiteral("*.txt"), true))
        return RsltFileKind::Text;
    if (vb::Like(name, QStringLiteral("*.dbf"), true))
        return RsltFileKind::Dbf;
    if (vb::Like(name, QStringLiteral("*.wk1"), true))
        return RsltFileKind::Wk1;
    if (vb::Like(name, QStringLiteral("*.xls"), true))
        return RsltFileKind::Xls;
    if (vb::Like(name, QStringLiteral("*.mdb"), true))
        return RsltFileKind::Mdb;
    return RsltFileKind::None;
}

vb::Variant rsltSaveArray(const grid::FlexGridModel &grid)
{
    ui::PrompterNotices shown;
    return FnRmvBlanks(FnGridToArr(grid), 2, &shown);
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
        dlg.filter = exchangeDialogFilter();
        dlg.initDir = statOutFolder;
        dlg.showSave();
        // A cancelled dialog leaves the empty name, which matches no kind.
        const QString name = vb::Trim(dlg.fileName);
        const QString title = dlg.fileTitle;
        // The open study (or a database another program holds) is refused before any question about it.
        if (rsltFileKind(name) != RsltFileKind::None)
            if (const QString why = vb::writeRefusal(name); !why.isEmpty())
                throw vb::VbError(vb::kWriteRefused, why);
        switch (rsltFileKind(name)) {
        case RsltFileKind::None: return;
        case RsltFileKind::Text: SaveArrToFile(state.vSaveArr, 2, savekind::Text, name, QString()); return;
        case RsltFileKind::Dbf:
        case RsltFileKind::Wk1:
        case RsltFileKind::Xls:
            if (fileExists(name) && !askOverwriteExport())
                return;
            exportAndReport(state.vSaveArr, name, titleToFirstDot(title), grid);
            return;
        case RsltFileKind::Mdb: saveMdb(state.vSaveArr, name, title, grid); return;
        }
    } catch (const std::exception &ex) {
        const vb::VbError e = vb::asVbError(ex);
        if (e.number() == vb::err::PathFileAccess)
            ui::prompter().msgBox(QStringLiteral("Specified File is already open by some other Application\r"
                                                 "try to close it and then save the data"),
                                  ui::vbInformation, QStringLiteral("Vorn Reports"));
        else if (e.number() > 0)
            ui::prompter().msgBox(vb::errorDescription(e) + QStringLiteral("\rOperation Terminated:"), ui::vbOKOnly);
    }
}

bool rsltPrintGrid(const grid::FlexGridModel &grid, ui::Printer &printer)
{
    try {
        constexpr int kLeft = 500, kTop = 1000, kStep = 800, kRowHeight = 200, kGap = 120;
        const int rows = grid.rows(), cols = grid.cols();
        // Each column as wide as its widest text (at least the old 800 twips), so a description never runs under
        // the figures beside it.
        std::vector<int> width(size_t(std::max(cols, 0)), kStep);
        for (int j = 0; j < cols; ++j)
            for (int i = 0; i < rows; ++i)
                width[size_t(j)] = std::max<int>(width[size_t(j)],
                                                 int(std::ceil(printer.textWidth(grid.textMatrix(i, j)))) + kGap);
        // Columns that do not fit across the paper go to further pages across, each beginning with the code and
        // description columns again.
        const int labels = cols > 2 ? 2 : 0;
        const double room = printer.scaleWidth() - kLeft;
        std::vector<std::vector<int>> bands;
        for (int j = labels; j < cols || (bands.empty() && cols > 0);) {
            std::vector<int> band;
            double used = 0;
            for (int l = 0; l < labels; ++l) {
                band.push_back(l);
                used += width[size_t(l)];
            }
            const size_t fixed = band.size();
            while (j < cols && (band.size() == fixed || used + width[size_t(j)] <= room)) {
                band.push_back(j);
                used += width[size_t(j)];
                ++j;
            }
            bands.push_back(std::move(band));
            if (labels == 0 && j >= cols)
                break;
        }
        for (size_t b = 0; b < bands.size(); ++b) {
            if (b > 0)
                printer.newPage();
            int16_t y = kTop;
            for (int i = 0; i < rows; ++i) {
                int16_t x = kLeft;
                for (int j : bands[b]) {
                    printer.setCurrentX(x);
                    printer.setCurrentY(y);
                    printer.print(grid.textMatrix(i, j));
                    x = add16(x, width[size_t(j)]);
                }
                y = add16(y, kRowHeight);
            }
        }
        return ui::printFinished(printer);
    } catch (const std::exception &ex) {
        return ui::printFailed(printer, ex);
    }
}

} // namespace vorn
