// UserLifeTable: the dBase and database roads of the user-life-table import, read through the exchange drivers.
#include "exchange/UserLifeTable.h"
#include "exchange/UserLifeTableText.h"
#include "exchange/DataExport.h"
#include "exchange/ExchangeRows.h"
#include "platform/formats/TextCodec.h"
#include "util/DelimitedText.h"
#include "util/ExportArr.h"
#include "platform/db/Identifier.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <optional>

namespace vorn {

namespace fmt = vorn::formats;

namespace {

// Takes the numeric types and text that reads as a number, since a source may keep its figures in
// text fields. Blank text is turned down before IsNumeric sees it. Null, empty cells, dates and
// other types are no numbers here.
bool isNumberCell(const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::Single:
    case vb::VarType::Double:
    case vb::VarType::Currency: return true;
    case vb::VarType::String: return !vb::Trim(v.toString()).isEmpty() && vb::IsNumeric(v);
    default: return false;
    }
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// lifeTableFault describes what is wrong with the table; an empty text means that nothing is.
bool DoChk(const vb::Variant &table)
{
    return lifeTableFault(table).isEmpty();
}

// The common end of both import roads, so a table from a text file and one from a database pass
// the same test. read.table is filled on success alone; after a refusal the caller finds just the
// notice.
LifeTableRead acceptUserLifeTable(const vb::Variant &table)
{
    LifeTableRead read;
    const QString fault = lifeTableFault(table);
    if (!fault.isEmpty()) {
        read.notices.emplace_back(lifeTableRefusal(fault));
        return read;
    }
    read.notices.emplace_back(QStringLiteral("The User defined life table Data is imported succesfully"));
    read.table = table;
    return read;
}

// Settles first where the table lies, then reads it, checks the cells and hands them to
// acceptUserLifeTable. A source that cannot be used throws a VbError; a table that is readable but
// no proper life table comes back as a notice in the result.
LifeTableRead RtvValuesDBF(const QString &fileName, const VornSettings &settings)
{
    const QString path = fileName.trimmed();
    const std::optional<fmt::Kind> chosen = exchange::fileKindOf(path);
    fmt::Kind kind;
    QString location, table, what;
    if (chosen == fmt::Kind::Dbf) {
        // The file the user chose is the table: another file of the folder is never read in its place.
        const QFileInfo fi(path);
        // For dBase the folder is the location and each file in it a table: lt.dbf in a folder
        // data gives the location data and the table lt.dbf.
        kind = fmt::Kind::Dbf;
        location = fi.absolutePath();
        table = fi.fileName();
        what = QStringLiteral("The dBase file %1").arg(native(path));
    } else if (chosen == fmt::Kind::Database) {
        kind = fmt::Kind::Database;
        location = path;
        // A database may hold many tables, so the name comes from the Preferences, with USRLTS
        // when that is blank. It is typed by the user and therefore checked before use.
        table = settings.USRLTSTBLNM.trimmed().isEmpty() ? QStringLiteral("USRLTS") : settings.USRLTSTBLNM.trimmed();
        if (!db::isValidTableName(table))
            throw vb::VbError(3125, QStringLiteral("The user defined life table name \"%1\" set in the Preferences "
                                                   "is not a valid table name: use letters, digits and \"_\" only.")
                                        .arg(table));
        what = QStringLiteral("The table %1 of %2").arg(table, native(path));
    } else {
        throw vb::VbError(vb::err::InvalidCall,
                          QStringLiteral("%1 is neither a dBase file (.dbf) nor a database (.mdb).").arg(native(path)));
    }
    // What is opened below is the folder, which can exist without the chosen file; testing the
    // file itself gives the clearer message.
    if (kind == fmt::Kind::Dbf && !QFileInfo(path).isFile())
        throw vb::VbError(fmt::err::FileNotFound, QStringLiteral("%1 does not exist.").arg(what));

    // Opened read-only, as an import has no business changing its source.
    std::unique_ptr<fmt::ExchangeDatabase> source = fmt::makeDriver(kind)->open(location, fmt::OpenMode::ReadOnly);
    if (!source->hasTable(table))
        throw vb::VbError(vb::err::TableNotFound,
                          QStringLiteral("There is no table %1 in %2: the user defined life table is looked for under "
                                         "the name set in the Preferences.")
                              .arg(table, native(path)));
    const fmt::TableRows rows = source->readRows(table);
    const vb::VArray &read = rows.rows; // row 0: the field names
    // The missing + 1 leaves out the row of field names: bounds 0 to 20 are 21 rows and 20
    // records. The fields have no such extra, so bounds 0 to 2 give 3.
    const int records = read.ubound(1) - read.lbound(1);
    const int fields = read.ubound(2) - read.lbound(2) + 1;
    if (records < 1)
        throw vb::VbError(vb::err::NoCurrentRecord, QStringLiteral("%1 holds no records.").arg(what));
    if (fields < 3)
        throw vb::VbError(vb::err::ItemNotFound,
                          QStringLiteral("%1 has %2 field(s); a life table needs three: age, life expectancy of "
                                         "females, life expectancy of males.")
                              .arg(what)
                              .arg(fields));

    // The copy counts from 0 and drops the heading row. Fields beyond the third are copied too,
    // but not tested for numbers.
    vb::VArray out = vb::VArray::make2D(records, fields);
    for (int r = 0; r < records; ++r)
        for (int c = 0; c < fields; ++c) {
            // The + 1 steps over the field names: r = 0 reads the first record, which the message
            // below calls record 1.
            const vb::Variant &v = read(read.lbound(1) + 1 + r, read.lbound(2) + c);
            if (c < 3 && !isNumberCell(v))
                throw vb::VbError(vb::err::TypeMismatch,
                                  QStringLiteral("%1 has no number in record %2, field %3 (%4).")
                                      .arg(what)
                                      .arg(r + 1)
                                      .arg(vb::CStr(read(read.lbound(1), read.lbound(2) + c)),
                                           vb::isBlank(v) ? QStringLiteral("the cell is empty")
                                                          : QStringLiteral("it holds \"%1\"").arg(vb::CStr(v))));
            // Stored as read: a number held as text stays text.
            out(r, c) = v;
        }

    LifeTableRead accepted = acceptUserLifeTable(vb::Variant(std::move(out)));
    // The reader's note is put in front, whether the table was accepted or refused.
    if (!rows.leftNote.isEmpty())
        accepted.notices.insert(accepted.notices.begin(), ui::Notice(rows.leftNote, ui::Severity::Exclamation));
    return accepted;
}

// The text road: the lines are parsed into the same kind of table that the other road builds and
// go through the same acceptance.
LifeTableRead RtvValues(const QString &fileName)
{
    const vb::VArray table = parseUserLifeTableLines(exchange::readTextLines(fileName), fileName);
    return acceptUserLifeTable(vb::Variant(table));
}

// Turns the table on its side: each column becomes one line, with a bar after every value, the
// last one included. Ages 0, 1 and 5 give "[BAI]:0|1|5|". The table must be two-dimensional with
// at least three columns, which exportUserLifeTable ensures by passing its own three-column copy.
QString userLifeTableText(const vb::Variant &table)
{
    const vb::VArray &t = table.array();
    QString text = QStringLiteral(" [User Defined Tables]\r\n");
    const struct {
        const char *prefix;
        int column;
    } lines[] = {{"[BAI]:", 0}, {"[EXM]:", 2}, {"[EXF]:", 1}};
    // The males' line is written before the females', although the females stand first in the
    // table; the column numbers 2 and 1 see to that.
    for (const auto &l : lines) {
        text += QLatin1String(l.prefix);
        for (int r = t.lbound(1); r <= t.ubound(1); ++r)
            text += util::cellText(t(r, t.lbound(2) + l.column)) + QLatin1Char('|');
        text += QStringLiteral("\r\n");
    }
    return text;
}

exchange::Outcome exportUserLifeTable(const vb::Variant &DatLts, const QString &fileName, const VornSettings &settings,
                                      ui::Questions &questions)
{
    exchange::Outcome out;
    const QString vorn = QStringLiteral("VORN");
    // The rank is tested too, because everything below indexes by row and column.
    if (!DatLts.isArray() || DatLts.array().rank() != 2) {
        out.notices.emplace_back(QStringLiteral("No User Defined Standard Life Table is available. To define go to\r"
                                                "File->Preferences->Standard Life Table\r\tor\r"
                                                "File->Import->User Defined Standard Life Table"),
                                 ui::Severity::Information);
        return out;
    }
    const QString failure = QStringLiteral("The User Defined Standard Life Table couldn't be exported successfully");
    ui::NoticeList shown; // the engine's messages, before the outcome
    try {
        const std::optional<fmt::Kind> kind = exchange::fileKindOf(fileName);
        // The same rule as in RtvValuesDBF, so a table exported to a database is found again under
        // the same setting.
        const QString name = settings.USRLTSTBLNM.trimmed().isEmpty() ? QStringLiteral("USRLTS")
                                                                      : settings.USRLTSTBLNM.trimmed();
        bool ok = false;
        vb::VArray cols = vb::VArray::make1D(3);
        cols(0) = vb::Variant(QStringLiteral("Age"));
        cols(1) = vb::Variant(QStringLiteral("EXF"));
        cols(2) = vb::Variant(QStringLiteral("EXM"));
        // The first three columns are the table; anything beside them is not part of it.
        const vb::VArray &t = DatLts.array();
        // The copy counts from 0 whatever the bounds of DatLts are. A column that DatLts lacks is
        // filled with empty cells rather than read past its bound.
        vb::VArray rows = vb::VArray::make2D(t.ubound(1) - t.lbound(1) + 1, 3);
        for (int r = 0; r <= t.ubound(1) - t.lbound(1); ++r)
            for (int c = 0; c < 3; ++c)
                rows(r, c) = t.lbound(2) + c <= t.ubound(2) ? t(t.lbound(1) + r, t.lbound(2) + c) : vb::Variant();
        if (const QString why = exchange::exportRefusal(fileName); !why.isEmpty()) {
            out.notices.emplace_back(failure + QStringLiteral("\r\n") + why, ui::Severity::Critical, vorn);
            return out;
        }
        // An ending of no known kind is treated as a database and so takes the default branch, as
        // worksheets do.
        switch (kind.value_or(fmt::Kind::Database)) {
        case fmt::Kind::Text: {
            if (!confirmReplace(fileName, questions))
                return out;
            const QString text = userLifeTableText(vb::Variant(rows));
            // The encoding is chosen from the text itself. ok turns true once saveFile has
            // returned; an exception from it goes to the handler below instead.
            formats::saveFile(fileName, formats::encodeText(text, formats::chooseEncoding(text)));
            ok = true;
            break;
        }
        case fmt::Kind::Dbf:
            if (!confirmReplace(fileName, questions))
                return out;
            ok = exchange::writeDbfFile(vb::Variant(rows), fileName, vb::Variant(cols), &shown);
            break;
        default:
            // The name matters in this branch alone: the text and dBase files are named by the
            // path the user chose.
            if (!db::isValidTableName(name))
                throw vb::VbError(3125, QStringLiteral("the name \"%1\" set in the Preferences is not a valid table "
                                                       "or range name.")
                                            .arg(name));
            ok = ExportArr(vb::Variant(rows), fileName, name, true, &shown, vb::Variant(cols));
        }
        // The engine's messages come before the outcome. Clearing the moved list keeps the handler
        // below from adding them a second time.
        out.notices = std::move(shown.items);
        shown.items.clear();
        if (ok)
            out.notices.emplace_back(QStringLiteral("The User Defined Standard Life Table exported successfully"),
                                     ui::Severity::Information, vorn);
        else
            out.notices.emplace_back(failure, ui::Severity::Critical, vorn);
        out.ok = ok;
        return out;
    } catch (const std::exception &e) {
        // Messages gathered before the exception are kept, as they may tell why it came. ok is
        // left alone, so the caller does not take the export for done.
        out.notices.insert(out.notices.end(), shown.items.begin(), shown.items.end());
        out.notices.emplace_back(failure + QStringLiteral("\r\n") + vb::errorDescription(vb::asVbError(e)),
                                 ui::Severity::Critical, vorn);
        return out;
    }
}

} // namespace vorn
