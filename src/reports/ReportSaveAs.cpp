// Save As of the report windows over ExportArr and SaveArrToFile, each file written beside its target first;
// the questions and messages are asked and shown here, beside the windows.
#include "reports/ReportSaveAs.h"
#include "platform/formats/FileKinds.h"
#include "platform/db/Database.h"
#include "platform/db/Identifier.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "platform/files/SafeSave.h"
#include "platform/value/VbError.h"
#include "util/ArrayManager.h"
#include "util/ExportArr.h"
#include "util/ExportBoxes.h"
#include "util/SaveArrToFile.h"
#include "util/SaveAsByKind.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace vorn::reports {

using vb::Variant;
using vb::VArray;

namespace {

// The text each window writes: the unit window's through SaveArrToFile (which asks before replacing a file), the
// others' as ExportArr's lines (the text writer wants a table name it does not use).
bool writeText(ReportWindow window, const ReportTable &t, const QString &path)
{
    if (window == ReportWindow::Unit)
        return SaveArrToFile(t.rows, 2, formats::Kind::Text, path, QString());
    ui::PrompterNotices shown;
    return reportExport(ExportArr(t.rows, path, QStringLiteral(";\r\n"), true, &shown));
}

} // namespace

bool writeReportFile(ReportWindow window, const ReportTable &table, const QString &fileName)
{
    SaveAsJob job;
    job.rows = table.rows;
    job.fieldNames = table.fieldNames;
    job.path = fileName;
    job.writeText = [&](const QString &path) { return writeText(window, table, path); };
    // The aggregate window asks one question for every kind and writes its table as DstTable.
    job.oneReplaceQuestion = window == ReportWindow::Aggregate;
    if (job.oneReplaceQuestion)
        job.table = QStringLiteral("DstTable");
    job.overwriteKeepsOtherTables = true;
    return saveAsByKind(job);
}

void saveReportAs(ReportWindow window, const grid::FlexGridModel &grid, ui::CommonDialog &dialog,
                  const QString &statOutPath)
{
    try {
        ui::PrompterNotices shown;
        const ReportTable table = window == ReportWindow::Detail ? detailExportTable(grid)
                                                                 : summaryExportTable(grid, &shown);
        if (!table.rows.isArray()) {
            ui::prompter().msgBox(QStringLiteral("Please check the data on the grid before saving it."),
                                  ui::vbExclamation);
            return;
        }
        dialog.fileName.clear();
        dialog.filter = formats::exchangeFileFilter(formats::Use::Write);
        dialog.initDir = statOutPath;
        dialog.dialogTitle = window == ReportWindow::Detail      ? QStringLiteral("Save Results As")
                             : window == ReportWindow::Aggregate ? QStringLiteral("Save As")
                                                                 : QString();
        dialog.flags = window == ReportWindow::Detail ? ui::cdlOFNHideReadOnly : 0;
        if (!dialog.showSave())
            return;
        writeReportFile(window, table, dialog.fileName);
    } catch (const std::exception &ex) {
        showSaveTerminated(vb::asVbError(ex));
    }
}

} // namespace vorn::reports
