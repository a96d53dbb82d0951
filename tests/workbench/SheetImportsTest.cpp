// The sheets' imports read the same rows from each of the five exchange kinds (files written by the drivers) and
// refuse a wrong file with a message that names what is wrong, leaving the sheet as it was.
#include "ImportFixtures.h"
#include "TestDirs.h"
#include "workbench/SheetImports.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace vorn;
using namespace wbtest;
using V = vb::Variant;

namespace {

// The beginning ages 0, 5, 15 and 30 make three closed groups of 5, 10 and 15 years and an open
// last one, which the sheet shows as "w". The first test expects exactly these sizes, so a change
// of the ages here has to be carried over there.
StudyContext study()
{
    StudyContext ctx;
    ctx.sBDSId = QStringLiteral("S1");
    ctx.iBDSYear = 2000;
    ctx.sBPUDscrptr = QStringLiteral("Region");
    vb::VArray pnd = vb::VArray::make1D(4);
    const int ages[] = {0, 5, 15, 30};
    for (int i = 0; i < 4; ++i)
        pnd(i) = V(ages[i]);
    ctx.VctrPndAge = V(pnd);
    return ctx;
}

// BPU, year and unit name are fixed to go with study() and the rows the tests write. With no table
// given, the importer has to find the table by the BPU's name, here B1.
ImportRequest request(const QString &path, const QString &table = {})
{
    return ImportRequest{path, table, QStringLiteral("B1"), 2000, QStringLiteral("Region")};
}

// The values stand in the order of kAgeFields, since writeTable gets the rows and the field names
// separately. Year and beginning age go in as doubles.
Row rec(const char *bpu, int year, int bai, double m, double f)
{
    return {V(QString::fromLatin1(bpu)), V(double(year)), V(double(bai)), V(m), V(f)};
}

const QStringList kAgeFields = {"BPUID", "YEAR", "BAI", "M", "F"};

// The ASSERT leaves only this helper: if the file can't be opened the failure is recorded, but the
// calling test runs on. The file is opened without the Text flag, so the bytes land as given, line
// ends included, and it is closed on return, before an import reads it.
void writeText(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(AgeSheetImport, EveryKindGivesTheSameRowsMatchedByAge)
{
    const StudyContext ctx = study();
    const std::vector<AgeRow> current = ageRowsLayout(ctx, true);
    for (fmt::Kind kind : allKinds()) {
        auto dir = vorntest::makeTempDir();
        // The file's order is not the study's: rows are matched by their beginning age.
        std::vector<Row> rows = {rec("B1", 2000, 30, 40, 41), rec("B1", 2000, 0, 0.0000123, 11),
                                 rec("b1 ", 2000, 15, 30, 31), rec("B1", 2000, 5, 20, 21)};
        if (kind == fmt::Kind::Text) { // a shared file: other BPUs and years are passed over
            // Were these two counted, the file would have six rows for the study's four groups,
            // with the age 0 given three times.
            rows.push_back(rec("B2", 2000, 0, 9, 9));
            rows.push_back(rec("B1", 1999, 0, 8, 8));
        }
        // The table bears the BPU's name because the request below names none.
        const QString path = writeTable(kind, dir->path(), QStringLiteral("pop"), QStringLiteral("B1"), kAgeFields,
                                        rows);
        const AgeImport in = importAgeRows(request(path), ctx, current);
        // The message after the ASSERT is evaluated only when it fails, so the fault is
        // dereferenced only when there is one.
        ASSERT_FALSE(in.fault) << extensionOf(kind) << ": " << in.fault->text.toStdString();
        ASSERT_EQ(in.rows.size(), 4u);
        // Size, male and female by the study's order of ages: the file's second row (age 0) comes
        // first, its fourth (age 5) second, and its first (age 30) last, in the open group.
        const char *expected[4][3] = {
            {"5", "0.0000123", "11"}, {"10", "20", "21"}, {"15", "30", "31"}, {"w", "40", "41"}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(in.rows[i].size, expected[i][0]) << extensionOf(kind); // the study's widths stay
            // Both sides pass through sheetNumber, because so small a value may be spelled in more
            // than one way, for instance 1.23e-05 for 0.0000123. The female values are plain whole
            // numbers and are compared as text.
            EXPECT_EQ(sheetNumber(in.rows[i].male), sheetNumber(QString::fromLatin1(expected[i][1])))
                << extensionOf(kind) << " " << in.rows[i].male.toStdString();
            EXPECT_EQ(in.rows[i].female, expected[i][2]) << extensionOf(kind);
        }
    }
    // A database table chosen by name may hold every BPU and year.
    auto dir = vorntest::makeTempDir();
    const QString path = writeTable(fmt::Kind::Database, dir->path(), QStringLiteral("rates"), QStringLiteral("ASDR"),
                                    kAgeFields,
                                    {rec("B2", 2000, 0, 1, 1), rec("B1", 2000, 0, 0.01, 0.02),
                                     rec("B1", 2000, 5, 0.1, 0.2), rec("B1", 2000, 15, 0.3, 0.4),
                                     rec("B1", 1999, 15, 1, 1), rec("B1", 2000, 30, 0.5, 0.6)});
    // The table was written as ASDR and is asked for as asdr, so the name has to match regardless
    // of case. Of its six rows four belong to B1 and 2000; the 1999 row for age 15 must not
    // displace the 0.3 checked below.
    const AgeImport in = importAgeRows(request(path, QStringLiteral("asdr")), ctx, current);
    ASSERT_FALSE(in.fault) << in.fault->text.toStdString();
    EXPECT_EQ(in.rows[2].male, "0.3");
    EXPECT_EQ(in.rows[3].female, "0.6");
}

TEST(AgeSheetImport, AWrongFileIsRefusedWithItsReasonAndTheSheetStays)
{
    const StudyContext ctx = study();
    const std::vector<AgeRow> current = ageRowsLayout(ctx, true);
    const std::vector<Row> good = {rec("B1", 2000, 0, 1, 1), rec("B1", 2000, 5, 1, 1), rec("B1", 2000, 15, 1, 1),
                                   rec("B1", 2000, 30, 1, 1)};
    struct Case {
        const char *name;
        fmt::Kind kind;
        std::vector<Row> rows;
        const char *table;
        // Each fragment must occur somewhere in the fault's text, compared with case, so rewording
        // a message in the importer means changing it here too.
        std::vector<const char *> says;
    };
    // The rows are taken by value, so the shared good set stays intact for the other cases.
    auto with = [&](std::vector<Row> r, size_t i, Row x) {
        r[i] = std::move(x);
        return r;
    };
    auto plus = [&](std::vector<Row> r, Row x) {
        r.push_back(std::move(x));
        return r;
    };
    // Replacing the row for age 15 by age 10 or by a second age 5 keeps the count at four, so
    // these two cases get past a mere count and reach the checks of the ages themselves. B2 and
    // B22 are looked for as one string with its separators, since B22 alone would also satisfy a
    // search for B2. In a text file other BPUs are a fault only when no row is for the current
    // one.
    const Case cases[] = {
        {"another year's text file",
         fmt::Kind::Text,
         {rec("B1", 1999, 0, 1, 1), rec("B1", 1999, 5, 1, 1)},
         "B1",
         {"does not match with the study year", "1999"}},
        {"other BPUs in the BPU's range, listed whole",
         fmt::Kind::Wk1,
         plus(plus(good, rec("B2", 2000, 0, 1, 1)), rec("B22", 2000, 0, 1, 1)),
         "B1",
         {"do not match", "\rB2\rB22"}},
        {"a group missing", fmt::Kind::Xls, {good[0], good[1], good[2]}, "B1", {"fewer age groups", "3 rows for 4"}},
        {"a group too many", fmt::Kind::Xls, plus(good, rec("B1", 2000, 60, 1, 1)), "B1", {"more age groups"}},
        {"other ages",
         fmt::Kind::Dbf,
         with(good, 2, rec("B1", 2000, 10, 1, 1)),
         "B1",
         {"Some age groups do not correspond", "the file has 10"}},
        {"an age twice", fmt::Kind::Text, with(good, 2, rec("B1", 2000, 5, 1, 1)), "B1", {"given twice: 5"}},
        {"no table named after the BPU", fmt::Kind::Database, good, "B2", {"dose not exist", "B1"}},
        {"a file for another BPU", fmt::Kind::Text, {rec("B2", 2000, 0, 1, 1)}, "B1", {"not for the current Region"}},
    };
    for (const Case &c : cases) {
        auto dir = vorntest::makeTempDir();
        const QString path = writeTable(c.kind, dir->path(), QStringLiteral("pop"), QString::fromLatin1(c.table),
                                        kAgeFields, c.rows);
        const AgeImport in = importAgeRows(request(path), ctx, current);
        ASSERT_TRUE(in.fault) << c.name;
        for (const char *s : c.says)
            EXPECT_TRUE(in.fault->text.contains(QString::fromLatin1(s)))
                << c.name << ": " << in.fault->text.toStdString();
        EXPECT_EQ(in.rows[0].male, current[0].male) << c.name;
    }

    // A value that is no number is named by its line; blank lines are passed over; the extension's case is free.
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath(QStringLiteral("POP.TXT"));
    writeText(path, "\r\nB1;2000;0;1;1;\r\nB1;2000;5;abc;1;\r\nB1;2000;15;1;1;\r\nB1;2000;30;1;1;\r\n");
    const AgeImport in = importAgeRows(request(path), ctx, current);
    ASSERT_TRUE(in.fault);
    EXPECT_TRUE(in.fault->text.contains(QStringLiteral("Line 3, age 5: the male value \"abc\" is not a number")))
        << in.fault->text.toStdString();
    // An extension that belongs to no kind gives an empty result.
    EXPECT_FALSE(formats::kindOfPath(QStringLiteral("a.doc")));
    EXPECT_EQ(formats::kindOfPath(QStringLiteral("a.Mdb")), fmt::Kind::Database);

    // A year typed as text is named as such, not passed over as another year to end in an age-group mismatch.
    const QString typed = QDir(dir->path()).filePath(QStringLiteral("year.txt"));
    // The second line's year is written with three letters O instead of zeros. Passed over, it
    // would leave three rows for four groups, and the user would read about missing age groups,
    // which the last check below rules out.
    writeText(typed, "B1;2000;0;1;1;\r\nB1;2OOO;5;1;1;\r\nB1;2000;15;1;1;\r\nB1;2000;30;1;1;\r\n");
    const AgeImport year = importAgeRows(request(typed), ctx, current);
    ASSERT_TRUE(year.fault);
    EXPECT_TRUE(year.fault->text.startsWith(QStringLiteral("The year of a row of the import location is not a number")))
        << year.fault->text.toStdString();
    EXPECT_TRUE(year.fault->text.contains(QStringLiteral("year \"2OOO\""))) << year.fault->text.toStdString();
    EXPECT_FALSE(year.fault->text.contains(QStringLiteral("age groups"))) << year.fault->text.toStdString();
}

namespace {

// Four labels give the fixed names the messages are checked against; another count gives made-up
// ones, F00-x to F17-x for 18. Cells are indexed by cause, then by label, and start empty.
CodSheet codSheet(int labels = 4)
{
    CodSheet s;
    if (labels == 4)
        s.labels = QStringList{"F0-4", "F05-w", "M0-4", "M05-w"};
    for (int i = 0; labels != 4 && i < labels; ++i)
        s.labels << QStringLiteral("F%1-x").arg(i, 2, 10, QLatin1Char('0'));
    s.causes = QStringList{"A01", "A02", "A03"};
    for (int c = 0; c < 3; ++c)
        s.cells.push_back(QStringList(labels, QString()));
    s.cells[2][0] = "0.5"; // A03 has no record: it keeps its cells
    return s;
}

// Each key is BPU, year and cause, and its base sets the row's values apart: 0.1 gives 0.10, 0.11,
// 0.12 and 0.13 over four labels.
std::vector<Row> codRecords(const CodSheet &s, const std::vector<std::pair<QStringList, double>> &keys)
{
    std::vector<Row> out;
    for (const auto &[key, base] : keys) {
        Row r = {V(key[0]), V(key[1].toDouble()), V(key[2])};
        for (int k = 0; k < s.labels.size(); ++k)
            r.push_back(V(QString::number(base + k / 100.0, 'f', 2).toDouble())); // 0.12, not 0.1 + 0.02
        out.push_back(r);
    }
    return out;
}

// The order has to follow codRecords: the three key fields, then one field for each label.
QStringList codFields(const CodSheet &s)
{
    return QStringList{"BPUID", "Year", "COBCd"} + s.labels;
}

// Text lines: BPU; cause; year; the values.
std::vector<Row> asTextLines(const std::vector<Row> &records)
{
    std::vector<Row> out;
    // Each row is copied, so the caller's records keep their order for the other kinds.
    for (Row r : records) {
        std::swap(r[1], r[2]);
        out.push_back(r);
    }
    return out;
}

} // namespace

TEST(CauseOfDeathImport, EveryKindFillsTheCausesOfTheBpuAndYear)
{
    const CodSheet sheet = codSheet();
    // Only the first two records count: "b1" and " a02" match despite case and the leading space.
    // The others fail on BPU, year and a cause the sheet lacks, which leaves two causes filled.
    const std::vector<Row> records = codRecords(sheet, {{{"B1", "2000", "A01"}, 0.1},
                                                        {{"b1", "2000", " a02"}, 0.2},
                                                        {{"B2", "2000", "A01"}, 0.7},
                                                        {{"B1", "1999", "A01"}, 0.8},
                                                        {{"B1", "2000", "X99"}, 0.9}});
    for (fmt::Kind kind : allKinds()) {
        auto dir = vorntest::makeTempDir();
        const bool text = kind == fmt::Kind::Text;
        // The database table isn't named after the BPU, so the request must name it; the other
        // kinds go without.
        const QString table = kind == fmt::Kind::Database ? QStringLiteral("CSM") : QStringLiteral("B1");
        QStringList fields = codFields(sheet);
        // The field names must change places together with the values that asTextLines swaps.
        if (text)
            fields.swapItemsAt(1, 2);
        const QString path = writeTable(kind, dir->path(), QStringLiteral("cod"), table, fields,
                                        text ? asTextLines(records) : records);
        const CodImport in = importCauseOfDeath(request(path, kind == fmt::Kind::Database ? table : QString()), sheet);
        ASSERT_FALSE(in.fault) << extensionOf(kind) << ": " << in.fault->text.toStdString();
        EXPECT_EQ(in.causes, 2) << extensionOf(kind);
        EXPECT_EQ(in.cells[0], (QStringList{"0.1", "0.11", "0.12", "0.13"})) << extensionOf(kind);
        EXPECT_EQ(in.cells[1][3], "0.23") << extensionOf(kind);
        EXPECT_EQ(in.cells[2], sheet.cells[2]) << extensionOf(kind);
    }
}

TEST(CauseOfDeathImport, AWrongFileIsRefusedAndAnEmptyMatchIsNoSuccess)
{
    const CodSheet sheet = codSheet();
    auto dir = vorntest::makeTempDir();
    // The files are written while the case table is being built, all into one directory, so each
    // needs its own name.
    auto text = [&](const char *name, const QByteArray &bytes) {
        const QString p = QDir(dir->path()).filePath(QString::fromLatin1(name));
        writeText(p, bytes);
        return p;
    };
    struct Case {
        const char *name;
        QString path;
        std::vector<const char *> says;
    };
    // In the first case the short line belongs to B2, which the import would otherwise pass over:
    // its 6 fields instead of 7 still refuse the whole file. In the third the BPU and year fit but
    // Z01 is not on the sheet, and filling nothing is reported as a fault.
    const Case cases[] = {
        {"a line short of a value",
         text("short.txt", "B1;A01;2000;0.1;0.1;0.1;0.1\r\nB2;A01;2000;0.1;0.1;0.1\r\n"),
         {"Import File not in expected format", "Line 2 has 6 fields", "F0-4, F05-w, M0-4, M05-w"}},
        {"a value that is no number",
         text("nan.txt", "B1;A01;2000;0.1;x;0.1;0.1\r\n"),
         {"Line 1, cause A01, F05-w: \"x\" is not a number"}},
        {"no row for the study's causes",
         text("none.txt", "B1;Z01;2000;0.1;0.1;0.1;0.1\r\n"),
         {"nothing was imported"}},
        {"only other years",
         text("year.txt", "B1;A01;1999;0.1;0.1;0.1;0.1\r\n"),
         {"does not match with the study year"}},
        {"a table without a group's field",
         writeTable(fmt::Kind::Xls, dir->path(), QStringLiteral("cod"), QStringLiteral("B1"),
                    QStringList{"BPUID", "Year", "COBCd", "F0-4", "F05-w", "M0-4"},
                    {{V("B1"), V(2000.0), V("A01"), V(0.1), V(0.1), V(0.1)}}),
         {"no field for M05-w."}},
    };
    for (const Case &c : cases) {
        const CodImport in = importCauseOfDeath(request(c.path), sheet);
        ASSERT_TRUE(in.fault) << c.name;
        for (const char *s : c.says)
            EXPECT_TRUE(in.fault->text.contains(QString::fromLatin1(s)))
                << c.name << ": " << in.fault->text.toStdString();
        // The whole grid is compared, so a value written before the fault was found would show.
        EXPECT_EQ(in.cells, sheet.cells) << c.name;
    }

    // Eighteen groups: a line of 21 fields is read whole.
    const CodSheet wide = codSheet(18);
    // Three key fields and 18 values make the 21. The last digit repeats after ten values, so the
    // last one, k = 17, is 0.07.
    QByteArray line = "B1;A01;2000";
    for (int k = 0; k < 18; ++k)
        line += ";0.0" + QByteArray::number(k % 10);
    const CodImport in = importCauseOfDeath(request(text("wide.txt", line + "\r\n")), wide);
    ASSERT_FALSE(in.fault) << in.fault->text.toStdString();
    EXPECT_EQ(in.cells[0][17], "0.07");
}
