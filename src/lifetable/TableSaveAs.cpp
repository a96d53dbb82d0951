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
#include "util/SaveAsByKind.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace vorn {

namespace {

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
        if (name.isEmpty())
            return false;
        SaveAsJob job;
        job.rows = save.rows;
        job.fieldNames = save.fieldNames;
        job.path = name;
        job.studyDatabase = save.studyDatabase;
        if (save.textAppends)
            job.writeText = [&](const QString &path) { return saveTextRows(save, path, QFileInfo(path).isFile()); };
        return saveAsByKind(job);
    } catch (const std::exception &ex) {
        showSaveTerminated(vb::asVbError(ex));
    }
    return false;
}

} // namespace vorn
