// The By-Cause, Sequelae and disability-weight imports read each of the five kinds of file into held rows (nothing
// stored), select the BPU and year (or check the study), check every cause's groups and every value, and refuse
// the whole file naming the record or line of the first fault.
#include "EpiTestBed.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/formats/FieldInference.h"
#include "workbench/DwtImport.h"
#include "workbench/EpiImport.h"
#include "workbench/EpiSession.h"
#include <gtest/gtest.h>

using namespace vorn;
using namespace epitest;
namespace fmt = vorn::formats;

namespace {

// Builds small sources of cause and weight rows, passes them through the import functions, and
// compares the held tables or the fault text with exact values. The table tests write real files
// with the format drivers and read them back through readImportRows; the fault test hands its rows
// straight to epiImport. Accepted tables go on to an EpiSession in two of the tests, where confirm
// stores them. The labels are in text order, so F15-w comes before F5-14, and a label's position
// here is also its row index in an imported table.
const QStringList kLabels{"F0-4", "F15-w", "F5-14", "M0-4", "M15-w", "M5-14"};

// Header and rows as an array for the drivers.
vb::VArray sheet(const QStringList &header, const std::vector<QList<vb::Variant>> &rows)
{
    // One row more than the data, for the headings in row 0; data row r therefore lands in array
    // row r + 1. A row shorter than the header is filled up with Empty values, which lets a test
    // give only the first few fields.
    vb::VArray a = vb::VArray::make2D(int(rows.size()) + 1, header.size());
    for (int c = 0; c < header.size(); ++c)
        a(0, c) = vb::Variant(header[c]);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < header.size(); ++c)
            a(int(r) + 1, c) = c < rows[r].size() ? rows[r][c] : vb::Variant();
    return a;
}

// Writes one table of the kind: a range (or sheet) of a workbook, a dBase file in dir, a database table. Returns
// the path to choose.
QString writeSource(formats::Kind kind, const QString &dir, const QString &table, const vb::VArray &rows)
{
    // The starting values describe a database; the cases replace them for the other kinds.
    fmt::Kind k = fmt::Kind::Database;
    QString path = QDir(dir).filePath("source.mdb"), location = path, name = table;
    switch (kind) {
    case formats::Kind::Wk1: k = fmt::Kind::Wk1, path = location = QDir(dir).filePath("source.wk1"); break;
    case formats::Kind::Xls: k = fmt::Kind::Xls, path = location = QDir(dir).filePath("source.xls"); break;
    case formats::Kind::Dbf:
        // A dBase table is a file in a folder, so the folder is opened and the file name serves as
        // the table name. The returned path names other.dbf, which is not written here: the reader
        // has to find the table by the name it is given, not by the chosen file's name.
        k = fmt::Kind::Dbf, location = dir, name = table + ".dbf", path = QDir(dir).filePath("other.dbf");
        break;
    default: break;
    }
    auto db = fmt::makeDriver(k)->open(location, fmt::OpenMode::Create);
    // The fields come from the headings and the values, and the table must exist before rows are
    // appended to it.
    db->createTable(name, fmt::inferFields(rows, true));
    fmt::AppendOptions opt;
    // Row 0 holds the headings, already used for the field names, so appending begins at row 1.
    opt.firstRow = 1;
    db->appendRows(name, rows, opt);
    return path;
}

// An age at onset within the group: its first age plus one year.
double onsetIn(const QString &label)
{
    // Drops the sex letter and takes the part before the dash: "F15-w" gives 15 and so an onset of
    // 16, "M0-4" gives 1. The result has to stay inside the group, since the import refuses an
    // onset outside it.
    return label.mid(1).section(QLatin1Char('-'), 0, 0).toDouble() + 1;
}

// Gives one valid row for each label, with the fields in the order of kEpiHeader. The incidence
// grows by 0.001 a group, so a value landing in the wrong group is noticed: with i0 = 0.001, F5-14
// (k = 2) gets 0.003.
std::vector<QList<vb::Variant>> causeRows(const QString &bpu, int year, const QString &cause, double i0)
{
    std::vector<QList<vb::Variant>> rows;
    for (int k = 0; k < kLabels.size(); ++k)
        rows.push_back({vb::Variant(bpu), vb::Variant(year), vb::Variant(cause), vb::Variant(kLabels[k]),
                        vb::Variant(i0 + k / 1000.0), vb::Variant(0.01), vb::Variant(onsetIn(kLabels[k])),
                        vb::Variant(5.0), vb::Variant(30.0)});
    return rows;
}

const QStringList kEpiHeader{"bpuid", "year", "cobcd", "asg", "i", "p", "ago", "durn", "agp"};

} // namespace

TEST(EpiImport, EachTableKindGivesHeldTablesOfTheBpuAndYearOnly)
{
    for (formats::Kind kind : {formats::Kind::Wk1, formats::Kind::Xls, formats::Kind::Dbf, formats::Kind::Database}) {
        SCOPED_TRACE(int(kind));
        Bed b;
        // The trailing space in the BPU and the small letters in the cause are deliberate
        // variations: these rows must still count as BPU B1 and cause A01.
        std::vector<QList<vb::Variant>> rows = causeRows("b1 ", 2000, "a01", 0.001);
        for (const auto &r : causeRows("B1", 2000, "B02", 0.5))
            rows.push_back(r);
        // This row and the next repeat group F0-4 of A01 with an incidence of 0.9. If the BPU or
        // the year were not filtered, they would be counted or reported as given twice.
        rows.push_back({vb::Variant("B2"), vb::Variant(2000), vb::Variant("A01"), vb::Variant("F0-4"),
                        vb::Variant(0.9)}); // another BPU
        rows.push_back({vb::Variant("B1"), vb::Variant(1999), vb::Variant("A01"), vb::Variant("F0-4"),
                        vb::Variant(0.9)}); // another year
        const QString path = writeSource(kind, b.dir->path(), "B1", sheet(kEpiHeader, rows));
        EXPECT_EQ(formats::kindOfPath(path.toUpper()), kind); // extensions in either case
        const auto source = readImportRows(path, kind, epiImportTable(kind, "B1", "B1"), nullptr);
        const EpiImportResult got = epiImport(source, "B1", 2000, kLabels, epiCauses(b.db, b.ctx), false);
        ASSERT_TRUE(got.fault.isEmpty()) << got.fault.toStdString();
        // Two causes of six groups each; the two foreign rows are not counted.
        EXPECT_EQ(got.rows, 12);
        ASSERT_EQ(got.tables.size(), 2u);
        EXPECT_EQ(got.tables[0].key, epiKey("B1", 2000, "A01"));
        // Row 2 is F5-14, so 0.001 + 2 / 1000.
        EXPECT_DOUBLE_EQ(*got.tables[0].rows[2][EpiI], 0.003);
        EXPECT_DOUBLE_EQ(*got.tables[1].rows[0][EpiAgp], 30);

        // Held, not stored, until Confirm.
        EpiHeld held;
        // The session works on the EpiHeld it is given, and holdImported must come before confirm,
        // which writes what is held.
        EpiSession s(b.db, "DatADW", "B1", 2000, kLabels, held);
        s.holdImported(got.tables);
        EXPECT_TRUE(b.rows("SELECT * FROM DatADW").empty());
        EXPECT_EQ(s.confirm().written, 12);
        EXPECT_EQ(b.rows("SELECT COUNT(*) FROM DatADW WHERE BPUID = 'B1' AND YEAR = 2000"), (Table{{"12"}}));
    }
}

TEST(EpiImport, EachTableKindGivesTheSequelaRowsWithTheirCodes)
{
    for (formats::Kind kind : {formats::Kind::Wk1, formats::Kind::Xls, formats::Kind::Dbf, formats::Kind::Database}) {
        SCOPED_TRACE(int(kind));
        Bed b;
        std::vector<QList<vb::Variant>> rows;
        // The sequelae are given in reverse order and one in small letters. The tables must still
        // come out ordered by code, with keys equal to those of B02S1 and B02S2.
        for (const char *sq : {"B02S2", "b02s1"})
            for (auto r : causeRows("B1", 2000, "B02", 0.01)) {
                // The sequela code goes in at index 3, between cause and group. The header gets
                // its extra name at the same index, or the names and values would no longer line
                // up.
                r.insert(3, vb::Variant(sq));
                rows.push_back(r);
            }
        QStringList header = kEpiHeader;
        header.insert(3, "sqlacd");
        const QString path = writeSource(kind, b.dir->path(), "B1", sheet(header, rows));
        const auto source = readImportRows(path, kind, epiImportTable(kind, "B1", "B1"), nullptr);
        const EpiImportResult got = epiImport(source, "B1", 2000, kLabels, epiCauses(b.db, b.ctx), true);
        ASSERT_TRUE(got.fault.isEmpty()) << got.fault.toStdString();
        ASSERT_EQ(got.tables.size(), 2u);
        EXPECT_EQ(got.tables[0].key, epiKey("B1", 2000, "B02", "B02S1"));
        EXPECT_EQ(got.tables[1].key, epiKey("B1", 2000, "B02", "B02S2"));
        // Row 5 is M5-14, so 0.01 + 5 / 1000.
        EXPECT_DOUBLE_EQ(*got.tables[1].rows[5][EpiI], 0.015);
    }
}

TEST(EpiImport, TextLinesAndSequelaRowsCarryTheirOwnCodes)
{
    Bed b;
    const QString path = QDir(b.dir->path()).filePath("epi.txt");
    QByteArray text;
    // Text lines have no headings, so fields are known by position. These end in an empty agp and
    // one more empty field, and use CR LF, while the lines of the second sequela mostly end in LF
    // alone.
    for (const QString &label : kLabels)
        text += "B1;2000;B02;B02S1;" + label.toLatin1() + ";0.002;0.01;" + QByteArray::number(onsetIn(label))
                + ";2;;\r\n";
    // The blank line after this record must be passed over and not read as a short record.
    text += "B1;2000;B02;B02S2;F0-4;0.1;;;;;2000-01-01\r\n\r\n"; // entry date after agp is not read
    // The remaining five groups of B02S2 give an incidence and leave P, ago, DURN and agp empty,
    // which is accepted: nothing is given that would call for the missing inputs.
    for (const QString &label : kLabels.mid(1))
        text += "B1;2000;B02;B02S2;" + label.toLatin1() + ";0.1;;;;\n";
    // A row of another BPU, whose incidence of 9 would show in the sum below if it were taken in.
    text += "B2;2000;B02;B02S2;F0-4;9;;;;\n";
    ASSERT_TRUE(vorntest::writeTextFile(path, text));
    const auto source = readImportRows(path, formats::Kind::Text, QString(), nullptr);
    const EpiImportResult got = epiImport(source, "B1", 2000, kLabels, epiCauses(b.db, b.ctx), true);
    ASSERT_TRUE(got.fault.isEmpty()) << got.fault.toStdString();
    ASSERT_EQ(got.tables.size(), 2u);
    EXPECT_EQ(got.tables[0].key, epiKey("B1", 2000, "B02", "B02S1"));
    // An empty field becomes an empty optional, not a zero.
    EXPECT_FALSE(got.tables[0].rows[0][EpiAgp]);
    EpiHeld held;
    EpiSession s(b.db, "DatADW", "B1", 2000, kLabels, held);
    s.holdImported(got.tables);
    s.confirm();
    // Six groups each: 6 x 0.002 = 0.012 and 6 x 0.1 = 0.6.
    EXPECT_EQ(b.rows("SELECT SqlaCd, COUNT(*), SUM(i) FROM DatADWSqla GROUP BY SqlaCd ORDER BY SqlaCd"),
              (Table{{"B02S1", "6", "0.012"}, {"B02S2", "6", "0.6"}}));
    // The session was opened on DatADW, yet tables whose key has a sequela go to DatADWSqla and
    // leave the by-cause table empty.
    EXPECT_TRUE(b.rows("SELECT * FROM DatADW").empty());
}

TEST(EpiImport, TextFieldsQuotedAsSpreadsheetsWriteThemAreRead)
{
    Bed b;
    // Every text in quotes, as Calc writes it with "quote all text cells", and a note holding ";" after agp.
    const QString epiPath = QDir(b.dir->path()).filePath("epi.txt");
    QByteArray epi;
    // The doubled quotes inside the note stand for one quote character, and the semicolon between
    // the quotes does not end the field.
    for (const QString &label : kLabels)
        epi += "\"B1\";2000;\"B02\";\"" + label.toLatin1() + "\";0.002;0.01;" + QByteArray::number(onsetIn(label))
               + ";2;30;\"checked; \"\"final\"\"\"\r\n";
    ASSERT_TRUE(vorntest::writeTextFile(epiPath, epi));
    const EpiImportResult got = epiImport(readImportRows(epiPath, formats::Kind::Text, QString(), nullptr), "B1", 2000,
                                          kLabels, epiCauses(b.db, b.ctx), false);
    ASSERT_TRUE(got.fault.isEmpty()) << got.fault.toStdString();
    ASSERT_EQ(got.tables.size(), 1u);
    EXPECT_EQ(got.rows, 6);
    EXPECT_DOUBLE_EQ(*got.tables[0].rows[5][EpiAgp], 30.0);

    // The disability weights read through the same reader: a name holding ";" stays one field.
    const QString dwtPath = QDir(b.dir->path()).filePath("dwt.txt");
    // Split at every semicolon, this line would have 7 fields instead of 6, and the weights would
    // shift by one place.
    ASSERT_TRUE(vorntest::writeTextFile(dwtPath, "S1;B02S1;\"Infarction; acute\";0.1;0.2;0.3\r\n"));
    const DwtImportResult weights = dwtImport(readImportRows(dwtPath, formats::Kind::Text, QString(), nullptr), {},
                                              formats::Kind::Text, "S1", {"U0-4", "U05-14", "U15-w"});
    ASSERT_TRUE(weights.fault.isEmpty()) << weights.fault.toStdString();
    ASSERT_EQ(weights.rows.size(), 1u);
    EXPECT_EQ(weights.rows[0].name, "Infarction; acute");
    EXPECT_EQ(weights.rows[0].cells, (QStringList{"0.1", "0.2", "0.3"}));
}

// Each case takes twelve valid rows, spoils them in one way, and expects the exact message and no
// tables at all, even though the other rows are good.
TEST(EpiImport, TheFirstFaultRefusesTheWholeFileAndNamesItsRecord)
{
    Bed b;
    const std::vector<EpiCause> causes = epiCauses(b.db, b.ctx);
    struct Case {
        const char *name;
        // Receives the rows by reference, because a case may remove a row as well as change a
        // field.
        std::function<void(std::vector<QList<vb::Variant>> &)> spoil;
        const char *fault;
    };
    // In r[row][field] both indexes start at 0, while records are numbered from 1. Rows 0 to 5 are
    // A01 and 6 to 11 are B02, each in the order of kLabels; fields 1 to 7 are year, cause, group,
    // i, P, ago and DURN. So r[8][5] is the P of B02 in F5-14 and is reported as record 9.
    const std::vector<Case> cases = {
        // The second cause lacks a group: every cause is checked, not only the first.
        {"group missing", [](auto &r) { r.pop_back(); },
         "The  ASG in the source table dosenot corrospond to the given ASGs Operation terminated:\rB02 lacks M5-14"},
        {"text value", [](auto &r) { r[3][5] = vb::Variant("high"); },
         "Record 4: P \"high\" for cause A01, age-sex group M0-4, BPU B1, year 2000 is not a number"},
        {"prevalence above 1", [](auto &r) { r[8][5] = vb::Variant(3.0); },
         "Record 9: P \"3\" for cause B02, age-sex group F5-14, BPU B1, year 2000 must not exceed 1 per person"},
        // A count no population has: stored, it would turn a run's disability years into 1e300s.
        {"incidence 1e308", [](auto &r) { r[2][4] = vb::Variant(1e308); },
         "Record 3: i \"1e+308\" for cause A01, age-sex group F5-14, BPU B1, year 2000 must not exceed 100 new "
         "cases per person and year"},
        {"incidence in exponent text", [](auto &r) { r[7][4] = vb::Variant("1E30"); },
         "Record 8: i \"1E30\" for cause B02, age-sex group F15-w, BPU B1, year 2000 must not exceed 100 new cases "
         "per person and year"},
        {"incidence infinite", [](auto &r) { r[0][4] = vb::Variant("inf"); },
         "Record 1: i \"inf\" for cause A01, age-sex group F0-4, BPU B1, year 2000 is not a number"},
        // A year that is no year is said so, not taken for a row of another year.
        {"year as a word", [](auto &r) { r[4][1] = vb::Variant("two"); },
         "Record 5: the year \"two\" of BPU B1 is not a year: a year is a whole number such as 2000"},
        {"year with a fraction", [](auto &r) { r[6][1] = vb::Variant("2000.5"); },
         "Record 7: the year \"2000.5\" of BPU B1 is not a year: a year is a whole number such as 2000"},
        {"unknown cause", [](auto &r) { r[0][2] = vb::Variant("Z99"); },
         "Record 1: cause \"Z99\" is not a cause of the study"},
        {"unknown group", [](auto &r) { r[1][3] = vb::Variant("F0-14"); },
         "Record 2: age-sex group \"F0-14\" is not one of the sheet's (F0-4, F15-w, F5-14, M0-4, M15-w, M5-14)"},
        {"group twice", [](auto &r) { r[1][3] = vb::Variant("F0-4"); },
         "Record 2: age-sex group F0-4 of A01 is given twice"},
        // An age at onset belongs to its own group: 45 is no age of F0-4, 5 is the first of the next group, and
        // an open group starts at its first age.
        {"onset beyond its group", [](auto &r) { r[0][6] = vb::Variant(45.0); },
         "Record 1: ago \"45\" for cause A01, age-sex group F0-4, BPU B1, year 2000 is not an age of the group: "
         "onset in F0-4 is from 0 to below 5 years"},
        {"onset at the next group's first age", [](auto &r) { r[0][6] = vb::Variant("5"); },
         "Record 1: ago \"5\" for cause A01, age-sex group F0-4, BPU B1, year 2000 is not an age of the group: "
         "onset in F0-4 is from 0 to below 5 years"},
        {"onset before an open group", [](auto &r) { r[7][6] = vb::Variant(14.5); },
         "Record 8: ago \"14.5\" for cause B02, age-sex group F15-w, BPU B1, year 2000 is not an age of the "
         "group: onset in F15-w is at 15 years or later"},
        // A measure's inputs go together: an empty incidence leaves the group's YLD without a value.
        {"incidence empty", [](auto &r) { r[2][4] = vb::Variant(); },
         "Record 3: i is empty for cause A01, age-sex group F5-14, BPU B1, year 2000, while ago and DURN are given: "
         "the YLD of the group needs them all"},
        {"duration past the last age", [](auto &r) { r[1][7] = vb::Variant(150.0); },
         "Record 2: DURN \"150\" for cause A01, age-sex group F15-w, BPU B1, year 2000 must be from 0 to 130 years"},
        {"onset plus duration past the last age", [](auto &r) { r[1][7] = vb::Variant(120.0); },
         "Record 2: ago 16 and DURN 120 for cause A01, age-sex group F15-w, BPU B1, year 2000 ends at age 136, past "
         "age 130: onset plus duration may be at most 130"},
        {"no row of the BPU",
         [](auto &r) {
             // With every row moved to another BPU nothing is left after filtering, so the message
             // is about the file and names no record.
             for (auto &row : r)
                 row[0] = vb::Variant("B9");
         },
         "No Records exists in source file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows are built anew for each case, so one case's change does not reach the next.
        std::vector<QList<vb::Variant>> rows = causeRows("B1", 2000, "A01", 0.001);
        for (const auto &r : causeRows("B1", 2000, "B02", 0.5))
            rows.push_back(r);
        c.spoil(rows);
        // The rows skip the file readers, which lets a case use values as they are, such as a word
        // in a number field, without a driver's field types affecting them.
        std::vector<ImportRow> source;
        for (size_t i = 0; i < rows.size(); ++i)
            source.push_back(ImportRow{int(i) + 1, rows[i]});
        const EpiImportResult got = epiImport(source, "B1", 2000, kLabels, causes, false);
        EXPECT_EQ(got.fault, QString::fromLatin1(c.fault));
        // A fault must leave no partial result that a caller could hold by mistake.
        EXPECT_TRUE(got.tables.empty());
    }
}

// Incidence counts new cases per person and year and may exceed 1, unlike prevalence. The values
// here run from 5.0 to 5.005, well below the limit of 100.
TEST(EpiImport, SeveralEpisodesAChildYearAreRealCountsAndPass)
{
    Bed b;
    std::vector<ImportRow> source;
    int n = 0;
    for (const auto &r : causeRows("B1", 2000, "A01", 5.0)) // five episodes of diarrhoea a child-year
        source.push_back(ImportRow{++n, r});
    const EpiImportResult got = epiImport(source, "B1", 2000, kLabels, epiCauses(b.db, b.ctx), false);
    EXPECT_EQ(got.fault, QString());
    ASSERT_EQ(got.tables.size(), 1u);
    EXPECT_DOUBLE_EQ(*got.tables[0].rows[0][EpiI], 5.0);
}

TEST(EpiImport, AMissingTableOrRangeIsTheNotFoundError)
{
    Bed b;
    // The workbook holds a table for B2 only, so asking for B1 below has to fail in the reader,
    // before any row is checked.
    const QString path = writeSource(formats::Kind::Xls, b.dir->path(), "B2",
                                     sheet(kEpiHeader, causeRows("B2", 2000, "A01", 0)));
    try {
        readImportRows(path, formats::Kind::Xls, "B1", nullptr);
        // Reached only if the reader returned normally, so a silent empty result fails the test as
        // well.
        FAIL() << "no error";
    } catch (const vb::VbError &e) {
        EXPECT_EQ(e.number(), 3011);
    }
    // An extension that belongs to no import kind gives no value instead of a default kind.
    EXPECT_EQ(formats::kindOfPath("data.ods"), std::nullopt);
}

TEST(DwtImport, EachKindReadsCodeNameAndOneFieldPerWeightColumnForTheStudy)
{
    const QStringList columns{"U0-4", "U05-14", "U15-w"};
    for (formats::Kind kind : {formats::Kind::Wk1, formats::Kind::Xls, formats::Kind::Dbf, formats::Kind::Database}) {
        SCOPED_TRACE(int(kind));
        Bed b;
        // For dBase the table is named after its file; the other kinds use the fixed name DWT.
        const QString table = kind == formats::Kind::Dbf ? "weights" : "DWT";
        // The headings are written with underscores, U0_4 for the column U0-4, and must still be
        // matched to the sheet's columns. These tables have no study field, unlike the text lines.
        const QString path = writeSource(
            kind, b.dir->path(), table,
            sheet({"SqlaCd", "SqlaName", "U0_4", "U05_14", "U15_w"},
                  {{vb::Variant("B02S2"), vb::Variant("Angina"), vb::Variant(0.1), vb::Variant(0.2), vb::Variant(0.3)},
                   {vb::Variant("A01"), vb::Variant("Tuberculosis"), vb::Variant(0.5), vb::Variant(),
                    vb::Variant(0.25)}}));
        // writeSource returns other.dbf for dBase, but dwtImportTable works from the chosen path,
        // so the file that was written has to be chosen here.
        const QString chosen = kind == formats::Kind::Dbf ? QDir(b.dir->path()).filePath("weights.dbf") : path;
        QStringList names;
        // The heading names are collected along with the rows, because dwtImport needs them to
        // assign the weights to columns.
        const auto source = readImportRows(chosen, kind, dwtImportTable(kind, chosen), nullptr, &names);
        const DwtImportResult got = dwtImport(source, names, kind, "S1", columns);
        ASSERT_TRUE(got.fault.isEmpty()) << got.fault.toStdString();
        ASSERT_EQ(got.rows.size(), 2u);
        EXPECT_EQ(got.rows[0].code, "B02S2");
        // The Empty weight stays in place as an empty text, so 0.25 remains under the third
        // column. The rows also keep the order of the source, with B02S2 first.
        EXPECT_EQ(got.rows[1].cells, (QStringList{"0.5", "", "0.25"}));
    }
}

TEST(DwtImport, TextLinesNameTheirStudyAndFaultsNameTheLine)
{
    Bed b;
    const QStringList columns{"U0-4", "U05-14", "U15-w"};
    struct Case {
        const char *text;
        const char *fault;
    };
    // The first case is accepted: the study matches in small letters, an empty weight is allowed,
    // and the empty field after the last semicolon is not counted as too many. Three columns need
    // 3 + 3 = 6 fields, so the third case, with 5, is refused.
    for (const Case &c : {
             Case{"S1;B02S1;Infarction;0.1;0.2;0.3\r\ns1;A01;Tuberculosis;0.5;;0.25;\r\n", ""},
             Case{"S1;B02S1;Infarction;0.1;0.2;0.3\nS2;A01;Tuberculosis;0.5;;0.25\n",
                  "Line 2: study \"S2\" is not the current study S1"},
             Case{"S1;B02S1;Infarction;0.1;0.2\n",
                  "Line 1: has 5 fields; the layout is study, code, name and one weight for each of U0-4, U05-14, "
                  "U15-w"},
             Case{"S1;B02S1;Infarction;0.1;1.5;0.3\n", "Line 1: U05-14 \"1.5\" is not a weight between 0 and 1"},
         }) {
        SCOPED_TRACE(c.text);
        const QString path = QDir(b.dir->path()).filePath("dwt.txt");
        ASSERT_TRUE(vorntest::writeTextFile(path, c.text));
        const DwtImportResult got = dwtImport(readImportRows(path, formats::Kind::Text, QString(), nullptr), {},
                                              formats::Kind::Text, "S1", columns);
        EXPECT_EQ(got.fault, QString::fromLatin1(c.fault));
        EXPECT_EQ(got.rows.size(), *c.fault ? 0u : 2u);
    }
}
