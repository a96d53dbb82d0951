// ExchangeRows: what the imports and exports of dictionaries, population units and study data share: the file
// kind told by its ending, text lines of an exchange file, checks of rows read, and rows added to a table of the
// study database inside the caller's transaction.
#pragma once
#include "platform/db/Database.h"
#include "platform/formats/FileKinds.h"
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include <QString>
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace vorn::exchange {

// What an exchange routine did and what it has to tell, in the order the user reads it; the window that ran it
// shows the notices.
struct Outcome {
    bool ok = false;
    std::vector<ui::Notice> notices;
};

// A question; by default Yes and No, Yes the default, no icon, the application's title.
ui::Question question(const QString &text, ui::Choices choices = ui::Choices::YesNo, int defaultChoice = 0,
                      ui::Severity severity = ui::Severity::Plain, const QString &title = {});
// A question with Yes and No, No the default (Enter), as the imports and exports ask before they replace.
ui::Question replaceQuestion(const QString &text, ui::Severity severity = ui::Severity::Question,
                             const QString &title = QStringLiteral("VORN"));

// The kind of exchange file a name's ending names for reading (formats::kindOfPath); none for other endings.
std::optional<formats::Kind> fileKindOf(const QString &file);
// True for the kinds whose tables are named ranges of a sheet (Lotus and Excel).
bool isWorksheet(std::optional<formats::Kind> kind);
// What an import says of a file whose name no kind reads (formats::kindRefusal).
QString unreadableKindText(const QString &file);
// Why an export cannot write file, naming it: a kind VORN does not write (an Access ".accdb" file is only
// read), or vb::writeRefusal's reason (the open study, a database another program holds). Empty when it can.
// Asked once before anything is written, so a refusal is not said again for every table.
QString exportRefusal(const QString &file);

// The lines of a text file (decoded by formats::decodeExchangeText: UTF-16, UTF-8 or CP1252; CR LF, CR or LF end
// a line). Error 53 when it cannot be read, 3274 when it is in no encoding that is read.
QStringList readTextLines(const QString &path);

// The fields of one ";"-separated line as spreadsheets write them: a field in double quotes may hold ";" and
// doubled quotes (one quote each); blanks around a field are dropped.
QStringList splitTextLine(const QString &line);
// The fields of a line of a table of `count` fields, on every text road: the last field takes the rest of the
// line, ";" and all (a description may hold ";"; an older build wrote it unquoted), separators that end the line
// opening no field. A line of fewer fields comes back as splitTextLine gives it.
QStringList splitTextLine(const QString &line, int count);

// Whether a reader's notices (ImportToArr's) hold its refusal of the file, an error that says why no rows came:
// what the import would add ("no rows could be read") is then left out. A missing range is no such refusal.
bool readerRefused(const std::vector<ui::Notice> &notices);

// A line of too few fields whose fields are separated by something else than ";" (a tab, a comma): error 62 naming
// the file, the line, the separator found and the one expected. Nothing for a line of another fault.
void refuseOtherSeparator(const QString &file, int lineNo, const QString &line);

// A line as a spreadsheet saves a cell that stands alone on its row (a title, a section header): without the
// separators after it and the double quotes around it ("\"[_DctBDM]\";;;" and "[_DctBPU];;;" give "[_DctBDM]"
// and "[_DctBPU]"). Blanks stay, so that a header with a blank beside it is not taken for one.
QString bareLine(const QString &line);

// Rows and columns of a two-dimensional array (0 for anything else).
int rowCount(const vb::Variant &rows);
int columnCount(const vb::Variant &rows);

// The keys that appear more than once among the rows, compared trimmed and without case as the database does;
// keyColumns are positions in a row. Each key once, its parts joined by "/", in order of first repetition.
QStringList duplicateKeys(const vb::VArray &rows, const std::vector<int> &keyColumns);

// The first row whose key an earlier row already gave (compared as duplicateKeys compares): both positions
// among the rows, from 0, and the key as the later row gives it.
struct RepeatedKey {
    int row = -1;
    int first = -1;
    QString key;
    bool found() const { return row >= 0; }
};
RepeatedKey firstRepeatedKey(const vb::VArray &rows, const std::vector<int> &keyColumns);

// Every import refuses a source that gives a key twice, whatever its kind, before anything is written: the
// refusal names the file, the line (text files; lines[i] is row i's line, from 1) or record (from 1) and the
// key's fields. Empty when every key of the table is given once.
QString repeatedKeyRefusal(const QString &file, const db::TableDef &table, const vb::VArray &rows,
                           const std::vector<int> &lines = {});

// Positions in the target table's field list of its primary key (empty when it has none).
std::vector<int> keyPositions(const db::TableDef &def);

// Where rows came from: the file and, for a text file, the line of each row (lines[i] is row i's line, from 1;
// without lines a row is named by its record, from 1).
struct RowSource {
    QString file;
    std::vector<int> lines;
};

// "'name.txt', line 7" or "'name.dbf', record 3" for row (from 0) of the source.
QString rowPlace(const RowSource &source, int row);

// Codes as the database compares them (trimmed, without case): the cells of one column of rows, or every value
// of a field of a table.
using CodeSet = QSet<QString>;
QString codeKey(const vb::Variant &code);
CodeSet codesOf(const vb::VArray &rows, int column);
CodeSet storedCodes(db::Database &db, const QString &table, const QString &field);

// The stored inputs of every study that would name a cause or sequela no longer in the dictionary once it holds
// just these codes, per table with its rows ("DatCSM (12 rows), DatDwt (1 row)"); empty when none would.
QString inputsLosingCodes(db::Database &db, const CodeSet &causes, const CodeSet &sequelae);
// Removes those rows (inside the caller's transaction, with the dictionary's change: all or nothing); the count.
long removeInputsLosingCodes(db::Database &db, const CodeSet &causes, const CodeSet &sequelae);

// Adds every row to the table: the prefix values, then the row's cells, matched to the table's fields in order
// (a table with more fields leaves the rest at their defaults). A cell
// that reads "Yes" or "No" (trimmed, any case) is stored as True or False when its field is a Boolean. Before any
// row is written, every row must point at something: a code in a field the study schema's references name
// (studyReferences: causes to clusters, the map to sequelae and causes, ...) must be among the parent table's
// codes as stored now, else error 3201 naming the row (its line or record), the table, the code and its kind;
// failureText says it after the hierarchy sentence. Errors
// are the database's (3022 a repeated key, 3201 a missing parent, 3163 a value too wide ...), thrown. With a
// source, a value the table does not take (3163 too long or empty, 3421 not of the field's type, 3349 out of its
// range, 3314 / 3058 missing) is refused under the same number with a text naming the file, the line or record,
// the field and the value.
void insertRows(db::Database &db, const QString &table, const vb::VArray &rows,
                const std::vector<vb::Variant> &prefix = {}, const RowSource *source = nullptr);

// Writes the rows as the dBase file `file` (created from the rows and the column names). A file that is there
// already is replaced: the new one is written beside it and swapped in, so a failure keeps the old one. The
// export engine sends its own failures to notices; false then.
bool writeDbfFile(const vb::Variant &rows, const QString &file, const vb::Variant &fieldNames, ui::NoticeSink *notices);

// A name read from data that is to become a file or table name: not empty, no path separator, no "..", no
// character that a file name on any system refuses.
bool isSafeFileName(const QString &name);

// The text of a database error for a message: the hierarchy text for a missing parent, the description else.
QString failureText(const std::exception &e);

// The per-study cause selections of _DctBDM (its Boolean columns after the first four), kept across a
// replacement of the causes.
struct CauseSelections {
    QStringList columns;                   // study columns, as the table spells them
    std::vector<QString> codes;            // cause codes with at least one study choice
    std::vector<std::vector<bool>> chosen; // per code, per column
};
CauseSelections saveCauseSelections(db::Database &db);
// Puts the saved choices back on the codes that are in the table again; the number of such codes.
int restoreCauseSelections(db::Database &db, const CauseSelections &saved);

} // namespace vorn::exchange
