// DictionaryImport: every import reads and checks the whole source before it asks or writes, and writes in one
// transaction, so a bad file never leaves the dictionaries emptied or half filled.
#include "exchange/DictionaryImport.h"
#include "exchange/ExchangeRows.h"
#include "platform/db/Identifier.h"
#include "platform/db/Transaction.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "study/StudyRecords.h"
#include "util/ImportToArr.h"
#include <QFileInfo>

namespace vorn {

namespace fmt = vorn::formats;

namespace {

// Separates the parts of the message texts built here. The multi-line questions and notices are
// put together from pieces joined with it.
const QString kCrLf = QStringLiteral("\r\n");
// Added to a failure text only on paths that end before tx.commit(): the source was refused before
// a transaction opened, or the transaction was left uncommitted. A new path that adds it after a
// commit would make it untrue.
const QString kUnchanged = QStringLiteral("The dictionaries have not been changed.");

// The six tables, parents first.
const std::vector<const char *> kFillOrder = {"_DctBDMGrps", "_DctBDMSGrps", "_DctBDMClstr",
                                              "_DctBDM",     "_DctBDMSqla",  "_MapBDMSqla"};
// Children first, as the relations require.
const std::vector<const char *> kPurgeOrder = {"_DctBDM",     "_DctBDMClstr", "_DctBDMSGrps",
                                               "_DctBDMGrps", "_DctBDMSqla",  "_MapBDMSqla"};

QString l1(const char *s)
{
    return QString::fromLatin1(s);
}

// The warning every replacement of the dictionaries gives about the studies' inputs.
QString lostText(const QString &tables)
{
    return QStringLiteral("These stored inputs would name a cause or sequela no longer in the dictionary: %1.")
        .arg(tables);
}

// Each part becomes a line of its own, followed by the two fixed lines that point to the Zap menu.
// One part thus gives three lines, two parts give four.
QString overwrite(const QStringList &parts)
{
    return (parts
            + QStringList{QStringLiteral("You can delete the already existing data from all the Tables by the "
                                         "menu : "),
                          QStringLiteral(" File -> Zap -> Default Dictionaries and Maps ")})
        .join(kCrLf);
}

// The member holds a pointer to a field of VornSettings, so one function serves all six names. A
// setting that is empty or only spaces falls back to the target table's name: a blank GRPDCTTBLNM
// gives "_DctBDMGrps". The result is used as table name, range name or text section.
QString settingOrDefault(const VornSettings &s, const DictionaryMember &m)
{
    const QString v = (s.*m.setting).trimmed();
    return v.isEmpty() ? l1(m.target) : v;
}

// Empties the table but keeps its definition. The name is quoted into the statement because SQL
// parameters can stand for values, not for table names. It opens no transaction itself, so callers
// run it inside theirs.
void deleteAll(db::Database &db, const char *table)
{
    db.execute(QStringLiteral("DELETE FROM %1").arg(db::quoteTableName(l1(table))));
}

// The tables Yes empties, each with the rows it holds now (tables already empty are left out).
QString whatGoes(db::Database &db, const DictionaryMember &m)
{
    // Counts are taken when the question is built, giving for example "_DctBDM (1 row),
    // _DctBDMSqla (12 rows)". The list cannot come out empty in importDictionary: it asks only
    // when the target has rows, and each member's deletes list includes its own target.
    QStringList parts;
    for (const char *t : m.deletes) {
        db::Recordset rs = db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db::quoteTableName(l1(t))));
        const long n = rs.value(0).toLong();
        if (n > 0)
            parts << QStringLiteral("%1 (%2 row%3)").arg(l1(t)).arg(n).arg(QLatin1String(n == 1 ? "" : "s"));
    }
    return kCrLf + QStringLiteral("Yes empties these tables before the import: ") + parts.join(QStringLiteral(", "))
           + QLatin1Char('.');
}

// The rows to put into a table, checked against it: its field count (the causes take their first four columns:
// the study columns belong to this database's studies) and a key the rows give twice (named by its line in
// file when lines are given, by its record otherwise). Empty when they fit; the reason otherwise.
QString checkRows(db::Database &db, const QString &table, vb::Variant &rows, const QString &file,
                  const std::vector<int> &lines)
{
    // Rows is taken by reference because the causes may be narrowed here. Callers must therefore
    // check first and use the rows afterwards, or they would insert columns that belong to
    // studies.
    const db::TableDef def = db.tableDef(table);
    const int cols = exchange::columnCount(rows);
    const bool causes = table.compare(QLatin1String("_DctBDM"), Qt::CaseInsensitive) == 0;
    const int want = causes ? 4 : int(def.fields.size());
    // Causes may be wider than needed, the other tables must match exactly. With three fields, a
    // causes source is refused as too narrow; with six it passes and is cut to four below. A
    // two-field table given three columns is refused.
    if (causes ? cols < want : cols != want) {
        // A text's rows are as wide as its first data line.
        if (!lines.empty())
            return QStringLiteral("line %1 of '%2' has %3 field(s); the table %4 takes %5.")
                .arg(lines.front())
                .arg(QFileInfo(file).fileName())
                .arg(cols)
                .arg(table)
                .arg(want);
        return QStringLiteral("The data of '%1' has %2 column(s); the table %3 takes %4.")
            .arg(QFileInfo(file).fileName())
            .arg(cols)
            .arg(table)
            .arg(want);
    }
    // The source array may start at any lower bound, so its bounds are added to r and c, while the
    // new array is filled from 0. Ten rows of six columns become ten rows of four. The variable a
    // refers into rows, which is why rows is replaced only after the loop has finished copying.
    if (causes && cols > want) {
        const vb::VArray &a = rows.array();
        vb::VArray cut = vb::VArray::make2D(exchange::rowCount(rows), want);
        for (int r = 0; r < exchange::rowCount(rows); ++r)
            for (int c = 0; c < want; ++c)
                cut(r, c) = a(a.lbound(1) + r, a.lbound(2) + c);
        rows = vb::Variant(cut);
    }
    // Runs last, so the key check sees the rows exactly as they will be inserted.
    return exchange::repeatedKeyRefusal(file, def, rows.array(), lines);
}

// Compares the text of the names, case included, because the list holds plain C strings whose
// addresses say nothing about equality.
bool deletes(const DictionaryMember &m, const char *table)
{
    for (const char *t : m.deletes)
        if (qstrcmp(t, table) == 0)
            return true;
    return false;
}

// What Yes leaves the studies' stored inputs pointing at: the codes after the import are the new rows' for the
// target, none for a table Yes empties, the stored ones otherwise.
QString linkedNote(db::Database &db, const DictionaryMember &m, const vb::VArray &rows)
{
    // The map import empties neither dictionary, so no code can vanish and no note is needed.
    const bool causesGo = deletes(m, "_DctBDM"), sequelaeGo = deletes(m, "_DctBDMSqla");
    if (!causesGo && !sequelaeGo)
        return {};
    const QString target = l1(m.target);
    // An empty set means that no cause survives. A cause import takes the codes in column 0 of the
    // new rows; a groups, subgroups or clusters import empties the causes without refilling them
    // and gets the empty set; a sequela import leaves the causes alone and gets the stored codes.
    const exchange::CodeSet causes = !causesGo
                                         ? exchange::storedCodes(db, QStringLiteral("_DctBDM"), QStringLiteral("CobCd"))
                                     : target == QLatin1String("_DctBDM") ? exchange::codesOf(rows, 0)
                                                                          : exchange::CodeSet();
    // The same three cases for the sequelae. For a cause import this is the stored set, as
    // _DctBDMSqla is not among the tables that import empties, so only inputs naming a vanished
    // cause are reported.
    const exchange::CodeSet sequelae = !sequelaeGo ? exchange::storedCodes(db, QStringLiteral("_DctBDMSqla"),
                                                                           QStringLiteral("SqlaCd"))
                                       : target == QLatin1String("_DctBDMSqla") ? exchange::codesOf(rows, 0)
                                                                                : exchange::CodeSet();
    const QString lost = exchange::inputsLosingCodes(db, causes, sequelae);
    return lost.isEmpty() ? QString() : kCrLf + lostText(lost);
}

// With no saved study columns there was nothing to keep, and the note is left out. A kept count of
// 0 is still reported when columns exist, since it tells the user that no selected cause came
// back.
QString selectionsNote(int kept, const exchange::CauseSelections &saved)
{
    if (saved.columns.isEmpty())
        return {};
    return kCrLf
           + QStringLiteral("The studies' cause selections were kept for the %1 selected cause code(s) still in the "
                            "dictionary.")
                 .arg(kept);
}

QString removedNote(long removed)
{
    if (removed == 0)
        return {};
    return kCrLf
           + QStringLiteral("%1 stored input row(s) naming a cause or sequela no longer in the dictionary were "
                            "removed with it.")
                 .arg(removed);
}

// The sequela-cause map rows, saved before a cause or sequela import empties the map.
using MapRows = std::vector<std::pair<vb::Variant, vb::Variant>>;

// Must run before the map is emptied. Reading in rowid order lets restoreMap insert the rows again
// in the order they were stored.
MapRows saveMap(db::Database &db)
{
    MapRows rows;
    for (db::Recordset rs = db.openRecordset(QStringLiteral("SELECT SqlaCd, cobcd FROM _MapBDMSqla ORDER BY rowid"));
         !rs.eof(); rs.moveNext())
        rows.emplace_back(rs.value(0), rs.value(1));
    return rows;
}

// Puts back the saved map rows whose code is in the replaced dictionary again (column: "CobCd" of _DctBDM or
// "SqlaCd" of _DctBDMSqla); the number put back. A map row of a code that went has nothing to point to.
int restoreMap(db::Database &db, const MapRows &saved, bool causes)
{
    // Only the side that was replaced is looked up. The other dictionary was not emptied, so its
    // codes are still there. This has to run after the new rows are inserted, otherwise no code
    // would be found and the whole map would be dropped.
    const QString exists = causes ? QStringLiteral("SELECT 1 FROM _DctBDM WHERE CobCd = ?")
                                  : QStringLiteral("SELECT 1 FROM _DctBDMSqla WHERE SqlaCd = ?");
    int kept = 0;
    for (const auto &[sqla, cob] : saved) {
        // No row for the code means it did not come back, and the map row is skipped. If (S1, C1)
        // and (S2, C2) were saved and the new causes hold only C1, the first pair is inserted and
        // the result is 1.
        if (db.openRecordset(exists, {causes ? cob : sqla}).eof())
            continue;
        db.execute(QStringLiteral("INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES (?, ?)"), {sqla, cob});
        ++kept;
    }
    return kept;
}

QString mapNote(int kept, const MapRows &saved, bool causes)
{
    if (saved.empty())
        return {};
    // Saved rows that were not put back are the removed ones: 10 saved and 8 kept reports 8 row(s)
    // kept and 2 removed. The second sentence is left out when nothing was dropped.
    const int dropped = int(saved.size()) - kept;
    QString note = kCrLf
                   + QStringLiteral("The sequela-cause map kept its %1 row(s) whose codes are still in the "
                                    "dictionary.")
                         .arg(kept);
    if (dropped > 0)
        note += QStringLiteral(" %1 row(s) naming a %2 code that is no longer there were removed.")
                    .arg(dropped)
                    .arg(causes ? QStringLiteral("cause") : QStringLiteral("sequela"));
    return note;
}

} // namespace

// The order of the entries is part of the contract: sectionName takes an entry by step number, so
// entry n must describe the table at kFillOrder[n]. Moving an entry without changing kFillOrder
// and kNotFound would read one dictionary's section for another's table.
const std::vector<DictionaryMember> &dictionaryMembers()
{
    const QString zapQuestion = QStringLiteral("Deleting the Data in this table effects all the other dictionaries. "
                                               "Do you want to delete all the data in the related Tables also.");
    // Built once, on the first call, and kept until the program ends, so references and pointers
    // into it stay valid. Each deletes list ends with the member's own table, after the tables
    // that depend on it. The number after the target is the last column counted from 0: 1 stands
    // for two fields, 3 for four.
    static const std::vector<DictionaryMember> members = {
        {"mnu_GrpDic",
         &VornSettings::GRPDCTTBLNM,
         "GRPDCTTBLNM",
         "_DctBDMGrps",
         1,
         QStringLiteral("Import User Defined Dictionaries for Groups data  from"),
         QStringLiteral("GroupCode; Description "),
         kCrLf + QStringLiteral(" and this range has the following two columns: ") + kCrLf
             + QStringLiteral("GroupCode, Description ") + kCrLf
             + QStringLiteral(" and the Group codes in the first column are single Digit Integers"),
         QStringLiteral("GroupCode Description "),
         {"_MapBDMSqla", "_DctBDM", "_DctBDMSqla", "_DctBDMClstr", "_DctBDMSGrps", "_DctBDMGrps"},
         overwrite({QStringLiteral(" ") + zapQuestion}),
         QStringLiteral("Data for Groups imported Successfully"),
         QStringLiteral("Error while importing Groups Data and the error could be : ")},
        {"mnu_SubGrpsDic",
         &VornSettings::SGRPDCTTBLNM,
         "SGRPDCTTBLNM",
         "_DctBDMSGrps",
         2,
         QStringLiteral("Import User Defined Dictionaries for SubGroups data  from"),
         QStringLiteral("SubGroup Code;Description;GroupCode"),
         QStringLiteral(", this range has the following three columns: ") + kCrLf
             + QStringLiteral("SubGroupCode, Description, GroupCode"),
         QStringLiteral("SubGroupCode, Description, GroupCode"),
         {"_MapBDMSqla", "_DctBDM", "_DctBDMSqla", "_DctBDMClstr", "_DctBDMSGrps"},
         overwrite({QStringLiteral("The table _DctBDMSGrps already has data . Do U want to overwrite the Data? "),
                    zapQuestion}),
         QStringLiteral("Data for SubGroups imported Successfully"),
         QString()},
        {"mnu_ClusterDic",
         &VornSettings::CLSTRDCTTBLNM,
         "CLSTRDCTTBLNM",
         "_DctBDMClstr",
         2,
         QStringLiteral("Import User Defined Dictionaries for Cluster Codes data  from"),
         QStringLiteral("Cluster Code;Description;SubGroupCode"),
         QStringLiteral(", this range has the following three columns: ") + kCrLf
             + QStringLiteral("clusterCode, Description, SubGroupCode"),
         QStringLiteral("clusterCode, Description, SubGroupCode"),
         {"_MapBDMSqla", "_DctBDM", "_DctBDMSqla", "_DctBDMClstr"},
         overwrite({QStringLiteral("The table _DctBDMClstr already has data . Do U want to overwrite the Data? "),
                    QStringLiteral("Deleting the data in this table deletes all the data in the related tables ")}),
         QStringLiteral("Data for Clusters imported Successfully"),
         QStringLiteral("Error while importing clusters Data and the error could be : ")},
        {"mnu_causeOfBurdenCodes",
         &VornSettings::COBDCTTBLNM,
         "COBDCTTBLNM",
         "_DctBDM",
         3,
         QStringLiteral("Import User Defined Dictionaries for Cause of Burden Codes data  from"),
         QStringLiteral("Cause of burden Code;Description;Cluster Code;Sequela Yes/No"),
         kCrLf + QStringLiteral("Cause of burden Code;Description;Cluster Code;Sequela Yes/No"),
         QStringLiteral("Cause of burden Code;Description;Cluster Code;Sequela Yes/No"),
         {"_MapBDMSqla", "_DctBDM"},
         overwrite({QStringLiteral("The table _DctBDM already has data . Do U want to overwrite the Data? ")}),
         QStringLiteral("Data for Cause of burden imported Successfully"),
         QStringLiteral("Error while importing cause of burden Data and the error could be : ")},
        {"mnu_Squ_Dic",
         &VornSettings::SQLADCTTBLNM,
         "SQLADCTTBLNM",
         "_DctBDMSqla",
         1,
         QStringLiteral("Import User Defined Dictionaries for Sequela Codes data  from"),
         QStringLiteral("SequelaCode Description"),
         QStringLiteral(", this range has the following two columns: ") + kCrLf
             + QStringLiteral("SequelaCode, Description"),
         QStringLiteral("SequelaCode, Description"),
         {"_MapBDMSqla", "_DctBDMSqla"},
         overwrite({QStringLiteral("The table _DctBDMSqla already has data . Do U want to overwrite the Data? ")}),
         QStringLiteral("Data for Sequela imported Successfully"),
         QStringLiteral("Error while importing Sequela Data and the error could be : ")},
        {"mnu_Sql_Cobcd_map",
         &VornSettings::MAPDCTTBLNM,
         "MAPDCTTBLNM",
         "_MapBDMSqla",
         1,
         QStringLiteral("Import User Defined Maps for Sequela Codes and Cobcd codes data  from"),
         QStringLiteral("SequelaCode Cobcode"),
         QStringLiteral(", this range has the following two columns: ") + kCrLf
             + QStringLiteral("SequelaCode, Cobcode"),
         QStringLiteral("SequelaCode, Cobcode"),
         {"_MapBDMSqla"},
         overwrite({QStringLiteral("The table _MapBdmSqla already has data . Do U want to overwrite the Data? ")}),
         QStringLiteral("Data for Sequela-Cobcd Map imported Successfully"),
         QStringLiteral("Error while importing Sequela cobcd map Data and the error could be : ")},
    };
    return members;
}

// Looks the member up by its menu item name, matching case exactly. An unknown name gives a null
// pointer, which the caller has to test before use.
const DictionaryMember *dictionaryMember(const QString &item)
{
    for (const DictionaryMember &m : dictionaryMembers())
        if (item == QLatin1String(m.item))
            return &m;
    return nullptr;
}

namespace {

// Rows read from a text file with the line each came from (from 1), for messages that name it.
struct TextRows {
    // Stays a default Variant, not an array, when no data line was found; test the row count
    // before calling array().
    vb::Variant rows;
    // Runs parallel to the rows: lines[i] is the file line of row i. Skipped lines leave gaps in
    // the numbers, so a line cannot be worked out from the row index.
    std::vector<int> lines;
};

// Each row must hold at least width fields, as cells are read by index without a check; both
// readers make sure of this before calling. Without rows it returns before width is used, which
// matters because readSection then passes -1.
TextRows toArray(const std::vector<QStringList> &rows, std::vector<int> lines, int width)
{
    TextRows out;
    if (rows.empty())
        return out;
    vb::VArray a = vb::VArray::make2D(int(rows.size()), width);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < width; ++c)
            a(int(r), c) = vb::Variant(rows[r][c]);
    out.rows = vb::Variant(a);
    out.lines = std::move(lines);
    return out;
}

// A control character (a NUL byte above all) is no part of a code or a description: the line is refused.
void refuseControlCharacters(const QString &file, int lineNo, const QString &line)
{
    // Codes 0 to 31 are refused except the tab; 32, the space, is the first that passes. The
    // exception ends the whole read, so no part of such a file is imported.
    for (QChar c : line)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            throw vb::VbError(62, QStringLiteral("line %1 of '%2' holds a control character (code %3), which no "
                                                 "dictionary field takes.")
                                      .arg(lineNo)
                                      .arg(QFileInfo(file).fileName())
                                      .arg(int(c.unicode())));
}

// The column is counted from 0, so 1 asks for two fields per line. Unlike readSection, it reads
// the file to its end: blank lines are passed over and do not stop it.
TextRows readDictionaryLines(const QString &file, int16_t lastColumn)
{
    QStringList lines = exchange::readTextLines(file);
    int first = 0;
    // Only a first line that is itself a bracketed title is a title: a data line never is. A spreadsheet saves it
    // quoted and followed by the empty cells of its row.
    if (!lines.isEmpty() && exchange::bareLine(lines.first().trimmed()).startsWith(QLatin1Char('[')))
        first = 1;
    std::vector<QStringList> rows;
    std::vector<int> lineNos;
    for (int i = first; i < int(lines.size()); ++i) {
        const QString &line = lines[i];
        if (line.trimmed().isEmpty())
            continue;
        refuseControlCharacters(file, i + 1, line);
        QStringList fields = exchange::splitTextLine(line, lastColumn + 1);
        // The more exact refusal gets its chance first. If it returns, the general one below still
        // stops the line, so toArray never receives a row with too few fields.
        if (int(fields.size()) <= lastColumn)
            exchange::refuseOtherSeparator(file, i + 1, line);
        if (int(fields.size()) <= lastColumn)
            throw vb::VbError(62, QStringLiteral("line %1 of '%2' has fewer than %3 fields separated by \";\".")
                                      .arg(i + 1)
                                      .arg(QFileInfo(file).fileName())
                                      .arg(lastColumn + 1));
        // Row and line number are added together; skipping a line between the two would make later
        // messages name the wrong line.
        rows.push_back(fields);
        lineNos.push_back(i + 1);
    }
    return toArray(rows, std::move(lineNos), lastColumn + 1);
}

// The data lines of a section as rows of as many fields as its first line gives (beyond fieldsWanted, the fields
// its table takes, empty ones at its end left out). Separators that end a later line open no field; a line with
// fewer fields leaves the rest empty; a field beyond them that holds something is refused, naming its line. With
// lastTakesRest the last of the fieldsWanted takes the rest of the line (exchange::splitTextLine).
TextRows readSection(const QString &file, const QString &section, int fieldsWanted = 0, bool lastTakesRest = false)
{
    // Finds the heading without regard to case and stops at the first match, so a second section
    // of the same name is not read. A missing heading and a section without data both give no
    // rows, and callers cannot tell them apart.
    const QStringList lines = exchange::readTextLines(file);
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    int at = -1;
    for (int i = 0; i < int(lines.size()) && at < 0; ++i)
        if (exchange::bareLine(lines[i]).compare(header, Qt::CaseInsensitive) == 0)
            at = i;
    if (at < 0)
        return {};
    std::vector<QStringList> rows;
    std::vector<int> lineNos;
    int width = -1;
    for (int i = at + 1; i < int(lines.size()); ++i) {
        const QString &line = lines[i];
        // A completely empty line ends the section, as does the next heading. A line of only
        // spaces or separators is not empty in this sense: it goes on to the blank test below and
        // is skipped, and the section continues.
        if (line.isEmpty() || exchange::bareLine(line).startsWith(QLatin1Char('[')))
            break;
        refuseControlCharacters(file, i + 1, line);
        QStringList fields = exchange::splitTextLine(line, lastTakesRest ? fieldsWanted : 0);
        bool blank = true;
        for (QString &f : fields) {
            f = f.trimmed();
            blank = blank && f.isEmpty();
        }
        if (blank)
            continue;
        // Checked only on the first data line, because that line sets the width. A file with
        // another separator would otherwise look like a section one field wide, and each later
        // line would be taken the same way.
        if (width < 0 && fields.size() == 1)
            exchange::refuseOtherSeparator(file, i + 1, line);
        // Empty fields are dropped only down to fieldsWanted. With 4 wanted, "a;b;c;Yes;;" has six
        // fields and gives width 4, while "a;b;c;Yes;1;" stops at the filled "1" and gives width
        // 5; checkRows later cuts such causes to four columns.
        if (width < 0) {
            while (fieldsWanted > 0 && int(fields.size()) > fieldsWanted && fields.last().isEmpty())
                fields.removeLast();
            width = int(fields.size());
        }
        // Later lines are fitted to the first. At width 4, "a;b;c;No;;" loses its two empty ends
        // and fits, but "a;b;c;No;x" keeps five fields and is refused below, quoting fields[4],
        // the first beyond the width.
        while (int(fields.size()) > width && fields.last().isEmpty())
            fields.removeLast();
        // A field made up would store something the file does not say.
        if (int(fields.size()) > width)
            throw vb::VbError(62, QStringLiteral("line %1 of '%2' has %3 fields separated by \";\"; the section "
                                                 "[%4] takes %5: \"%6\" is one too many.")
                                      .arg(i + 1)
                                      .arg(QFileInfo(file).fileName())
                                      .arg(fields.size())
                                      .arg(section)
                                      .arg(width)
                                      .arg(fields[width]));
        // Filling up to the width gives every row the same length, which toArray relies on when it
        // reads cells by index.
        while (int(fields.size()) < width)
            fields << QString();
        rows.push_back(fields);
        lineNos.push_back(i + 1);
    }
    return toArray(rows, std::move(lineNos), width);
}

} // namespace

// Passes no table width, so the first data line alone decides the number of columns, trailing
// empty fields included. The line numbers are dropped. A refused line is thrown as a VbError and
// is not caught here.
vb::Variant ImpDctTxtAll(const QString &file, const QString &section)
{
    return readSection(file, section).rows;
}

ImportResult importDictionary(const DictionaryMember &m, const QString &file, db::Database &dbMain,
                              const VornSettings &settings, ui::Questions &questions)
{
    ImportResult result;
    // Adds to the notices already collected, so what the reader reported stays in front of the
    // reason for the failure. Both lambdas work on the one result of this call and return a copy
    // of it, which lets each exit be a single return.
    auto failed = [&](const QString &text, ui::Severity severity = ui::Severity::Information) {
        result.notices.emplace_back(text, severity);
        result.outcome = ImportOutcome::Failed;
        return result;
    };
    auto declined = [&] {
        result.outcome = ImportOutcome::Declined;
        return result;
    };
    const std::optional<fmt::Kind> kind = exchange::fileKindOf(file);
    const QString target = l1(m.target);
    const QString setting = settingOrDefault(settings, m);
    try {
        QString question;
        if (!kind)
            return failed(m.errorText + exchange::unreadableKindText(file));
        if (kind == fmt::Kind::Text)
            question = QStringLiteral("Are you sure the Data in the Text File is in the Format: ") + kCrLf
                       + m.textLayout;
        else if (exchange::isWorksheet(kind))
            question = QStringLiteral("Are you sure the Worksheet contains a Named range called ") + setting
                       + m.sheetWording;
        else
            question = QStringLiteral("Are you sure the Data in the MDB/DBF File is in the Format: ") + kCrLf
                       + m.databaseLayout;
        if (!questions.yes(exchange::question(question)))
            return declined();
        // Thrown rather than returned, so the handler at the end gives it the member's error text
        // and the sentence that nothing has changed, like any other failure to read.
        if (!dbMain.isOpen())
            throw vb::VbError(91, QStringLiteral("no study database is open."));

        vb::Variant rows;
        // Filled for text files only. For the other kinds it stays empty, which tells checkRows to
        // word its refusal by the file instead of by a line.
        std::vector<int> lines;
        ui::NoticeList engine;
        if (kind == fmt::Kind::Text) {
            TextRows read = readDictionaryLines(file, m.lastColumn);
            rows = read.rows;
            lines = std::move(read.lines);
        } else if (kind == fmt::Kind::Dbf) {
            // For dBase the folder plays the database and the file is the table, so the name from
            // the settings is not used here.
            const QFileInfo fi(file);
            rows = ImportToArr(fi.absolutePath(), fi.fileName(), &engine);
        } else {
            // The name comes from the user's settings and may be anything typed there. It is
            // checked before it is passed on as a table or range name, and the message names the
            // setting to correct.
            if (!db::isValidTableName(setting))
                throw vb::VbError(3125, QStringLiteral("the name \"%1\" set for %2 in the Preferences is not a valid "
                                                       "table or range name.")
                                            .arg(setting, l1(m.settingName)));
            rows = ImportToArr(file, setting, &engine);
        }
        result.notices = std::move(engine.items);
        // A reader that refused the file said why, in one box: nothing is added to it.
        if (exchange::rowCount(rows) == 0 && exchange::readerRefused(result.notices)) {
            result.outcome = ImportOutcome::Failed;
            return result;
        }
        // Stops an empty source before the overwrite question, so a file without rows can never
        // lead to an emptied dictionary. It also makes sure that rows is an array for the calls
        // below.
        if (exchange::rowCount(rows) == 0)
            return failed(m.errorText
                          + QStringLiteral("no rows could be read from '%1'. ").arg(QFileInfo(file).fileName())
                          + kUnchanged);
        // Has to come before linkedNote and insertRows, since it may cut the causes to four
        // columns and both must see the final rows.
        const QString bad = checkRows(dbMain, target, rows, file, lines);
        if (!bad.isEmpty())
            return failed(QStringLiteral("Unable to append to the table") + kCrLf + bad + kCrLf + kUnchanged,
                          ui::Severity::Plain);

        // An empty table is appended to and nothing else is touched; a filled one is replaced, with the tables
        // below it, only once the user has read which of them lose their rows.
        const bool replacing = tableHasRows(dbMain, target);
        if (replacing
            && !questions.yes(exchange::question(m.overwriteQuestion + whatGoes(dbMain, m)
                                                     + linkedNote(dbMain, m, rows.array()),
                                                 ui::Choices::YesNo, 1)))
            return declined();

        // True only when stored causes are being replaced. With an empty _DctBDM there are no
        // cause rows whose study selections could be lost, so nothing is saved or put back.
        const bool causes = replacing && target == QLatin1String("_DctBDM");
        // Replacing the causes or the sequelae alone leaves the other side of the map in place: its rows
        // whose codes come back are kept rather than emptied with the rest.
        const bool keepsMap = replacing && (causes || target == QLatin1String("_DctBDMSqla"));
        exchange::CauseSelections saved;
        MapRows savedMap;
        int kept = 0;
        int keptMap = 0;
        try {
            // The order inside is fixed: save selections and map, empty the tables, insert the new
            // rows, then put back what still has its code. Saving after the deletes would find
            // nothing, and restoring before the insert would match no code.
            db::Transaction tx(dbMain);
            if (causes)
                saved = exchange::saveCauseSelections(dbMain);
            if (keepsMap)
                savedMap = saveMap(dbMain);
            if (replacing)
                for (const char *t : m.deletes)
                    deleteAll(dbMain, t);
            const exchange::RowSource source{file, lines};
            exchange::insertRows(dbMain, target, rows.array(), {}, &source);
            if (causes)
                kept = exchange::restoreCauseSelections(dbMain, saved);
            if (keepsMap)
                keptMap = restoreMap(dbMain, savedMap, causes);
            // The last step. If anything above throws, tx is destroyed uncommitted before the
            // handler runs, and the message there that nothing has changed depends on that.
            tx.commit();
        } catch (const std::exception &e) {
            return failed(QStringLiteral("Unable to append to the table") + kCrLf + exchange::failureText(e) + kCrLf
                              + kUnchanged,
                          ui::Severity::Plain);
        }
        // The counts are reported only now, after the commit, so the notice never speaks of kept
        // rows that were not stored.
        result.notices.emplace_back(m.success + (causes ? selectionsNote(kept, saved) : QString())
                                        + (keepsMap ? mapNote(keptMap, savedMap, causes) : QString()),
                                    ui::Severity::Information);
        result.outcome = ImportOutcome::Imported;
        return result;
    } catch (const std::exception &e) {
        // Catches what is thrown before the transaction: refused lines, an invalid name in the
        // settings, no open database. Errors while writing are caught by the inner handler and
        // worded there.
        return failed(m.errorText + vb::errorDescription(vb::asVbError(e)) + kCrLf + kUnchanged);
    }
}

namespace {

// Indexed by the same step as kFillOrder: entry 3 is for the causes, entry 4 for the sequelae. The
// order of the two must stay the same.
const char *const kNotFound[] = {
    "Data for Groups not found. Dictionary could not be imported. ",
    "Data for sub groups not found. Dictionary could not be imported.",
    "Data for Clusters not found. Dictionary could not be imported.",
    "Data for Causes not found. Dictionary could not be imported.",
    "Data for Sequela not found. Dictionary could not be imported.",
    "Data for MapBDMSQla  not found. Dictionary could not be imported.",
};

// Step must be 0 to 5, as the vector is indexed without a check. The text section of a dictionary
// has the same name as its table or range, so one setting covers all kinds of file.
QString sectionName(const VornSettings &s, int step)
{
    return settingOrDefault(s, dictionaryMembers()[size_t(step)]);
}

} // namespace

// Returns true without asking when no stored input would lose its code, so a true result does not
// mean the user was asked. Otherwise only OK gives true, and the caller must write nothing on
// false.
bool acceptLinkedDataLoss(db::Database &dbMain, const QString &sBDSId, ui::Questions &questions,
                          const DictionaryCodes &after)
{
    // Decided from the codes the dictionary will hold: inputs whose codes all stay lose nothing.
    const QString lost = exchange::inputsLosingCodes(dbMain, after.causes, after.sequelae);
    if (lost.isEmpty())
        return true;
    // Covers only the given study, while the test above looks at the stored inputs as a whole. An
    // empty list here therefore means that the inputs at stake belong to other studies, and the
    // opening sentence says so.
    const QStringList bpus = bpusWithLinkedData(dbMain, sBDSId);
    QString text = bpus.isEmpty() ? QStringLiteral("There is data of other studies linked to these dictionaries.")
                                  : QStringLiteral("There is data linked to these dictionaries for the following BPUs");
    // Units are numbered from 1, one per line, as in "(1)   " followed by the name.
    for (int i = 0; i < int(bpus.size()); ++i)
        text += QStringLiteral("\r(%1)   %2").arg(i + 1).arg(bpus[i]);
    if (!lost.isEmpty())
        text += QStringLiteral("\r") + lostText(lost);
    text += QStringLiteral(
        "\r\rAll these data will be lost if the dictionary is zapped. If you want to save the data assigned to the "
        "same cause of burden codes, then Click cancel, export the data. The exported file will be your data back "
        "up. You can then Zap the Dictionaries along with the data from the VORN database. Import a fresh "
        "dictionary. There after you can import the data from the backup. Note that if the COB codes do not match "
        "or relate to different cause groups, you would get erroneous results.\rClick OK to ZAP or Cancel to Abort");
    return questions.yes(exchange::question(text, ui::Choices::OkCancel, 1, ui::Severity::Question,
                                            QStringLiteral("VORN")));
}

// Stops at the first table with a row. One leftover row in any of the six, even if only in the
// map, is enough for the full import to ask and for the purge to have something to do.
bool anyDictionaryRows(db::Database &dbMain)
{
    for (const char *t : kFillOrder)
        if (tableHasRows(dbMain, l1(t)))
            return true;
    return false;
}

ImportResult importAllDictionariesText(const QString &file, db::Database &dbMain, const VornSettings &settings,
                                       const QString &sBDSId, ui::Questions &questions, ui::Progress *progress)
{
    const QString vorn = QStringLiteral("VORN");
    ImportResult result;
    // Hides the progress display before reporting, as a failure in the middle of writing would
    // otherwise leave it on screen. Progress may be null, so every use is guarded.
    auto failed = [&](const QString &text, ui::Severity severity, const QString &title = {}) {
        if (progress)
            progress->setShown(false);
        result.notices.emplace_back(text, severity, title);
        result.outcome = ImportOutcome::Failed;
        return result;
    };
    try {
        if (!dbMain.isOpen())
            throw vb::VbError(91, QStringLiteral("no study database is open."));
        // Both lists get one entry per step and are later read by the same index: sections[3]
        // holds the causes and sources[3] the lines they came from.
        std::vector<vb::Variant> sections;
        std::vector<exchange::RowSource> sources;
        for (int step = 0; step < 6; ++step) {
            const QString table = l1(kFillOrder[size_t(step)]);
            // Step 3 is _DctBDM, whose stored definition may also have study columns, so its four
            // own fields are given as a fixed number. The other tables are asked for their field
            // count.
            const int wanted = step == 3 ? 4 : int(dbMain.tableDef(table).fields.size());
            // The causes' own fields are followed by the studies' columns; every other table ends in its last.
            TextRows read = readSection(file, sectionName(settings, step), wanted, step != 3);
            vb::Variant &rows = read.rows;
            // All six sections are required: one that is missing or empty ends the import here. No
            // question has been asked and the progress display has not been shown yet, so there is
            // nothing to undo.
            if (exchange::rowCount(rows) == 0) {
                result.notices.emplace_back(l1(kNotFound[step]) + kCrLf + kUnchanged, ui::Severity::Critical, vorn);
                return result;
            }
            const QString bad = checkRows(dbMain, l1(kFillOrder[size_t(step)]), rows, file, read.lines);
            if (!bad.isEmpty()) {
                result.notices.emplace_back(QStringLiteral("Unable to update the table ") + kCrLf + bad + kCrLf
                                                + kUnchanged,
                                            ui::Severity::Information);
                return result;
            }
            // Stored after checkRows, so the causes kept here already have just their four
            // columns.
            sections.push_back(rows);
            sources.push_back({file, read.lines});
        }
        // Column 0 of the causes and of the sequelae holds their codes. Reaching this line means
        // that all six sections passed, so the indexes 3 and 4 exist.
        const DictionaryCodes after{exchange::codesOf(sections[3].array(), 0),
                                    exchange::codesOf(sections[4].array(), 0)};
        // With all six tables empty the user is asked nothing, and the step that removes stored
        // inputs is skipped as well. The second question comes only after a Yes to the first, and
        // only if codes would be lost.
        const bool asked = anyDictionaryRows(dbMain);
        if (asked) {
            if (!questions.yes(exchange::question(QStringLiteral("Data in the tables already exists. Do You want to "
                                                                 "overwrite the already existing Data ? "),
                                                  ui::Choices::YesNo, 1))) {
                result.outcome = ImportOutcome::Declined;
                return result;
            }
            if (!acceptLinkedDataLoss(dbMain, sBDSId, questions, after)) {
                result.outcome = ImportOutcome::Declined;
                return result;
            }
        }
        if (progress) {
            // Two units for each of the six tables: the bar stands at 2 after the groups and at 12
            // after the map.
            progress->setMaximum(12);
            progress->setShown(true);
        }
        exchange::CauseSelections saved;
        int kept = 0;
        long removed = 0;
        try {
            db::Transaction tx(dbMain);
            // The inputs the question said would be lost go with the dictionary, in the same step.
            if (asked)
                removed = exchange::removeInputsLosingCodes(dbMain, after.causes, after.sequelae);
            // Must come before the purge, as the selections are read from the causes about to be
            // deleted.
            saved = exchange::saveCauseSelections(dbMain);
            for (const char *t : kPurgeOrder)
                deleteAll(dbMain, t);
            // Parents go in first, so that each row finds the group, cluster or code it refers to.
            // The purge above runs in its own order for the opposite reason; the two lists cannot
            // replace each other.
            for (int step = 0; step < 6; ++step) {
                exchange::insertRows(dbMain, l1(kFillOrder[size_t(step)]), sections[size_t(step)].array(), {},
                                     &sources[size_t(step)]);
                if (progress)
                    progress->setValue(2 * (step + 1));
            }
            // Waits until the new causes are stored, since a selection can only be put back on a
            // cause that exists. It belongs before the commit, so that dictionary and selections
            // change together.
            kept = exchange::restoreCauseSelections(dbMain, saved);
            tx.commit();
        } catch (const std::exception &e) {
            return failed(QStringLiteral("Import Dictionaries Failed") + kCrLf + exchange::failureText(e) + kCrLf
                              + kUnchanged,
                          ui::Severity::Critical, vorn);
        }
        if (progress)
            progress->setShown(false);
        result.notices.emplace_back(QStringLiteral("Dictionary imported successfully") + selectionsNote(kept, saved)
                                        + removedNote(removed),
                                    ui::Severity::Information, vorn);
        result.outcome = ImportOutcome::Imported;
        return result;
    } catch (const std::exception &e) {
        // Reached when reading or checking throws, for example on a line with a control character.
        // All writing happens in the inner block, so no table has been touched at that point.
        return failed(QStringLiteral("Import Dictionaries Failed") + kCrLf + vb::errorDescription(vb::asVbError(e)),
                      ui::Severity::Critical, vorn);
    }
}

QStringList bpusWithLinkedData(db::Database &dbMain, const QString &sBDSId)
{
    QStringList out;
    // Any one of the three is data that loses its codes, not only all three together.
    db::Recordset rs = dbMain.openRecordset(
        QStringLiteral("SELECT DISTINCT b.BPUName FROM _DctBPU b WHERE b.BDSId = ? AND ("
                       "EXISTS (SELECT 1 FROM DatADWSqla d WHERE d.BPUID = b.BPUID) OR "
                       "EXISTS (SELECT 1 FROM DatCSM d WHERE d.BPUID = b.BPUID) OR "
                       "EXISTS (SELECT 1 FROM DatADW d WHERE d.BPUID = b.BPUID)) ORDER BY b.Prty, b.BPUID"),
        {vb::Variant(sBDSId)});
    // The EXISTS tests do not multiply rows, so a unit with many input rows in all three tables is
    // still listed once. No unit with data gives an empty list.
    for (; !rs.eof(); rs.moveNext())
        out << vb::CStr(rs.value(0));
    return out;
}

exchange::Outcome Mnu_Submnu_DfltDicMps(db::Database &dbMain, const QString &sBDSId, ui::Questions &questions)
{
    // The result counts as not ok until the last lines set it. A purge the user declines returns
    // with no notice, while one that failed carries the error text, which is how a caller can tell
    // them apart.
    exchange::Outcome out;
    try {
        // Checked before any question, so the user is not asked to confirm a purge of nothing.
        if (!anyDictionaryRows(dbMain)) {
            out.notices.emplace_back(QStringLiteral("Dictionaries are empty. There is no data to be purged."));
            return out;
        }
        if (!questions.yes(exchange::question(QStringLiteral("Are you sure you want to purge the already existing "
                                                             "dictionaries ? "),
                                              ui::Choices::YesNo, 1)))
            return out;
        // No codes are passed, as no new dictionary follows the purge. This second question
        // appears only when stored inputs would lose a code.
        if (!acceptLinkedDataLoss(dbMain, sBDSId, questions))
            return out;
        // Opened only after both answers, so no transaction is held while a question waits for the
        // user. All six tables are emptied together or, if one delete throws, none is committed.
        db::Transaction tx(dbMain);
        for (const char *t : kPurgeOrder)
            deleteAll(dbMain, t);
        tx.commit();
    } catch (const std::exception &e) {
        out.notices.emplace_back(QStringLiteral("The Error can be ") + vb::errorDescription(vb::asVbError(e)));
        return out;
    }
    out.notices.emplace_back(QStringLiteral("Purging of dictionaries is completed Successfully"),
                             ui::Severity::Information, QStringLiteral("Purging Of Data"));
    out.ok = true;
    return out;
}

// Reads the database at each call, so the answer changes as soon as an import or a purge has been
// committed.
bool fnChkCOBinDB(db::Database &dbMain)
{
    return tableHasRows(dbMain, QStringLiteral("_DctBDM"));
}

bool fnChkSqlainDB(db::Database &dbMain)
{
    return tableHasRows(dbMain, QStringLiteral("_DctBDMSqla"));
}

} // namespace vorn
