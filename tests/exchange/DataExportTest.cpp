// The dictionary and unit exports' text files: their sections, the causes' four cells, the current study's units
// only, replacing rather than appending, and the refusal of an empty table.
#include "ExchangeFixture.h"
#include "exchange/DataExport.h"
#include "exchange/DictionaryImport.h"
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

// Each test gets a temporary folder with a newly built study in it. dir is declared before dbMain,
// so the database is closed before the folder is deleted.
struct DataExportTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir && dir->isValid());
        buildFixtureStudy(path("study.mdb"));
        dbMain.open(path("study.mdb"));
    }
    QString path(const QString &name) const { return QDir(dir->path()).filePath(name); }
    QString text(const QString &name) const { return QString::fromUtf8(vorntest::readFileBytes(path(name))); }
    // Exports for study ST1, with the boxes going to ui.prompter. Unless a test puts an entry in
    // ui.prompter.answers, a question is answered so that the export goes on; the entry's key is
    // the beginning of the question's text.
    bool run(const char *code, const QString &file)
    {
        return exportByCode(code, file, dbMain, settings, "ST1", ui.prompter);
    }

    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    ScopedWilling ui;
    db::Database dbMain;
    VornSettings settings;
};

} // namespace

TEST_F(DataExportTest, AllDictionariesAndUnitsAsSections)
{
    // The subgroups' section takes its name from this setting, which is why [SUBGROUPS] stands
    // among the _Dct names in the expected text.
    settings.SGRPDCTTBLNM = "SUBGROUPS";
    ASSERT_TRUE(run("ALLDCT", path("all.txt")));
    // Cells are parted by semicolons, so the comma in "Typhoid, paratyphoid" needs no quotes, and
    // the cause's flag is written as Yes or No. The fourth cell is the last one written for a
    // cause.
    EXPECT_EQ(text("all.txt"), "[_DctBDMGrps]\r\n1;Communicable\r\n2;Noncommunicable\r\n"
                               "[SUBGROUPS]\r\n11;Infections;1\r\n21;Cancers;2\r\n"
                               "[_DctBDMClstr]\r\n1101;Diarrhoea;11\r\n2101;Lung;21\r\n"
                               "[_DctBDM]\r\nA01;Cholera;1101;Yes\r\nA02;Typhoid, paratyphoid;1101;No\r\n"
                               "C34;Lung cancer;2101;No\r\n"
                               "[_DctBDMSqla]\r\nS01;Episode\r\nS02;Disability\r\n"
                               "[_MapBDMSqla]\r\nS01;A01\r\nS02;A01\r\n");
    // The other study's units stay out, and so does the study column.
    ASSERT_TRUE(run("POPALL", path("units.txt")));
    EXPECT_EQ(text("units.txt"), "[_DctBPU]\r\nB1;Unit one;1;A1\r\nB2;Unit two;2;A2\r\n"
                                 "[_DctPAG1]\r\nA1;Province one;P2\r\nA2;Province two;P2\r\n"
                                 "[_DctPAG2]\r\nP2;Country\r\n");
}

TEST_F(DataExportTest, ATextOrDBaseFileIsReplacedAfterAYesAndKeptAfterANo)
{
    for (const char *ext : {"txt", "dbf"}) {
        SCOPED_TRACE(ext);
        const QString file = path(QStringLiteral("g.%1").arg(ext));
        // Reads the file back as code|description lines, by section for a text file and by folder
        // and file name for dBase. ubound(1) is the last row's index, hence the <=, and a file
        // that gives no array yields an empty list, which fails the comparison.
        auto groups = [&] {
            const vb::Variant rows = QString(ext) == "txt"
                                         ? ImpDctTxtAll(file, "_DctBDMGrps")
                                         : ImportToArr(dir->path(), QFileInfo(file).fileName(), &programBoxes);
            QStringList out;
            for (int r = 0; rows.isArray() && r <= rows.array().ubound(1); ++r)
                out << vb::CStr(rows.array()(r, 0)) + "|" + vb::CStr(rows.array()(r, 1));
            return out;
        };
        // The pass before left 'Again' in the table, so the second kind of file needs the starting
        // value put back.
        dbMain.execute("UPDATE _DctBDMGrps SET \"Group\" = 'Communicable' WHERE GrpCd = '1'");
        ASSERT_TRUE(run("GRPDCT", file));
        dbMain.execute("UPDATE _DctBDMGrps SET \"Group\" = 'Changed' WHERE GrpCd = '1'");
        ASSERT_TRUE(run("GRPDCT", file)) << ui.prompter.texts().toStdString();
        EXPECT_EQ(groups(), (QStringList{"1|Changed", "2|Noncommunicable"})) << "replaced, not appended";
        if (QString(ext) == "txt") {
            EXPECT_EQ(text("g.txt"), "[_DctBDMGrps]\r\n1;Changed\r\n2;Noncommunicable\r\n");
        }
        // The table now says Again while the file says Changed, so a file written in spite of the
        // No would show in the comparison below.
        dbMain.execute("UPDATE _DctBDMGrps SET \"Group\" = 'Again' WHERE GrpCd = '1'");
        ui.prompter.answers["The file "] = ui::vbNo;
        EXPECT_FALSE(run("GRPDCT", file));
        // The answers outlive one export. Left in place, this No would also refuse the next kind
        // of file its replacement.
        ui.prompter.answers.clear();
        EXPECT_EQ(groups(), (QStringList{"1|Changed", "2|Noncommunicable"}));
    }
}

TEST_F(DataExportTest, SeveralTablesToDBaseAskAboutTheFilesTheyReplace)
{
    // The chosen name is not written when the tables go to files of their own: it is not asked about either.
    ASSERT_TRUE(QDir().mkpath(path("d")));
    // This file would be in the way if the chosen name were written. Its text is compared after
    // the export to show that only the folder was taken from that name.
    ASSERT_TRUE(vorntest::writeTextFile(path("d/all.dbf"), "not a table"));
    ASSERT_TRUE(run("ALLDCT", path("d/all.dbf"))) << ui.prompter.texts().toStdString();
    // The one box is the success message: no table file was there yet, so there was nothing to ask
    // about.
    ASSERT_EQ(ui.prompter.boxes.size(), 1u) << ui.prompter.texts().toStdString();
    EXPECT_EQ(ui.prompter.boxes[0].text, "The dictionaries are exported successfully");
    ui.prompter.boxes.clear();
    EXPECT_EQ(vorntest::readFileBytes(path("d/all.dbf")), "not a table");
    // Each table goes to a file named after it, beside the name that was chosen. The bytes are
    // kept for the comparison after the No.
    const QByteArray groups = vorntest::readFileBytes(path("d/_DctBDMGrps.dbf"));
    ASSERT_FALSE(groups.isEmpty());

    // Exported again: one question naming the files there; No keeps every one of them.
    dbMain.execute("UPDATE _DctBDMGrps SET \"Group\" = 'Changed' WHERE GrpCd = '1'");
    // One answer covers the whole set. The table was changed just before, so equal bytes
    // afterwards prove that the file was not written again.
    ui.prompter.answers["These files already exist"] = ui::vbNo;
    EXPECT_FALSE(run("ALLDCT", path("d/all.dbf")));
    ASSERT_EQ(ui.prompter.boxes.size(), 1u) << ui.prompter.texts().toStdString();
    EXPECT_TRUE(ui.prompter.boxes[0].text.contains("_DctBDMGrps.dbf"));
    EXPECT_TRUE(ui.prompter.boxes[0].text.contains("_MapBDMSqla.dbf"));
    EXPECT_EQ(vorntest::readFileBytes(path("d/_DctBDMGrps.dbf")), groups);

    // Yes replaces them.
    ui.prompter.answers.clear();
    ASSERT_TRUE(run("ALLDCT", path("d/all.dbf")));
    const vb::Variant rows = ImportToArr(path("d"), "_DctBDMGrps.dbf", &programBoxes);
    ASSERT_TRUE(rows.isArray());
    EXPECT_EQ(vb::CStr(rows.array()(0, 1)), "Changed");
}

TEST_F(DataExportTest, AnEmptyTableIsRefusedAndTheUnitsStopThere)
{
    // The other study's unit stays in the table. The refusal is therefore about the rows of the
    // current study, not about the table as a whole.
    dbMain.execute("DELETE FROM _DctBPU WHERE BDSId = 'ST1'");
    EXPECT_FALSE(run("POPALL", path("u.mdb")));
    EXPECT_TRUE(ui.prompter.saw("The table: _DctBPU does not contain any records"));
    EXPECT_TRUE(ui.prompter.saw("BPU dictionary couldn't be exported successfully"));
    EXPECT_FALSE(QFileInfo::exists(path("u.mdb"))) << "the aggregates are not written either";
    EXPECT_FALSE(ui.prompter.saw("Population Schema exported successfully"));
}

TEST_F(DataExportTest, AnEarlierExportsTablesAreReplacedInADatabaseAndRefusedInAWorksheet)
{
    const QString mdb = path("dictionaries.mdb");
    ASSERT_TRUE(run("ALLDCT", mdb)) << ui.prompter.texts().toStdString();
    {
        db::Database out;
        out.open(mdb);
        // A table that is no part of the export has to outlive the replacement. The block closes
        // this connection before the export opens the same file.
        out.execute("CREATE TABLE Other (X TEXT)");
        out.execute("INSERT INTO Other VALUES ('kept')");
    }
    dbMain.execute("UPDATE _DctBDMGrps SET \"Group\" = 'Changed' WHERE GrpCd = '1'");
    ui.prompter.boxes.clear();
    ASSERT_TRUE(run("ALLDCT", mdb)) << ui.prompter.texts().toStdString();
    // The question names all six tables in the order they are written, and Other is not among them
    // because it is not replaced.
    EXPECT_TRUE(ui.prompter.texts().contains("already holds the table(s) _DctBDMGrps, _DctBDMSGrps, _DctBDMClstr, "
                                             "_DctBDM, _DctBDMSqla, _MapBDMSqla. Do you want to replace them?"))
        << ui.prompter.texts().toStdString();
    {
        db::Database out;
        out.open(mdb);
        EXPECT_EQ(dump(out, {"_DctBDMGrps", "Other"}),
                  (std::map<QString, QStringList>{{"_DctBDMGrps", {"1|Changed", "2|Noncommunicable"}},
                                                  {"Other", {"kept"}}}));
    }
    // No leaves the database as it was.
    const QByteArray before = vorntest::readFileBytes(mdb);
    // GRPDCT would replace one table only, and the whole file is compared, so a change to any
    // other part of the database would show as well.
    ui.prompter.answers["The database "] = ui::vbNo;
    EXPECT_FALSE(run("GRPDCT", mdb));
    EXPECT_EQ(vorntest::readFileBytes(mdb), before);

    // A worksheet has its range replaced after a Yes, and is left as it was after a No.
    for (const char *name : {"groups.wk1", "groups.xls"}) {
        SCOPED_TRACE(name);
        const QString sheet = path(name);
        ASSERT_TRUE(run("GRPDCT", sheet)) << ui.prompter.texts().toStdString();
        // The first export creates the sheet without a question; its bytes are what the No has to
        // leave in place.
        const QByteArray first = vorntest::readFileBytes(sheet);
        ui.prompter.boxes.clear();
        ui.prompter.answers["The worksheet "] = ui::vbNo;
        EXPECT_FALSE(run("GRPDCT", sheet));
        EXPECT_EQ(vorntest::readFileBytes(sheet), first);
        // Without this the second attempt would be answered No again, and the Yes would go
        // untested.
        ui.prompter.answers.clear();
        EXPECT_TRUE(run("GRPDCT", sheet)) << ui.prompter.texts().toStdString();
        EXPECT_TRUE(ui.prompter.saw("The worksheet ")) << ui.prompter.texts().toStdString();
        // In a worksheet the exported table is a named range, so it is read back under the table's
        // name.
        const vb::Variant back = ImportToArr(sheet, "_DctBDMGrps", &programBoxes);
        ASSERT_TRUE(back.isArray());
        EXPECT_EQ(vb::CStr(back.array()(0, 1)), "Changed");
    }
}

// One table past the worksheet's row limit refuses the whole export before anything is written: no new file, and an
// existing workbook keeps its bytes. An .xls file past Excel 3.0's rows is written as Excel 97, which holds 65,536.
TEST_F(DataExportTest, AllDictionariesPastAWorksheetsRowLimitWriteNothing)
{
    struct Case {
        const char *file;
        int sequelae; // rows of the sequela dictionary, its field names take one row more
        bool fits;
    };
    // Each pair sits on a limit, counting the row of field names. For .wk1, 8191 records and the
    // names fill 8,192 rows and 8192 records need one more. For .xls, 16384 records need 16,385
    // rows, past the older format but within the newer, while 65536 records need 65,537.
    const Case cases[] = {
        {"all.wk1", 8191, true}, {"all.wk1", 8192, false}, {"all.xls", 16384, true}, {"all.xls", 65536, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.sequelae));
        // The fixture's two sequelae stay (the map names them).
        dbMain.execute("DELETE FROM _DctBDMSqla WHERE SqlaCd LIKE 'X%'");
        // One transaction takes in all the rows, up to 65,534 of them in the last case.
        dbMain.begin();
        // Two fewer than the case names, because the fixture's two sequelae count towards the
        // total. The codes run from X00000, and the X is what the DELETE at the start of the next
        // case goes by.
        for (int i = 0; i < c.sequelae - 2; ++i)
            dbMain.execute("INSERT INTO _DctBDMSqla VALUES (?, ?)",
                           {vb::Variant(QString("X%1").arg(i, 5, 10, QChar('0'))), vb::Variant(QString("Sequela"))});
        dbMain.commit();
        // Two destinations are tried for each case: fresh does not exist yet, and old is a
        // workbook that already holds another table.
        const QString fresh = path(c.file), old = path(QString("old.") + QFileInfo(c.file).suffix());
        QFile::remove(fresh);
        QFile::remove(old);
        // The single PAG2 table makes old an existing workbook with something to lose. Its bytes
        // are read before the large export is tried.
        ASSERT_TRUE(run("PAG2DCT", old)) << ui.prompter.texts().toStdString();
        const QByteArray before = vorntest::readFileBytes(old);
        ui.prompter.boxes.clear();
        EXPECT_EQ(run("ALLDCT", fresh), c.fits) << ui.prompter.texts().toStdString();
        EXPECT_EQ(run("ALLDCT", old), c.fits) << ui.prompter.texts().toStdString();
        if (c.fits) {
            // Rows are counted from 0, so 8191 records end at index 8190. The row of field names
            // is not among them.
            EXPECT_EQ(ImportToArr(fresh, "_DctBDMSqla", &programBoxes).array().ubound(1), c.sequelae - 1);
            // The range that was in the workbook first is still there after the six tables were
            // added.
            EXPECT_TRUE(ImportToArr(old, "_DctPAG2", &programBoxes).isArray());
            continue;
        }
        EXPECT_FALSE(QFileInfo::exists(fresh));
        EXPECT_EQ(vorntest::readFileBytes(old), before);
        EXPECT_TRUE(ui.prompter.texts().contains(QString("the table _DctBDMSqla has %1 records").arg(c.sequelae)))
            << ui.prompter.texts().toStdString();
        // A refusal must not leave working files in the folder. The Hidden filter is needed
        // because names that begin with a dot are left out of a listing on Unix.
        EXPECT_EQ(QDir(dir->path()).entryList({".vornsave*"}, QDir::AllEntries | QDir::Hidden).size(), 0);
    }
}

// The standard life tables (held as the setup file's texts) go out as numbers in every kind that has numbers.
TEST_F(DataExportTest, StandardLifeTablesAreExportedAsNumbers)
{
    // The cells are texts, as the setup file holds them, so the checks below show that the export
    // turned them into numbers.
    vb::VArray tav = vb::VArray::make2D(2, 3);
    const char *cells[2][3] = {{"0", "82.50", "80.00"}, {"1", "81.84", "79.36"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            tav(r, c) = vb::Variant(QString(cells[r][c]));
    settings.MtxLTSTAV = vb::Variant(tav);
    for (const char *file : {"tav.mdb", "tav.xls", "tav.wk1", "tav.dbf"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(run("LTSTAV", path(file))) << ui.prompter.texts().toStdString();
        // A dBase file holds one table and is named by folder and file, while the other kinds hold
        // several and need the table or range name USRLTS.
        const bool dbf = QString(file).endsWith(".dbf");
        const vb::Variant back = dbf ? ImportToArr(dir->path(), "tav.dbf", &programBoxes)
                                     : ImportToArr(path(file), "USRLTS", &programBoxes);
        ASSERT_TRUE(back.isArray());
        const vb::VArray &a = back.array();
        for (int c = 0; c < 3; ++c)
            EXPECT_FALSE(a(a.lbound(1), a.lbound(2) + c).isString()) << c;
        // The cells are addressed from lbound, so the check does not depend on the index the
        // reader starts from. The text 82.50 comes back as the number 82.5.
        EXPECT_DOUBLE_EQ(a(a.lbound(1), a.lbound(2) + 1).toDouble(), 82.5);
        EXPECT_DOUBLE_EQ(a(a.lbound(1) + 1, a.lbound(2) + 2).toDouble(), 79.36);
    }
}

// A table kept without row ids has no order of its own but its key's: its rows go out in that order.
TEST_F(DataExportTest, ATableWithoutRowIdsGoesOutInItsKeysOrder)
{
    // The rows go in backwards, B2 before B1 and M5 before F0, so an export in the order of
    // insertion would fail the comparison.
    for (const char *bpu : {"B2", "B1"})
        for (const char *asg : {"M5", "F0"})
            dbMain.execute(
                "INSERT INTO RsltYLL (BPUID, YEAR, DAPID, COBCd, ASG, IYLL) VALUES (?, 2000, 7, 'Z99', ?, 1)",
                {QString::fromLatin1(bpu), QString::fromLatin1(asg)});
    const ExportTable t = exportSource(dbMain, "RsltYLL", "YLL", "ST1");
    ASSERT_TRUE(t.rows.isArray());
    const vb::VArray &a = t.rows.array();
    QStringList keys;
    // The made-up cause Z99 picks out the four rows inserted here from the fixture's own results.
    // Column 4 holds the cause, 1 the unit and 5 the age group field ASG.
    for (int r = a.lbound(1); r <= a.ubound(1); ++r)
        if (a(r, a.lbound(2) + 4).toString() == "Z99")
            keys << a(r, a.lbound(2) + 1).toString() + ' ' + a(r, a.lbound(2) + 5).toString();
    EXPECT_EQ(keys, QStringList({"B1 F0", "B1 M5", "B2 F0", "B2 M5"}));
}

// Without a window: the export returns what it has to say and asks through the callback, what it read first, so
// the user reads that a table is empty before being asked about the file.
TEST_F(DataExportTest, TheExportSaysWhatItReadBeforeItAsksAndShowsNoBox)
{
    const QString mdb = path("dictionaries.mdb");
    ASSERT_TRUE(run("ALLDCT", mdb)) << ui.prompter.texts().toStdString();
    ui.prompter.boxes.clear();
    dbMain.execute("DELETE FROM _MapBDMSqla");
    // Stands in for the window: it notes each question and answers Yes. As the prompter is not
    // passed to either call, a box appearing there would come from the engine itself.
    struct Recorded : ui::Questions {
        std::vector<ui::Question> asked;
        ui::Answer ask(const ui::Question &q) override
        {
            asked.push_back(q);
            return ui::Answer::Yes;
        }
    } questions;
    // The export has two steps. planExport reads the tables and gathers the notices without
    // asking; runExport then asks about the destination and writes. A caller can so show the
    // notices between the two.
    const ExportPlan plan = planExport("ALLDCT", mdb, dbMain, settings, "ST1", questions);
    // One empty table does not stop the plan: the others are still to be exported, and the missing
    // one is told by two notices and by ok being false at the end.
    ASSERT_TRUE(plan.ready);
    EXPECT_TRUE(questions.asked.empty());
    ASSERT_EQ(plan.notices.size(), 2u);
    EXPECT_EQ(plan.notices[0].text, "The table: _MapBDMSqla does not contain any records");
    EXPECT_EQ(plan.notices[0].severity, ui::Severity::Information);
    EXPECT_EQ(plan.notices[1].text, "Cause-Sequela map couldn't be exported successfully");
    EXPECT_EQ(plan.notices[1].severity, ui::Severity::Critical);
    EXPECT_EQ(plan.notices[1].title, "VORN");

    const exchange::Outcome done = runExport(plan, questions);
    EXPECT_FALSE(done.ok) << "one table was left out";
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_TRUE(questions.asked[0].text.contains("already holds the table(s) _DctBDMGrps"));
    EXPECT_EQ(questions.asked[0].choices, ui::Choices::YesNo);
    // The choices count from 0, so 1 is No: pressing Enter without reading keeps the old tables.
    EXPECT_EQ(questions.asked[0].defaultChoice, 1);
    EXPECT_EQ(questions.asked[0].severity, ui::Severity::Question);
    EXPECT_TRUE(ui.prompter.boxes.empty()) << ui.prompter.texts().toStdString();
}
