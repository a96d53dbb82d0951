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
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace vorn::reports {

using vb::Variant;
using vb::VArray;

namespace {

using Kind = formats::Kind;

const QString kWarningTitle = QStringLiteral("Vorn warning");

QString baseToFirstDot(const QString &fileName)
{
    return titleToFirstDot(QFileInfo(fileName).fileName());
}

// The aggregate window's question, asked for every kind about the file to be written.
bool askReplace()
{
    return ui::prompter().msgBox(QStringLiteral("File Already Exists. Do you want to replace it?"),
                                 ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2)
           == ui::vbYes;
}

// A new version of one file, written in a scratch folder beside it and put in its place by commit().
class Staged
{
public:
    explicit Staged(const QString &target) : m_replace(target)
    {
        if (!m_replace.isReady())
            throw m_replace.failure();
    }
    QString file() const { return m_replace.writePath(); }
    QString folder() const { return QFileInfo(file()).absolutePath(); }
    void companion(const QString &name) { m_replace.addCompanion(name); }
    // A database's log comes along, so its committed rows are in the copy.
    void copyExisting()
    {
        if (!m_replace.copyExisting())
            throw m_replace.failure();
    }
    void commit()
    {
        if (!m_replace.commit())
            throw m_replace.failure();
    }

private:
    vb::SafeReplace m_replace;
};

// Writes a worksheet or a dBase table through ExportArr into the scratch copy, then swaps it in.
bool writeFileKind(Kind kind, const ReportTable &t, const QString &path, const QString &table)
{
    Staged stage(path);
    ui::PrompterNotices shown;
    bool ok = false;
    if (kind == Kind::Dbf) {
        const QFileInfo fi(path);
        stage.companion(fi.completeBaseName() + QStringLiteral(".cpg"));
        stage.companion(fi.completeBaseName() + QStringLiteral(".CPG"));
        ok = ExportArr(t.rows, stage.folder(), fi.fileName(), true, &shown, t.fieldNames);
    } else {
        ok = ExportArr(t.rows, stage.file(), table, true, &shown, t.fieldNames);
    }
    if (ok)
        stage.commit();
    return reportExport(ok);
}

// Writes one table into a database: a new database, or a copy of the existing one in which a table of that name
// is replaced (replace) or must not exist yet; the copy is swapped in once the table is written.
bool writeDatabaseTable(const ReportTable &t, const QString &path, const QString &table, bool replace)
{
    Staged stage(path);
    stage.copyExisting();
    if (replace && QFileInfo(stage.file()).isFile()) {
        db::Database db;
        db.open(stage.file());
        for (const QString &stored : db.tables())
            if (stored.compare(table.trimmed(), Qt::CaseInsensitive) == 0)
                db.execute(QStringLiteral("DROP TABLE ") + db::quoteName(stored));
        db.close();
    }
    ui::PrompterNotices shown;
    const bool ok = ExportArr(t.rows, stage.file(), table, true, &shown, t.fieldNames);
    if (ok)
        stage.commit();
    return reportExport(ok);
}

bool writeText(ReportWindow window, const ReportTable &t, const QString &path)
{
    if (window == ReportWindow::Unit)
        return SaveArrToFile(t.rows, 2, savekind::Text, path, QString());
    // The text writer wants a table name it does not use.
    ui::PrompterNotices shown;
    return reportExport(ExportArr(t.rows, path, QStringLiteral(";\r\n"), true, &shown));
}

bool writeAggregateWindow(Kind kind, const ReportTable &t, const QString &path)
{
    const QString table = QStringLiteral("DstTable");
    const bool exists = QFileInfo(path).isFile();
    if (exists && !askReplace())
        return false;
    switch (kind) {
    case Kind::Text: return writeText(ReportWindow::Aggregate, t, path);
    case Kind::Database: return writeDatabaseTable(t, path, table, true);
    case Kind::Dbf:
    case Kind::Wk1:
    case Kind::Xls: return writeFileKind(kind, t, path, table);
    }
    return false;
}

bool writeUnitOrDetailWindow(ReportWindow window, Kind kind, const ReportTable &t, const QString &path)
{
    const bool exists = QFileInfo(path).isFile();
    switch (kind) {
    case Kind::Text: return writeText(window, t, path);
    case Kind::Dbf:
    case Kind::Wk1:
    case Kind::Xls:
        if (exists && !askOverwriteExport())
            return false;
        return writeFileKind(kind, t, path, baseToFirstDot(path));
    case Kind::Database: {
        if (!exists)
            return writeDatabaseTable(t, path, baseToFirstDot(path), false);
        const int answer = ui::prompter().msgBox(
            QStringLiteral("The specified Database already exists in the directory. Click \r[Yes] to Overwrite it\r"
                           "[No] to Add a new table in then same Database\r[Cancel] to cancel the operation."),
            ui::vbYesNoCancel + ui::vbDefaultButton3, kWarningTitle);
        if (answer == ui::vbYes)
            return writeDatabaseTable(t, path, baseToFirstDot(path), true);
        if (answer != ui::vbNo)
            return false;
        const QString table = askNewTableName();
        if (table.isEmpty())
            return false;
        return writeDatabaseTable(t, path, table, false);
    }
    }
    return false;
}

void showFailure(const vb::VbError &e)
{
    if (e.number() == vb::err::PathFileAccess)
        ui::prompter().msgBox(QStringLiteral("Specified File is already open by some other Application\r"
                                             "try to close it and then save the data"),
                              ui::vbInformation, QStringLiteral("Vorn Reports"));
    else
        showSaveTerminated(e);
}
} // namespace

bool writeReportFile(ReportWindow window, const ReportTable &table, const QString &fileName)
{
    const QString path = fileName.trimmed();
    if (path.isEmpty())
        return false;
    try {
        const std::optional<Kind> kind = formats::kindOfPath(path, formats::Use::Write);
        if (!kind) {
            ui::prompter().msgBox(formats::kindRefusal(path, formats::Use::Write), ui::vbExclamation, kWarningTitle);
            return false;
        }
        // The open study (or a database another program holds) is refused before any question about it.
        if (const QString why = vb::writeRefusal(path); !why.isEmpty())
            throw vb::VbError(vb::kWriteRefused, why);
        if (window == ReportWindow::Aggregate)
            return writeAggregateWindow(*kind, table, path);
        return writeUnitOrDetailWindow(window, *kind, table, path);
    } catch (const std::exception &ex) {
        showFailure(vb::asVbError(ex));
        return false;
    }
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
        showFailure(vb::asVbError(ex));
    }
}

} // namespace vorn::reports
