// Files from other programs and other countries, each taken through its File menu item in the program as main
// starts it: a range name a copied sheet repeats, text in a code page, references of the population units.
#include "MenuDriving.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "TypingDriver.h"
#include "platform/db/Database.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/value/Runtime.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;
using ui::vbOK;
using ui::vbYes;

namespace {

struct ForeignRun : MenuDriving {
    ForeignRun()
    {
        pf.writeSetup();
        ProgramFolder::buildStudy(pf.dbPath());
        w = run.start();
    }
};

// A study of 60 BPUs, each with its population for the study year.
struct WideStudyRun : MenuDriving {
    WideStudyRun()
    {
        pf.writeSetup();
        ProgramFolder::buildStudy(pf.dbPath());
        db::Database db;
        db.open(pf.dbPath());
        for (int b = 3; b <= 60; ++b)
            db.execute("INSERT INTO _DctBPU (BDSId, BPUID, BPUName, Prty, PAG1Id) VALUES ('S1', ?, 'Unit', ?, 'A1')",
                       {vb::Variant(QStringLiteral("B%1").arg(b)), vb::Variant(int16_t(b))});
        for (int b = 1; b <= 60; ++b)
            for (int age : {0, 5, 15})
                db.execute("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES (?, 2000, ?, 10, 20)",
                           {vb::Variant(QStringLiteral("B%1").arg(b)), vb::Variant(uint8_t(age))});
        db.close();
        w = run.start();
    }
};

const QStringList kImport = {"File", "Import", "Dictionaries and Maps"};
const QStringList kExport = {"File", "Export", "Dictionaries and Maps"};

// The refusal of a table of 300 fields in a worksheet file.
QString wideTableRefusal(const QString &path)
{
    std::vector<formats::FieldDef> fields(300);
    for (int i = 0; i < 300; ++i)
        fields[size_t(i)].name = QStringLiteral("F%1").arg(i + 1);
    try {
        formats::makeDriver(formats::Kind::Xls)->open(path, formats::OpenMode::Create)->createTable("Wide", fields);
    } catch (const std::exception &e) {
        return vb::errorDescription(vb::asVbError(e));
    }
    return QStringLiteral("(written)");
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A workbook of VORN's whose sheet was copied in Calc holds each range name twice, once per sheet, neither the
// workbook's own: the person picks the sheet from a list; Cancel names the sheets and changes nothing. The same
// workbook saved by Gnumeric, whose names hold an area without a sheet, is read.
TEST(ForeignFilesMenu, ARangeNameOnSeveralSheetsIsAskedAndGnumericNamesAreRead)
{
    ForeignRun m;
    ASSERT_NE(m.w, nullptr);
    const QString copied = m.pf.file("copied.xls"), gnumeric = m.pf.file("gnumeric.xls");
    ASSERT_TRUE(QFile::copy(EXCHANGE_TEST_DATA "/dictionaries-sheet-copied-in-calc.xls", copied));
    ASSERT_TRUE(QFile::copy(EXCHANGE_TEST_DATA "/dictionaries-saved-by-gnumeric.xls", gnumeric));
    m.run.state.db.dbMain.execute("UPDATE _DctBDM SET Disease = 'Before'");

    m.run.ui.prompter.answerFile(copied)
        .answerMsg(vbYes, "The Data exists for these tables.")
        .cancelChoice("is given on 2 sheets. Which sheet holds the table?")
        .answerMsg(vbOK, "is given on 2 sheets ('Draft', 'Sheet1')")
        .answerMsg(vbOK, "The dictionaries of the study database have not been changed.");
    m.menu(kImport + QStringList{"All Dictionaries"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.rows("SELECT DISTINCT Disease FROM _DctBDM"), QStringList{"Before"}) << m.said().toStdString();

    m.run.ui.prompter.reset();
    // The sheet picked from the list is read.
    m.run.ui.prompter.answerFile(copied)
        .answerMsg(vbYes, "Are you sure the Worksheet contains a Named range called _DctBDM")
        .answerChoice("Sheet1", "The range name _DctBDM of")
        .answerMsg(vbYes, "already has data")
        .answerMsg(vbOK, "Data for Cause of burden imported Successfully");
    m.menu(kImport + QStringList{"Cause of Burden codes"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.rows("SELECT DISTINCT Disease FROM _DctBDM"), QStringList{"Disease"}) << m.said().toStdString();
    m.run.state.db.dbMain.execute("UPDATE _DctBDM SET Disease = 'Before'");

    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(gnumeric)
        .answerMsg(vbYes, "The Data exists for these tables.")
        .answerMsg(vbOK, "Updated all the Tables sucessfully");
    m.menu(kImport + QStringList{"All Dictionaries"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.rows("SELECT DISTINCT Disease FROM _DctBDM"), QStringList{"Disease"}) << m.said().toStdString();
}

// A Polish or Russian desktop saves text in Windows-1250 or 1251 without a mark: the import asks the code page,
// where it stored Windows-1252 letters nobody typed. A dBase table names its code page in its language driver
// byte (or a .cpg file beside it), and is read in it without a question.
TEST(ForeignFilesMenu, TextInACodePageIsReadInThePageAskedAndDbaseInTheCodePageItNames)
{
    ForeignRun m;
    ASSERT_NE(m.w, nullptr);
    m.run.state.db.dbMain.execute("DELETE FROM _MapBDMSqla");
    const QString polish = m.pf.file("causes.txt");
    ASSERT_TRUE(vorntest::writeTextFile(polish, "A01;Tuberculosis;1101;No\r\nA02;Gru\x9Flica p\xB3uc;1101;No\r\n"));
    m.run.ui.prompter.answerFile(polish)
        .answerMsg(vbYes, "Are you sure the Data in the Text File is in the Format")
        .answerChoice("Windows-1250", "causes.txt' is not UTF-8 text")
        .answerMsg(vbYes, "already has data")
        .answerMsg(vbOK, "Data for Cause of burden imported Successfully");
    m.menu(kImport + QStringList{"Cause of Burden codes"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.rows("SELECT CobCd, Disease FROM _DctBDM"), (QStringList{"A01|Tuberculosis", "A02|Gruźlica płuc"}));

    const QString dir = m.pf.file("dbase");
    ASSERT_TRUE(QDir().mkpath(dir));
    {
        auto db = formats::makeDriver(formats::Kind::Dbf)->open(dir, formats::OpenMode::ReadWrite);
        std::vector<formats::FieldDef> fields(4);
        for (int i = 0; i < 4; ++i)
            fields[size_t(i)].name = QStringList{"CobCd", "Disease", "ClstrCd", "Sqla"}[i];
        fields[1].width = 60;
        db->createTable("causes.dbf", fields);
        vb::VArray rows = vb::VArray::make2D(2, 4);
        for (int r = 0; r < 2; ++r) {
            rows(r, 0) = vb::Variant(QStringLiteral("A0%1").arg(r + 1));
            rows(r, 1) = vb::Variant(QString(r == 0 ? 19 : 9, QLatin1Char('#')));
            rows(r, 2) = vb::Variant(QStringLiteral("1101"));
            rows(r, 3) = vb::Variant(QStringLiteral("No"));
        }
        db->appendRows("causes.dbf", rows);
    }
    // As a Polish desktop's dBase writes it: Windows-1250 bytes, named by the language driver byte alone (0xC8).
    const QString table = QDir(dir).filePath("causes.dbf");
    QByteArray bytes = fileBytes(table);
    bytes[29] = char(0xC8);
    bytes.replace(QByteArray(19, '#'), "Gru\x9Flica p\xB3uc, \xA3\xF3"
                                       "d\x9F");
    bytes.replace(QByteArray(9, '#'), "\xAF\xF3\xB3taczka");
    ASSERT_TRUE(vorntest::writeTextFile(table, bytes));
    QFile::remove(QDir(dir).filePath("causes.cpg"));
    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(QDir(dir).filePath("causes.dbf"))
        .answerMsg(vbYes, "Are you sure")
        .answerMsg(vbYes, "already has data")
        .answerMsg(vbOK, "Data for Cause of burden imported Successfully");
    m.menu(kImport + QStringList{"Cause of Burden codes"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.rows("SELECT CobCd, Disease FROM _DctBDM"), (QStringList{"A01|Gruźlica płuc, Łódź", "A02|Żółtaczka"}));
}

// Every level of the population units points at the level above it within the study: a BPU naming a PAG1 the
// study does not hold, or a PAG1 naming no PAG2, is refused naming its line, on each import that writes them,
// where each stored it and said it was imported.
TEST(ForeignFilesMenu, PopulationUnitsNamingNoParentAreRefused)
{
    ForeignRun m;
    ASSERT_NE(m.w, nullptr);
    const QStringList kUnits = {"File", "Import", "Population Units"};
    const QString before = m.rows("SELECT BDSId, BPUID, PAG1Id FROM _DctBPU").join(',') + "/"
                           + m.rows("SELECT BDSId, PAG1Id, PAG2Id FROM _DctPAG1").join(',') + "/"
                           + m.rows("SELECT BDSId, PAG2Id FROM _DctPAG2").join(',');
    auto unchanged = [&] {
        return m.rows("SELECT BDSId, BPUID, PAG1Id FROM _DctBPU").join(',') + "/"
               + m.rows("SELECT BDSId, PAG1Id, PAG2Id FROM _DctPAG1").join(',') + "/"
               + m.rows("SELECT BDSId, PAG2Id FROM _DctPAG2").join(',');
    };
    const struct {
        const char *item;
        QStringList lines;
        const char *refusal;
    } cases[] = {
        {"Basic Populatuion Units (BPU)",
         {"[_DctBPU]", "B1;Unit one;1;A1", "B9;Unit nine;2;P9"},
         "line 3: the _DctBPU row B9;Unit nine;2;P9 names the first-level aggregate \"P9\", which the study"},
        {"Population Aggregate Level1 (PAG1)",
         {"[_DctPAG1]", "A1;Province;P2", "A2;Other;R9"},
         "line 3: the _DctPAG1 row A2;Other;R9 names the second-level aggregate \"R9\", which the study"},
        {"All Population Units",
         {"[_DctBPU]", "B1;Unit one;1;A7", "[_DctPAG1]", "A1;Province;P2", "[_DctPAG2]", "P2;Country"},
         "line 2: the _DctBPU row B1;Unit one;1;A7 names the first-level aggregate \"A7\""},
        {"All Population Units",
         {"[_DctBPU]", "B1;Unit one;1;A1", "[_DctPAG1]", "A1;Province;P3", "[_DctPAG2]", "P2;Country"},
         "line 4: the _DctPAG1 row A1;Province;P3 names the second-level aggregate \"P3\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        m.run.ui.prompter.reset();
        m.run.ui.prompter.answerFile(m.write("units.txt", c.lines))
            .answerMsg(vbYes, "already exist")
            .answerMsg(vbOK, QString::fromUtf8(c.refusal));
        m.menu(kUnits + QStringList{c.item});
        EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
        EXPECT_EQ(unchanged(), before);
    }
    // Units that name their parents are imported, the levels in any order in the file.
    m.run.ui.prompter.reset();
    m.run.ui.prompter
        .answerFile(m.write("units.txt",
                            {"[_DctPAG2]", "P5;Nation", "[_DctBPU]", "B7;Seven;1;A5", "[_DctPAG1]", "A5;Five;P5"}))
        .answerMsg(vbYes, "already existe")
        .answerMsg(vbOK, "Population Aggregate Schema data Imported successfully");
    m.menu(kUnits + QStringList{"All Population Units"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.rows("SELECT BPUID, PAG1Id FROM _DctBPU"), QStringList{"B7|A5"});
}

// VORN's own unchanged All Dictionaries export, imported back on each road, loses no input's code and warns of
// nothing; a file that lacks a cause the inputs use names the table that would lose it, on each road alike.
TEST(ForeignFilesMenu, TheLinkedDataWarningIsDecidedFromTheRowsTheFileHolds)
{
    ForeignRun m;
    ASSERT_NE(m.w, nullptr);
    auto &db = m.run.state.db.dbMain;
    db.execute("INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES ('S01', 'Episode')");
    db.execute("INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES ('S01', 'A01')");
    db.execute("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B1', 2000, 'A01', 'M0', 0.5)");
    db.execute("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B1', 2000, 'A02', 'M0', 0.25)");
    const struct {
        const char *name;
        const char *overwrite;
        const char *done;
    } roads[] = {
        {"all.xls", "The Data exists for these tables.", "Updated all the Tables sucessfully"},
        {"all.mdb", "The Data exists for these tables.", "Updated all the Tables sucessfully"},
        {"all.txt", "Data in the tables already exists.", "Dictionary imported successfully"},
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(r.name);
        m.run.ui.prompter.reset();
        m.run.ui.prompter.answerFile(m.pf.file(r.name)).answerMsg(vbOK, "The dictionaries are exported successfully");
        m.menu(kExport + QStringList{"All Dictionaries"});
        m.run.ui.prompter.reset();
        m.run.ui.prompter.answerFile(m.pf.file(r.name)).answerMsg(vbYes, r.overwrite).answerMsg(vbOK, r.done);
        m.menu(kImport + QStringList{"All Dictionaries"});
        EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    }
    // The cause A02 leaves the dictionary: its rows are named, and Cancel keeps it.
    db.execute("DELETE FROM _DctBDM WHERE CobCd = 'A02'");
    for (const auto &r : roads) {
        SCOPED_TRACE(r.name);
        m.run.ui.prompter.reset();
        m.run.ui.prompter.answerFile(m.pf.file(QStringLiteral("less-") + r.name))
            .answerMsg(vbOK, "The dictionaries are exported successfully");
        m.menu(kExport + QStringList{"All Dictionaries"});
    }
    db.execute("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, Sqla) VALUES ('A02', 'Disease', '1101', 0)");
    for (const auto &r : roads) {
        SCOPED_TRACE(r.name);
        m.run.ui.prompter.reset();
        m.run.ui.prompter.answerFile(m.pf.file(QStringLiteral("less-") + r.name))
            .answerMsg(vbYes, r.overwrite)
            .answerMsg(ui::vbCancel, "DatCSM (1 row)");
        m.menu(kImport + QStringList{"All Dictionaries"});
        EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
        EXPECT_EQ(m.rows("SELECT CobCd FROM _DctBDM ORDER BY CobCd"), (QStringList{"A01", "A02"}));
    }
}

// An .xls file holds the rows of the format it is written in: a dictionary of more rows than Excel 3.0 holds is
// written as Excel 97, which holds 65,536. A table wider than a worksheet is refused naming the kinds that hold it.
TEST(ForeignFilesMenu, AWorkbookHoldsTheRowsOfItsFormatAndAWideTableIsSentWhereItFits)
{
    ForeignRun m;
    ASSERT_NE(m.w, nullptr);
    m.run.state.db.dbMain.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 17000) "
        "INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, Sqla) SELECT printf('%05d', i), 'Cause', '1101', 0 FROM n");
    const QString file = m.pf.file("causes.xls");
    m.run.ui.prompter.answerFile(file).answerMsg(vbOK, "Causes dictionaries exported successfully");
    m.menu(kExport + QStringList{"Cause of Burden codes"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    auto book = formats::makeDriver(formats::Kind::Xls)->open(file, formats::OpenMode::ReadOnly);
    EXPECT_EQ(book->readTable("_DctBDM").ubound(1), 17002);      // the field names and every cause
    EXPECT_TRUE(fileBytes(file).startsWith("\xD0\xCF\x11\xE0")); // an Excel 97 document

    const QString text = wideTableRefusal(m.pf.file("wide.xls"));
    EXPECT_TRUE(text.contains("has 256 columns; 300 more do not fit. Save the tables as a .mdb or .txt file, which "
                              "holds each table of 300 fields on its own."))
        << text.toStdString();
}

// Names outside ASCII: a .wk1 file is written in IBM 437, which LibreOffice and Gnumeric read, and refuses naming
// the character it does not hold; read back, its code page is asked (the file names none); a .dbf file names the code page it is written in, in its language driver byte
// and its .cpg file, which Gnumeric and LibreOffice honour.
TEST(ForeignFilesMenu, NamesOutsideAsciiInLotusAndDbaseFiles)
{
    ForeignRun m;
    ASSERT_NE(m.w, nullptr);
    auto &db = m.run.state.db.dbMain;
    db.execute("DELETE FROM _MapBDMSqla");
    db.execute("UPDATE _DctBDM SET Disease = 'Côte d''Ivoire, Zürich, España' WHERE CobCd = 'A01'");
    const QString lotus = m.pf.file("causes.wk1");
    m.run.ui.prompter.answerFile(lotus).answerMsg(vbOK, "Causes dictionaries exported successfully");
    m.menu(kExport + QStringList{"Cause of Burden codes"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_TRUE(fileBytes(lotus).contains("C\x93te d'Ivoire, Z\x81rich, Espa\xA4"
                                          "a"));
    db.execute("UPDATE _DctBDM SET Disease = 'Other'");
    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(lotus)
        .answerMsg(vbYes, "Are you sure")
        .answerChoice("IBM 437", "causes.wk1' is not UTF-8 text")
        .answerMsg(vbYes, "already has data")
        .answerMsg(vbOK, "Data for Cause of burden imported Successfully");
    m.menu(kImport + QStringList{"Cause of Burden codes"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.rows("SELECT Disease FROM _DctBDM WHERE CobCd = 'A01'"), QStringList{"Côte d'Ivoire, Zürich, España"});

    db.execute("UPDATE _DctBDM SET Disease = 'Gruźlica płuc, Łódź' WHERE CobCd = 'A01'");
    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(m.pf.file("polish.wk1"))
        .answerMsg(vbOK, "holds 'ź', which a Lotus 1-2-3 worksheet cannot store")
        .answerMsg(vbOK, "Causes dictionaries couldn't be exported successfully");
    m.menu(kExport + QStringList{"Cause of Burden codes"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();

    const QString dbase = m.pf.file("causes.dbf");
    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(dbase).answerMsg(vbOK, "Causes dictionaries exported successfully");
    m.menu(kExport + QStringList{"Cause of Burden codes"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    const QByteArray bytes = fileBytes(dbase);
    ASSERT_GT(bytes.size(), 29);
    EXPECT_EQ(bytes.at(29), char(0xC8));
    EXPECT_EQ(fileBytes(m.pf.file("causes.cpg")), QByteArray("1250"));
    EXPECT_TRUE(bytes.contains("Gru\x9Flica p\xB3uc, \xA3\xF3"
                               "d\x9F"));
}

// A Study Data text export ends its last line with CR LF, as every other text the program writes.
TEST(ForeignFilesMenu, AStudyDataTextExportEndsItsLastLineWithCrLf)
{
    ForeignRun m;
    ASSERT_NE(m.w, nullptr);
    for (const char *bpu : {"B1", "B2"})
        for (int age : {0, 5, 15})
            m.run.state.db.dbMain.execute("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES (?, 2000, ?, 10, 20)",
                                          {vb::Variant(QString::fromLatin1(bpu)), vb::Variant(uint8_t(age))});
    const QString file = m.pf.file("population.txt");
    m.run.ui.prompter.answerFile(file).answerMsg(vbOK, "table(s) written to");
    m.menu({"File", "Export", "Study Data", "Population"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    const QByteArray bytes = fileBytes(file);
    EXPECT_TRUE(bytes.endsWith("\r\n")) << bytes.right(20).toHex().toStdString();
    EXPECT_FALSE(bytes.chopped(2).contains("\r\r"));
}

// The population of a study of 60 BPUs, one range per BPU side by side, does not fit an .xls sheet's columns: the
// refusal names the kinds that hold each BPU's table on its own, and nothing is written.
TEST(ForeignFilesMenu, StudyDataTooWideForAWorksheetNamesTheKindsThatHoldIt)
{
    WideStudyRun m;
    ASSERT_NE(m.w, nullptr);
    const QString file = m.pf.file("population.xls");
    m.run.ui.prompter.answerFile(file)
        .answerMsg(vbOK, "has 256 columns; 6 more do not fit. Save the tables as a .mdb, .dbf or .txt file")
        .answerMsg(vbOK, "0 of 60 table(s) written");
    m.menu({"File", "Export", "Study Data", "Population"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
}
