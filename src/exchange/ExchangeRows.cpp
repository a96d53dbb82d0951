// ExchangeRows: file kinds, text lines, row checks and the one insert every import uses.
#include "exchange/ExchangeRows.h"
#include "util/DelimitedText.h"
#include "platform/db/BooleanValue.h"
#include "platform/db/EngineError.h"
#include "platform/db/Identifier.h"
#include "platform/formats/TextCodec.h"
#include "platform/value/Runtime.h"
#include "platform/files/SafeSave.h"
#include "util/ExportArr.h"
#include "studydb/StudySchema.h"
#include <QFileInfo>
#include <algorithm>
#include "platform/value/VbError.h"
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <functional>

namespace vorn::exchange {

namespace fmt = vorn::formats;

// Gives no kind when the path is not one that can be read. The same path may be judged otherwise
// for writing, which exportRefusal asks separately.
std::optional<fmt::Kind> fileKindOf(const QString &file)
{
    return fmt::kindOfPath(file, fmt::Use::Read);
}

// A file of no known kind compares unequal to both, so it counts as no worksheet and needs no test
// beforehand.
bool isWorksheet(std::optional<fmt::Kind> kind)
{
    return kind == fmt::Kind::Wk1 || kind == fmt::Kind::Xls;
}

ui::Question question(const QString &text, ui::Choices choices, int defaultChoice, ui::Severity severity,
                      const QString &title)
{
    ui::Question q;
    q.text = text;
    q.choices = choices;
    q.defaultChoice = defaultChoice;
    q.severity = severity;
    q.title = title;
    return q;
}

ui::Question replaceQuestion(const QString &text, ui::Severity severity, const QString &title)
{
    return question(text, ui::Choices::YesNo, 1, severity, title);
}

// Belongs to a file for which fileKindOf gives nothing: both ask with Use::Read, so the text fits
// the reason for the refusal.
QString unreadableKindText(const QString &file)
{
    return fmt::kindRefusal(file, fmt::Use::Read);
}

// The kind is settled first, so a path of no writable kind gets the kind's message and is never
// tried for writing.
QString exportRefusal(const QString &file)
{
    if (!fmt::kindOfPath(file, fmt::Use::Write))
        return fmt::kindRefusal(file, fmt::Use::Write);
    return vb::writeRefusal(file.trimmed());
}

// Reads and decodes the whole file at once. A file that cannot be opened throws instead of giving
// an empty list, so a caller can tell it from an empty file.
QStringList readTextLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw vb::VbError(
            vb::err::FileNotFound,
            QStringLiteral("'%1' cannot be read: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    return fmt::textLines(fmt::decodeExchangeText(f.readAll(), path));
}

// Undoes what a spreadsheet does to a line that fills one cell: the padding separators and then
// the quotes go. For example "[Causes]";;; with its quotes becomes [Causes], and a line of
// separators alone becomes empty.
QString bareLine(const QString &line)
{
    QString s = line;
    // The separators must go first: the test for a closing quote looks at the last character of
    // the line.
    while (s.endsWith(QLatin1Char(';')))
        s.chop(1);
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'))) {
        // With the doubled quotes taken out, a quote left over means the outer two belong to
        // different cells, as in "a";"b", and the line stays as it is. The replace changes inner
        // itself, so the result is cut from s again.
        QString inner = s.mid(1, s.size() - 2);
        // One quoted cell: any quote inside it is doubled.
        if (!inner.replace(QStringLiteral("\"\""), QString()).contains(QLatin1Char('"')))
            s = s.mid(1, s.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return s;
}

// Bounds are inclusive and need not begin at 0: 0 to 4 and 1 to 5 both give 5 rows. Anything but a
// two-dimensional array counts as no rows.
int rowCount(const vb::Variant &rows)
{
    if (!rows.isArray() || rows.array().rank() != 2)
        return 0;
    return rows.array().ubound(1) - rows.array().lbound(1) + 1;
}

int columnCount(const vb::Variant &rows)
{
    if (!rows.isArray() || rows.array().rank() != 2)
        return 0;
    return rows.array().ubound(2) - rows.array().lbound(2) + 1;
}

namespace {

// Values without a text of their own become an empty key part and never reach CStr.
QString keyText(const vb::Variant &v)
{
    if (v.isEmpty() || v.isNull() || v.isArray() || v.isError())
        return {};
    return vb::CStr(v).trimmed();
}

// A row's key as the user reads it: its key fields' texts joined by "/".
QString shownKey(const vb::VArray &rows, int r, const std::vector<int> &keyColumns)
{
    // Key columns count from 0 whatever the array's lower bound: with bounds from 1, column 0 is
    // cell 1. A column beyond the row gives an empty part, so the other parts keep their places
    // between the slashes.
    QStringList parts;
    for (int c : keyColumns)
        parts << (rows.lbound(2) + c <= rows.ubound(2) ? keyText(rows(r, rows.lbound(2) + c)) : QString());
    return parts.join(QLatin1Char('/'));
}

} // namespace

// Lists each repeated key once, in the spelling of its second appearance, compared without case:
// the rows A1, a1, A1 give just "a1". Without key columns there is nothing to repeat and the list
// is empty.
QStringList duplicateKeys(const vb::VArray &rows, const std::vector<int> &keyColumns)
{
    QStringList out;
    if (keyColumns.empty() || rows.rank() != 2)
        return out;
    // seen finds a repeat; reported keeps a key that comes three times or more from being listed
    // again.
    QSet<QString> seen, reported;
    for (int r = rows.lbound(1); r <= rows.ubound(1); ++r) {
        const QString shown = shownKey(rows, r, keyColumns);
        const QString key = shown.toCaseFolded();
        if (seen.contains(key)) {
            if (!reported.contains(key))
                out << shown;
            reported.insert(key);
        }
        seen.insert(key);
    }
    return out;
}

// A line that yields no row gives one empty field, not an empty list, so a caller may look at the
// first or last field.
QStringList splitTextLine(const QString &line)
{
    const std::vector<QStringList> rows = util::splitDelimited(line, QStringLiteral("\r\n"), QStringLiteral(";"),
                                                               false);
    return rows.empty() ? QStringList{QString()} : rows.front();
}

namespace {

// Where the text after the n-th separator outside double quotes begins; -1 when the line has fewer.
int afterSeparator(const QString &line, int n)
{
    // A doubled quote inside a cell flips the state twice and so leaves it unchanged. In a;"b;c";d
    // with n = 2, the separator at 1 counts, the one at 4 is quoted, and the one at 7 brings n to
    // 0, giving 8, where d begins.
    bool quoted = false;
    for (int i = 0; i < int(line.size()); ++i) {
        if (line[i] == QLatin1Char('"'))
            quoted = !quoted;
        else if (line[i] == QLatin1Char(';') && !quoted && --n == 0)
            return i + 1;
    }
    return -1;
}

} // namespace

// Only notices of Plain severity count as a refusal; a list that is empty or holds just other
// severities gives false.
bool readerRefused(const std::vector<ui::Notice> &notices)
{
    return std::any_of(notices.begin(), notices.end(),
                       [](const ui::Notice &n) { return n.severity == ui::Severity::Plain; });
}

// A single ";" anywhere in the line is enough to accept it. Otherwise the line is refused only
// when it shows another separator, and lineNo goes into the message just as the caller counts it.
void refuseOtherSeparator(const QString &file, int lineNo, const QString &line)
{
    if (line.contains(QLatin1Char(';')))
        return;
    // The order decides when several are present: a line with both a tab and a comma is reported
    // as separated by tabs.
    const QString found = line.contains(QLatin1Char('\t'))  ? QStringLiteral("tabs")
                          : line.contains(QLatin1Char(',')) ? QStringLiteral("commas (\",\")")
                          : line.contains(QLatin1Char('|')) ? QStringLiteral("\"|\"")
                                                            : QString();
    // A line without any of these may simply have one field, so it passes and is left to the
    // caller's other checks.
    if (found.isEmpty())
        return;
    throw vb::VbError(62, QStringLiteral("the fields of '%1' are separated by %2 (line %3), and VORN reads text whose "
                                         "fields are separated by \";\". Save it as text separated by \";\" (in a "
                                         "spreadsheet: CSV with the field separator \";\") and import it again.")
                              .arg(QDir::toNativeSeparators(file), found)
                              .arg(lineNo));
}

// Fits a line to count fields, the last one taking whatever is left over, separators included.
// With count = 3, A;B;c;d;; splits into six fields, loses the two empty ones at the end and, still
// one too many, becomes A, B and "c;d". A count of 0 or less sets no limit, and a line with too
// few fields is returned short.
QStringList splitTextLine(const QString &line, int count)
{
    QStringList fields = splitTextLine(line);
    // Only empty fields beyond count are dropped; empty ones within it stay, since their places
    // have meaning.
    while (count > 0 && int(fields.size()) > count && fields.last().isEmpty())
        fields.removeLast();
    if (count <= 0 || int(fields.size()) <= count)
        return fields;
    // The rest is cut from the line itself, because the split fields no longer hold their
    // separators. One field needs its own case: afterSeparator with n = 0 never counts down to 0
    // and would give -1.
    QString rest = count == 1 ? line.trimmed() : line.mid(afterSeparator(line, count - 1)).trimmed();
    // Trimming after each separator removed also clears padding with blanks between: "c ; ;"
    // becomes "c ;" and then "c".
    while (rest.endsWith(QLatin1Char(';')))
        rest = rest.chopped(1).trimmed();
    fields = fields.mid(0, count - 1);
    fields << rest;
    return fields;
}

// Stops at the first row whose key came before and gives both rows, counted from 0: the keys A, B,
// a give row 2, first 0 and key "a". Blank keys are compared like others, so two rows without a
// key are a repeat too.
RepeatedKey firstRepeatedKey(const vb::VArray &rows, const std::vector<int> &keyColumns)
{
    RepeatedKey out;
    if (keyColumns.empty() || rows.rank() != 2)
        return out;
    QHash<QString, int> seen;
    for (int r = rows.lbound(1); r <= rows.ubound(1); ++r) {
        const QString shown = shownKey(rows, r, keyColumns);
        const QString key = shown.toCaseFolded();
        const int at = r - rows.lbound(1);
        if (const auto it = seen.constFind(key); it != seen.constEnd()) {
            out.row = at;
            out.first = it.value();
            out.key = shown;
            return out;
        }
        seen.insert(key, at);
    }
    return out;
}

// An empty text means that no key is repeated, which is also the answer for a table without a
// primary key. The key's field positions are used as column numbers, so the rows must be laid out
// from the table's first field on.
QString repeatedKeyRefusal(const QString &file, const db::TableDef &table, const vb::VArray &rows,
                           const std::vector<int> &lines)
{
    const std::vector<int> keys = keyPositions(table);
    const RepeatedKey k = firstRepeatedKey(rows, keys);
    if (!k.found())
        return {};
    QStringList fields;
    for (int c : keys)
        fields << table.fields[size_t(c)].name;
    const bool text = !lines.empty();
    // lines holds the file line of each row, needed because rows and lines drift apart once lines
    // are skipped. A row beyond the list falls back to its own number, counted from 1.
    auto place = [&](int row) {
        return text ? QStringLiteral("line %1").arg(row < int(lines.size()) ? lines[size_t(row)] : row + 1)
                    : QStringLiteral("record %1").arg(row + 1);
    };
    return QStringLiteral("'%1', %2: the key %3 \"%4\" of the table %5 is given again (first at %6).")
        .arg(QFileInfo(file).fileName(), place(k.row), fields.join(QLatin1Char('/')), k.key, table.name,
             place(k.first));
}

// Positions count from 0 and follow the order of the primary key's fields, not of the table's, so
// a joined key reads in the key's order. Empty when the table has no primary key.
std::vector<int> keyPositions(const db::TableDef &def)
{
    std::vector<int> out;
    if (const db::IndexDef *pk = def.primaryKey())
        for (const QString &f : pk->fields)
            for (size_t i = 0; i < def.fields.size(); ++i)
                if (def.fields[i].name.compare(f, Qt::CaseInsensitive) == 0)
                    out.push_back(int(i));
    return out;
}

// The one form in which codes are compared: " A01 " and "a01" both become "a01". Sets built here
// and the codes looked up in them must both pass through it, or matches are missed. A missing code
// becomes the empty key.
QString codeKey(const vb::Variant &code)
{
    if (code.isEmpty() || code.isNull() || code.isArray() || code.isError())
        return {};
    return vb::CStr(code).trimmed().toCaseFolded();
}

// column counts from 0 whatever the array's lower bound. A column the rows do not have gives an
// empty set, not an error.
CodeSet codesOf(const vb::VArray &rows, int column)
{
    CodeSet out;
    if (rows.rank() != 2 || rows.lbound(2) + column > rows.ubound(2))
        return out;
    for (int r = rows.lbound(1); r <= rows.ubound(1); ++r)
        out.insert(codeKey(rows(r, rows.lbound(2) + column)));
    return out;
}

// DISTINCT only shortens the reading; codes that differ just in case or outer blanks still fall
// together in the set.
CodeSet storedCodes(db::Database &db, const QString &table, const QString &field)
{
    CodeSet out;
    for (db::Recordset rs = db.openRecordset(
             QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(db::quoteName(field), db::quoteTableName(table)));
         !rs.eof(); rs.moveNext())
        out.insert(codeKey(rs.value(0)));
    return out;
}

namespace {

// What a table's rows name: a cause; a cause and one of its sequelae; a cause or sequela that is weighed.
enum class Names { Cause, CauseAndSequela, CauseOrSequela };

// forEachLost reads the result by position: cause, sequela, row count. A table without sequelae
// selects NULL in second place so that the count stays third.
struct InputTable {
    const char *table;
    const char *sql; // the codes named and the rows naming them
    Names names;
};

constexpr InputTable kInputTables[] = {
    {"DatCSM", "SELECT COBCd, NULL, COUNT(*) FROM DatCSM GROUP BY COBCd", Names::Cause},
    {"DatADW", "SELECT COBCd, NULL, COUNT(*) FROM DatADW GROUP BY COBCd", Names::Cause},
    {"DatADWSqla", "SELECT COBCd, SqlaCd, COUNT(*) FROM DatADWSqla GROUP BY COBCd, SqlaCd", Names::CauseAndSequela},
    {"DatDwt", "SELECT COBCd, NULL, COUNT(*) FROM DatDwt GROUP BY COBCd", Names::CauseOrSequela},
};

// Calls lost(cause, sequela, rows) for each code (pair) of an input table the dictionary would no longer hold.
template <typename Lost>
void forEachLost(db::Database &db, const InputTable &t, const CodeSet &causes, const CodeSet &sequelae, Lost lost)
{
    // A pair is lost when either of its codes is gone, a weighed code only when neither dictionary
    // has it. With causes {a1} and sequelae {s1}, a DatADWSqla row for A1 and S2 is lost, while a
    // DatDwt row for S1 stays.
    for (db::Recordset rs = db.openRecordset(QString::fromLatin1(t.sql)); !rs.eof(); rs.moveNext()) {
        const QString code = codeKey(rs.value(0));
        const bool gone = t.names == Names::CauseOrSequela
                              ? !causes.contains(code) && !sequelae.contains(code)
                              : !causes.contains(code)
                                    || (t.names == Names::CauseAndSequela && !sequelae.contains(codeKey(rs.value(1))));
        if (gone)
            lost(rs.value(0), rs.value(1), rs.value(2).toLong());
    }
}

} // namespace

// Gives a list such as "DatCSM (12 rows), DatDwt (1 row)", the numbers being stored rows and not
// codes. It is empty when no row would lose its code, so the text also serves as the test.
QString inputsLosingCodes(db::Database &db, const CodeSet &causes, const CodeSet &sequelae)
{
    QStringList parts;
    for (const InputTable &t : kInputTables) {
        long n = 0;
        forEachLost(db, t, causes, sequelae, [&](const vb::Variant &, const vb::Variant &, long rows) { n += rows; });
        if (n > 0)
            parts << QStringLiteral("%1 (%2 row%3)")
                         .arg(QLatin1String(t.table))
                         .arg(n)
                         .arg(QLatin1String(n == 1 ? "" : "s"));
    }
    return parts.join(QStringLiteral(", "));
}

// Deletes the very rows inputsLosingCodes counts when given the same sets, as both go through
// forEachLost. It opens no transaction of its own, so a failure midway leaves the earlier deletes
// to the caller.
long removeInputsLosingCodes(db::Database &db, const CodeSet &causes, const CodeSet &sequelae)
{
    long removed = 0;
    for (const InputTable &t : kInputTables) {
        // The codes are collected first and deleted after the reading has ended, so no table is
        // changed while its record set is open. They are kept as stored, not as folded keys, so
        // that the DELETE finds them.
        std::vector<std::pair<vb::Variant, vb::Variant>> gone;
        forEachLost(db, t, causes, sequelae, [&](const vb::Variant &cause, const vb::Variant &sequela, long rows) {
            gone.emplace_back(cause, sequela);
            removed += rows;
        });
        const QString table = QString::fromLatin1(t.table);
        for (const auto &[cause, sequela] : gone) {
            // IS matches a NULL code as well, which "=" would never do; the groups read above may
            // have NULL as their code.
            if (t.names == Names::CauseAndSequela)
                db.execute(QStringLiteral("DELETE FROM %1 WHERE COBCd IS ? AND SqlaCd IS ?").arg(table),
                           {cause, sequela});
            else
                db.execute(QStringLiteral("DELETE FROM %1 WHERE COBCd IS ?").arg(table), {cause});
        }
    }
    return removed;
}

QString rowPlace(const RowSource &source, int row)
{
    const QString name = QFileInfo(source.file).fileName();
    if (source.lines.empty())
        return QStringLiteral("'%1', record %2").arg(name).arg(row + 1);
    return QStringLiteral("'%1', line %2")
        .arg(name)
        .arg(row >= 0 && row < int(source.lines.size()) ? source.lines[size_t(row)] : row + 1);
}

namespace {

// The errors that one value of the row can cause. insertRows names a field only for these and lets
// others through unchanged.
bool isValueRefusal(int number)
{
    switch (number) {
    case db::err::FieldTooSmall:
    case db::err::ConversionError:
    case db::err::NumericOverflow:
    case db::err::RequiredIsNull:
    case db::err::NullInKey: return true;
    default: return false;
    }
}

// Dates count as numbers here; only text, memo and Boolean fields do not.
bool isNumberField(db::FieldType t)
{
    return t != db::FieldType::Text && t != db::FieldType::Memo && t != db::FieldType::Boolean;
}

// Whether the value is one the field refuses under that number, judged as the table's rules judge it.
bool refuses(const db::FieldDef &f, const vb::Variant &v, int number)
{
    const bool blank = v.isEmpty() || v.isNull();
    switch (number) {
    case db::err::FieldTooSmall:
        if (f.type != db::FieldType::Text || blank)
            return false;
        // Too long is the usual case, but an empty text is refused as well where the field does
        // not allow zero length; placedRefusal words the two apart.
        return v.toString().size() > f.size || (v.toString().isEmpty() && !f.allowZeroLength);
    case db::err::ConversionError:
        if (blank || f.type == db::FieldType::Text || f.type == db::FieldType::Memo)
            return false;
        if (v.isArray() || v.isError())
            return true;
        // Only text can fail here, and only when it does not read as a number.
        return v.isString() && !vb::IsNumeric(v);
    case db::err::RequiredIsNull:
    case db::err::NullInKey: return blank;
    case db::err::NumericOverflow: return isNumberField(f.type) && vb::IsNumeric(v);
    default: return false;
    }
}

// The field a refusal is about: the one its constraint names (SQLite's text, kept as the error's source, ends
// with "vorn_len_<field>" or "<table>.<field>"), else the first whose value the rule refuses; -1 when none.
int refusedField(const vb::VbError &e, const db::TableDef &def, int n, const std::function<vb::Variant(int)> &value)
{
    // The constraint's name is what follows the 7 characters of "failed:".
    const qsizetype at = e.source().indexOf(QLatin1String("failed:"));
    if (at >= 0) {
        const QString constraint = e.source().mid(at + 7).trimmed();
        // The longest matching name wins, since one field's name may end another's: with the
        // fields Cd and Sub_Cd, "vorn_len_Sub_Cd" ends with "_Cd" too, but means Sub_Cd.
        int best = -1;
        for (int i = 0; i < n; ++i) {
            const QString &name = def.fields[size_t(i)].name;
            if ((constraint.endsWith(QLatin1Char('_') + name, Qt::CaseInsensitive)
                 || constraint.endsWith(QLatin1Char('.') + name, Qt::CaseInsensitive))
                && (best < 0 || name.size() > def.fields[size_t(best)].name.size()))
                best = i;
        }
        if (best >= 0)
            return best;
    }
    for (int i = 0; i < n; ++i)
        if (refuses(def.fields[size_t(i)], value(i), e.number()))
            return i;
    return -1;
}

QString shownValue(const vb::Variant &v)
{
    if (v.isEmpty() || v.isNull())
        return {};
    if (v.isArray())
        return QStringLiteral("(an array)");
    QString t = v.isError() ? QStringLiteral("(an error value)") : vb::CStr(v);
    // Keeps the message readable: a longer text is cut to 57 characters and three dots, 60 in all.
    // The length a message reports is taken from the whole value instead.
    if (t.size() > 60)
        t = t.left(57) + QStringLiteral("...");
    return t;
}

QString kindOfValue(db::FieldType t)
{
    switch (t) {
    case db::FieldType::Boolean: return QStringLiteral("Yes or No (True, False, 1, -1 or 0)");
    case db::FieldType::Date: return QStringLiteral("a date");
    case db::FieldType::Byte:
    case db::FieldType::Integer:
    case db::FieldType::Long: return QStringLiteral("a whole number");
    default: return QStringLiteral("a number");
    }
}

// The refusal of a value, named by its place; the number stays the engine's.
vb::VbError placedRefusal(const vb::VbError &e, const RowSource &source, int row, const db::TableDef &def, int field,
                          const vb::Variant &value)
{
    QString where = rowPlace(source, row);
    QString what;
    // Without a field the place ends with the table, and the text is the engine's own description.
    if (field >= 0) {
        const db::FieldDef &f = def.fields[size_t(field)];
        where += QStringLiteral(", field %1 of the table %2").arg(f.name, def.name);
        const QString shown = shownValue(value);
        switch (e.number()) {
        case db::err::FieldTooSmall:
            // An empty display stands for a missing value or for an empty text; only the latter
            // gets this wording.
            what = shown.isEmpty() && !value.isEmpty() && !value.isNull()
                       ? QStringLiteral("the field cannot be empty.")
                       : QStringLiteral("the text \"%1\" has %2 characters; the field takes at most %3.")
                             .arg(shown)
                             .arg(value.toString().size())
                             .arg(f.size);
            break;
        case db::err::ConversionError:
            what = QStringLiteral("\"%1\" is not %2, which the field holds.").arg(shown, kindOfValue(f.type));
            break;
        case db::err::NumericOverflow:
            what = QStringLiteral("%1 is outside the range of numbers the field holds.").arg(shown);
            break;
        case db::err::RequiredIsNull:
        case db::err::NullInKey: what = QStringLiteral("the field cannot be left empty."); break;
        default: break;
        }
    } else {
        where += QStringLiteral(", table %1").arg(def.name);
    }
    if (what.isEmpty())
        what = e.description();
    // Number and source are carried over, so whoever catches this can still tell the kind of error
    // as if it came from the engine.
    return vb::VbError(e.number(), where + QStringLiteral(": ") + what, e.source());
}

} // namespace

namespace {

// Set as the error's source by the check below and looked for by failureText, which adds the
// description only to errors marked with it.
const QString kReferenceCheck = QStringLiteral("VORN reference check");

// The rows, before any is written, against every reference of the study schema whose child is the table: a code
// in a child field must be among the parent's codes as the database holds them now (an import writes parents
// before children). Error 3201 naming the first row that points at nothing.
void refuseRowsPointingAtNothing(db::Database &db, const db::TableDef &def, const vb::VArray &rows,
                                 const std::vector<vb::Variant> &prefix, const RowSource *source)
{
    if (rows.rank() != 2)
        return;
    const int cols = rows.ubound(2) - rows.lbound(2) + 1;
    for (const SchemaRelation &ref : studyReferences()) {
        // References of other tables are passed over, and so are those whose parent table this
        // database does not have, as there would be nothing to read the codes from.
        if (def.name.compare(QLatin1String(ref.childTable), Qt::CaseInsensitive) != 0
            || !db.tableExists(QLatin1String(ref.parentTable)))
            continue;
        // A field's place among a row's cells, or its value from the prefix (-1 - its place there).
        auto cellOf = [&](const char *field) {
            // With one prefix value, the table's field 0 gives -1 and field 2 gives cell 1. A name
            // the table lacks gives cols, which the range test below sorts out.
            for (size_t i = 0; i < def.fields.size(); ++i)
                if (def.fields[i].name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                    return int(i) - int(prefix.size());
            return cols;
        };
        const int col = cellOf(ref.childField);
        const int scopeCol = ref.scopeField ? cellOf(ref.scopeField) : 0;
        // Only a code in the row's own cells is checked. The scope may lie in the prefix, hence a
        // negative place is accepted for it and not for the code.
        if (col < 0 || col >= cols || scopeCol >= cols)
            continue;
        auto scopeOf = [&](int r) {
            if (!ref.scopeField)
                return vb::Variant();
            // Turns the negative place back into an index of the prefix: with one prefix value, -1
            // + 1 is 0.
            return scopeCol < 0 ? prefix[size_t(scopeCol + int(prefix.size()))] : rows(r, rows.lbound(2) + scopeCol);
        };
        const QString scopeField = ref.scopeField ? QLatin1String(ref.scopeField) : QString();
        // With a scope field, a key is the scope, the character 0x1F and the code. The character
        // between keeps scope 1 with code 23 apart from scope 12 with code 3, and a code is found
        // only within its own scope.
        CodeSet parents;
        for (db::Recordset rs = db.openRecordset(
                 QStringLiteral("SELECT DISTINCT %1%2 FROM %3")
                     .arg(db::quoteName(QString::fromLatin1(ref.parentField)),
                          scopeField.isEmpty() ? QString() : QStringLiteral(", ") + db::quoteName(scopeField),
                          db::quoteTableName(QString::fromLatin1(ref.parentTable))));
             !rs.eof(); rs.moveNext())
            parents.insert((scopeField.isEmpty() ? QString() : codeKey(rs.value(1)) + QChar(0x1F))
                           + codeKey(rs.value(0)));
        for (int r = rows.lbound(1); r <= rows.ubound(1); ++r) {
            const vb::Variant &code = rows(r, rows.lbound(2) + col);
            const QString key = codeKey(code);
            // A blank code points at nothing and is no broken reference; whether the field may be
            // blank is left to the table's rules at the insert.
            if (key.isEmpty()
                || parents.contains((scopeField.isEmpty() ? QString() : codeKey(scopeOf(r)) + QChar(0x1F)) + key))
                continue;
            QStringList cells;
            for (int c = rows.lbound(2); c <= rows.ubound(2); ++c)
                cells << vb::CStr(rows(r, c)).trimmed();
            const QString place = source ? rowPlace(*source, r - rows.lbound(1))
                                         : QStringLiteral("record %1").arg(r - rows.lbound(1) + 1);
            const QString holder = scopeField.isEmpty() ? QStringLiteral("the dictionary")
                                                        : QStringLiteral("the study %1").arg(vb::CStr(scopeOf(r)));
            // failureText recognizes this number and puts its general sentence about linked
            // dictionaries before the description.
            throw vb::VbError(vb::err::RelatedRecordRequired,
                              QStringLiteral("%1: the %2 row %3 names the %4 \"%5\", which %6 does not hold.")
                                  .arg(place, def.name, cells.join(QLatin1Char(';')), QLatin1String(ref.parentNoun),
                                       vb::CStr(code).trimmed(), holder),
                              kReferenceCheck);
        }
    }
}

} // namespace

// Fills the table's fields in their order, the prefix first and then the row's cells. References
// are checked before the first insert, but a later refusal leaves the rows already written, as no
// transaction is opened here: the caller must roll back. With a source, a refused value is
// reported by its place in the file.
void insertRows(db::Database &db, const QString &table, const vb::VArray &rows, const std::vector<vb::Variant> &prefix,
                const RowSource *source)
{
    const db::TableDef def = db.tableDef(table);
    refuseRowsPointingAtNothing(db, def, rows, prefix, source);
    const int cols = rows.rank() == 2 ? rows.ubound(2) - rows.lbound(2) + 1 : 0;
    // The shorter side decides: one prefix value and 3 columns fill the first 4 fields of a table
    // of 6, and the other 2 are not named in the INSERT. Cells beyond the table's last field are
    // ignored.
    const int n = std::min(int(def.fields.size()), int(prefix.size()) + cols);
    QStringList names, marks;
    for (int i = 0; i < n; ++i) {
        names << db::quoteName(def.fields[size_t(i)].name);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(db::quoteName(def.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    for (int r = rows.lbound(1); rows.rank() == 2 && r <= rows.ubound(1); ++r) {
        db::Params p;
        for (int i = 0; i < n; ++i) {
            vb::Variant v = i < int(prefix.size()) ? prefix[size_t(i)]
                                                   : rows(r, rows.lbound(2) + i - int(prefix.size()));
            // A value that reads as a yes or no is stored as a true Boolean; one that does not
            // goes on unchanged, for the table's rules to judge.
            if (def.fields[size_t(i)].type == db::FieldType::Boolean)
                if (const std::optional<bool> b = db::booleanValue(v))
                    v = vb::Variant(*b);
            p.push_back(v);
        }
        try {
            db.execute(sql, p);
        } catch (const vb::VbError &e) {
            // Without a source there is no place to name, and other errors are not about one
            // value, so both go on as the engine raised them.
            if (!source || !isValueRefusal(e.number()))
                throw;
            auto value = [&](int i) { return p[size_t(i)]; };
            const int field = refusedField(e, def, n, value);
            throw placedRefusal(e, *source, r - rows.lbound(1), def, field, field >= 0 ? value(field) : vb::Variant());
        }
    }
}

// A new file is written directly; an existing one is replaced only after the new content is
// complete. Failure comes in two ways: false when ExportArr did not write, an exception when the
// replacing itself fails.
bool writeDbfFile(const vb::Variant &rows, const QString &file, const vb::Variant &fieldNames, ui::NoticeSink *notices)
{
    const QFileInfo fi(file);
    if (!fi.exists())
        return ExportArr(rows, fi.absolutePath(), fi.fileName(), true, notices, fieldNames);
    vb::SafeReplace replace(fi.absoluteFilePath());
    if (!replace.isReady())
        throw replace.failure();
    const QFileInfo scratch(replace.writePath());
    // Returning before the commit means the unfinished scratch file does not take the place of the
    // existing one.
    if (!ExportArr(rows, scratch.absolutePath(), scratch.fileName(), true, notices, fieldNames))
        return false;
    if (!replace.commit())
        throw replace.failure();
    return true;
}

// Accepts a bare file name only: no path separators, wildcards or control characters, no leading
// dot, no "..", and no blanks at either end, which show as a difference from the trimmed name.
// "a.b" passes, "a..b" does not.
bool isSafeFileName(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty() || n != name || n.contains(QLatin1String("..")) || n.startsWith(QLatin1Char('.')))
        return false;
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    for (QChar c : n)
        if (c.unicode() < 0x20 || refused.contains(c))
            return false;
    return true;
}

// A broken reference gets a general sentence. The row at fault is added only when the check in
// this file raised the error, because the engine's own description is not marked as coming from
// there.
QString failureText(const std::exception &e)
{
    const vb::VbError err = vb::asVbError(e);
    if (err.number() == vb::err::RelatedRecordRequired)
        return QStringLiteral("The Data  you are trying to import is a part of hirearchy of dictionaries. Some entries "
                              "do not have corresponding entries in linked dictionaries")
               + (err.source() == kReferenceCheck ? QStringLiteral("\r\n") + err.description() : QString());
    return vb::errorDescription(err);
}

// Must run before the causes are emptied, as it reads the selections from the table itself. Only
// causes with at least one selection are kept, so a code not in the result had none.
CauseSelections saveCauseSelections(db::Database &db)
{
    CauseSelections out;
    const db::TableDef def = db.tableDef(QStringLiteral("_DctBDM"));
    // Selections are the Boolean fields from the fifth on; a Boolean among the first four belongs
    // to the dictionary and is not carried over.
    for (size_t i = 4; i < def.fields.size(); ++i)
        if (def.fields[i].type == db::FieldType::Boolean)
            out.columns << def.fields[i].name;
    if (out.columns.isEmpty())
        return out;
    for (db::Recordset rs = db.openRecordset(QStringLiteral("_DctBDM")); !rs.eof(); rs.moveNext()) {
        std::vector<bool> chosen;
        bool any = false;
        for (const QString &c : out.columns) {
            const vb::Variant v = rs.value(c);
            // A NULL counts as not chosen, and restoreCauseSelections writes it back as False.
            const bool on = !v.isNull() && !v.isEmpty() && v.toBool();
            chosen.push_back(on);
            any = any || on;
        }
        if (any) {
            out.codes.push_back(vb::CStr(rs.value(0)));
            out.chosen.push_back(chosen);
        }
    }
    return out;
}

// Must run after the new causes are inserted, since it only updates rows. The result counts the
// saved codes found again; the difference from saved.codes is the number of causes whose selection
// is gone.
int restoreCauseSelections(db::Database &db, const CauseSelections &saved)
{
    int kept = 0;
    for (size_t i = 0; i < saved.codes.size(); ++i) {
        QStringList sets;
        db::Params p;
        for (int c = 0; c < int(saved.columns.size()); ++c) {
            sets << db::quoteName(saved.columns[c]) + QStringLiteral(" = ?");
            p.push_back(vb::Variant(bool(saved.chosen[i][size_t(c)])));
        }
        // The code goes last because its question mark, in the WHERE, follows those of the
        // columns.
        p.push_back(vb::Variant(saved.codes[i]));
        db.execute(QStringLiteral("UPDATE \"_DctBDM\" SET %1 WHERE CobCd = ?").arg(sets.join(QStringLiteral(", "))), p);
        // No row changed means that the new dictionary does not have this code; it is skipped
        // without an error.
        if (db.recordsAffected() > 0)
            ++kept;
    }
    return kept;
}

} // namespace vorn::exchange
