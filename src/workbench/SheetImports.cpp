// The input sheets' imports from the five exchange kinds.
#include "workbench/SheetImports.h"
#include "platform/db/Identifier.h"
#include "exchange/SheetText.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/formats/TextCodec.h"
#include "platform/value/VbError.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>

namespace vorn {

namespace fmt = formats;

namespace {

// The rows of the file as texts, each with the words that name it in a message.
struct Source {
    QStringList names; // field names (table kinds)
    std::vector<QStringList> records;
    // Runs parallel to records: the messages take where[i] for the row records[i], so the two must
    // be filled together and in the same order.
    QStringList where;       // "Line 3", "Record 2"
    bool namedTable = false; // the table holds the BPU's rows only (a range, a dBase file, a BPU-named table)
    QString leftNote;        // rows just below a named range, left (ExchangeDatabase::readRows)
    QString readNote;        // how the file's numbers were read (decimal commas), said after the import
    std::vector<QStringList> left;
};

ui::Notice vornNotice(const QString &text, ui::Severity severity)
{
    return ui::Notice(text, severity, QStringLiteral("VORN"));
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Fills out from the file: text is decoded and split into lines here, the other kinds go through
// their driver. An empty result means success. After a fault out may be partly filled, so a caller
// must stop there and not use it.
std::optional<ui::Notice> readSource(const ImportRequest &r, fmt::Kind kind, Source &out)
{
    if (kind == fmt::Kind::Text) {
        QFile f(r.path);
        if (!f.open(QIODevice::ReadOnly))
            return ui::Notice(QStringLiteral("The file %1 cannot be read: %2").arg(native(r.path), f.errorString()));
        QString text;
        try {
            text = fmt::decodeExchangeText(f.readAll(), r.path);
        } catch (const vb::VbError &e) {
            return ui::Notice(vb::errorDescription(e)); // in no encoding that is read
        }
        try {
            exchange::SheetText sheet = exchange::readSheetText(text, r.path);
            out.records = std::move(sheet.records);
            for (int lineNo : sheet.lineNos)
                out.where << QStringLiteral("Line %1").arg(lineNo);
            out.readNote = sheet.note;
        } catch (const vb::VbError &e) {
            return ui::Notice(vb::errorDescription(e)); // two separators, or the meaning of its commas not chosen
        }
        return std::nullopt;
    }
    const QFileInfo fi(r.path);
    // For dBase the folder is opened as the database and the file is the table in it:
    // /data/pop.dbf gives the location /data and the table pop.dbf. The other kinds open the file
    // itself.
    const QString location = kind == fmt::Kind::Dbf ? fi.absolutePath() : r.path;
    QString table = r.bpuId.trimmed();
    if (kind == fmt::Kind::Dbf)
        table = fi.fileName();
    else if (kind == fmt::Kind::Database && !r.table.trimmed().isEmpty())
        table = r.table.trimmed();
    // False when the user chose a database table by name, since such a table may hold many BPUs.
    // Text has returned above with the default, also false. selectRecords is strict about foreign
    // rows only where this is true.
    out.namedTable = !(kind == fmt::Kind::Database && !r.table.trimmed().isEmpty());
    // The BPU id that stands in for an empty table name passes through this check too, so an id
    // that is no valid table name is refused before the file is opened.
    if (kind == fmt::Kind::Database && !db::isValidTableName(table))
        return ui::Notice(QStringLiteral("\"%1\" is not a table name: use letters, digits and \"_\" only.").arg(table),
                          ui::Severity::Exclamation);
    try {
        std::unique_ptr<fmt::ExchangeDatabase> source = fmt::makeDriver(kind)->open(location, fmt::OpenMode::ReadOnly);
        if (!source->hasTable(table)) {
            const QString what = kind == fmt::Kind::Database ? QStringLiteral("table") : QStringLiteral("range");
            // All three texts go into one arg call, so a "%1" inside a table name or path is not
            // taken for a place to fill.
            return ui::Notice(
                QStringLiteral("Specified Table, Range or file dose not exist.\r make sure the given name "
                               "is right\r(no %1 named %2 in %3)")
                    .arg(what, table, native(r.path)),
                ui::Severity::Information, QStringLiteral(" VORN:File not found error "));
        }
        const fmt::TableRows read = source->readRows(table);
        out.leftNote = read.leftNote;
        // The bounds of read.left are asked for only when leftNote says that rows were left. The
        // fields keep their column positions, because leftRows looks for the BPU id by field
        // index.
        if (!read.leftNote.isEmpty())
            for (int row = read.left.lbound(1); row <= read.left.ubound(1); ++row) {
                QStringList fields;
                for (int c = read.left.lbound(2); c <= read.left.ubound(2); ++c)
                    fields << storedText(read.left(row, c)).trimmed();
                out.left.push_back(fields);
            }
        const vb::VArray &a = read.rows;
        // The first row holds the field names and the data starts on the row after it. The bounds
        // come from the array, so either base works: with rows 0 to 3 there are three records, and
        // row 1 is named "Record 1".
        const int r0 = a.lbound(1), c0 = a.lbound(2);
        for (int c = c0; c <= a.ubound(2); ++c)
            out.names << storedText(a(r0, c)).trimmed();
        for (int row = r0 + 1; row <= a.ubound(1); ++row) {
            QStringList fields;
            // A number is written with as many digits as it needs to read back as the same double,
            // so importNumber later gets the cell's own value and not a rounded one.
            for (int c = c0; c <= a.ubound(2); ++c)
                fields << (a(row, c).isNumberType() ? exactSheetText(a(row, c).toDouble())
                                                    : storedText(a(row, c)).trimmed());
            out.records.push_back(fields);
            out.where << QStringLiteral("Record %1 of %2").arg(row - r0).arg(table);
        }
    } catch (const vb::VbError &e) {
        // These three errors get the same title and opening words as the missing table above; any
        // other error is shown with its own description alone.
        if (e.number() == fmt::err::FileNotFound || e.number() == fmt::err::InvalidPath
            || e.number() == fmt::err::TableNotFound)
            return ui::Notice(
                QStringLiteral("Specified Table, Range or file dose not exist.\r make sure the given name "
                               "is right\r(%1)")
                    .arg(vb::errorDescription(e)),
                ui::Severity::Information, QStringLiteral(" VORN:File not found error "));
        return ui::Notice(vb::errorDescription(e));
    }
    return std::nullopt;
}

// Ids are compared trimmed and without regard to letter case, so " ab1" and "AB1" are one id.
// Cause codes are matched by the same rule.
bool sameId(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Compares as numbers, so "1998" and "1998.0" are both the year 1998, while 1998.5 is not. Text
// that is no number is no year.
bool isYear(const QString &text, int16_t year)
{
    const auto v = importNumber(text);
    return v && *v == year;
}

QString notPresent(const ImportRequest &r, fmt::Kind kind)
{
    if (kind == fmt::Kind::Text)
        return QStringLiteral("The data in the text file is not for the current ") + r.bpuLevel
               + QStringLiteral(".Terminating Import.");
    return QStringLiteral("The data for the current ") + r.bpuLevel
           + QStringLiteral(" is not present in the source database ") + native(r.path)
           + QStringLiteral(".Import operation has been terminated");
}

ui::Notice yearNotice(const QString &where, const QString &year)
{
    return vornNotice(QStringLiteral("The year data in import location does not match with the study year. Please "
                                     "select the file for appropriate year, or reorganise data in import location and "
                                     "try again\r")
                          + where + QStringLiteral(": year \"") + year + QStringLiteral("\""),
                      ui::Severity::Information);
}

// The records of the BPU and the study year. With strict, a table that holds only the BPU's rows (a range or
// file named after it) must hold no other BPU's and no other year's; otherwise those rows are passed over. No row of the BPU, or none
// of the year, is a fault.
std::optional<ui::Notice> selectRecords(const ImportRequest &r, fmt::Kind kind, const Source &s, int bpuField,
                                        int yearField, bool strict, std::vector<int> &mine)
{
    // What the caller asks for holds only for a table that should contain nothing but the BPU's
    // rows; in any other table the foreign rows are passed over.
    strict = strict && s.namedTable;
    QStringList others;
    std::vector<int> bpuRows;
    for (int i = 0; i < int(s.records.size()); ++i) {
        // value() gives an empty string when the row is too short to have the field, where
        // operator[] would be out of range.
        const QString id = s.records[size_t(i)].value(bpuField);
        if (sameId(id, r.bpuId)) {
            bpuRows.push_back(i);
        } else if (strict && !std::any_of(others.begin(), others.end(), [&](const QString &o) {
                       return o.compare(id, Qt::CaseInsensitive) == 0;
                   })) {
            others << id;
        }
    }
    // Checked after the whole table has been read, so that the message lists each foreign id,
    // once, and not just the first one met.
    if (!others.isEmpty())
        return ui::Notice(QStringLiteral("Some of the BPUIDs present in the Import location do not match with the "
                                         "current BPU.\rPlease reorganise the data and try again. The following "
                                         "BPUID/s do not match\r\r\r")
                          + others.join(QLatin1Char('\r')));
    if (bpuRows.empty())
        return ui::Notice(notPresent(r, kind), ui::Severity::Exclamation);
    // With study year 1998 and rows of the BPU for 1998 and 1999, a strict table is refused at the
    // 1999 row, while other tables give the 1998 row and pass over the other. Rows of other BPUs
    // are not looked at, so their years may be anything.
    for (int i : bpuRows) {
        const QString y = s.records[size_t(i)].value(yearField);
        // A year that is no number is no other year to pass over: the row would go missing from its table.
        if (!importNumber(y))
            return vornNotice(QStringLiteral("The year of a row of the import location is not a number, so the row "
                                             "belongs to no year. Please correct it and try again.\r")
                                  + s.where[i] + QStringLiteral(": year \"") + y + QStringLiteral("\""),
                              ui::Severity::Exclamation);
        if (isYear(y, r.year))
            mine.push_back(i);
        else if (strict)
            return yearNotice(s.where[i], y);
    }
    // Reached with an empty list only when not strict, since a strict table has returned at its
    // first wrong year. The message shows the year of the BPU's first row. Past this point mine
    // holds at least one index, in file order.
    if (mine.empty()) {
        const int first = bpuRows.front();
        return yearNotice(s.where[first], s.records[size_t(first)].value(yearField));
    }
    return std::nullopt;
}

// Rows left below a named range: the sheet takes the BPU's records whole, so left rows that hold its id (in the
// field bpuField) refuse the import; others (a total, a note) are left, and said to be in note.
std::optional<ui::Notice> leftRows(const ImportRequest &r, const Source &s, int bpuField,
                                   std::optional<ui::Notice> &note)
{
    // Set before the left rows are looked at, so a note on how numbers were read is there even
    // when no rows were left, or when the import is refused below.
    if (!s.readNote.isEmpty())
        note = ui::Notice(s.readNote, ui::Severity::Information);
    if (s.leftNote.isEmpty())
        return std::nullopt;
    for (const QStringList &row : s.left)
        if (sameId(row.value(bpuField), r.bpuId))
            return ui::Notice(s.leftNote
                                  + QStringLiteral(" They hold records of %1, whose records the sheet takes all "
                                                   "together: nothing was imported.")
                                        .arg(r.bpuId.trimmed()),
                              ui::Severity::Exclamation);
    // Replaces the note set above, joining both texts when there are two, because the caller has
    // room for one notice.
    note = ui::Notice(s.readNote.isEmpty() ? s.leftNote : s.readNote + QStringLiteral("\r\n") + s.leftNote,
                      ui::Severity::Information);
    return std::nullopt;
}

// Ages are keyed by their text at 15 significant digits, so "5", "5.0" and "05" in a file all
// become the key "5" and count as the same group.
QString ageKey(double age)
{
    return sheetText(age);
}

} // namespace

namespace {

// The records of the request's file and its kind; the fault when the file is of no listed kind or cannot be read.
std::optional<ui::Notice> readRequest(const ImportRequest &request, std::optional<fmt::Kind> &kind, Source &s)
{
    // kind is filled in for the caller too, which may dereference it once no fault has come back.
    kind = formats::kindOfPath(request.path);
    if (!kind)
        return ui::Notice(formats::kindRefusal(request.path, formats::Use::Read));
    return readSource(request, *kind, s);
}

} // namespace

// Works in two stages: every check is made first, on the records alone, and the sheet's rows are
// changed only after the last one has passed. Each early return therefore hands back the rows as
// they were in current.
AgeImport importAgeRows(const ImportRequest &request, const StudyContext &ctx, const std::vector<AgeRow> &current)
{
    AgeImport out;
    out.rows = current;
    std::optional<fmt::Kind> kind;
    Source s;
    if ((out.fault = readRequest(request, kind, s)))
        return out;
    // Fields are taken by position here, for tables as well as text, so the field names play no
    // part. Each record of the file must be long enough, those of other BPUs included; this makes
    // the indexes 2 to 4 used below valid.
    for (int i = 0; i < int(s.records.size()); ++i)
        if (s.records[size_t(i)].size() < 5) {
            out.fault = ui::Notice(s.where[i]
                                   + QStringLiteral(" has %1 field(s); each needs the BPU id, the year, the beginning "
                                                    "age (BAI), the male and the female value.")
                                         .arg(s.records[size_t(i)].size()));
            return out;
        }
    std::vector<int> mine;
    // The order matters: leftRows runs only if selectRecords found no fault, so a wrong BPU or
    // year is reported ahead of any rows left below the range.
    if ((out.fault = selectRecords(request, *kind, s, 0, 1, true, mine))
        || (out.fault = leftRows(request, s, 0, out.note)))
        return out;

    // Exactly the study's groups, each once, matched by beginning age.
    const std::vector<AgeRow> layout = ageRowsLayout(ctx, false);
    std::map<QString, int> byAge; // record by age
    QStringList unknown, twice;
    for (int i : mine) {
        const QString bai = s.records[size_t(i)][2];
        const auto age = importNumber(bai);
        if (!age) {
            out.fault = vornNotice(s.where[i] + QStringLiteral(": the beginning age \"") + bai
                                       + QStringLiteral("\" is not a number."),
                                   ui::Severity::Information);
            return out;
        }
        const QString key = ageKey(*age);
        if (byAge.count(key))
            twice << key;
        byAge[key] = i;
        // A layout row whose beginning age is no number gives an empty optional, which equals no
        // age from the file.
        if (std::none_of(layout.begin(), layout.end(), [&](const AgeRow &row) { return sheetNumber(row.bai) == age; }))
            unknown << key;
    }
    const QString again = QStringLiteral("\rReorganise data in import location and try again");
    // The count is compared before the ages. Equal counts, no unknown age and no age given twice
    // together mean that each group is covered once, which the code below relies on.
    if (int(mine.size()) != int(layout.size())) {
        out.fault = vornNotice(QStringLiteral("Import location has data in %1 age groups than expected according to "
                                              "your PND age group definition (%2 rows for %3 groups). ")
                                       .arg(int(mine.size()) > int(layout.size()) ? QStringLiteral("more")
                                                                                  : QStringLiteral("fewer"))
                                       .arg(mine.size())
                                       .arg(layout.size())
                                   + again,
                               ui::Severity::Information);
        return out;
    }
    // With groups beginning at 0, 1 and 5, a file with 0, 1 and 1 passes the count but has 1 in
    // twice; one with 0, 1 and 7 has 7 in unknown. Both lists are reported in one message.
    if (!unknown.isEmpty() || !twice.isEmpty()) {
        QStringList study;
        for (const AgeRow &row : layout)
            study << row.bai;
        out.fault = vornNotice(
            QStringLiteral("Some age groups do not correspond to the data in the import location. ") + again
                + QStringLiteral("\rThe study's groups begin at ") + study.join(QStringLiteral(", "))
                + (unknown.isEmpty() ? QString()
                                     : QStringLiteral("; the file has ") + unknown.join(QStringLiteral(", ")))
                + (twice.isEmpty() ? QString() : QStringLiteral("; given twice: ") + twice.join(QStringLiteral(", "))),
            ui::Severity::Information);
        return out;
    }
    // Both values of every record are tested before any row is written, so a bad value in the last
    // record cannot leave the sheet half imported. The map is ordered by text, so age "15" is
    // tested before age "5".
    for (const auto &[key, i] : byAge) {
        const QStringList &f = s.records[size_t(i)];
        for (int c : {3, 4})
            if (!importNumber(f[c])) {
                out.fault = vornNotice(s.where[i] + QStringLiteral(", age ") + key
                                           + (c == 3 ? QStringLiteral(": the male value \"")
                                                     : QStringLiteral(": the female value \""))
                                           + f[c] + QStringLiteral("\" is not a number."),
                                       ui::Severity::Information);
                return out;
            }
    }
    // Walks the sheet's own rows, which may include some with no numeric beginning age; those, and
    // ages without a record, keep their values.
    for (AgeRow &row : out.rows) {
        const auto age = sheetNumber(row.bai);
        if (!age)
            continue;
        const auto it = byAge.find(ageKey(*age));
        if (it == byAge.end())
            continue;
        const QStringList &f = s.records[size_t(it->second)];
        // The optionals can be dereferenced without a test because the loop over byAge has already
        // read fields 3 and 4 of each record as numbers.
        row.male = exactSheetText(*importNumber(f[3]));
        row.female = exactSheetText(*importNumber(f[4]));
    }
    return out;
}

// First settles which field holds what, by position for text and by name for tables, then picks
// the BPU's records of the year and goes through the sheet's causes, copying each one's record
// into its row of cells. current.cells needs a row for each cause, with a cell for each label.
CodImport importCauseOfDeath(const ImportRequest &request, const CodSheet &current)
{
    CodImport out;
    out.cells = current.cells;
    std::optional<fmt::Kind> kind;
    Source s;
    if ((out.fault = readRequest(request, kind, s)))
        return out;
    const int n = int(current.labels.size());
    // Where each value is: text by position, tables by field name.
    int bpuField = 0, causeField = 1, yearField = 2;
    std::vector<int> valueField(static_cast<size_t>(n), -1);
    if (*kind == fmt::Kind::Text) {
        // The values follow the three leading fields in label order. With 4 labels a line needs 7
        // fields, and the last label is read from index 6.
        for (int k = 0; k < n; ++k)
            valueField[size_t(k)] = 3 + k;
        for (int i = 0; i < int(s.records.size()); ++i)
            if (s.records[size_t(i)].size() != n + 3) {
                out.fault = ui::Notice(QStringLiteral("Import File not in expected format\r") + s.where[i]
                                           + QStringLiteral(" has %1 fields; each line needs %2: the BPU id, the "
                                                            "cause code, the year and one value for each of the "
                                                            "age-sex groups ")
                                                 .arg(s.records[size_t(i)].size())
                                                 .arg(n + 3)
                                           + current.labels.join(QStringLiteral(", ")) + QStringLiteral("."),
                                       ui::Severity::Critical, QStringLiteral("Quiting"));
                return out;
            }
    } else {
        // Finds a field by name in any letter case, also with "_" for "-": a label 0-4 matches a
        // field 0_4. The first match counts; -1 means there is none.
        auto field = [&](const QString &name) {
            QString alt = name;
            alt.replace(QLatin1Char('-'), QLatin1Char('_'));
            for (int i = 0; i < s.names.size(); ++i)
                if (s.names[i].compare(name, Qt::CaseInsensitive) == 0
                    || s.names[i].compare(alt, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        QStringList missing;
        bpuField = field(QStringLiteral("BPUID"));
        yearField = field(QStringLiteral("Year"));
        causeField = field(QStringLiteral("COBCd"));
        if (bpuField < 0)
            missing << QStringLiteral("BPUID");
        if (yearField < 0)
            missing << QStringLiteral("Year");
        if (causeField < 0)
            missing << QStringLiteral("COBCd");
        for (int k = 0; k < n; ++k)
            if ((valueField[size_t(k)] = field(current.labels[k])) < 0)
                missing << current.labels[k];
        // All absent fields are gathered before refusing, so one message names them all. Past this
        // point no index in valueField is -1.
        if (!missing.isEmpty()) {
            out.fault = ui::Notice(QStringLiteral("The YLL ASG values are changed: the import table has no field for ")
                                   + missing.join(QStringLiteral(", "))
                                   + QStringLiteral(". It needs BPUID, Year, COBCd and one field for each of the "
                                                    "study's age-sex groups. Nothing was imported."));
            return out;
        }
    }
    std::vector<int> mine;
    // Not strict, unlike the age sheets: rows of other BPUs and years are passed over even in a
    // table named after the BPU.
    if ((out.fault = selectRecords(request, *kind, s, bpuField, yearField, false, mine))
        || (out.fault = leftRows(request, s, bpuField, out.note)))
        return out;
    for (int c = 0; c < current.causes.size(); ++c) {
        // Takes the first record of the cause in file order. A cause with no record is skipped and
        // keeps its cells.
        const auto hit = std::find_if(mine.begin(), mine.end(), [&](int i) {
            return sameId(s.records[size_t(i)].value(causeField), current.causes[c]);
        });
        if (hit == mine.end())
            continue;
        const QStringList &f = s.records[size_t(*hit)];
        // Works on a copy that starts with the sheet's present values, so an empty field in the
        // record leaves its cell as it was.
        QStringList row = out.cells[size_t(c)];
        for (int k = 0; k < n; ++k) {
            const QString v = f.value(valueField[size_t(k)]).trimmed();
            if (v.isEmpty())
                continue;
            const auto x = importNumber(v);
            if (!x) {
                // Causes handled earlier in the loop have already been written to out.cells, so
                // the sheet's cells are put back whole and the count is cleared to match.
                out.cells = current.cells;
                out.fault = ui::Notice(s.where[*hit] + QStringLiteral(", cause ") + current.causes[c]
                                           + QStringLiteral(", ") + current.labels[k] + QStringLiteral(": \"") + v
                                           + QStringLiteral("\" is not a number."),
                                       ui::Severity::Critical);
                out.causes = 0;
                return out;
            }
            row[k] = exactSheetText(*x);
        }
        out.cells[size_t(c)] = row;
        // Counts causes that have a record, even one whose values are all empty and change no
        // cell.
        ++out.causes;
    }
    // The file had rows for the BPU and the year, or selectRecords would have refused it, but none
    // of them names a cause of this sheet. The cells are still those of current.
    if (out.causes == 0)
        out.fault = ui::Notice(QStringLiteral("The file has no row for the study's causes ")
                                   + current.causes.join(QStringLiteral(", ")) + QStringLiteral(" for ") + request.bpuId
                                   + QStringLiteral(" in ") + QString::number(request.year)
                                   + QStringLiteral(": nothing was imported."),
                               ui::Severity::Exclamation);
    return out;
}

} // namespace vorn
