// DataExport: the rows are read whole, then each kind of file is written in one step beside its target and
// swapped in (text through the safe save, the others through the export engine), never appended to.
#include "exchange/DataExport.h"
#include "exchange/ExchangeRows.h"
#include "platform/db/Identifier.h"
#include "platform/formats/ExchangeDatabase.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/formats/ExchangeTypes.h"
#include "platform/formats/TextCodec.h"
#include "platform/formats/BiffFormat.h"
#include "platform/formats/Wk1Format.h"
#include "platform/formats/WorksheetDatabase.h"
#include "platform/value/Runtime.h"
#include "platform/files/SafeSave.h"
#include "platform/value/VbError.h"
#include "util/DelimitedText.h"
#include "util/ExportArr.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace vorn {

namespace fmt = vorn::formats;

namespace {

// Exports dictionary tables and the standard life tables to text, dBase, database or worksheet
// files. planExport turns a code into CodeDef entries, reads each source into an ExportTable and
// collects notices; runExport then takes a plan that is ready, asks about names already in use,
// checks worksheet limits, writes through writeReplacing and matches the names returned against
// the plan. An ExportTable whose rows are not an array stands for no records, and the writers skip
// it. The plan's tables, success and failure lists run in step, so one index serves them all.
bool isUnitsTable(const QString &t)
{
    return t.compare(QLatin1String("_DctBPU"), Qt::CaseInsensitive) == 0
           || t.compare(QLatin1String("_DctPAG1"), Qt::CaseInsensitive) == 0
           || t.compare(QLatin1String("_DctPAG2"), Qt::CaseInsensitive) == 0;
}

QString cell(const vb::Variant &v)
{
    // Values without a usable text form become an empty cell instead of raising an error.
    if (v.isEmpty() || v.isNull() || v.isArray() || v.isError())
        return {};
    return util::cellText(v); // as many digits as bring the value back
}

// One code that can be exported. The setting points to the VornSettings member holding the name
// used in the target file, and the fallback serves when that member is blank.
struct CodeDef {
    const char *code;
    const char *table; // empty: a life-table matrix
    QString VornSettings::*setting;
    const char *fallback;
    const char *success;
    const char *failure;
};

// LTSTAV and LTSZEV share one name setting, so exporting both to the same database or worksheet
// makes the second meet the first under its name and raises the replace question.
const CodeDef kCodes[] = {
    {"GRPDCT", "_DctBDMGrps", &VornSettings::GRPDCTTBLNM, "_DctBDMGrps", "Group dictionaries exported successfully",
     "Group dictionaries couldn't be exported successfully"},
    {"SGRPDCT", "_DctBDMSGrps", &VornSettings::SGRPDCTTBLNM, "_DctBDMSGrps",
     "Sub group dictionaries exported successfully", "Sub group dictionaries couldn't be exported successfully"},
    {"CLSTRDCT", "_DctBDMClstr", &VornSettings::CLSTRDCTTBLNM, "_DctBDMClstr",
     "Cluster dictionaries exported successfully", "Cluster dictionaries couldn't be exported successfully"},
    {"COBDCT", "_DctBDM", &VornSettings::COBDCTTBLNM, "_DctBDM", "Causes dictionaries exported successfully",
     "Causes dictionaries couldn't be exported successfully"},
    {"SQLADCT", "_DctBDMSqla", &VornSettings::SQLADCTTBLNM, "_DctBDMSqla", "Sequela dictionaries exported successfully",
     "Sequela dictionaries couldn't be exported successfully"},
    {"MAPDCT", "_MapBDMSqla", &VornSettings::MAPDCTTBLNM, "_MapBDMSqla", "Cause-Sequela map exported successfully",
     "Cause-Sequela map couldn't be exported successfully"},
    {"BPUDCT", "_DctBPU", &VornSettings::BPUTBLNM, "_DctBPU", "BPU dictionary exported successfully",
     "BPU dictionary couldn't be exported successfully"},
    {"PAG1DCT", "_DctPAG1", &VornSettings::PAG1TBLNM, "_DctPAG1", "PAG1 dictionary exported successfully",
     "PAG1 dictionary couldn't be exported successfully"},
    {"PAG2DCT", "_DctPAG2", &VornSettings::PAG2TBLNM, "_DctPAG2", "PAG2 dictionary exported successfully",
     "PAG2 dictionary couldn't be exported successfully"},
    {"LTSTAV", "", &VornSettings::USRLTSTBLNM, "USRLTS", "Standard Life Table - TAV  exported successfully",
     "Standard Life Table - TAV couldn't be exported successfully"},
    {"LTSZEV", "", &VornSettings::USRLTSTBLNM, "USRLTS", "Standard Life Table - ZEV exported successfully",
     "Standard Life Table - ZEV couldn't be exported successfully"},
};

const CodeDef *codeDef(const QString &code)
{
    for (const CodeDef &d : kCodes)
        if (code.compare(QLatin1String(d.code), Qt::CaseInsensitive) == 0)
            return &d;
    // Null means an unknown code; planExport depends on it to end with an empty plan.
    return nullptr;
}

QString exchangeName(const VornSettings &s, const CodeDef &d)
{
    // Reads the member of s that the entry points to. A name of blanks only counts as unset.
    const QString v = (s.*d.setting).trimmed();
    return v.isEmpty() ? QString::fromLatin1(d.fallback) : v;
}

vb::Variant names(const QStringList &list)
{
    vb::VArray a = vb::VArray::make1D(int(list.size()));
    for (int i = 0; i < int(list.size()); ++i)
        a(i) = vb::Variant(list[i]);
    return vb::Variant(a);
}

// The standard life tables as the setup file holds them ("82.50"): ages and expectations go out as numbers.
vb::Variant numbersOf(const vb::Variant &matrix)
{
    // Anything but an array goes back as it came, so a missing life table is still recognised as
    // having no records.
    if (!matrix.isArray())
        return matrix;
    vb::VArray a = matrix.array();
    // The rank test sits in the loop condition, so an array that is not two-dimensional runs no
    // pass and is returned unchanged.
    for (int r = a.lbound(1); a.rank() == 2 && r <= a.ubound(1); ++r)
        for (int c = a.lbound(2); c <= a.ubound(2); ++c) {
            if (!a(r, c).isString())
                continue;
            bool ok = false;
            // The C locale reads "82.50" as 82.5 whatever decimal sign the machine uses. Text that
            // is not a number stays text.
            const double d = QLocale::c().toDouble(a(r, c).toString().trimmed(), &ok);
            if (ok)
                a(r, c) = vb::Variant(d);
        }
    return vb::Variant(a);
}

// The rows of one code, or a reason why there are none.
ExportTable sourceOf(const CodeDef &d, db::Database &dbMain, const VornSettings &s, const QString &sBDSId)
{
    const QString name = exchangeName(s, d);
    // Tests the first character: an empty table name leads to the life-table branch below.
    if (*d.table)
        return exportSource(dbMain, QString::fromLatin1(d.table), name, sBDSId);
    ExportTable t;
    t.exchangeName = name;
    // Both life tables have the same exchange name and the same three columns, so only the code
    // tells which matrix is meant.
    t.rows = numbersOf(QLatin1String(d.code) == QLatin1String("LTSTAV") ? s.MtxLTSTAV : s.MtxLTSZEV);
    t.fieldNames = names({QStringLiteral("Age"), QStringLiteral("EXF"), QStringLiteral("EXM")});
    return t;
}

// The dBase file a table goes to: the chosen file when it is the only table, else a file named after the table
// beside it.
QString dbfTarget(const QString &file, size_t tableCount, const ExportTable &t)
{
    const QFileInfo fi(file);
    return fi.dir().filePath(tableCount == 1 ? fi.fileName() : fmt::withEnding(t.exchangeName, fmt::Kind::Dbf));
}

} // namespace

// Reads a table whole into a two-dimensional array with its field names beside it. The field list
// is built first and drives the SELECT, the array's width and the names, so the three cannot
// disagree.
ExportTable exportSource(db::Database &dbMain, const QString &table, const QString &exchangeName, const QString &sBDSId)
{
    ExportTable t;
    t.exchangeName = exchangeName;
    const bool units = isUnitsTable(table);
    const db::TableDef def = dbMain.tableDef(table);
    QStringList fields;
    // The units tables lose their first field by position, not by name: a table laid out as BDSId,
    // A, B is exported as A, B. Their column order therefore matters here.
    for (size_t i = units ? 1 : 0; i < def.fields.size(); ++i)
        fields << def.fields[i].name;
    QStringList quoted;
    for (const QString &f : fields)
        quoted << db::quoteName(f);
    // In the order the rows were added; a table kept without row ids has only its key's order.
    QStringList order{QStringLiteral("rowid")};
    // SQLite has no rowid on a table created WITHOUT ROWID, and ordering by it would fail there.
    if (const db::IndexDef *pk = def.primaryKey(); pk && def.withoutRowId) {
        order.clear();
        for (const QString &f : pk->fields)
            order << db::quoteName(f);
    }
    // Units belong to a study: another study's would merge into the one they are imported into.
    db::Recordset rs = dbMain.openRecordset(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                                                .arg(quoted.join(QLatin1Char(',')), db::quoteName(def.name),
                                                     units ? QStringLiteral(" WHERE BDSId = ?") : QString(),
                                                     order.join(QLatin1Char(','))),
                                            units ? db::Params{vb::Variant(sBDSId)} : db::Params{});
    // The rows are gathered first because the array needs its row count when it is made, and that
    // is known only once the recordset has been read through.
    std::vector<std::vector<vb::Variant>> rows;
    for (; !rs.eof(); rs.moveNext()) {
        std::vector<vb::Variant> r;
        for (int i = 0; i < int(fields.size()); ++i)
            r.push_back(rs.value(i));
        rows.push_back(std::move(r));
    }
    // Set before the early return, so an empty table still carries its field names while its rows
    // stay unset.
    t.fieldNames = names(fields);
    if (rows.empty())
        return t;
    vb::VArray a = vb::VArray::make2D(int(rows.size()), int(fields.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < int(fields.size()); ++c)
            a(int(r), c) = rows[r][size_t(c)];
    t.rows = vb::Variant(a);
    return t;
}

// Puts each table under a line with its exchange name in square brackets, one record per line with
// semicolons between the cells, and CRLF at each line end. Field names are not written, and a
// table without rows leaves out its heading too.
QString sectionedText(const std::vector<ExportTable> &tables)
{
    QString text;
    for (const ExportTable &t : tables) {
        if (!t.rows.isArray())
            continue;
        const vb::VArray &a = t.rows.array();
        // The causes' study columns belong to the studies of this database.
        bool causes = false;
        // The cause table is known by its first field, CobCd, and not by its exchange name, which
        // the settings can change.
        if (t.fieldNames.isArray() && t.fieldNames.array().size() > 0)
            causes = t.fieldNames.array()(0).isString()
                     && t.fieldNames.array()(0).toString().compare(QLatin1String("CobCd"), Qt::CaseInsensitive) == 0;
        // Limits causes to their first four columns: with seven columns ubound is 6, and min(4, 7)
        // gives 4. Other tables keep their full width.
        const int cols = causes ? std::min(4, a.ubound(2) + 1) : a.ubound(2) + 1;
        text += QLatin1Char('[') + t.exchangeName + QStringLiteral("]\r\n");
        for (int r = a.lbound(1); r <= a.ubound(1); ++r) {
            QStringList cells;
            for (int c = 0; c < cols; ++c) {
                const vb::Variant &v = a(r, a.lbound(2) + c);
                // The fourth cause column goes out as a word: -1 gives Yes, while 0, null and
                // empty give No.
                if (causes && c == 3)
                    cells << (!v.isNull() && !v.isEmpty() && v.toBool() ? QStringLiteral("Yes") : QStringLiteral("No"));
                else
                    cells << cell(v);
            }
            text += util::joinFields(cells, QStringLiteral(";")) + QStringLiteral("\r\n");
        }
    }
    return text;
}

QStringList tablesAlreadyThere(const QString &file, const std::vector<ExportTable> &tables)
{
    const std::optional<fmt::Kind> kind = exchange::fileKindOf(file);
    // Text and dBase targets hold no named tables to ask about, and a file that does not exist
    // holds nothing. The empty list later sends writeReplacing down its plain path.
    if ((kind != fmt::Kind::Database && !exchange::isWorksheet(kind)) || !QFileInfo(file).isFile())
        return {};
    const QStringList held = fmt::makeDriver(*kind)->open(file, fmt::OpenMode::ReadOnly)->tables();
    QStringList there;
    // A table without rows is passed over, because it will not be written and its namesake in the
    // file must not be dropped. The names are returned as the file spells them, since the
    // replacing functions look them up there.
    for (const ExportTable &t : tables)
        for (const QString &h : held)
            if (t.rows.isArray() && h.compare(t.exchangeName, Qt::CaseInsensitive) == 0)
                there << h;
    return there;
}

namespace {

// Writes every table into the staged copy and puts it in place; the first table refused takes the copy back, so the
// file is either all of them or as it was.
QStringList exportStaged(vb::SafeReplace &stage, const std::vector<ExportTable> &tables, ui::NoticeSink *notices)
{
    QStringList written;
    for (const ExportTable &t : tables) {
        if (!t.rows.isArray())
            continue;
        // One refusal ends the loop and gives an empty list, which runExport turns into failure
        // notices.
        if (!ExportArr(t.rows, stage.writePath(), t.exchangeName, true, notices, t.fieldNames)) {
            stage.rollback();
            return {};
        }
        written << t.exchangeName;
    }
    // A failed commit is thrown, unlike a refused table, so that the caller reports the error
    // itself.
    if (!stage.commit())
        throw stage.failure();
    return written;
}

} // namespace

QStringList replaceDatabaseTables(const QString &file, const std::vector<ExportTable> &tables, const QStringList &drop,
                                  ui::NoticeSink *notices)
{
    // The database's other tables stay: the named ones are dropped and written again in a copy, which is put in
    // place only when every table went in.
    vb::SafeReplace stage(file);
    // The copy has to be filled before the drops: the database's other tables reach the new file
    // only through it.
    if (!stage.isReady() || !stage.copyExisting())
        throw stage.failure();
    {
        db::Database copy;
        copy.open(stage.writePath());
        // A table name cannot be bound as a parameter, so it is quoted into the statement.
        for (const QString &t : drop)
            copy.execute(QStringLiteral("DROP TABLE ") + db::quoteName(t));
        // Closed before ExportArr is handed the same path, so this connection is not left open on
        // the file while the tables are written and the copy is put in place.
        copy.close();
    }
    QStringList written;
    for (const ExportTable &t : tables)
        if (t.rows.isArray() && ExportArr(t.rows, stage.writePath(), t.exchangeName, true, notices, t.fieldNames))
            written << t.exchangeName;
    // The loop above goes on after a refusal, so the notices can cover each refused table; the
    // count then decides. With three tables wanted and two written, the copy is rolled back and
    // the result is empty.
    int wanted = 0;
    for (const ExportTable &t : tables)
        wanted += t.rows.isArray() ? 1 : 0;
    if (int(written.size()) != wanted) {
        stage.rollback();
        return {};
    }
    if (!stage.commit())
        throw stage.failure();
    return written;
}

bool confirmReplaceTables(const QString &file, const QStringList &there, ui::Questions &questions)
{
    // Both values go in through one arg call, so a percent sign followed by a digit in the path is
    // not taken for a placeholder.
    return questions.yes(
        exchange::replaceQuestion(QStringLiteral("The database %1 already holds the table(s) %2. Do you want to "
                                                 "replace them? Its other tables are kept.")
                                      .arg(QDir::toNativeSeparators(file), there.join(QStringLiteral(", ")))));
}

bool confirmReplaceRanges(const QString &file, const QStringList &there, ui::Questions &questions)
{
    return questions.yes(
        exchange::replaceQuestion(QStringLiteral("The worksheet %1 already holds the range(s) %2. Do you want to "
                                                 "replace them? Its other ranges are kept.")
                                      .arg(QDir::toNativeSeparators(file), there.join(QStringLiteral(", ")))));
}

// Reads the worksheet into memory, blanks the ranges to be replaced, writes the result to a staged
// file and lets exportStaged add the new tables to it. The old file is not touched before the
// final commit.
QStringList replaceWorksheetRanges(const QString &file, const std::vector<ExportTable> &tables, const QStringList &drop,
                                   ui::NoticeSink *notices)
{
    const bool lotus = exchange::fileKindOf(file) == fmt::Kind::Wk1;
    fmt::Workbook book;
    {
        // The reader lives only in this block; the workbook is taken out of it, so the old file is
        // released before its replacement is staged.
        const std::unique_ptr<fmt::ExchangeDatabase> old
            = fmt::makeDriver(lotus ? fmt::Kind::Wk1 : fmt::Kind::Xls)->open(file.trimmed(), fmt::OpenMode::ReadOnly);
        const auto *sheets = dynamic_cast<const fmt::WorksheetDatabase *>(old.get());
        if (!sheets)
            throw vb::VbError(
                fmt::err::ReadOnly,
                QStringLiteral("'%1' cannot be written back.").arg(QDir::toNativeSeparators(file.trimmed())));
        book = sheets->workbook();
    }
    // A non-empty text here is the reason the workbook cannot be written again. Stopping now,
    // ahead of the staging, leaves the file as it was.
    if (!book.notRewritable.isEmpty())
        throw vb::VbError(fmt::err::ReadOnly, QStringLiteral("'%1' cannot be written back: %2. Choose a new file.")
                                                  .arg(QDir::toNativeSeparators(file.trimmed()), book.notRewritable));
    // A range goes with its cells; a sheet taken whole as a table is emptied.
    for (const QString &name : drop) {
        bool range = false;
        for (auto it = book.names.begin(); it != book.names.end();) {
            if (it->name.compare(name, Qt::CaseInsensitive) != 0) {
                ++it;
                continue;
            }
            // A name pointing at no existing sheet has no cells to clear and is simply removed.
            // The rectangle includes both ends, so rows 2 to 5 are four rows.
            if (it->sheet >= 0 && it->sheet < int(book.sheets.size()))
                for (int r = it->rect.row1; r <= it->rect.row2; ++r)
                    for (int c = it->rect.col1; c <= it->rect.col2; ++c)
                        book.sheets[size_t(it->sheet)].set(r, c, vb::Variant());
            // Erasing yields the next entry, so the iterator is not advanced in this branch. The
            // loop runs on to the end because a name may occur more than once.
            it = book.names.erase(it);
            range = true;
        }
        // Sheets are looked at only when no range had the name; otherwise replacing a range named
        // like its sheet would empty the whole sheet.
        if (!range)
            for (fmt::Sheet &sh : book.sheets)
                if (sh.name.compare(name, Qt::CaseInsensitive) == 0)
                    sh.cells.clear();
    }
    vb::SafeReplace stage(file.trimmed());
    // The old file is not copied in as it is for a database: the staged file is written afresh
    // from the edited workbook.
    if (!stage.isReady())
        throw stage.failure();
    fmt::saveFile(stage.writePath(), lotus ? fmt::writeWk1(book) : fmt::writeBiff3(book));
    return exportStaged(stage, tables, notices);
}

// The list of names already there must come from tablesAlreadyThere for the same file and tables,
// with the user's consent obtained, because nothing is asked from here on.
QStringList writeReplacing(const QString &file, const std::vector<ExportTable> &tables, const QStringList &there,
                           ui::NoticeSink *notices)
{
    if (there.isEmpty())
        return writeExportTables(file, tables, notices);
    if (exchange::isWorksheet(exchange::fileKindOf(file)))
        return replaceWorksheetRanges(file, tables, there, notices);
    return replaceDatabaseTables(file, tables, there, notices);
}

QStringList writeExportTables(const QString &file, const std::vector<ExportTable> &tables, ui::NoticeSink *notices)
{
    QStringList written;
    const std::optional<fmt::Kind> kind = exchange::fileKindOf(file);
    if (kind == fmt::Kind::Text) {
        const QString text = sectionedText(tables);
        // The encoding is chosen from the whole text, so all sections of the file share one.
        fmt::saveFile(file, fmt::encodeText(text, fmt::chooseEncoding(text)));
        for (const ExportTable &t : tables)
            if (t.rows.isArray())
                written << t.exchangeName;
        return written;
    }
    if (kind == fmt::Kind::Dbf) {
        // Each dBase table is a file of its own, so a refused one does not undo those already
        // written; the returned names tell which went in.
        for (const ExportTable &t : tables)
            if (t.rows.isArray()
                && exchange::writeDbfFile(t.rows, dbfTarget(file, tables.size(), t), t.fieldNames, notices))
                written << t.exchangeName;
        return written;
    }
    // Every table goes into one copy of the file (or one new file beside it), which takes the name only when all
    // of them are in: a table refused halfway leaves neither a new file of some tables nor a changed old one.
    vb::SafeReplace stage(file.trimmed());
    if (!stage.isReady() || !stage.copyExisting())
        throw stage.failure();
    return exportStaged(stage, tables, notices);
}

// Returns the message for tables that do not fit a worksheet, or an empty string when they fit or
// the target is another kind of file. It has to run before the writing, since its messages say
// that nothing was written.
QString worksheetOverflow(const QString &file, const std::vector<ExportTable> &tables)
{
    if (!exchange::isWorksheet(exchange::fileKindOf(file)))
        return {};
    const bool lotus = exchange::fileKindOf(file) == fmt::Kind::Wk1;
    // An .xls file holds the rows of the format it is written in: Excel 97 where Excel 3.0 would not hold them.
    const int maxRows = lotus ? fmt::Wk1Limits::maxRows : fmt::BiffLimits::maxRows8;
    const int maxCols = lotus ? fmt::Wk1Limits::maxCols : fmt::BiffLimits::maxCols;
    const QString kind = lotus ? QStringLiteral("A Lotus worksheet (.wk1)")
                               : QStringLiteral("An Excel worksheet (.xls)");
    int cols = 0, widest = 0;
    for (const ExportTable &t : tables) {
        if (!t.rows.isArray())
            continue;
        const vb::VArray &a = t.rows.array();
        // Widened to 64 bits before the subtraction. Bounds 0 to 99 give 100 records, which need
        // 101 rows with the field names.
        const qint64 rows = qint64(a.ubound(1)) - a.lbound(1) + 1;
        // The field names take the first row of the range.
        if (rows + 1 > maxRows)
            return QStringLiteral(
                       "%1 holds %2 rows: the table %3 has %4 records and its field names, which do not fit. "
                       "Nothing was written to %5; choose a .mdb, .dbf or .txt file.")
                .arg(kind)
                .arg(maxRows)
                .arg(t.exchangeName)
                .arg(rows)
                .arg(QDir::toNativeSeparators(file));
        // The tables stand side by side with one column between neighbours: widths 3, 4 and 2 need
        // 3 + 1 + 4 + 1 + 2 = 11 columns.
        cols += (cols > 0 ? 1 : 0) + (a.ubound(2) - a.lbound(2) + 1);
        widest = std::max(widest, a.ubound(2) - a.lbound(2) + 1);
    }
    // Tested ahead of the total, because a single table that is too wide needs another kind of
    // file, while tables too wide only together can be exported one by one.
    if (widest > maxCols)
        return QStringLiteral("%1 holds %2 columns: a table has %3. Nothing was written to %4; choose a %5 file.")
            .arg(kind)
            .arg(maxCols)
            .arg(widest)
            .arg(QDir::toNativeSeparators(file), fmt::kindsHoldingFields(widest));
    if (cols > maxCols)
        return QStringLiteral("%1 holds %2 columns: the tables side by side need %3. Nothing was written to %4; "
                              "export them one by one.")
            .arg(kind)
            .arg(maxCols)
            .arg(cols)
            .arg(QDir::toNativeSeparators(file));
    return {};
}

// Asks only about text and dBase files, which are replaced whole. For a database or worksheet the
// question concerns single tables or ranges and is put in runExport.
bool confirmReplace(const QString &file, ui::Questions &questions)
{
    const std::optional<fmt::Kind> kind = exchange::fileKindOf(file);
    if ((kind != fmt::Kind::Text && kind != fmt::Kind::Dbf) || !QFileInfo::exists(file))
        return true;
    return questions.yes(exchange::replaceQuestion(
        QStringLiteral("The file %1 already exists. Do you want to replace it?").arg(QDir::toNativeSeparators(file))));
}

namespace {

const QString kVorn = QStringLiteral("VORN");

ui::Notice failureNotice(const QString &failure, const QString &why = {})
{
    // The reason, when there is one, goes on a second line below the failure.
    return ui::Notice(failure + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why), ui::Severity::Critical,
                      kVorn);
}

// An unexpected error: its number and description, then the export's failure.
void addError(std::vector<ui::Notice> &notices, const std::exception &e, const QString &failure)
{
    const vb::VbError err = vb::asVbError(e);
    notices.emplace_back(QString::number(err.number()) + QStringLiteral("  ") + vb::errorDescription(err));
    notices.push_back(failureNotice(failure));
}

} // namespace

// Gathers all that an export needs without writing anything. An unknown code, a refused file name,
// a No, or an error while reading returns the plan before ready is set, and runExport then does
// nothing. Otherwise ready says that there is something to write, and ok that no table was left
// out.
ExportPlan planExport(const QString &code, const QString &file, db::Database &dbMain, const VornSettings &settings,
                      const QString &sBDSId, ui::Questions &questions)
{
    ExportPlan plan;
    plan.code = code.trimmed().toUpper();
    plan.file = file;
    std::vector<const CodeDef *> defs;
    if (plan.code == QLatin1String("ALLDCT")) {
        for (const char *c : {"GRPDCT", "SGRPDCT", "CLSTRDCT", "COBDCT", "SQLADCT", "MAPDCT"})
            defs.push_back(codeDef(QString::fromLatin1(c)));
    } else if (plan.code == QLatin1String("POPALL")) {
        for (const char *c : {"BPUDCT", "PAG1DCT", "PAG2DCT"})
            defs.push_back(codeDef(QString::fromLatin1(c)));
    } else if (const CodeDef *d = codeDef(plan.code)) {
        defs.push_back(d);
    } else {
        // An unknown code gives a plan without notices.
        return plan;
    }
    // At least one entry is present from here on, which makes the use of defs.front() below valid.
    plan.single = defs.size() == 1;
    plan.stopAtFirst = plan.code == QLatin1String("POPALL");
    // A failure of the whole export names what was exported.
    plan.firstFailure = plan.code == QLatin1String("ALLDCT")   ? QStringLiteral("The dictionaries couldn't be exported "
                                                                                  "successfully")
                        : plan.code == QLatin1String("POPALL") ? QStringLiteral("Population Schema couldn't be "
                                                                                "exported successfully")
                                                               : QString::fromLatin1(defs.front()->failure);
    auto failed = [&](const CodeDef *d, const QString &why) {
        plan.notices.push_back(failureNotice(QString::fromLatin1(d->failure), why));
    };

    // Comes before the replace question, so the user is not asked about a file that would be
    // refused anyway.
    if (const QString why = exchange::exportRefusal(file); !why.isEmpty()) {
        plan.notices.push_back(failureNotice(plan.firstFailure, why));
        return plan;
    }
    // Several tables to dBase are files of their own beside the chosen name: the question is about those files,
    // asked once they are known.
    const bool filePerTable = exchange::fileKindOf(file) == fmt::Kind::Dbf && defs.size() > 1;
    // A No ends the plan without a notice.
    if (!filePerTable && !confirmReplace(file, questions))
        return plan;

    bool all = true;
    try {
        // For ALLDCT one unusable table does not stop the others: with five of six tables filled,
        // the plan holds five, ready is true and ok is false.
        for (const CodeDef *d : defs) {
            ExportTable t = sourceOf(*d, dbMain, settings, sBDSId);
            // The name comes from the user's settings and becomes a table or range name in the
            // target, so it is checked before anything is written.
            if (!db::isValidTableName(t.exchangeName)) {
                failed(d, QStringLiteral("The name \"%1\" set in the Preferences is not a valid table or range name.")
                              .arg(t.exchangeName));
                all = false;
            } else if (!t.rows.isArray()) {
                plan.notices.emplace_back(QStringLiteral("The table: ")
                                              + QString::fromLatin1(*d->table ? d->table : d->code)
                                              + QStringLiteral(" does not contain any records"),
                                          ui::Severity::Information);
                failed(d, {});
                all = false;
            } else {
                // The three lists grow together only here, which keeps their indexes equal. The
                // continue skips the stop test, so that test is reached only after a failure.
                plan.tables.push_back(std::move(t));
                plan.success << QString::fromLatin1(d->success);
                plan.failure << QString::fromLatin1(d->failure);
                continue;
            }
            // For POPALL the first unusable table ends the plan while ready is still unset, so
            // tables read before it are not written either.
            if (plan.stopAtFirst)
                return plan;
        }
    } catch (const std::exception &e) {
        // An error while reading abandons the whole plan, including the tables already collected.
        addError(plan.notices, e, plan.firstFailure);
        return plan;
    }
    plan.ok = all;
    plan.ready = !plan.tables.empty();
    return plan;
}

// Carries out a plan: questions first, then the worksheet limits, then the writing, then one
// notice for each table that failed. A No to a question returns before anything is written.
exchange::Outcome runExport(const ExportPlan &plan, ui::Questions &questions)
{
    exchange::Outcome out;
    if (!plan.ready)
        return out;
    const QString &file = plan.file;
    const std::vector<ExportTable> &tables = plan.tables;
    auto failed = [&](const QString &failure, const QString &why) {
        out.notices.push_back(failureNotice(failure, why));
    };
    // Goes by the codes asked for, not by the tables left. If ALLDCT ends up with one filled
    // table, dbfTarget returns the chosen file itself; planExport has not asked about that file,
    // so it is asked about here.
    const bool filePerTable = exchange::fileKindOf(file) == fmt::Kind::Dbf && (!plan.single);
    // Starts from the plan's result, so a table left out during planning also holds back the
    // closing success message.
    bool all = plan.ok;
    ui::NoticeList engine; // the engine's messages come before the export's own
    try {
        // A table or range of the same name from an earlier export: a database or worksheet replaces just those
        // after a Yes and keeps the rest.
        const QStringList there = tablesAlreadyThere(file, tables);
        const bool sheet = exchange::isWorksheet(exchange::fileKindOf(file));
        if (!there.isEmpty()
            && !(sheet ? confirmReplaceRanges(file, there, questions) : confirmReplaceTables(file, there, questions)))
            return out;
        if (filePerTable) {
            QStringList existing;
            // The targets are worked out with the same dbfTarget call the writer uses, so the
            // question lists exactly the files that would be replaced.
            for (const ExportTable &t : tables)
                if (QFileInfo::exists(dbfTarget(file, tables.size(), t)))
                    existing << QDir::toNativeSeparators(dbfTarget(file, tables.size(), t));
            if (!existing.isEmpty()
                && !questions.yes(
                    exchange::replaceQuestion(QStringLiteral("These files already exist: %1. Do you want to replace "
                                                             "them?")
                                                  .arg(existing.join(QStringLiteral(", "))))))
                return out;
        }
        if (const QString why = worksheetOverflow(file, tables); !why.isEmpty()) {
            failed(plan.firstFailure, why);
            return out;
        }
        const QStringList written = writeReplacing(file, tables, there, &engine);
        out.notices = std::move(engine.items);
        // Emptied after the move so that, should something below throw, the catch branch does not
        // add the engine's messages a second time.
        engine.items.clear();
        for (size_t i = 0; i < tables.size(); ++i) {
            // Success is judged by the names returned. When a staged export was rolled back the
            // list is empty, so each table counts as failed.
            if (written.contains(tables[i].exchangeName)) {
                // A single export reports its own success; a group gets one message for the whole
                // after the loop.
                if (plan.single)
                    out.notices.emplace_back(plan.success[int(i)], ui::Severity::Information, kVorn);
                continue;
            }
            failed(plan.failure[int(i)], {});
            all = false;
            // For POPALL one failure notice is enough, and the return also skips the closing
            // message.
            if (plan.stopAtFirst)
                return out;
        }
    } catch (const std::exception &e) {
        // When the writing itself throws, the engine's messages have not been handed over yet;
        // they are added here, ahead of the error they led up to.
        out.notices.insert(out.notices.end(), engine.items.begin(), engine.items.end());
        addError(out.notices, e, plan.firstFailure);
        return out;
    }
    if (all && plan.code == QLatin1String("POPALL"))
        out.notices.emplace_back(QStringLiteral("Population Schema exported successfully"), ui::Severity::Exclamation,
                                 kVorn);
    if (all && plan.code == QLatin1String("ALLDCT"))
        out.notices.emplace_back(QStringLiteral("The dictionaries are exported successfully"),
                                 ui::Severity::Information, kVorn);
    out.ok = all;
    return out;
}

} // namespace vorn
