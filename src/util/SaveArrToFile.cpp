// SaveArrToFile: the replace question, the four writers (through a temporary file) and the confirmation.
#include "util/SaveArrToFile.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/formats/TextCodec.h"
#include "platform/formats/TextDriver.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "platform/files/SafeSave.h"
#include "util/DelimitedText.h"
#include "util/UtilErrors.h"
#include <QFileInfo>

namespace vorn {

namespace fmt = vorn::formats;

namespace {

// The array as rows of text cells (a one-dimensional one as one column); Empty and Null stay Null.
vb::VArray textRows(const vb::VArray &a, int dims)
{
    // Both bounds are inclusive and need not start at 0: an array from 1 to 3 has 3 rows, copied
    // to rows 0 to 2 of the result. The loops add the lower bounds back when they read.
    const int rows = a.ubound(1) - a.lbound(1) + 1;
    const int cols = dims == 1 ? 1 : a.ubound(2) - a.lbound(2) + 1;
    vb::VArray out = vb::VArray::make2D(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const vb::Variant &v = dims == 1 ? a(a.lbound(1) + r) : a(a.lbound(1) + r, a.lbound(2) + c);
            out(r, c) = (v.isEmpty() || v.isNull()) ? vb::Variant::null() : vb::Variant(util::cellText(v));
        }
    return out;
}

std::vector<fmt::FieldDef> textFields(int cols, int width, const QString &singleName)
{
    // singleName counts only for a table of one column; with two columns the names are Field0 and
    // Field1 whatever it holds. An empty singleName gives a lone column the name Field0.
    std::vector<fmt::FieldDef> f;
    for (int j = 0; j < cols; ++j)
        f.push_back(fmt::FieldDef{cols == 1 && !singleName.isEmpty() ? singleName : QStringLiteral("Field%1").arg(j),
                                  fmt::FieldType::String, width, -1});
    return f;
}

void writeText(const vb::VArray &a, int dims, const QString &path)
{
    // The whole text is built before anything is written, because the encoding is chosen from all
    // of its characters.
    QString text;
    if (dims == 1) {
        // Only this one-dimensional form trims its texts; cells of a table keep their blanks.
        for (int i = a.lbound(1); i <= a.ubound(1); ++i)
            text += vb::Trim(util::cellText(a(i))) + QStringLiteral("\r\n");
    } else {
        for (int r = a.lbound(1); r <= a.ubound(1); ++r) {
            QStringList cells;
            for (int c = a.lbound(2); c <= a.ubound(2); ++c)
                cells << util::cellText(a(r, c));
            // formatLine gets the cells apart rather than joined, so the driver decides how a cell
            // that itself holds a semicolon is written.
            text += fmt::TextDriver::formatLine(cells, QLatin1Char(';')) + QStringLiteral("\r\n");
        }
    }
    fmt::saveFile(path, fmt::encodeText(text, fmt::chooseEncoding(text)));
}

// Writes one table into a new file at `file` (for dBase, the folder is the file's folder).
void writeTable(fmt::Kind kind, const vb::VArray &a, int dims, const QString &file, const QString &table)
{
    const vb::VArray rows = textRows(a, dims);
    // textRows counts from 0, so the last column's index plus one is the number of columns.
    const int cols = rows.ubound(2) + 1;
    QString name = table.isEmpty() ? QStringLiteral("ArrFileData") : table;
    QString singleName;
    int width = 255;
    QString location = file;
    switch (kind) {
    case fmt::Kind::Wk1: singleName = dims == 1 ? QStringLiteral("ArrData") : QString(); break;
    // A dBase database is a folder and each table a file in it. So the table takes the file's
    // name, any table argument is left aside, and the folder, which is already there, is opened
    // for writing rather than created. A dBase character field holds at most 254 characters.
    case fmt::Kind::Dbf:
        width = 254;
        name = QFileInfo(file).fileName();
        location = QFileInfo(file).absolutePath();
        break;
    // A one-column table names its field after the table, or ArrData where no table name was
    // given; the table itself is then ArrFileData.
    default: singleName = dims == 1 ? (table.isEmpty() ? QStringLiteral("ArrData") : table) : QString(); break;
    }
    std::unique_ptr<fmt::ExchangeDatabase> db = fmt::makeDriver(kind)->open(location, kind == fmt::Kind::Dbf
                                                                                          ? fmt::OpenMode::ReadWrite
                                                                                          : fmt::OpenMode::Create);
    db->createTable(name, textFields(cols, width, singleName));
    fmt::AppendOptions opt;
    // The array has no row of column names, so row 0 is already data and must be appended.
    opt.firstRow = 0;
    db->appendRows(name, rows, opt);
}

// The new file is made beside the old one and only then put in its place, with the code-page file the driver
// wrote beside a dBase table; a code-page file the new table does not have is removed.
void writeThroughTemporary(fmt::Kind kind, const vb::VArray &a, int dims, const QString &path, const QString &table)
{
    // Only commit() puts the new file in place. When writeTable throws, commit() is not reached
    // and the error goes to SaveArrToFile, which shows it.
    vb::SafeReplace replace(path);
    if (!replace.isReady())
        throw replace.failure();
    // Both spellings are named because a file system that tells case apart sees two different
    // files. For rates.dbf they are rates.cpg and rates.CPG.
    if (kind == fmt::Kind::Dbf)
        for (const char *ext : {".cpg", ".CPG"})
            replace.addCompanion(QFileInfo(path).completeBaseName() + QLatin1String(ext));
    writeTable(kind, a, dims, replace.writePath(), table);
    if (!replace.commit())
        throw replace.failure();
}

} // namespace

bool SaveArrToFile(const vb::Variant &arr, int16_t dims, fmt::Kind kind, const QString &path, const QString &table)
{
    if ((dims != 1 && dims != 2) || kind == fmt::Kind::Xls)
        return false;
    try {
        const vb::VArray &a = arr.array();
        // The writers index by dims without looking at the rank, so a mismatch must stop here.
        // Thrown inside the try, it is shown like any other failure, and before the replace
        // question is asked.
        if (a.rank() != dims)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        // No is the default button, so pressing Enter keeps the existing file.
        if (QFileInfo::exists(path)) {
            const int answer = ui::prompter().msgBox(
                QStringLiteral("The file mentioned in the path string already exists. Do you want to replace the "
                               "existing file?"),
                ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2);
            if (answer != ui::vbYes)
                return false;
        }
        // Text goes straight to the chosen path through saveFile; the other kinds are built by a
        // driver in a temporary file first.
        if (kind == fmt::Kind::Text)
            writeText(a, dims, path);
        else
            writeThroughTemporary(kind, a, dims, path, table);
        ui::prompter().msgBox(QStringLiteral("The data is successfully stored in the file ") + path,
                              ui::vbOKOnly + ui::vbInformation);
        return true;
    } catch (const std::exception &e) {
        // Any standard exception becomes a VbError, so the box shows one kind of description
        // whichever layer failed.
        const vb::VbError err = vb::asVbError(e);
        ui::prompter().msgBox(vb::errorDescription(err), ui::vbOKOnly);
        return false;
    }
}

} // namespace vorn
