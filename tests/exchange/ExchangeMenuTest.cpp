// Dictionary and unit files as people and spreadsheets write them, and exports into files that are there already,
// each reached through its File menu item in the program as main starts it.
#include "MenuDriving.h"
#include "ShellFixture.h"
#include "FileSizeLimit.h"
#include "TestDirs.h"
#include "TypingDriver.h"
#include "platform/db/Database.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/formats/ExchangeDatabase.h"
#include "platform/value/Runtime.h"
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;
using ui::vbNo;
using ui::vbOK;
using ui::vbYes;

namespace {

const QString kTextFormat = QStringLiteral("Are you sure the Data in the Text File is in the Format: ");

struct MenuRun : MenuDriving {
    MenuRun()
    {
        pf.writeSetup();
        ProgramFolder::buildStudy(pf.dbPath());
        {
            // Inputs of the study naming its causes and a sequela, as the input windows store them.
            db::Database db;
            db.open(pf.dbPath());
            for (const char *sql : {
                     "INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES ('S01', 'Episode')",
                     "INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES ('S01', 'A01')",
                     "INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B1', 2000, 'A01', 'M0-4', 0.5)",
                     "INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B1', 2000, 'A02', 'M0-4', 0.5)",
                     "INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i) VALUES ('B1', 2000, 'A01', 'M0-4', 0.1)",
                     "INSERT INTO DatADWSqla (BPUID, YEAR, COBCd, SqlaCd, ASG, i) VALUES ('B1', 2000, 'A01', "
                     "'S01', 'M0-4', 0.1)",
                     "INSERT INTO DatDwt (BDSId, YEAR, COBCd, ASG, Dwt) VALUES ('S1', 2000, 'S01', 'M0-4', 0.2)",
                     "INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES ('B1', 2000, 0, 100, 110)",
                     "INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES ('B2', 2000, 0, 200, 210)",
                 })
                db.execute(QString::fromLatin1(sql));
        }
        w = run.start();
    }
};

const QStringList kImportDictionaries = {"File", "Import", "Dictionaries and Maps"};
const QStringList kExportDictionaries = {"File", "Export", "Dictionaries and Maps"};

QStringList allDictionaries()
{
    return {"[_DctBDMGrps]",   "1;Communicable",      "[_DctBDMSGrps]",
            "11;Infections;1", "[_DctBDMClstr]",      "1101;Vector borne;11",
            "[_DctBDM]",       "A01;Malaria;1101;No", "A02;Dengue;1101;No",
            "[_DctBDMSqla]",   "S01;Episode",         "[_MapBDMSqla]",
            "S01;A01"};
}

} // namespace

// A description may hold ";" (the last field takes the rest of its line), separators ending a line open no field,
// and a line of the all-dictionaries file shorter than its section leaves the rest empty: files that imported
// before import again. Only a surplus field of a cause that holds something is refused, naming its line.
TEST(ExchangeMenu, DictionaryTextFilesImportAsTheyDidBefore)
{
    MenuRun m;
    ASSERT_NE(m.w, nullptr);
    // A line shorter than its section is read, its missing field empty, which that field's own rule then judges.
    QStringList cut = allDictionaries();
    cut[8] = "A02;Dengue;1101";
    m.run.ui.prompter.answerFile(m.write("short.txt", cut))
        .answerMsg(vbYes, QStringLiteral("Data in the tables already exists."))
        .answerMsg(vbOK, QStringLiteral("'short.txt', line 9, field Sqla of the table _DctBDM: \"\" is not Yes or No"));
    m.menu(kImportDictionaries + QStringList{"All Dictionaries"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();

    m.run.ui.prompter.reset();
    const QString groups = m.write("groups.txt", {"1;Communicable; maternal and nutritional", "2;Noncommunicable;"});
    m.run.ui.prompter.answerFile(groups)
        .answerMsg(vbYes, kTextFormat)
        .answerMsg(vbYes, QStringLiteral(" Deleting the Data in this table effects all the other dictionaries."))
        .answerMsg(vbOK, QStringLiteral("Data for Groups imported Successfully"))
        // The causes went with the groups: the study loads again without them.
        .answerMsg(vbOK, QStringLiteral("There are no Records in the BDM Dictionary"));
    m.menu(kImportDictionaries + QStringList{"Groups Dictionaries"});
    m.run.runArmedInitialiser();
    EXPECT_EQ(m.rows("SELECT GrpCd, \"Group\" FROM _DctBDMGrps ORDER BY GrpCd"),
              (QStringList{"1|Communicable; maternal and nutritional", "2|Noncommunicable"}))
        << m.said().toStdString();

    QStringList all = allDictionaries();
    all[1] = "1;Communicable;"; // an empty trailing field
    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(m.write("all.txt", all))
        .answerMsg(vbYes, QStringLiteral("Data in the tables already exists."))
        .answerMsg(vbOK, QStringLiteral("Dictionary imported successfully"))
        // The study loads again after the import (whenever its timer fires): its causes are selected for no study.
        .answerMsg(vbOK, QStringLiteral("There are no Records in the BDM Dictionary"));
    m.menu(kImportDictionaries + QStringList{"All Dictionaries"});
    m.run.runArmedInitialiser();
    EXPECT_EQ(m.rows("SELECT GrpCd, \"Group\" FROM _DctBDMGrps"), QStringList{"1|Communicable"})
        << m.said().toStdString();

    // The causes' own fields are followed by the studies' columns: their section alone is as wide as its first line.
    all.insert(9, "A03;Other;1101;No;lost");
    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(m.write("surplus.txt", all))
        .answerMsg(vbOK, QStringLiteral("line 10 of 'surplus.txt' has 5 fields separated by \";\"; the section "
                                        "[_DctBDM] takes 4: \"lost\" is one too many."));
    m.menu(kImportDictionaries + QStringList{"All Dictionaries"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
}

// LibreOffice quotes a text cell and ends a row with the empty cells of the widest: a causes file's title
// "\"[_DctBDM]\";;;" and a units file's "[_DctBPU];;;" are titles, not data or a missing section.
TEST(ExchangeMenu, TitleLinesAsASpreadsheetSavesThemAreRecognised)
{
    MenuRun m;
    ASSERT_NE(m.w, nullptr);
    const QString causes = m.write("causes.txt", {"\"[_DctBDM]\";;;", "A01;Malaria;1101;No", "A03;Dengue;1101;Yes"});
    m.run.ui.prompter.answerFile(causes)
        .answerMsg(vbYes, kTextFormat)
        .answerMsg(vbYes, QStringLiteral("The table _DctBDM already has data"))
        .answerMsg(vbOK, QStringLiteral("Data for Cause of burden imported Successfully"));
    m.menu(kImportDictionaries + QStringList{"Cause of Burden codes"});
    EXPECT_EQ(m.rows("SELECT CobCd FROM _DctBDM ORDER BY CobCd"), (QStringList{"A01", "A03"}))
        << m.said().toStdString();

    const QString units = m.write("units.txt", {"[_DctBPU];;;", "B1;Unit one;1;A1", "B3;Unit three;2;A1"});
    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(units)
        .answerMsg(vbYes, QStringLiteral("A Population schema already existe for the study S1."))
        .answerMsg(vbOK, QStringLiteral("BPU data Imported successfully"));
    m.menu({"File", "Import", "Population Units", "Basic Populatuion Units (BPU)"});
    EXPECT_EQ(m.rows("SELECT BPUID FROM _DctBPU ORDER BY BPUID"), (QStringList{"B1", "B3"})) << m.said().toStdString();
}

// A map row whose cause is in no section (a file cut in the middle of its last line) is refused, naming the line;
// the cluster import's question says which stored inputs would name causes no longer there, with their rows.
TEST(ExchangeMenu, NoMapRowPointsAtNothingAndTheClusterQuestionNamesTheInputs)
{
    MenuRun m;
    ASSERT_NE(m.w, nullptr);
    const QByteArray before = vorntest::readFileBytes(m.pf.dbPath());
    QStringList cut = allDictionaries();
    cut << "S01;A0";
    m.run.ui.prompter.answerFile(m.write("cut.txt", cut))
        .answerMsg(vbYes, QStringLiteral("Data in the tables already exists."))
        .answerMsg(vbOK, QStringLiteral("Import Dictionaries Failed\r\nThe Data  you are trying to import is a part of "
                                        "hirearchy of dictionaries. Some entries do not have corresponding entries "
                                        "in linked dictionaries\r\n'cut.txt', line 14: the _MapBDMSqla row S01;A0 "
                                        "names the cause \"A0\", which the dictionary does not hold."));
    m.menu(kImportDictionaries + QStringList{"All Dictionaries"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.rows("SELECT SqlaCd, cobcd FROM _MapBDMSqla"), QStringList{"S01|A01"});

    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(m.write("clusters.txt", {"1101;Vector borne;11"}))
        .answerMsg(vbYes, kTextFormat)
        .answerMsg(vbNo, QStringLiteral("These stored inputs would name a cause or sequela no longer in the "
                                        "dictionary: DatCSM (2 rows), DatADW (1 row), DatADWSqla (1 row), DatDwt (1 "
                                        "row)."));
    m.menu(kImportDictionaries + QStringList{"Cluster Dictionaries"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.rows("SELECT COUNT(*) FROM _DctBDM"), QStringList{"2"});
    EXPECT_EQ(vorntest::readFileBytes(m.pf.dbPath()), before);
}

// The map's own import refuses a row whose cause or sequela the dictionary does not hold, naming its line, as
// every import refuses a row pointing at nothing; the map stays as it was.
TEST(ExchangeMenu, TheMapImportRefusesARowPointingAtNothing)
{
    MenuRun m;
    ASSERT_NE(m.w, nullptr);
    const struct {
        QStringList lines;
        const char *why;
    } cases[] = {
        {{"S01;A02", "S01;Z9999"}, "line 2: the _MapBDMSqla row S01;Z9999 names the cause \"Z9999\""},
        {{"Z9S1;A01"}, "line 1: the _MapBDMSqla row Z9S1;A01 names the sequela \"Z9S1\""},
    };
    for (const auto &c : cases) {
        m.run.ui.prompter.reset();
        m.run.ui.prompter.answerFile(m.write("map.txt", c.lines))
            .answerMsg(vbYes, kTextFormat)
            .answerMsg(vbYes, QStringLiteral("The table _MapBdmSqla already has data"))
            .answerMsg(vbOK, QStringLiteral("Unable to append to the table\r\nThe Data  you are trying to import is a "
                                            "part of hirearchy of dictionaries. Some entries do not have "
                                            "corresponding entries in linked dictionaries\r\n'map.txt', ")
                                 + QString::fromUtf8(c.why));
        m.menu(kImportDictionaries + QStringList{"Sequela-Cause of Burden Map"});
        EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
        EXPECT_FALSE(m.said().contains("imported Successfully")) << m.said().toStdString();
        EXPECT_EQ(m.rows("SELECT SqlaCd, cobcd FROM _MapBDMSqla"), QStringList{"S01|A01"});
    }
}

// Names in several scripts go out through File > Export and come back through File > Import as they were, in every
// kind that can hold them (an Excel file then is an Excel 97 one, which the next export to it writes again); a
// Lotus worksheet cannot hold them so that other programs read them: the export says so, naming the text.
TEST(ExchangeMenu, NamesInAnyScriptGoOutAndComeBackInEveryKind)
{
    MenuRun m;
    ASSERT_NE(m.w, nullptr);
    const QStringList sequelae{"S01|Gruźlica, Łódź", "S02|Sốt xuất huyết", "S03|የወባ በሽታ", "S04|Ελονοσία", "S05|登革热"};
    m.run.state.db.dbMain.execute("DELETE FROM _DctBDMSqla");
    for (const QString &row : sequelae)
        m.run.state.db.dbMain.execute("INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES (?, ?)",
                                      {vb::Variant(row.section('|', 0, 0)), vb::Variant(row.section('|', 1))});
    const char *const query = "SELECT SqlaCd, Sequela FROM _DctBDMSqla ORDER BY SqlaCd";
    for (const char *ending : {".txt", ".xls", ".dbf", ".mdb"}) {
        SCOPED_TRACE(ending);
        const QString file = QDir(m.pf.out).filePath(QStringLiteral("sequelae") + ending);
        for (int round = 0; round < 2; ++round) { // the second export writes over the first
            m.run.ui.prompter.reset();
            m.run.ui.prompter.answerFile(file);
            const bool wholeFile = QString(ending) == ".txt" || QString(ending) == ".dbf";
            if (round == 1)
                m.run.ui.prompter.answerMsg(vbYes, wholeFile ? "already exists" : "_DctBDMSqla");
            m.run.ui.prompter.answerMsg(vbOK, "Sequela dictionaries exported successfully");
            m.menu(kExportDictionaries + QStringList{"Sequela Dictionaries"});
            EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
        }
        m.run.state.db.dbMain.execute("UPDATE _DctBDMSqla SET Sequela = 'lost'");
        m.run.ui.prompter.reset();
        m.run.ui.prompter.answerFile(file)
            .answerMsg(vbYes, "Are you sure")
            .answerMsg(vbYes, "The table _DctBDMSqla already has data")
            .answerMsg(vbOK, "Data for Sequela imported Successfully");
        m.menu(kImportDictionaries + QStringList{"Sequela Dictionaries"});
        EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
        EXPECT_EQ(m.rows(query), sequelae);
    }
    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(QDir(m.pf.out).filePath("sequelae.wk1"))
        .answerMsg(vbOK, "'Gruźlica, Łódź'")
        .answerMsg(vbOK, "Sequela dictionaries couldn't be exported successfully");
    m.menu(kExportDictionaries + QStringList{"Sequela Dictionaries"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
}

// An export into a workbook that holds its range from an earlier export replaces that range after a Yes and keeps
// the others; a failure names what was exported.
TEST(ExchangeMenu, AnExportReplacesItsRangeInAnExistingWorkbook)
{
    MenuRun m;
    ASSERT_NE(m.w, nullptr);
    const QString book = m.pf.file("dictionaries.xls");
    m.run.ui.prompter.answerFile(book).answerMsg(vbOK, QStringLiteral("Group dictionaries exported successfully"));
    m.menu(kExportDictionaries + QStringList{"Group Dictionaries"});
    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(book).answerMsg(vbOK, QStringLiteral("Cluster dictionaries exported successfully"));
    m.menu(kExportDictionaries + QStringList{"Cluster Dictionaries"});

    m.run.state.db.dbMain.execute("UPDATE _DctBDMGrps SET \"Group\" = 'Changed'");
    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(book)
        .answerMsg(vbYes, QStringLiteral("already holds the range(s) _DctBDMGrps. Do you want to replace them?"))
        .answerMsg(vbOK, QStringLiteral("Group dictionaries exported successfully"));
    m.menu(kExportDictionaries + QStringList{"Group Dictionaries"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    const auto sheet = formats::makeDriver(formats::Kind::Xls)->open(book, formats::OpenMode::ReadOnly);
    EXPECT_TRUE(sheet->hasTable("_DctBDMClstr"));
    const vb::VArray groups = sheet->readTable("_DctBDMGrps");
    ASSERT_EQ(groups.ubound(1), 1);
    EXPECT_EQ(vb::CStr(groups(1, 1)), "Changed");

    // All dictionaries to a kind not written: the message is about all of them, once.
    m.run.ui.prompter.reset();
    const QString accdb = m.pf.file("all.accdb");
    m.run.ui.prompter.answerFile(accdb).answerMsg(vbOK, QStringLiteral("The dictionaries couldn't be exported "
                                                                       "successfully\r\n"));
    m.menu(kExportDictionaries + QStringList{"All Dictionaries"});
    EXPECT_EQ(m.run.ui.prompter.boxes().size(), 2u) << m.said().toStdString();
}

// A study-data export that cannot be written says so once, by the file's name, never by the hidden copy's: the
// first BPU refused ends it.
TEST(ExchangeMenu, AStudyDataExportThatCannotBeWrittenSaysSoOnceNamingTheFile)
{
    MenuRun m;
    ASSERT_NE(m.w, nullptr);
    const QString target = QDir(m.pf.out).filePath("population.dbf");
    m.run.ui.prompter.answerFile(target)
        .answerMsg(vbOK, QStringLiteral("B1.dbf"))
        .answerMsg(vbOK, QStringLiteral("Export of (Population): 0 of 2 table(s) written"));
    {
        vorntest::FileSizeLimit full(100);
        m.menu({"File", "Export", "Study Data", "Population"});
    }
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.run.ui.prompter.boxes().size(), 3u) << m.said().toStdString();
    EXPECT_FALSE(m.said().contains(".vornsave")) << m.said().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(m.pf.out).filePath("Population/B1.dbf")));
}
