// The study-data export of the fixture study read back from every kind of target, the crosstabs' columns, the
// one year rule, and the checks made before anything is written.
#include "ExchangeFixture.h"
#include "exchange/StudyDataExport.h"
#include "platform/value/Runtime.h"
#include "util/ImportToArr.h"
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vorn;
using namespace exchangetest;

namespace {
// The exchange engine's boxes go to the program's prompter, as the windows send them.
vorn::ui::PrompterNotices programBoxes;

// Wraps the strings in a one-dimensional array indexed from 0, the form in which the study context
// is given its BPU and year lists.
vb::Variant list(const QStringList &items)
{
    vb::VArray a = vb::VArray::make1D(int(items.size()));
    for (int i = 0; i < int(items.size()); ++i)
        a(i) = vb::Variant(items[i]);
    return vb::Variant(a);
}

// Rows of a two-dimensional array as "a|b|c" lines, numbers as the runtime prints them.
QStringList lines(const vb::Variant &rows)
{
    QStringList out;
    // A read that gave no array counts as no rows, so the comparison with the stored rows fails as
    // an ordinary mismatch instead of array() being called on something else.
    if (!rows.isArray())
        return out;
    const vb::VArray &a = rows.array();
    for (int r = a.lbound(1); r <= a.ubound(1); ++r) {
        QStringList cells;
        // Null and empty cells both become an empty string, so a row without an update date ends
        // in a bare separator, as in "B1|2000|0|0.02|0.01|".
        for (int c = a.lbound(2); c <= a.ubound(2); ++c)
            cells << (a(r, c).isNull() || a(r, c).isEmpty() ? QString() : vb::CStr(a(r, c)));
        out << cells.join('|');
    }
    return out;
}

// Gives a query's rows in the same "a|b|c" form as lines(), nulls as empty strings, so that an
// exported table and its source can be compared directly. Column and row order both count.
QStringList stored(db::Database &db, const QString &sql)
{
    QStringList out;
    for (db::Recordset rs = db.openRecordset(sql); !rs.eof(); rs.moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.fieldCount(); ++i)
            cells << (rs.value(i).isNull() ? QString() : vb::CStr(rs.value(i)));
        out << cells.join('|');
    }
    return out;
}

// Each test gets a fresh fixture study in its own folder, with a context for study ST1, year 2000
// and the BPUs B1 and B2; a test changes the context for its own case. Members are destroyed in
// reverse order, so dbMain goes before dir, whose folder holds its file.
struct StudyDataExportTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir && dir->isValid());
        buildFixtureStudy(path("study.mdb"));
        dbMain.open(path("study.mdb"));
        ctx.sBDSId = "ST1";
        ctx.iBDSYear = 2000;
        ctx.VctrBPULst = list({"B1", "B2"});
        ctx.VctrYrLst = list({"2000", "2001"});
    }
    QString path(const QString &name) const { return QDir(dir->path()).filePath(name); }

    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    ScopedWilling ui;
    db::Database dbMain;
    StudyContext ctx;
};

} // namespace

TEST_F(StudyDataExportTest, PopulationReadBackFromEachKindEqualsTheStoredRows)
{
    // The columns stand in the order of the exported table and the rows are sorted by Bai, because
    // the lines are compared by position. %1 takes the BPU and %2 the year.
    const char *popOf
        = "SELECT BPUID, YEAR, Bai, M, F, UpdDt FROM DatPOP WHERE BPUID = '%1' AND YEAR = %2 ORDER BY Bai";
    for (int year : {2000, 2001}) { // the current study year, whichever it is
        ctx.iBDSYear = int16_t(year);
        for (const char *ext : {"mdb", "xls", "wk1"}) {
            SCOPED_TRACE(std::string(ext) + " " + std::to_string(year));
            // The year is part of the name, which leaves pop2000.mdb and pop2000.wk1 with the rows
            // of 2000 for the replacement checks further down.
            const QString file = path(QStringLiteral("pop%1.%2").arg(year).arg(ext));
            ASSERT_TRUE(ExportStudyData(StudyDataKind::Population, file, dbMain, ctx, ui.prompter))
                << ui.prompter.texts().toStdString();
            // Each BPU has its own table or range, named by its id, and is read back by that name.
            for (const char *b : {"B1", "B2"})
                EXPECT_EQ(lines(ImportToArr(file, b, &programBoxes)), stored(dbMain, QString(popOf).arg(b).arg(year)))
                    << b;
        }
    }
    // The loop left the year at 2001, while the dBase files are compared with the rows of 2000.
    ctx.iBDSYear = 2000;
    // dBase: one file per BPU in the kind's folder beside the chosen name, which is not written.
    ASSERT_TRUE(ExportStudyData(StudyDataKind::Population, path("out/chosen.dbf"), dbMain, ctx, ui.prompter))
        << ui.prompter.texts().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("out/chosen.dbf")));
    for (const char *b : {"B1", "B2"})
        EXPECT_EQ(lines(ImportToArr(path("out/Population"), QString(b) + ".dbf", &programBoxes)),
                  stored(dbMain, QString(popOf).arg(b).arg(2000)))
            << b;
    // Text: the whole study in one file, replaced (after a Yes) when exported again.
    for (int pass = 0; pass < 2; ++pass)
        ASSERT_TRUE(ExportStudyData(StudyDataKind::Population, path("pop.txt"), dbMain, ctx, ui.prompter));
    EXPECT_TRUE(ui.prompter.saw("The file "));
    // Still 4 lines after two passes: the second replaced the file, where appending would have
    // given 8.
    EXPECT_EQ(lines(ImportToArr(path("pop.txt"), ";\r", &programBoxes)).size(), 4);
    EXPECT_TRUE(ui.prompter.saw("Export of (Population): 1 of 1 table(s) written to"));

    // Exported again into a file of the first pass: a database has the BPUs' tables replaced after a Yes, and so
    // has a worksheet its ranges.
    ctx.iBDSYear = 2001;
    // Boxes of the earlier exports are dropped, so the question found below must come from this
    // one.
    ui.prompter.boxes.clear();
    ASSERT_TRUE(ExportStudyData(StudyDataKind::Population, path("pop2000.mdb"), dbMain, ctx, ui.prompter))
        << ui.prompter.texts().toStdString();
    EXPECT_TRUE(ui.prompter.saw("The database ")) << ui.prompter.texts().toStdString();
    // The file held the rows of 2000 before, so finding exactly those of 2001 shows that nothing
    // old was left or mixed in.
    for (const char *b : {"B1", "B2"})
        EXPECT_EQ(lines(ImportToArr(path("pop2000.mdb"), b, &programBoxes)),
                  stored(dbMain, QString(popOf).arg(b).arg(2001)))
            << b;
    ui.prompter.boxes.clear();
    EXPECT_TRUE(ExportStudyData(StudyDataKind::Population, path("pop2000.wk1"), dbMain, ctx, ui.prompter));
    EXPECT_TRUE(ui.prompter.texts().contains("already holds the range(s) B1, B2. Do you want to replace them?"))
        << ui.prompter.texts().toStdString();
    // For the worksheet only the number of rows is compared after the replacement, not the cells.
    for (const char *b : {"B1", "B2"})
        EXPECT_EQ(lines(ImportToArr(path("pop2000.wk1"), b, &programBoxes)).size(),
                  stored(dbMain, QString(popOf).arg(b).arg(2001)).size())
            << b;
}

TEST_F(StudyDataExportTest, DeathRatesPutMBeforeFAndLeaveOutP)
{
    const auto tables = studyDataTables(dbMain, ctx, StudyDataKind::DeathRates, false);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].columns, (QStringList{"BPUID", "YEAR", "Bai", "M", "F", "UpdDt"}));
    // M is 0.02 and F is 0.01, so swapped columns would show here. The closing separator is the
    // empty UpdDt.
    EXPECT_EQ(lines(tables[0].rows).first(), "B1|2000|0|0.02|0.01|");
    EXPECT_EQ(studyDataCaption(StudyDataKind::DeathRates), "(Age Specific Death Rates)");
}

TEST_F(StudyDataExportTest, CrosstabColumnsAreNamedByTheGroupsInTheRows)
{
    // The four value columns come from the groups found in the rows, so a change to the fixture's
    // groups changes the expected names as well as the values.
    auto csmp = studyDataTables(dbMain, ctx, StudyDataKind::Proportions, false);
    ASSERT_EQ(csmp.size(), 2u);
    EXPECT_EQ(csmp[0].columns, (QStringList{"BPUID", "COBCD", "YEAR", "F0-40", "F0-45", "M0-40", "M0-45"}));
    EXPECT_EQ(lines(csmp[0].rows), QStringList{"B1|A01|2000|0.25|0.3|0.25|0.3"});
    // Weights of sequelae only, the largest per group, missing groups empty.
    auto dwt = studyDataTables(dbMain, ctx, StudyDataKind::DisabilityWeights, false);
    ASSERT_EQ(dwt.size(), 1u);
    EXPECT_EQ(dwt[0].name, "DWT");
    EXPECT_EQ(dwt[0].columns, (QStringList{"SQLACD", "SEQUELA", "F0-4", "M0-4"}));
    // S02 has no F0-4 weight: its cell stays empty and 0.75 keeps its place under M0-4.
    EXPECT_EQ(lines(dwt[0].rows), (QStringList{"S01|Episode|0.25|0.5", "S02|Disability||0.75"}));
    ASSERT_TRUE(ExportStudyData(StudyDataKind::DisabilityWeights, path("w/x.dbf"), dbMain, ctx, ui.prompter));
    // Only the folder of the chosen name is used: w/x.dbf leads to w/DWT/DWT.dbf, with the table's
    // name for both folder and file.
    EXPECT_TRUE(QFileInfo::exists(path("w/DWT/DWT.dbf")));
}

TEST_F(StudyDataExportTest, NothingIsWrittenWhenABpuLacksDataOrItsIdIsNoFileName)
{
    // B1 keeps its rows, yet the export must fail as a whole: one BPU without data is enough, and
    // the file must not even be created for the other.
    dbMain.execute("DELETE FROM DatADW WHERE BPUID = 'B2'");
    EXPECT_FALSE(ExportStudyData(StudyDataKind::Estimates, path("epi.mdb"), dbMain, ctx, ui.prompter));
    EXPECT_TRUE(ui.prompter.saw("Study data for (Epidemiological Estimates) is not avaiable\rNo rows for the year "
                                "2000: B2\rNothing was exported."));
    EXPECT_FALSE(QFileInfo::exists(path("epi.mdb")));

    // As a file name this id would lead out of the Population folder. The ids are checked before
    // that folder is made, so it must be missing afterwards, although B1 is usable.
    ctx.VctrBPULst = list({"B1", "../B2"});
    EXPECT_FALSE(ExportStudyData(StudyDataKind::Population, path("p/x.dbf"), dbMain, ctx, ui.prompter));
    EXPECT_TRUE(ui.prompter.saw("These BPU ids cannot be used as file or table names: ../B2"));
    EXPECT_FALSE(QFileInfo::exists(path("p/Population")));
}

// Single-precision estimates below 0.1 keep every digit in dBase: the numeric fields are sized for them.
TEST_F(StudyDataExportTest, EstimatesGoToDBaseWithEverySingleDigit)
{
    // Changes every row of both BPUs. The values pull the field size both ways: 0.00001234567
    // needs many decimals, 123456.7 many digits before the point.
    dbMain.execute("UPDATE DatADW SET DURN = 0.02348459, i = 0.00001234567, P = 123456.7, ago = 0.5");
    // Used only for the number of rows at the end of the loop; the values are checked against the
    // constants set above.
    const QString sql = "SELECT BPUID, YEAR, COBCd, ASG, i, P, ago, DURN, agp, UpdDt FROM DatADW WHERE BPUID = '%1' "
                        "AND YEAR = 2000 ORDER BY COBCd, ASG";
    ASSERT_TRUE(ExportStudyData(StudyDataKind::Estimates, path("out/chosen.dbf"), dbMain, ctx, ui.prompter))
        << ui.prompter.texts().toStdString();
    EXPECT_FALSE(ui.prompter.texts().contains("cannot keep its digits")) << ui.prompter.texts().toStdString();
    const QString folder = QFileInfo(path("out/chosen.dbf")).dir().filePath("EpiEst");
    for (const char *b : {"B1", "B2"}) {
        const vb::Variant back = ImportToArr(folder, QString(b) + ".dbf", &programBoxes);
        // Stops the test when nothing was read, since array() below needs an array.
        ASSERT_TRUE(back.isArray()) << b;
        const vb::VArray &a = back.array();
        for (int r = a.lbound(1); r <= a.ubound(1); ++r) {
            // Columns are taken by position from 0: i is 4, P is 5 and DURN is 7. Both sides are
            // compared as float, because the digits written have to give back the same single, not
            // the same double.
            EXPECT_EQ(float(a(r, 7).toDouble()), 0.02348459f) << b;
            EXPECT_EQ(float(a(r, 4).toDouble()), 0.00001234567f) << b;
            EXPECT_EQ(float(a(r, 5).toDouble()), 123456.7f) << b;
        }
        // The loop above checks only the rows that came back, so the count is what catches missing
        // ones.
        EXPECT_EQ(lines(back).size(), stored(dbMain, QString(sql).arg(b)).size());
    }
}
