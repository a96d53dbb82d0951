// Single and all-dictionaries imports, the population-unit import and the zaps, on the fixture study: what they
// replace, what they keep, and that a failure anywhere leaves the database file as it was, byte for byte.
#include "ExchangeFixture.h"
#include "exchange/DataExport.h"
#include "exchange/DictionaryImport.h"
#include "exchange/ImpAllDct.h"
#include "exchange/PopUnitImport.h"
#include "exchange/StudyZaps.h"
#include "platform/value/Runtime.h"
#include "studydb/StudySchema.h"
#include "util/ExportArr.h"
#include <QDir>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

using namespace vorn;
using namespace exchangetest;

namespace {
// The exchange engine's boxes go to the program's prompter, as the windows send them.
vorn::ui::PrompterNotices programBoxes;

// The tables compared before and after a zap. One that is left out here could be emptied by
// mistake without the test noticing, so a table added to the study belongs in the list too.
const QStringList kAllTables = {"_DctBDS",     "_DctPAG1",    "_DctPAG2",        "_DfnAgeGrps",  "_DfnBPUPAGDscrptrs",
                                "_DctBPU",     "_DctBDMGrps", "_DctBDMSGrps",    "_DctBDMClstr", "_DctBDM",
                                "_DctBDMSqla", "_MapBDMSqla", "DatADW",          "DatADWSqla",   "DatCSM",
                                "DatPOP",      "DatASDR",     "DatDmgphyPrmtrs", "DatDwt",       "RsltDALY",
                                "RsltYLD",     "RsltYLL",     "UserComments"};

// The six dictionaries as the all-dictionaries text file holds them; edit changes lines before writing.
QStringList allDictionariesLines()
{
    return {"Title line of the file",
            "[_DctBDMGrps]",
            "1;Communicable",
            "3;Injuries",
            "[_DctBDMSGrps]",
            "11;Infections;1",
            "31;Unintentional;3",
            "[_dctbdmclstr]",
            "1101;Diarrhoea;11",
            "3101;Road;31",
            "[_DctBDM]",
            "A01;Cholera;1101; yes ",
            "V01;Road injury;3101;No",
            "[_DctBDMSqla]",
            "S01;Episode",
            "[_MapBDMSqla]",
            "S01;A01",
            "S01;V01"};
}

// Each test gets its own folder and a newly built study, with dbMain open on it. Tests that go
// through several cases close dbMain, build the study again and reopen it. dir is declared before
// dbMain, so the folder outlives the open database.
struct DictionaryTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir && dir->isValid());
        study = path("study.mdb");
        buildFixtureStudy(study);
        dbMain.open(study);
    }
    QString path(const QString &name) const { return QDir(dir->path()).filePath(name); }
    // Writes the lines as UTF-8 with CR LF after each, the last included, and returns the full
    // path, so that the call can stand as the file argument of an import.
    QString write(const QString &name, const QStringList &lines)
    {
        const QString p = path(name);
        EXPECT_TRUE(vorntest::writeTextFile(p, (lines.join("\r\n") + "\r\n").toUtf8()));
        return p;
    }
    // A source of a database or worksheet kind written by the export engine: one table or range.
    QString exported(const QString &name, const QString &table, const vb::Variant &rows)
    {
        const QString p = path(name);
        EXPECT_TRUE(ExportArr(rows, p, table, true, &programBoxes));
        return p;
    }
    // The width is taken from the first row, so there must be one, and no later row may be longer.
    // All cells are texts, and for a database or worksheet source the first row gives the field
    // names.
    static vb::Variant rowsOf(const std::vector<QStringList> &rows)
    {
        vb::VArray a = vb::VArray::make2D(int(rows.size()), int(rows[0].size()));
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < int(rows[r].size()); ++c)
                a(int(r), c) = vb::Variant(rows[r][c]);
        return vb::Variant(a);
    }
    // Looks the dictionary up by the name of its menu item and imports the file into the open
    // study. The result of the lookup is used unchecked, so item must be a name that
    // dictionaryMember knows.
    ImportOutcome importItem(const char *item, const QString &file)
    {
        return importDictionary(*dictionaryMember(item), file, dbMain, settings, ui.prompter);
    }

    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    ScopedWilling ui;
    QString study;
    db::Database dbMain;
    VornSettings settings;
};

} // namespace

// ---------------------------------------------------------------- a failure changes nothing

TEST_F(DictionaryTest, AFailingImportLeavesTheDatabaseFileByteIdentical)
{
    // Each variant is the valid text with one thing spoiled, mostly late in the file. An import
    // that wrote as it read would by then have emptied or filled tables, and the comparison of
    // bytes would show it.
    QStringList repeatedInLast = allDictionariesLines();
    repeatedInLast << "S01;A01";
    QStringList tooWideInLast = allDictionariesLines();
    tooWideInLast << "S0123456789012345;A01"; // wider than the sequela code takes: refused while writing
    QStringList orphanInLast = allDictionariesLines();
    // Index 13 is the marker [_DctBDMSqla], so the row lands at the end of the causes' section,
    // just before it.
    orphanInLast.insert(13, "X99;Unknown;9999;No"); // a cause whose cluster is in no dictionary
    // The first 15 lines end with "S01;Episode", which leaves out the map's marker together with
    // its two rows.
    QStringList withoutMap = allDictionariesLines().mid(0, 15);
    QStringList extraField = allDictionariesLines();
    extraField[6] = "31;Unintentional;3;lost"; // a field the first line of the section does not have
    QStringList withNul = allDictionariesLines();
    withNul[11] = "A01;Chol" + QString(QChar(0)) + "era;1101; yes ";
    // A cause source of a database or worksheet kind, its first row the field names.
    auto repeatedCauses = [] {
        // The third record repeats the first in lower case, since codes that differ only in case
        // are the same key. Records are counted without the row of field names, so the messages
        // say record 3 and record 1.
        return rowsOf({{"CobCd", "Disease", "ClstrCd", "Sqla"},
                       {"C01", "New cause", "1101", "No"},
                       {"C02", "Other", "1101", "No"},
                       {"c01", "Again", "1101", "No"}});
    };

    struct Case {
        const char *name;
        std::function<ImportOutcome()> run;
        const char *message; // start of the box that says why
    };
    // Each case writes its source when run is called and not when the list is built, so several
    // cases can use the same file name.
    const std::vector<Case> cases = {
        {"causes: unknown cluster in the last line",
         [&] {
             // The first row is a valid one, so the refusal of the second also has to keep C01
             // out.
             return importItem("mnu_causeOfBurdenCodes",
                               write("causes.txt", {"C01;New cause;1101;No", "C02;Orphan;9999;Yes"}));
         },
         "Unable to append to the table\r\nThe Data  you are trying to import is a part of hirearchy"},
        {"causes: a key repeated in the last line",
         [&] {
             return importItem("mnu_causeOfBurdenCodes",
                               write("causes.txt", {"C01;New cause;1101;No", "c01;Again;1101;No"}));
         },
         "Unable to append to the table\r\n'causes.txt', line 2: the key CobCd \"c01\" of the table _DctBDM is given "
         "again (first at line 1)."},
        {"causes from a database: a key repeated",
         [&] { return importItem("mnu_causeOfBurdenCodes", exported("causes.mdb", "_DctBDM", repeatedCauses())); },
         "Unable to append to the table\r\n'causes.mdb', record 3: the key CobCd \"c01\" of the table _DctBDM is given "
         "again (first at record 1)."},
        {"causes from a worksheet: a key repeated",
         [&] { return importItem("mnu_causeOfBurdenCodes", exported("causes.xls", "_DctBDM", repeatedCauses())); },
         "Unable to append to the table\r\n'causes.xls', record 3: the key CobCd \"c01\" of the table _DctBDM is given "
         "again (first at record 1)."},
        {"groups: a NUL byte in a description",
         [&] {
             return importItem("mnu_GrpDic", write("g.txt", {"1;A", "2;B" + QString(QChar(0)) + "c"}));
         },
         "Error while importing Groups Data and the error could be : line 2 of 'g.txt' holds a control character "
         "(code 0)"},
        {"all: a later line with a field too many",
         [&] {
             return importAllDictionariesText(write("all.txt", extraField), dbMain, settings, "ST1", ui.prompter,
                                              nullptr);
         },
         // The last field takes the rest of the line, so the subgroup names a group no dictionary holds.
         "Import Dictionaries Failed\r\nThe Data  you are trying to import is a part of hirearchy of dictionaries. "
         "Some entries do not have corresponding entries in linked dictionaries\r\n'all.txt', line 7: the "
         "_DctBDMSGrps row 31;Unintentional;3;lost names the group \"3;lost\", which the dictionary does not hold."},
        {"all: a NUL byte in a description",
         [&] {
             return importAllDictionariesText(write("all.txt", withNul), dbMain, settings, "ST1", ui.prompter, nullptr);
         },
         "Import Dictionaries Failed\r\nline 12 of 'all.txt' holds a control character (code 0)"},
        {"groups: a line with too few fields",
         [&] {
             // The second line has one field where a group needs a code and a description. The
             // good line before it must not be stored either.
             return importItem("mnu_GrpDic", write("g.txt", {"1;A", "2"}));
         },
         "Error while importing Groups Data and the error could be : line 2 of 'g.txt' has fewer than 2 fields"},
        {"all: the last section repeats a key",
         [&] {
             return importAllDictionariesText(write("all.txt", repeatedInLast), dbMain, settings, "ST1", ui.prompter,
                                              nullptr);
         },
         "Unable to update the table \r\n'all.txt', line 19: the key SqlaCd/cobcd \"S01/A01\" of the table "
         "_MapBDMSqla is given again (first at line 17)."},
        {"all: the last section's last row is too wide",
         [&] {
             // The row also names a sequela that the file does not hold, and that is what the
             // message reports: the reference is checked before the width matters.
             return importAllDictionariesText(write("all.txt", tooWideInLast), dbMain, settings, "ST1", ui.prompter,
                                              nullptr);
         },
         "Import Dictionaries Failed\r\nThe Data  you are trying to import is a part of hirearchy of dictionaries. "
         "Some entries do not have corresponding entries in linked dictionaries\r\n'all.txt', line 19: the "
         "_MapBDMSqla row S0123456789012345;A01 names the sequela \"S0123456789012345\", which the dictionary does "
         "not hold."},
        {"causes: a sequela flag that is neither Yes nor No",
         [&] {
             return importItem("mnu_causeOfBurdenCodes",
                               write("causes.txt", {"C01;New cause;1101;No", "C02;Other;1101;Maybe"}));
         },
         "Unable to append to the table\r\n'causes.txt', line 2, field Sqla of the table _DctBDM: \"Maybe\" is not Yes "
         "or No (True, False, 1, -1 or 0), which the field holds."},
        {"causes from a database: a code too wide",
         [&] {
             // The code has 8 characters and the field takes 5. The text is refused as a whole and
             // not cut to fit, and the message names the record, the field and both numbers.
             return importItem("mnu_causeOfBurdenCodes", exported("wide.mdb", "_DctBDM",
                                                                  rowsOf({{"CobCd", "Disease", "ClstrCd", "Sqla"},
                                                                          {"C01", "New cause", "1101", "No"},
                                                                          {"C0123456", "Too wide", "1101", "No"}})));
         },
         "Unable to append to the table\r\n'wide.mdb', record 2, field CobCd of the table _DctBDM: the text "
         "\"C0123456\" has 8 characters; the field takes at most 5."},
        {"all: a cause without its cluster",
         [&] {
             return importAllDictionariesText(write("all.txt", orphanInLast), dbMain, settings, "ST1", ui.prompter,
                                              nullptr);
         },
         "Import Dictionaries Failed\r\nThe Data  you are trying"},
        {"all: no map section",
         [&] {
             // A section that is absent fails the import, because the six dictionaries are
             // replaced together and the old map would be left naming codes that are gone.
             return importAllDictionariesText(write("all.txt", withoutMap), dbMain, settings, "ST1", ui.prompter,
                                              nullptr);
         },
         "Data for MapBDMSQla  not found. Dictionary could not be imported."},
        {"units: a BPU id repeated in the last line",
         [&] {
             // The unit import returns a bool, which is turned into an ImportOutcome so that these
             // cases fit the same table as the dictionaries'.
             return FnImpPopUntsAll(PopUnitKind::BPU, write("u.txt", {"[_DctBPU]", "B7;Seven;1;A1", "B7;Again;2;A1"}),
                                    dbMain, settings, "ST1", ui.prompter)
                        ? ImportOutcome::Imported
                        : ImportOutcome::Failed;
         },
         "Error while importing Population Data and the error could be : The section [_DctBPU] of u.txt gives these "
         "ids more than once: B7."},
        {"units: the last level's id is too wide",
         [&] {
             return FnImpPopUntsAll(PopUnitKind::ALL,
                                    write("u.txt", {"[_DctBPU]", "B7;Seven;1;A1", "[_DctPAG1]", "A1;One;P2",
                                                    "[_DctPAG2]", "P2345;Too wide"}),
                                    dbMain, settings, "ST1", ui.prompter)
                        ? ImportOutcome::Imported
                        : ImportOutcome::Failed;
         },
         "Error while importing Population Data and the error could be : 'u.txt', line 6, field PAG2Id of the table "
         "_DctPAG2: the text \"P2345\" has 5 characters; the field takes at most 3."},
        {"units: a priority that is no number",
         [&] {
             // The third cell is a number field. "first" is refused by name and line and not
             // stored as zero, and the good unit B7 stays out as well.
             return FnImpPopUntsAll(PopUnitKind::BPU,
                                    write("u.txt", {"[_DctBPU]", "B7;Seven;1;A1", "B8;Eight;first;A1"}), dbMain,
                                    settings, "ST1", ui.prompter)
                        ? ImportOutcome::Imported
                        : ImportOutcome::Failed;
         },
         "Error while importing Population Data and the error could be : 'u.txt', line 3, field Prty of the table "
         "_DctBPU: \"first\" is not a whole number, which the field holds."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes are read anew for each case, so one that did change the file is reported once
        // and does not make the cases after it fail too.
        const QByteArray before = vorntest::readFileBytes(study);
        // Several cases expect messages that begin alike, so a box left over from the case before
        // could pass for this one's.
        ui.prompter.boxes.clear();
        EXPECT_EQ(c.run(), ImportOutcome::Failed);
        EXPECT_TRUE(ui.prompter.saw(QString::fromLatin1(c.message))) << ui.prompter.texts().toStdString();
        EXPECT_EQ(vorntest::readFileBytes(study), before);
    }
}

// Every reference the study schema names, declared to the database or not, is checked by the import of its child
// table: a row naming a parent that is not there is refused before anything is written, naming its line.
TEST_F(DictionaryTest, EveryReferenceOfTheSchemaRefusesARowPointingAtNothing)
{
    // Counts the references really tried. Tables without a member are skipped, so without the
    // lower bound at the end the test could pass having checked nothing.
    int checked = 0;
    for (const SchemaRelation &ref : studyReferences()) {
        SCOPED_TRACE(ref.name);
        const DictionaryMember *member = nullptr;
        // The schema and the member list may spell a table's name in different case, so the
        // comparison ignores it.
        for (const DictionaryMember &m : dictionaryMembers())
            if (QString::fromLatin1(m.target).compare(QLatin1String(ref.childTable), Qt::CaseInsensitive) == 0)
                member = &m;
        if (!member)
            continue; // the population units: their imports are tested through the menu
        // A stored row of the child table, its reference changed to a code no parent has.
        db::Recordset rs = dbMain.openRecordset(QString::fromLatin1(ref.childTable));
        ASSERT_FALSE(rs.eof());
        QStringList cells;
        // No more than four cells are taken. A cause has a fifth stored field, the study's
        // selection, which is not part of a cause's line in an import file.
        for (int i = 0; i < std::min(rs.fieldCount(), 4); ++i) {
            // The one cell that is the reference becomes Z, a code no parent has. The other cells
            // keep their stored values, so the reference is the one thing wrong with the row.
            const bool isRef = rs.fieldNames()[i].compare(QLatin1String(ref.childField), Qt::CaseInsensitive) == 0;
            const vb::Variant v = rs.value(i);
            // A Boolean is written as Yes or No, the form the text files use for the cause's flag.
            cells << (isRef                              ? QString("Z")
                      : v.type() == vb::VarType::Boolean ? QString(v.toBool() ? "Yes" : "No")
                                                         : vb::CStr(v));
        }
        rs.close();
        const QByteArray before = vorntest::readFileBytes(study);
        ui.prompter.boxes.clear();
        EXPECT_EQ(importItem(member->item, write("child.txt", {cells.join(';')})), ImportOutcome::Failed);
        EXPECT_TRUE(ui.prompter.texts().contains(
            QStringLiteral("'child.txt', line 1: the %1 row %2 names the %3 \"Z\", which the dictionary does not hold.")
                .arg(QLatin1String(ref.childTable), cells.join(';'), QLatin1String(ref.parentNoun))))
            << ui.prompter.texts().toStdString();
        EXPECT_EQ(vorntest::readFileBytes(study), before);
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

// A table an import writes (a dictionary or a level of the population units) whose field holds another such
// table's key has that reference in the schema, so every import refuses a row naming nothing there; the study
// column is the scope both share, not a reference.
TEST(StudyReferences, EveryFieldNamingAnotherImportedTablesKeyIsAReference)
{
    // Both kinds of imported table are put together, because a field of one could name the key of
    // any other.
    QStringList imported = popUnitTables();
    for (const DictionaryMember &m : dictionaryMembers())
        imported << QString::fromLatin1(m.target);
    for (const QString &child : imported) {
        const SchemaTable *c = schemaTable(child);
        // A name missing from the schema would leave nothing to look through, so it ends the test.
        ASSERT_NE(c, nullptr) << child.toStdString();
        for (const SchemaField &f : c->fields) {
            const QString field = QString::fromLatin1(f.name);
            if (field.compare(QLatin1String("BDSId"), Qt::CaseInsensitive) == 0)
                continue;
            for (const QString &parent : imported) {
                // The parent's key is the code alone, or the code within a study.
                const SchemaTable *p = schemaTable(parent);
                // Taking BDSId out leaves the code itself, and scoped remembers whether the key
                // had a study in it. A unit level's key within a study becomes one field this way,
                // while the sequela map's key still has two fields, so the map is never taken for
                // a parent.
                QStringList key = p->keyFields();
                const bool scoped = key.removeAll(QStringLiteral("BDSId")) > 0;
                // Goes on only if the field has the same name as the other table's single key.
                // ClstrCd in _DctBDM, for instance, is the key of _DctBDMClstr and so must have a
                // reference; a table's own key is passed over by p == c.
                if (p == c || key.size() != 1 || key.front().compare(field, Qt::CaseInsensitive) != 0)
                    continue;
                // A reference counts only if child, parent and field all agree and it has a scope
                // field exactly when the parent's key holds the study. Without the scope, a unit
                // could pass by naming a code that exists only in another study.
                const bool found = std::any_of(
                    studyReferences().begin(), studyReferences().end(), [&](const SchemaRelation &r) {
                        return child.compare(QLatin1String(r.childTable), Qt::CaseInsensitive) == 0
                               && parent.compare(QLatin1String(r.parentTable), Qt::CaseInsensitive) == 0
                               && field.compare(QLatin1String(r.childField), Qt::CaseInsensitive) == 0
                               && (r.scopeField != nullptr) == scoped;
                    });
                EXPECT_TRUE(found) << child.toStdString() << "." << f.name << " -> " << parent.toStdString();
            }
        }
    }
}

// ---------------------------------------------------------------- what an import replaces and keeps

TEST_F(DictionaryTest, ReplacingTheCausesKeepsEachStudysSelectionForTheCodesThatSurvive)
{
    // One code that stays and one that is new. The last cells, NO and " Yes", are read without
    // regard to case or spaces, and the bracketed first line is taken as a title.
    ASSERT_EQ(importItem("mnu_causeOfBurdenCodes",
                         write("causes.txt", {"[Causes]", "A01;Cholera again;1101;NO", "C35;Other cancer;2101; Yes"})),
              ImportOutcome::Imported);
    // The last value is the study's selection, which the file does not hold. A01 was selected and
    // stays so under its new description, while C35 is new and starts unselected.
    EXPECT_EQ(dump(dbMain, {"_DctBDM"})["_DctBDM"],
              (QStringList{"A01|Cholera again|1101|False|True", "C35|Other cancer|2101|True|False"}));
    EXPECT_TRUE(ui.prompter.saw("Data for Cause of burden imported Successfully\r\nThe studies' cause selections were "
                                "kept for the 1 selected cause code(s) still in the dictionary.\r\nThe sequela-cause "
                                "map kept its 2 row(s) whose codes are still in the dictionary."));
    // A01 came back, so its map rows stay; the parents stay.
    EXPECT_EQ(dump(dbMain, {"_MapBDMSqla"})["_MapBDMSqla"], (QStringList{"S01|A01", "S02|A01"}));
    EXPECT_EQ(dump(dbMain, {"_DctBDMClstr"})["_DctBDMClstr"].size(), 2);
}

// Both map rows name the cause A01. The first case brings a cause list without it, so both rows
// go; the second drops the sequela S02 and so loses only the row S02|A01.
TEST_F(DictionaryTest, ReplacingCausesOrSequelaeKeepsTheMapRowsWhoseCodesSurvive)
{
    struct Case {
        const char *item;
        QStringList lines;
        QStringList map;
        const char *note;
    } cases[] = {
        {"mnu_causeOfBurdenCodes",
         {"A02;Typhoid;1101;No", "C34;Lung cancer;2101;No"},
         {},
         "\r\nThe sequela-cause map kept its 0 row(s) whose codes are still in the dictionary. 2 row(s) naming a cause "
         "code that is no longer there were removed."},
        {"mnu_Squ_Dic",
         {"S01;Episode again", "S09;Other"},
         {"S01|A01"},
         "\r\nThe sequela-cause map kept its 1 row(s) whose codes are still in the dictionary. 1 row(s) naming a "
         "sequela code that is no longer there were removed."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        // Each case needs the map with its two rows, which the case before has cut down, so it
        // gets a study file of its own, named after the menu item.
        dbMain.close();
        study = path(QString::fromLatin1(c.item) + ".mdb");
        buildFixtureStudy(study);
        dbMain.open(study);
        ui.prompter.boxes.clear();
        ASSERT_EQ(importItem(c.item, write("d.txt", c.lines)), ImportOutcome::Imported)
            << ui.prompter.texts().toStdString();
        EXPECT_EQ(dump(dbMain, {"_MapBDMSqla"})["_MapBDMSqla"], c.map);
        EXPECT_TRUE(ui.prompter.texts().contains(QString::fromLatin1(c.note))) << ui.prompter.texts().toStdString();
    }
}

TEST_F(DictionaryTest, AFileOfNoKnownKindIsRefusedWithAMessage)
{
    const QByteArray before = vorntest::readFileBytes(study);
    // The line inside would make a valid group. The refusal therefore comes from the ending of the
    // name and not from the contents.
    const QString csv = write("groups.ods", {"1;Communicable"});
    EXPECT_EQ(importItem("mnu_GrpDic", csv), ImportOutcome::Failed);
    EXPECT_TRUE(
        ui.prompter.saw("Error while importing Groups Data and the error could be : 'groups.ods' is not a kind "
                        "of file VORN reads: choose a name ending in .wk1, .xls, .mdb, .accdb, .dbf, .txt or .csv."));
    // Cleared so that the unit import has to give its own message about the same file.
    ui.prompter.boxes.clear();
    EXPECT_FALSE(FnImpPopUntsAll(PopUnitKind::BPU, csv, dbMain, settings, "ST1", ui.prompter));
    EXPECT_TRUE(ui.prompter.saw("Error while importing Population Data and the error could be : 'groups.ods' is not"));
    EXPECT_EQ(vorntest::readFileBytes(study), before);
}

TEST_F(DictionaryTest, GroupsReplaceTheWholeHierarchyAndOnlyABracketedFirstLineIsATitle)
{
    // A data line starting with "[" further down does not cost the first line.
    ASSERT_EQ(importItem("mnu_GrpDic", write("g.txt", {"7;Seven", "8;[Eight]"})), ImportOutcome::Imported);
    auto d = dump(dbMain, dictionaryTables());
    EXPECT_EQ(d["_DctBDMGrps"], (QStringList{"7|Seven", "8|[Eight]"}));
    // Everything below the groups hangs on them, so a new list of groups empties the levels
    // underneath, and the sequelae and their map go too.
    for (const char *t : {"_DctBDMSGrps", "_DctBDMClstr", "_DctBDM", "_DctBDMSqla", "_MapBDMSqla"})
        EXPECT_TRUE(d[t].isEmpty()) << t;
    ASSERT_EQ(importItem("mnu_GrpDic", write("g.txt", {"[Groups]", "5;Five"})), ImportOutcome::Imported);
    EXPECT_EQ(dump(dbMain, {"_DctBDMGrps"})["_DctBDMGrps"], QStringList{"5|Five"});
}

// Spreadsheets and editors save "Unicode text" as UTF-16, some without a byte-order mark; every text import reads
// it through the same decoder, and a file with zero bytes that is not UTF-16 is refused in words.
TEST_F(DictionaryTest, UnicodeTextWithoutAByteOrderMarkIsReadByTheTextImports)
{
    // QStringEncoder writes a byte-order mark only when told to, so these files have none and the
    // reader must find out the byte order from the contents.
    auto unicode = [&](const QString &name, const QStringList &lines, QStringConverter::Encoding order) {
        const QString p = path(name);
        EXPECT_TRUE(vorntest::writeTextFile(p, QStringEncoder(order)(lines.join("\r\n") + "\r\n")));
        return p;
    };
    for (const auto order : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        SCOPED_TRACE(order);
        ASSERT_EQ(importItem("mnu_GrpDic", unicode("g.txt", {"7;Seven", "8;Eight"}, order)), ImportOutcome::Imported)
            << ui.prompter.texts().toStdString();
        EXPECT_EQ(dump(dbMain, {"_DctBDMGrps"})["_DctBDMGrps"], (QStringList{"7|Seven", "8|Eight"}));
        ASSERT_EQ(importAllDictionariesText(unicode("all.txt", allDictionariesLines(), order), dbMain, settings, "ST1",
                                            ui.prompter, nullptr),
                  ImportOutcome::Imported)
            << ui.prompter.texts().toStdString();
        EXPECT_EQ(dump(dbMain, {"_DctBDM"})["_DctBDM"].size(), 2);
    }
    const QString odd = path("odd.txt");
    // The length is given because the constructor would otherwise stop at the first zero byte. The
    // 21 bytes run through the four zeros to the carriage return after Eight, an odd number, which
    // UTF-16 text cannot have.
    ASSERT_TRUE(vorntest::writeTextFile(odd, QByteArray("7;Seven\r\n\0\0\0\08;Eight\r\n", 21)));
    const auto before = dump(dbMain, dictionaryTables());
    EXPECT_EQ(importItem("mnu_GrpDic", odd), ImportOutcome::Failed);
    EXPECT_TRUE(ui.prompter.texts().contains("'" + QDir::toNativeSeparators(odd)
                                             + "' is in no text encoding VORN reads"))
        << ui.prompter.texts().toStdString();
    EXPECT_EQ(dump(dbMain, dictionaryTables()), before);
}

TEST_F(DictionaryTest, FieldsQuotedAsSpreadsheetsWriteThemAreReadByBothTextImports)
{
    // A description holding ";" and quotes, as Calc writes it; a separator ending a line opens no field.
    ASSERT_EQ(importItem("mnu_GrpDic", write("g.txt", {"7;\"Seven; and more\"", "8;\"The \"\"eighth\"\"\";"})),
              ImportOutcome::Imported)
        << ui.prompter.texts().toStdString();
    EXPECT_EQ(dump(dbMain, {"_DctBDMGrps"})["_DctBDMGrps"], (QStringList{"7|Seven; and more", "8|The \"eighth\""}));

    QStringList all = allDictionariesLines();
    // Index 5 is the subgroup line. All its fields are quoted here, the codes too, and the quotes
    // must be gone before group 1 is looked up. The semicolon inside the description stays a part
    // of it.
    all[5] = "\"11\";\"Infections; parasitic\";\"1\"";
    ASSERT_EQ(importAllDictionariesText(write("all.txt", all), dbMain, settings, "ST1", ui.prompter, nullptr),
              ImportOutcome::Imported)
        << ui.prompter.texts().toStdString();
    EXPECT_EQ(dump(dbMain, {"_DctBDMSGrps"})["_DctBDMSGrps"],
              (QStringList{"11|Infections; parasitic|1", "31|Unintentional|3"}));
}

TEST_F(DictionaryTest, AnEmptyTargetIsAppendedToAndNothingElseIsEmptied)
{
    // Only the sequelae and their map are left: the hierarchy comes back level by level, each into an empty table.
    for (const char *t : {"_DctBDM", "_DctBDMClstr", "_DctBDMSGrps", "_DctBDMGrps"})
        dbMain.execute(QStringLiteral("DELETE FROM \"%1\"").arg(t));
    // Emptying the hierarchy by hand leaves the map naming causes that are gone. The two rows are
    // recorded here so that each import below can be shown to leave them alone.
    const auto sequelae = dump(dbMain, {"_DctBDMSqla", "_MapBDMSqla"});
    ASSERT_EQ(sequelae.at("_MapBDMSqla").size(), 2);
    // The order is from the top down because each level names the one above: subgroup 11 needs
    // group 1, and cluster 1101 needs subgroup 11. Another order would be refused for a missing
    // parent.
    struct Case {
        const char *item;
        QStringList lines;
        const char *table;
        QStringList stored;
    } cases[] = {
        {"mnu_GrpDic", {"1;Communicable"}, "_DctBDMGrps", {"1|Communicable"}},
        {"mnu_SubGrpsDic", {"11;Infections;1"}, "_DctBDMSGrps", {"11|Infections|1"}},
        {"mnu_ClusterDic", {"1101;Diarrhoea;11"}, "_DctBDMClstr", {"1101|Diarrhoea|11"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        // The boxes are counted at the end of the pass, so those of the level before must not be
        // in the list.
        ui.prompter.boxes.clear();
        ASSERT_EQ(importItem(c.item, write("d.txt", c.lines)), ImportOutcome::Imported)
            << ui.prompter.texts().toStdString();
        EXPECT_EQ(dump(dbMain, {c.table})[c.table], c.stored);
        EXPECT_EQ(dump(dbMain, {"_DctBDMSqla", "_MapBDMSqla"}), sequelae);
        // The format question and the success: no question about replacing, as nothing is replaced.
        EXPECT_EQ(ui.prompter.boxes.size(), 2u) << ui.prompter.texts().toStdString();
    }
}

TEST_F(DictionaryTest, TheReplaceQuestionNamesEveryTableThatLosesRows)
{
    // A No gives Declined, not Failed, so a caller can tell the user's choice from an error.
    ui.prompter.answers["The table _DctBDMClstr already has data"] = ui::vbNo;
    EXPECT_EQ(importItem("mnu_ClusterDic", write("c.txt", {"1101;Diarrhoea;11"})), ImportOutcome::Declined);
    // The map comes first and the clusters themselves last, with the number of rows each would
    // lose. Groups and subgroups are not named, as they lie above the clusters and keep their
    // rows.
    EXPECT_TRUE(ui.prompter.texts().contains("\r\nYes empties these tables before the import: _MapBDMSqla (2 rows), "
                                             "_DctBDM (3 rows), _DctBDMSqla (2 rows), _DctBDMClstr (2 rows)."))
        << ui.prompter.texts().toStdString();
}

TEST_F(DictionaryTest, NoToTheOverwriteQuestionChangesNothing)
{
    // The whole file is compared, so a write that was later undone but still altered the file
    // would count as a change.
    const QByteArray before = vorntest::readFileBytes(study);
    ui.prompter.answers["The table _DctBDMSqla already has data"] = ui::vbNo;
    EXPECT_EQ(importItem("mnu_Squ_Dic", write("s.txt", {"S09;Other"})), ImportOutcome::Declined);
    EXPECT_EQ(vorntest::readFileBytes(study), before);
}

TEST_F(DictionaryTest, AllDictionariesFromTextReplaceTheSixTables)
{
    int maximum = 0;
    std::vector<int> values;
    // Notes what the import reports. A local struct cannot capture the test's variables, so it is
    // given references to them.
    struct Bar : ui::Progress {
        int &m;
        std::vector<int> &v;
        Bar(int &m, std::vector<int> &v) : m(m), v(v) {}
        void setMaximum(int x) override { m = x; }
        void setValue(int x) override { v.push_back(x); }
    } bar(maximum, values);
    // The inputs naming causes the new dictionary lacks: said to be lost, and removed with it.
    auto losing = [&] {
        // Adds up, over four input tables, the rows whose code is neither one of the new causes
        // A01 and V01 nor the new sequela S01. Each query gives one row with one count.
        long n = 0;
        for (const char *t : {"DatCSM", "DatADW", "DatADWSqla", "DatDwt"})
            for (db::Recordset rs = dbMain.openRecordset(
                     QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COBCd NOT IN ('A01', 'V01', 'S01')").arg(t));
                 !rs.eof(); rs.moveNext())
                n += rs.value(0).toLong();
        return n;
    };
    // Counted before the import, because the message must state this same number and the rows are
    // gone afterwards. The check that it is above zero keeps the later check for zero from passing
    // without anything having been removed.
    const long lost = losing();
    EXPECT_GT(lost, 0);
    ASSERT_EQ(importAllDictionariesText(write("all.txt", allDictionariesLines()), dbMain, settings, "ST1", ui.prompter,
                                        &bar),
              ImportOutcome::Imported)
        << ui.prompter.texts().toStdString();
    EXPECT_EQ(losing(), 0);
    EXPECT_TRUE(ui.prompter.texts().contains(QStringLiteral("%1 stored input row(s) naming a cause or sequela no "
                                                            "longer in the dictionary were removed with it.")
                                                 .arg(lost)))
        << ui.prompter.texts().toStdString();
    EXPECT_EQ(maximum, 12);
    // Six tables at two steps each make the maximum of 12, and the bar moves on once for each
    // table.
    EXPECT_EQ(values, (std::vector<int>{2, 4, 6, 8, 10, 12}));
    auto d = dump(dbMain, dictionaryTables());
    EXPECT_EQ(d["_DctBDMClstr"], (QStringList{"1101|Diarrhoea|11", "3101|Road|31"}));
    // " yes " was stored as True, and A01 is still selected by its study. V01 is new and starts
    // unselected, like any code the old dictionary did not have.
    EXPECT_EQ(d["_DctBDM"], (QStringList{"A01|Cholera|1101|True|True", "V01|Road injury|3101|False|False"}));
    EXPECT_EQ(d["_MapBDMSqla"], (QStringList{"S01|A01", "S01|V01"}));
    // Asked first, then warned about the BPUs whose inputs use the dictionary.
    EXPECT_TRUE(ui.prompter.saw("Data in the tables already exists."));
    EXPECT_TRUE(ui.prompter.saw("There is data linked to these dictionaries for the following BPUs\r(1)   Unit one\r(2)"
                                "   Unit two\rThese stored inputs would name a cause or sequela no longer in the "
                                "dictionary: "))
        << ui.prompter.texts().toStdString();
}

// ---------------------------------------------------------------- population units

TEST_F(DictionaryTest, ABpuImportReplacesTheStudysBpusOnly)
{
    // The units name provinces, but the import of this one level must not touch the levels above,
    // so both are kept for comparison.
    const auto before = dump(dbMain, {"_DctPAG1", "_DctPAG2"});
    // A name holding another level's marker is data, not a new section.
    ASSERT_TRUE(FnImpPopUntsAll(PopUnitKind::BPU,
                                write("u.txt", {"units", " [_dctbpu] ", "B5;Five _DctPAG1 here;3;A1", "B6;Six;4;A2"}),
                                dbMain, settings, "ST1", ui.prompter))
        << ui.prompter.texts().toStdString();
    EXPECT_TRUE(ui.prompter.saw("A Population schema already existe for the study ST1. Do you want to purge this "
                                "schema"));
    // B1 and B2 of ST1 give way to B5 and B6, while C1 belongs to ST2 and stays. The file has no
    // study column: the import puts ST1 in front of each row.
    EXPECT_EQ(dump(dbMain, {"_DctBPU"})["_DctBPU"],
              (QStringList{"ST1|B5|Five _DctPAG1 here|3|A1", "ST1|B6|Six|4|A2", "ST2|C1|Other unit|1|Z1"}));
    EXPECT_EQ(dump(dbMain, {"_DctPAG1", "_DctPAG2"}), before);
}

TEST_F(DictionaryTest, UnitsNeedACurrentStudy)
{
    const QByteArray before = vorntest::readFileBytes(study);
    EXPECT_FALSE(FnImpPopUntsAll(PopUnitKind::PAG2, write("u.txt", {"[_DctPAG2]", "P9;Nine"}), dbMain, settings, "",
                                 ui.prompter));
    EXPECT_TRUE(ui.prompter.saw("Error while importing Population Data and the error could be : There is no current "
                                "study"));
    EXPECT_EQ(vorntest::readFileBytes(study), before);
}

// ---------------------------------------------------------------- zaps

TEST_F(DictionaryTest, EachZapEmptiesExactlyWhatItSays)
{
    const QStringList dictionaries = dictionaryTables();
    struct Case {
        const char *name;
        std::function<bool()> run;
        QStringList emptied;
    };
    // The last two cases take their expected tables from the lists of the zap module itself. The
    // test shows that a zap keeps to its list, not that the right tables are in the list.
    const std::vector<Case> cases = {
        {"dictionaries", [&] { return Mnu_Submnu_DfltDicMps(dbMain, "ST1", ui.prompter); }, dictionaries},
        {"study data", [&] { return Mnu_Submnu_ExtStDt(dbMain, ui.prompter); }, studyDataTablesZapped()},
        {"study setup", [&] { return mnu_exStdSetup(dbMain, ui.prompter); }, studySetupTablesZapped()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The zap before has emptied tables, so the study is built again for each case, and dbMain
        // must be closed while its file is replaced.
        dbMain.close();
        buildFixtureStudy(study);
        dbMain.open(study);
        const auto before = dump(dbMain, kAllTables);
        ASSERT_TRUE(c.run()) << ui.prompter.texts().toStdString();
        const auto after = dump(dbMain, kAllTables);
        // Goes through all tables and not just the emptied ones: a zap that takes too much fails
        // here as surely as one that takes too little.
        for (const QString &t : kAllTables) {
            if (c.emptied.contains(t))
                EXPECT_TRUE(after.at(t).isEmpty()) << t.toStdString();
            else
                EXPECT_EQ(after.at(t), before.at(t)) << t.toStdString();
        }
        // Empty now: the second run says so and asks nothing.
        ui.prompter.boxes.clear();
        // With nothing left to empty, the zap returns false after a single box that says so, and
        // the user is not asked to confirm a loss that cannot happen.
        EXPECT_FALSE(c.run());
        ASSERT_EQ(ui.prompter.boxes.size(), 1u);
        EXPECT_TRUE(ui.prompter.boxes[0].text.contains("empty")) << ui.prompter.texts().toStdString();
    }
}

TEST_F(DictionaryTest, TheDictionaryZapLooksAtEveryTableAndWarnsOfDataInAnyInputTable)
{
    // Only sequelae left: still dictionaries to purge. Only B2 has proportions, none of the other two tables.
    dbMain.execute("DELETE FROM _MapBDMSqla");
    // The rows are deleted from the bottom of the hierarchy up, so no row is left naming a parent
    // that has gone.
    dbMain.execute("DELETE FROM _DctBDM");
    dbMain.execute("DELETE FROM _DctBDMClstr");
    dbMain.execute("DELETE FROM _DctBDMSGrps");
    dbMain.execute("DELETE FROM _DctBDMGrps");
    dbMain.execute("DELETE FROM DatADW");
    dbMain.execute("DELETE FROM DatCSM WHERE BPUID = 'B1'");
    // The two checks look at different tables: no causes are left, but there are still sequelae,
    // and those alone must keep the zap from calling the dictionaries empty.
    EXPECT_FALSE(fnChkCOBinDB(dbMain));
    EXPECT_TRUE(fnChkSqlainDB(dbMain));
    // Only DatCSM rows of B2 were left in, and one input table is enough for a warning. The list
    // gives the unit's name, not its code.
    EXPECT_EQ(bpusWithLinkedData(dbMain, "ST1"), QStringList{"Unit two"});

    const QByteArray before = vorntest::readFileBytes(study);
    // This question comes after the first confirmation, which is answered Yes here. A Cancel at
    // the second must still leave the file as it was.
    ui.prompter.answers["There is data linked"] = ui::vbCancel;
    EXPECT_FALSE(Mnu_Submnu_DfltDicMps(dbMain, "ST1", ui.prompter));
    EXPECT_EQ(vorntest::readFileBytes(study), before);
    ui.prompter.answers.clear();
    EXPECT_TRUE(Mnu_Submnu_DfltDicMps(dbMain, "ST1", ui.prompter));
    EXPECT_FALSE(fnChkSqlainDB(dbMain));
}

// ---------------------------------------------------------------- questions before a loss

TEST_F(DictionaryTest, EveryQuestionBeforeDeletingOrReplacingDefaultsToTheAnswerThatKeeps)
{
    // The import from a database needs a second study as its source, apart from the one that is
    // built again for each case.
    const QString source = path("source.mdb");
    buildFixtureStudy(source);
    // The export asks about replacing only if the file is there, so it has to exist before that
    // case runs.
    const QString oldExport = write("old.txt", {"kept"});
    struct Case {
        const char *name;
        std::function<void()> run;
        QStringList questions; // the openings of the boxes that ask before the loss
    };
    const std::vector<Case> cases = {
        {"dictionary zap",
         [&] { Mnu_Submnu_DfltDicMps(dbMain, "ST1", ui.prompter); },
         {"Are you sure you want to purge", "There is data linked"}},
        {"study data zap", [&] { Mnu_Submnu_ExtStDt(dbMain, ui.prompter); }, {"Are you sure you want to purge"}},
        {"study setup zap", [&] { mnu_exStdSetup(dbMain, ui.prompter); }, {"Are you sure you want to purge"}},
        {"one dictionary",
         [&] { importItem("mnu_Squ_Dic", write("s.txt", {"S09;Other"})); },
         {"The table _DctBDMSqla"}},
        {"all dictionaries from text",
         [&] {
             importAllDictionariesText(write("all.txt", allDictionariesLines()), dbMain, settings, "ST1", ui.prompter,
                                       nullptr);
         },
         {"Data in the tables already exists", "There is data linked"}},
        {"all dictionaries from a database",
         [&] { ImpAllDct(source, dbMain, settings, ui.prompter, nullptr); },
         {"The Data exists for these tables"}},
        {"units",
         [&] {
             FnImpPopUntsAll(PopUnitKind::BPU, write("u.txt", {"[_DctBPU]", "B7;Seven;1;A1"}), dbMain, settings, "ST1",
                             ui.prompter);
         },
         {"A Population schema already existe"}},
        {"export over a file",
         [&] { exportByCode("GRPDCT", oldExport, dbMain, settings, "ST1", ui.prompter); },
         {"The file "}},
    };
    // Most of these runs go through and change the study, so each starts from a newly built one
    // that has data to lose.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dbMain.close();
        buildFixtureStudy(study);
        dbMain.open(study);
        ui.prompter.boxes.clear();
        c.run();
        for (const QString &q : c.questions) {
            // The check of the button runs only for a box that was shown. Without this flag, a
            // question that was never asked would pass unnoticed.
            bool asked = false;
            for (const auto &box : ui.prompter.boxes)
                if (box.text.startsWith(q)) {
                    asked = true;
                    // The mask 0xF00 cuts the default-button part out of the box style and leaves
                    // the buttons and icon aside. The second button is the No or Cancel, so
                    // pressing Enter by habit loses nothing.
                    EXPECT_EQ(box.style & 0xF00, ui::vbDefaultButton2) << box.text.toStdString();
                }
            EXPECT_TRUE(asked) << q.toStdString() << "\n" << ui.prompter.texts().toStdString();
        }
    }
}
