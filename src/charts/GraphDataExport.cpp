// GraphDataExport: the window side of the chart data export; the workbook itself is written by ChartExport.
#include "charts/GraphDataExport.h"
#include "charts/ChartExport.h"
#include "charts/ChartFiles.h"
#include "platform/ui/MsgBoxCodes.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Prompter.h"
#include <QDir>
#include <QFileInfo>

namespace vorn::charts {

ui::Notice graphExportFailure(ChartLevel level, const QString &why)
{
    // The district leaf leaves two blanks after the colon, the PAG1 leaf one.
    const QString head = level == ChartLevel::Bpu ? QStringLiteral("Error in Graph Export:  ")
                                                  : QStringLiteral("Error in Graph Export: ");
    return {head + why, ui::Severity::Plain, QStringLiteral("Graph Export")};
}

void ExpGraphData(ChartHost &host, ChartLevel level)
{
    VornSettings &settings = *host.env.session->settings;
    bool named = true;
    for (const QString &n : settings.ArrGphShtNm)
        named = named && !n.isEmpty();
    if (!named) {
        if (ui::prompter().msgBox(QStringLiteral("Sheet Names are not specified. Do you want to specify them? "),
                                  ui::vbYesNo)
            == ui::vbYes) {
            settings.bAskShtNames = true;
            if (host.env.openPreferences)
                host.env.openPreferences();
            return;
        }
        for (int k = 0; k < kChartCount; ++k) {
            settings.ArrGphShtNm[size_t(k)] = QStringLiteral("Sheet %1").arg(k + 1);
            settings.ArrGphStRow[size_t(k)] = 1;
            settings.ArrGphStCol[size_t(k)] = 1;
        }
        settings.sGphFlNm = QStringLiteral("GphData");
    }
    // The figures come from a build of their own; a build that fails leaves nothing to write.
    if (const auto failed = buildGraphs(level, host.inputs(level), host.state)) {
        ui::showNotices({*failed});
        return;
    }
    const QString folder = chartFolder(settings, host.state.sBDSId, dataFolderWord(level));
    const QString path = QDir(folder).filePath(safeFileName(settings.sGphFlNm) + QStringLiteral(".xlsx"));
    if (QFileInfo::exists(path)
        && ui::prompter().msgBox(QStringLiteral("File Already Exists! Do you want to replace it?"),
                                 ui::vbYesNo + ui::vbDefaultButton2)
               != ui::vbYes)
        return;
    QString error;
    if (!makeFolder(folder, &error) || !writeChartWorkbook(host.state, settings, path, &error)) {
        ui::showNotices({graphExportFailure(level, error)});
        return;
    }
    ui::prompter().msgBox(QStringLiteral("The data are stored in the file path :") + QDir::toNativeSeparators(path));
}

} // namespace vorn::charts
