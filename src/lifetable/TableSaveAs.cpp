// TableSaveAs: the export goes through ExportArr into a new file beside the one it replaces (vb::SafeReplace),
// renamed over it once complete; a table added to a database is written into a copy that then takes its place.
#include "lifetable/TableSaveAs.h"
#include "platform/formats/FileKinds.h"
#include "platform/db/Identifier.h"
#include "platform/formats/ExchangeTypes.h"
#include "platform/formats/TextCodec.h"
#include "platform/formats/TextDriver.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "platform/files/SafeSave.h"
#include "platform/value/VbError.h"
#include "util/DelimitedText.h"
#include "util/ExportArr.h"
#include "util/ExportBoxes.h"
#include "util/SaveTable.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace vorn {

namespace {

const QString kWarningTitle = QStringLiteral("Vorn warning");

bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// The export into a new file beside name, renamed over it once complete.
bool exportReplacing(const TableSave &save, const QString &name, const QString &table)
{
    ui::PrompterNotices shown;
    return reportExport(ExportArrOver(save.rows, name, table, &shown, save.fieldNames));
}

// A new table in an existing database: written into a copy beside it, which then takes its place.
bool exportIntoCopy(const TableSave &save, const QString &name, const QString &table)
{
    vb::SafeReplace guard(name);
    if (!guard.isReady() || !guard.copyExisting())
        throw guard.failure();
    ui::PrompterNotices shown;
    if (!ExportArr(save.rows, guard.writePath(), table, true, &shown, save.fieldNames)) {
        guard.rollback();
        return reportExport(false);
    }
    if (!guard.commit())
        throw guard.failure();
    return reportExport(true);
}

// The rows as lines of cells joined by ";", each ended by CR LF; after No to the question, added to the file's
// own lines. The file is written whole through a scratch copy: a failure leaves it as it was.
bool saveTextRows(const TableSave &save, const QString &name, bool exists)
{
    ui::Prompter &p = ui::prompter();
    bool append = false;
    if (exists)
        append = p.msgBox(QStringLiteral("The file mentioned in the path string already exists. Do you want to replace "
                                         "the existing file?"),
                          ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2)
                 != ui::vbYes;
    QString text;
    if (append) {
        QFile old(name);
        if (!old.open(QIODevice::ReadOnly))
            throw vb::VbError(vb::err::PathFileAccess);
        text = formats::decodeExchangeText(old.readAll(), name);
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QStringLiteral("\r\n");
    }
    const vb::VArray &a = save.rows.array();
    for (int r = a.lbound(1); r <= a.ubound(1); ++r) {
        QStringList cells;
        for (int c = a.lbound(2); c <= a.ubound(2); ++c)
            cells << util::cellText(a(r, c));
        text += formats::TextDriver::formatLine(cells, QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    formats::saveFile(name, formats::encodeText(text, formats::chooseEncoding(text)));
    p.msgBox(QStringLiteral("The data is successfully stored in the file ") + name, ui::vbOKOnly + ui::vbInformation);
    return true;
}

} // namespace

bool saveTableAs(const TableSave &given, ui::CommonDialog &dlg)
{
    ui::Prompter &p = ui::prompter();
    TableSave save = given;
    save.rows = util::figuresAsNumbers(given.rows, given.labelColumns);
    try {
        if (!save.rows.isArray()) {
            p.msgBox(QStringLiteral("Please check the data on the grid before saving it."), ui::vbExclamation);
            return false;
        }
        dlg.fileName.clear();
        dlg.dialogTitle = QStringLiteral("Save Results As");
        // A new name must be accepted: the questions below cover an existing file.
        dlg.flags = ui::cdlOFNHideReadOnly;
        dlg.filter = formats::exchangeFileFilter(formats::Use::Write);
        dlg.initDir = save.initialFolder;
        if (!dlg.showSave())
            return false;
        const QString name = vb::Trim(dlg.fileName);
        const QString title = QFileInfo(name).fileName();
        if (name.isEmpty())
            return false;
        const std::optional<formats::Kind> kind = formats::kindOfPath(name, formats::Use::Write);
        if (!kind) {
            p.msgBox(formats::kindRefusal(name, formats::Use::Write), ui::vbExclamation, kWarningTitle);
            return false;
        }
        // Asked before the questions: the file can be neither replaced nor given a table.
        QString refusal = vb::writeRefusal(name);
        if (refusal.isEmpty() && sameFile(name, save.studyDatabase))
            refusal = QStringLiteral("'%1' is the open study database: it cannot be replaced or written. Choose "
                                     "another file.")
                          .arg(QDir::toNativeSeparators(name));
        if (!refusal.isEmpty()) {
            p.msgBox(refusal, ui::vbExclamation, kWarningTitle);
            return false;
        }
        const bool exists = QFileInfo(name).isFile();
        switch (*kind) {
        case formats::Kind::Text:
            if (save.textAppends)
                return saveTextRows(save, name, exists);
            if (exists && !askOverwriteExport())
                return false;
            return exportReplacing(TableSave{save.rows, {}, save.initialFolder, save.studyDatabase, false, 0}, name,
                                   QStringLiteral("a"));
        case formats::Kind::Dbf:
            if (exists && !askOverwriteExport())
                return false;
            return exportReplacing(save, name, title);
        case formats::Kind::Wk1:
        case formats::Kind::Xls:
            if (exists && !askOverwriteExport())
                return false;
            return exportReplacing(save, name, titleToFirstDot(title));
        case formats::Kind::Database: {
            QString table = titleToFirstDot(title);
            if (exists) {
                const int answer = p.msgBox(
                    QStringLiteral("The specified Database already exists in the directory. Click \r[Yes] to "
                                   "Overwrite it\r[No] to Add a new table in then same Database\r[Cancel] to cancel "
                                   "the operation."),
                    ui::vbYesNoCancel + ui::vbDefaultButton3, kWarningTitle);
                if (answer == ui::vbCancel)
                    return false;
                if (answer == ui::vbNo) {
                    table = askNewTableName();
                    if (table.isEmpty())
                        return false;
                    return exportIntoCopy(save, name, table);
                }
            }
            return exportReplacing(save, name, table);
        }
        }
    } catch (const std::exception &ex) {
        const vb::VbError e = vb::asVbError(ex);
        if (e.number() == vb::err::PathFileAccess)
            p.msgBox(QStringLiteral("Specified File is already open by some other Application\rtry to close it and "
                                    "then save the data"),
                     ui::vbInformation, QStringLiteral("Vorn Reports"));
        else
            showSaveTerminated(e);
    }
    return false;
}

} // namespace vorn
