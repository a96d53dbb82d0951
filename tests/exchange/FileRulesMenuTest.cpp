// The rules every exchange road shares, each taken through its File menu item in the program as main starts it:
// the last field of a text line, what a Boolean field takes, rows below a worksheet's named range, the user life
// table as a spreadsheet quotes it, the success of the all-dictionaries export and the words that refuse a kind.
#include "MenuDriving.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "TypingDriver.h"
#include "platform/db/Database.h"
#include "platform/formats/ExchangeDatabase.h"
#include "platform/formats/FileKinds.h"
#include "platform/formats/Wk1Format.h"
#include "platform/value/Runtime.h"
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;
using ui::vbOK;
using ui::vbYes;

namespace {

struct RuleRun : MenuDriving {
    RuleRun()
    {
        pf.writeSetup();
        ProgramFolder::buildStudy(pf.dbPath());
        w = run.start();
    }
};

const QStringList kImport = {"File", "Import", "Dictionaries and Maps"};
const QStringList kExport = {"File", "Export", "Dictionaries and Maps"};

QStringList allDictionaries(const QString &sequelaLine)
{
    return {"[_DctBDMGrps]",        "1;Communicable", "[_DctBDMSGrps]",      "11;Infections;1", "[_DctBDMClstr]",
            "1101;Vector borne;11", "[_DctBDM]",      "A01;Malaria;1101;No", "[_DctBDMSqla]",   sequelaLine,
            "[_MapBDMSqla]",        "S01;A01"};
}

} // namespace

// An older build wrote a sequela's name with ";" unquoted: the last field takes the rest of the line on the
// all-dictionaries road as on the single sequela import, and both store the same name.
TEST(FileRulesMenu, TheLastFieldTakesTheRestOfTheLineOnEveryTextRoad)
{
    RuleRun m;
    ASSERT_NE(m.w, nullptr);
    const QString line = "S01;Episode; acute";
    m.run.ui.prompter.answerFile(m.write("all.txt", allDictionaries(line)))
        .answerMsg(vbYes, "Data in the tables already exists.")
        .answerMsg(vbOK, "Dictionary imported successfully");
    m.menu(kImport + QStringList{"All Dictionaries"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.rows("SELECT SqlaCd, Sequela FROM _DctBDMSqla"), QStringList{"S01|Episode; acute"})
        << m.said().toStdString();

    m.run.state.db.dbMain.execute("DELETE FROM _MapBDMSqla");
    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(m.write("sequelae.txt", {"S02;Disability; long;term;"}))
        .answerMsg(vbYes, "Are you sure the Data in the Text File is in the Format")
        .answerMsg(vbYes, "already has data")
        .answerMsg(vbOK, "Data for Sequela imported Successfully");
    m.menu(kImport + QStringList{"Sequela Dictionaries"});
    EXPECT_EQ(m.rows("SELECT SqlaCd, Sequela FROM _DctBDMSqla"), QStringList{"S02|Disability; long;term"})
        << m.said().toStdString();

    // A line too narrow for its table is refused naming the file and the line.
    QStringList narrow = allDictionaries("S01;Episode");
    narrow[5] = "1101;Vector borne";
    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(m.write("narrow.txt", narrow))
        .answerMsg(vbOK, "line 6 of 'narrow.txt' has 2 field(s); the table _DctBDMClstr takes 3.");
    m.menu(kImport + QStringList{"All Dictionaries"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
}

// A spreadsheet saving VORN's causes as dBase writes the Boolean column as a number field of 1 and 0: the same
// rule as for Yes/No and True/False makes them Booleans.
TEST(FileRulesMenu, OneBooleanRuleForEveryKind)
{
    RuleRun m;
    ASSERT_NE(m.w, nullptr);
    const QString folder = m.pf.file("dbase");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        auto db = formats::makeDriver(formats::Kind::Dbf)->open(folder, formats::OpenMode::Create);
        db->createTable("causes.dbf", {{"COBCD", formats::FieldType::String, 10},
                                       {"CAUSE", formats::FieldType::String, 40},
                                       {"CLSTRCD", formats::FieldType::String, 10},
                                       {"SQLA", formats::FieldType::Double, 4, 0}});
        vb::VArray rows = vb::VArray::make2D(3, 4);
        const char *codes[] = {"A01", "A02", "A03"};
        const double flags[] = {1, 0, -1};
        for (int r = 0; r < 3; ++r) {
            rows(r, 0) = vb::Variant(QString(codes[r]));
            rows(r, 1) = vb::Variant(QString("Cause ") + codes[r]);
            rows(r, 2) = vb::Variant(QString("1101"));
            rows(r, 3) = vb::Variant(flags[r]);
        }
        db->appendRows("causes.dbf", rows);
    }
    m.run.ui.prompter.answerFile(QDir(folder).filePath("causes.dbf"))
        .answerMsg(vbYes, "Are you sure the Data in the MDB/DBF File is in the Format")
        .answerMsg(vbYes, "already has data")
        .answerMsg(vbOK, "Data for Cause of burden imported Successfully");
    m.menu(kImport + QStringList{"Cause of Burden codes"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.rows("SELECT CobCd, Sqla FROM _DctBDM ORDER BY CobCd"),
              (QStringList{"A01|True", "A02|False", "A03|True"}))
        << m.said().toStdString();

    // Text: True/False and 1 as well as Yes/No.
    m.run.ui.prompter.reset();
    m.run.ui.prompter
        .answerFile(m.write("causes.txt", {"A01;Malaria;1101;True", "A02;Dengue;1101;1", "A03;Other;1101;no"}))
        .answerMsg(vbYes, "Are you sure the Data in the Text File is in the Format")
        .answerMsg(vbYes, "already has data")
        .answerMsg(vbOK, "Data for Cause of burden imported Successfully");
    m.menu(kImport + QStringList{"Cause of Burden codes"});
    EXPECT_EQ(m.rows("SELECT CobCd, Sqla FROM _DctBDM ORDER BY CobCd"),
              (QStringList{"A01|True", "A02|True", "A03|False"}))
        << m.said().toStdString();
}

// Rows a user typed below a worksheet's named range are not part of the range: the import says they were left.
TEST(FileRulesMenu, RowsBelowANamedRangeAreSaidToBeLeft)
{
    RuleRun m;
    ASSERT_NE(m.w, nullptr);
    formats::Workbook book;
    book.sheets.resize(1);
    book.sheets[0].name = "Sheet1";
    const QStringList cells[] = {
        {"GrpCd", "Group"}, {"1", "Communicable"}, {"2", "Noncommunicable"}, {"3", "Injuries"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            book.sheets[0].cells[formats::Sheet::key(r, c)] = vb::Variant(cells[r][c]);
    book.names.push_back({"_DctBDMGrps", 0, {0, 0, 2, 1}}); // the header and two rows; the third lies below
    const QString file = m.pf.file("groups.wk1");
    ASSERT_TRUE(vorntest::writeTextFile(file, formats::writeWk1(book)));
    m.run.ui.prompter.answerFile(file)
        .answerMsg(vbYes, "Named range called")
        .answerMsg(vbYes, "Deleting the Data in this table effects all the other dictionaries.")
        .answerMsg(vbOK, "1 row(s) just below the range _DctBDMGrps of")
        .answerMsg(vbOK, "Data for Groups imported Successfully")
        .answerMsg(vbOK, "There are no Records in the BDM Dictionary"); // the causes went with the groups
    m.menu(kImport + QStringList{"Groups Dictionaries"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.rows("SELECT GrpCd FROM _DctBDMGrps ORDER BY GrpCd"), (QStringList{"1", "2"}))
        << m.said().toStdString();
}

// The user life table's text as a spreadsheet saves it, each line's first cell quoted, imports as VORN writes it.
TEST(FileRulesMenu, TheUserLifeTableImportsAsASpreadsheetQuotesIt)
{
    RuleRun m;
    ASSERT_NE(m.w, nullptr);
    QStringList ages, exf, exm;
    for (int a = 0; a <= 100; ++a) {
        ages << QString::number(a);
        exf << QString::number(85.0 - 0.84 * a, 'f', 2);
        exm << QString::number(82.0 - 0.81 * a, 'f', 2);
    }
    auto quoted = [](const char *prefix, QStringList v) {
        v.first() = QString("\"%1%2\"").arg(prefix, v.first());
        return v.join('|') + "|";
    };
    m.run.ui.prompter
        .answerFile(m.write("users.txt", {"\" [User Defined Tables]\"", quoted("[BAI]:", ages), quoted("[EXM]:", exm),
                                          quoted("[EXF]:", exf)}))
        .answerMsg(vbYes, "[BAI] delimited by |")
        .answerMsg(vbOK, "The User defined life table Data is imported succesfully");
    m.menu({"File", "Import", "User Defined Standard Life Table"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    ASSERT_TRUE(m.run.state.settings.DatLts.isArray());
    const vb::VArray &t = m.run.state.settings.DatLts.array();
    EXPECT_EQ(vb::CDbl(t(t.lbound(1) + 1, t.lbound(2))), 1.0);
}

// Export > All Dictionaries says it is done in every kind it writes, as every other export does; a kind no driver
// writes is refused in the registry's words.
TEST(FileRulesMenu, TheAllDictionariesExportSaysItIsDoneInEveryKind)
{
    RuleRun m;
    ASSERT_NE(m.w, nullptr);
    m.run.state.db.dbMain.execute("INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES ('S01', 'Episode')");
    m.run.state.db.dbMain.execute("INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES ('S01', 'A01')");
    for (const char *name : {"all.xls", "all.wk1", "all.mdb", "all.txt", "all.dbf"}) {
        m.run.ui.prompter.reset();
        m.run.ui.prompter.answerFile(m.pf.file(name)).answerMsg(vbOK, "The dictionaries are exported successfully");
        m.menu(kExport + QStringList{"All Dictionaries"});
        EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << name << ": " << m.said().toStdString();
    }
    m.run.ui.prompter.reset();
    const QString accdb = m.pf.file("all.accdb");
    m.run.ui.prompter.answerFile(accdb).answerMsg(vbOK, formats::kindRefusal(accdb, formats::Use::Write));
    m.menu(kExport + QStringList{"All Dictionaries"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
}
