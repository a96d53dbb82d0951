// The all-dictionaries import from each kind of file into a study database made by the program's own schema
// code: the replacement, the question, failures half-way that change nothing, duplicates and unsafe names.
#include "ShownRoutines.h"
#include "TestDirs.h"
#include "exchange/ImpAllDct.h"
#include "platform/db/Database.h"
#include "ScriptedUi.h"
#include "platform/value/Runtime.h"
#include "studydb/StudyDatabase.h"
#include "util/ExportArr.h"
#include <QDir>
#include <gtest/gtest.h>
#include <functional>
#include <map>

using namespace vorn;
using namespace exchangetest;
using vb::Variant;

namespace {
// The exchange engine's boxes go to the program's prompter, as the windows send them.
vorn::ui::PrompterNotices programBoxes;

using Row = std::vector<Variant>;
using Rows = std::vector<Row>;

// Parents stand before children: a subgroup names its group, a cluster its subgroup, a cause its
// cluster. The source writers fill the tables in this order, and
// BlankSettingsMeanTheDictionaryTableNames expects the import steps to have the same one, so the
// progress values in the tests below depend on it too.
const QStringList kTables = {"_DctBDMGrps", "_DctBDMSGrps", "_DctBDMClstr", "_DctBDM", "_DctBDMSqla", "_MapBDMSqla"};

// The array is as wide as the widest row, and cells a shorter row lacks are never assigned. Row 0
// is the header of a dictionary, so two data rows give an array of three rows.
Variant table(const Rows &rows)
{
    size_t w = 0;
    for (const Row &r : rows)
        w = std::max(w, r.size());
    vb::VArray a = vb::VArray::make2D(int(rows.size()), int(w));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            a(int(i), int(j)) = rows[i][j];
    return Variant(a);
}

Variant s(const char *t)
{
    return Variant(QString::fromUtf8(t));
}

// The dictionaries a file brings, each with its header row (the field names of the study database).
std::map<QString, Rows> fileDictionaries()
{
    // The rows are consistent from top to bottom: cause C34 names cluster 2101, which names
    // subgroup 21, which names group 2. Edits that break one link therefore test that link alone.
    // The Sqla column is given as the text Yes or No.
    return {
        {"_DctBDMGrps", {{s("GrpCd"), s("Group")}, {s("2"), s("Noncommunicable")}, {s("3"), s("Injuries")}}},
        {"_DctBDMSGrps",
         {{s("SGrpCd"), s("Subgroup"), s("GrpCd")},
          {s("21"), s("Cancers"), s("2")},
          {s("31"), s("Unintentional"), s("3")}}},
        {"_DctBDMClstr",
         {{s("ClstrCd"), s("Cluster"), s("SGrpCd")}, {s("2101"), s("Lung"), s("21")}, {s("3101"), s("Road"), s("31")}}},
        {"_DctBDM",
         {{s("CobCd"), s("Disease"), s("ClstrCd"), s("Sqla")},
          {s("C34"), s("Lung cancer, bronchus"), s("2101"), s("Yes")},
          {s("V01"), s("Road injury"), s("3101"), s("No")}}},
        {"_DctBDMSqla", {{s("SqlaCd"), s("Sequela")}, {s("SQ1"), s("Terminal phase")}, {s("SQ2"), s("Fracture")}}},
        {"_MapBDMSqla", {{s("SqlaCd"), s("cobcd")}, {s("SQ1"), s("C34")}, {s("SQ2"), s("V01")}}},
    };
}

// What the six tables hold after a successful import of fileDictionaries(), the study column ST1 False.
std::map<QString, QStringList> importedContent()
{
    // The fifth cell of a _DctBDM row is the study column ST1, which exists only after
    // fillUserDictionaries has added it. A test that starts from empty dictionaries must replace
    // these rows by rows of four cells.
    return {
        {"_DctBDMGrps", {"2|Noncommunicable", "3|Injuries"}},
        {"_DctBDMSGrps", {"21|Cancers|2", "31|Unintentional|3"}},
        {"_DctBDMClstr", {"2101|Lung|21", "3101|Road|31"}},
        {"_DctBDM", {"C34|Lung cancer, bronchus|2101|True|False", "V01|Road injury|3101|False|False"}},
        {"_DctBDMSqla", {"SQ1|Terminal phase", "SQ2|Fracture"}},
        {"_MapBDMSqla", {"SQ1|C34", "SQ2|V01"}},
    };
}

// A null gets its own mark, so that a field that should be null and one that holds an empty text
// do not compare as equal.
QString cellText(const Variant &v)
{
    return v.isNull() ? QStringLiteral("<null>") : vb::CStr(v);
}

// Every row of the six tables, every field, in stored order.
std::map<QString, QStringList> content(db::Database &dbMain)
{
    std::map<QString, QStringList> out;
    for (const QString &t : kTables) {
        QStringList rows;
        // The fields are taken from the recordset and not from a fixed list, so a column added to
        // the table, such as ST1, shows up as one more cell in each row.
        for (db::Recordset rs = dbMain.openRecordset(t); !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i)
                cells << cellText(rs.value(i));
            rows << cells.join('|');
        }
        out[t] = rows;
    }
    return out;
}

void expectContent(const std::map<QString, QStringList> &got, const std::map<QString, QStringList> &want)
{
    // The lists are compared in order, so the same rows stored in another order fail as well.
    for (const QString &t : kTables)
        EXPECT_EQ(got.at(t), want.at(t)) << t.toStdString();
}

// A user's own dictionaries, with a study that has chosen one of the causes.
void fillUserDictionaries(db::Database &d)
{
    // The column must be there before the causes are inserted, because their VALUES lists give
    // five values. The last value is ST1: cause A01 is chosen by the study and A02 is not.
    d.addBooleanColumn("_DctBDM", "ST1", false);
    d.execute("INSERT INTO _DctBDMGrps VALUES ('1', 'Communicable')");
    d.execute("INSERT INTO _DctBDMSGrps VALUES ('11', 'Infections', '1')");
    d.execute("INSERT INTO _DctBDMClstr VALUES ('1101', 'Diarrhoea', '11')");
    d.execute("INSERT INTO _DctBDM VALUES ('A01', 'Cholera', '1101', TRUE, TRUE)");
    d.execute("INSERT INTO _DctBDM VALUES ('A02', 'Typhoid', '1101', FALSE, FALSE)");
    d.execute("INSERT INTO _DctBDMSqla VALUES ('S01', 'Episode')");
    d.execute("INSERT INTO _MapBDMSqla VALUES ('S01', 'A01')");
}

// Builds a source file of one kind; edit changes the dictionaries before they are written.
using Edit = std::function<void(std::map<QString, Rows> &)>;

// A database that is itself a study database (the common case: dictionaries built in another study), under
// the default names.
void writeStudyDatabaseSource(const QString &path, const std::map<QString, QString> &names,
                              const std::map<QString, Rows> &dicts)
{
    createStudyDatabase(path);
    db::Database d;
    d.open(path);
    for (const QString &t : kTables) {
        // Here the name serves only to tell whether the table is left out. The tables keep their
        // default names, and one with an empty name is dropped, since createStudyDatabase has
        // already made it.
        if (names.at(t).isEmpty()) {
            d.execute(QStringLiteral("DROP TABLE \"%1\"").arg(t));
            continue;
        }
        const Rows &rows = dicts.at(t);
        // Starts at 1 to skip the header row, as the field names are already part of the table.
        for (size_t r = 1; r < rows.size(); ++r) {
            db::Params p;
            QStringList marks;
            for (const Variant &v : rows[r]) {
                const QString text = v.isString() ? v.toString() : QString();
                // The text Yes or No becomes a boolean, as _DctBDM of a study database holds it.
                // The exported kinds keep the text, so the import has to arrive at the same True
                // and False from both forms.
                p.push_back(text == "Yes" ? Variant(true) : text == "No" ? Variant(false) : v);
                marks << "?";
            }
            d.execute(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(t, marks.join(',')), p);
        }
    }
}

// Any other kind: one table or named range per dictionary, written by the export engine.
void writeExportedSource(const QString &path, const std::map<QString, QString> &names,
                         const std::map<QString, Rows> &dicts)
{
    for (const QString &t : kTables) {
        if (names.at(t).isEmpty())
            continue; // left out of the file
        // Each call adds one dictionary to the same path, header row included. A failed ASSERT
        // leaves only this function, so the test that called makeSource still goes on after the
        // failure is recorded.
        ASSERT_TRUE(ExportArr(table(dicts.at(t)), path, names.at(t), true, &programBoxes)) << names.at(t).toStdString();
    }
}

// studyDatabase chooses between the two source writers, and customNames decides whether makeSource
// also fills the settings.
struct Kind {
    const char *name;
    const char *file;
    bool studyDatabase;
    bool customNames; // the settings name the sources "GRPS", "SGRPS", ...
};

// Tests and the kind field of HalfWay pick entries by index, for example 2 for Lotus, so a new
// kind belongs at the end.
const Kind kKinds[] = {
    {"StudyDatabase", "dictionaries.mdb", true, false},
    {"ExportedDatabase", "exported.mdb", false, true},
    {"Lotus", "dictionaries.WK1", false, true},
    {"Excel", "dictionaries.xls", false, false},
};

// Used both for the names written into the file and for the settings, so that the two cannot drift
// apart.
std::map<QString, QString> customNames()
{
    return {{"_DctBDMGrps", "GRPS"}, {"_DctBDMSGrps", "SGRPS"}, {"_DctBDMClstr", "CLSTRS"},
            {"_DctBDM", "CAUSES"},   {"_DctBDMSqla", "SQLAS"},  {"_MapBDMSqla", "MAPS"}};
}

class ImpAllDctTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is made by a member initializer, so it has to be checked here before a path
        // is built in it. The study file has a name that no entry of kKinds uses, since the source
        // files go into the same folder.
        ASSERT_TRUE(dir && dir->isValid());
        studyPath = QDir(dir->path()).filePath("study.mdb");
        createStudyDatabase(studyPath);
        dbMain.open(studyPath);
    }

    // The source file of a kind, with the dictionaries edited and one source left out when asked.
    QString makeSource(const Kind &k, const Edit &edit = {}, const char *leftOut = nullptr)
    {
        std::map<QString, Rows> dicts = fileDictionaries();
        if (edit)
            edit(dicts);
        std::map<QString, QString> names;
        for (const QString &t : kTables)
            names[t] = t;
        if (k.customNames)
            names = customNames();
        // This must follow the choice of custom names, which would otherwise put the name back and
        // leave the table in the file.
        if (leftOut)
            names[leftOut] = QString();
        const QString path = QDir(dir->path()).filePath(k.file);
        if (k.studyDatabase)
            writeStudyDatabaseSource(path, names, dicts);
        else
            writeExportedSource(path, names, dicts);
        // The settings still name a source that was left out. With _DctBDMSGrps left out of the
        // Lotus file, the import looks for SGRPS and finds nothing, which is the case
        // SubgroupsMissingFromAWorksheet needs.
        if (k.customNames) {
            const auto c = customNames();
            settings.GRPDCTTBLNM = c.at("_DctBDMGrps");
            settings.SGRPDCTTBLNM = c.at("_DctBDMSGrps");
            settings.CLSTRDCTTBLNM = c.at("_DctBDMClstr");
            settings.COBDCTTBLNM = c.at("_DctBDM");
            settings.SQLADCTTBLNM = c.at("_DctBDMSqla");
            settings.MAPDCTTBLNM = c.at("_MapBDMSqla");
        }
        return path;
    }

    ImpAllDctResult run(const QString &file) { return ImpAllDct(file, dbMain, settings, ui.prompter, &progress); }

    // Declared before dbMain, so it is destroyed after it and the folder outlives the database
    // object that has a file in it.
    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    vorntest::ScriptedUi ui;
    QString studyPath;
    db::Database dbMain;
    VornSettings settings;
    // Stays at -1 until the import sets the bar's maximum, so a test can tell that the bar was
    // never touched.
    int maximum = -1;
    std::vector<int> values;
    // The main window's bar as the import drives it.
    struct Bar : ui::Progress {
        // Bar keeps no state of its own: it writes into the fixture, where the tests read the
        // maximum and the values in the order they came.
        explicit Bar(ImpAllDctTest &t) : t(t) {}
        void setMaximum(int m) override { t.maximum = m; }
        void setValue(int v) override { t.values.push_back(v); }
        ImpAllDctTest &t;
    } progress{*this};
};

const char *kQuestion = "The Data exists for these tables. Deleting data in this table deletes the data in the "
                        "related tables. Do You want to overwrite the Data? ";

} // namespace

// ---------------------------------------------------------------- every kind

class ImpAllDctKinds : public ImpAllDctTest, public ::testing::WithParamInterface<Kind>
{
};

TEST_P(ImpAllDctKinds, ReplacesTheUsersDictionariesByTheFilesRows)
{
    fillUserDictionaries(dbMain);
    const QString file = makeSource(GetParam());
    // The answers are scripted before the run, in the order the boxes are expected: first the
    // question, then the closing message.
    ui.prompter.answerMsg(ui::vbYes, kQuestion).answerMsg(ui::vbOK, "Updated all the Tables sucessfully ");

    const ImpAllDctResult r = run(file);

    EXPECT_EQ(r.outcome, ImpAllDctResult::Outcome::Imported);
    expectContent(content(dbMain), importedContent());
    // Six tables at two units each give 12, and the bar moves by 2 as each table is done.
    EXPECT_EQ(maximum, 12);
    EXPECT_EQ(values, (std::vector<int>{2, 4, 6, 8, 10, 12}));
    ASSERT_EQ(r.tables.size(), 6u);
    for (const auto &t : r.tables) {
        // Only the two data rows of each dictionary count, not its header.
        EXPECT_EQ(t.written, 2) << t.target.toStdString();
    }
    ASSERT_EQ(ui.prompter.boxes().size(), 2u);
    EXPECT_EQ(ui.prompter.boxes()[0].buttons, ui::vbYesNo);
    EXPECT_EQ(ui.prompter.boxes()[1].icon, ui::vbInformation);
}

TEST_P(ImpAllDctKinds, IntoEmptyDictionariesNothingIsAsked)
{
    const QString file = makeSource(GetParam());
    ui.prompter.answerMsg(ui::vbOK, "Updated all the Tables sucessfully ");
    EXPECT_EQ(run(file).outcome, ImpAllDctResult::Outcome::Imported);
    std::map<QString, QStringList> want = importedContent();
    // Without fillUserDictionaries there is no ST1 column, so each cause has four cells instead of
    // the five in importedContent().
    want["_DctBDM"] = QStringList{"C34|Lung cancer, bronchus|2101|True", "V01|Road injury|3101|False"};
    expectContent(content(dbMain), want);
}

// The name of the kind becomes the suffix of the test name, which GoogleTest requires to be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(EachKind, ImpAllDctKinds, ::testing::ValuesIn(kKinds),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the question

TEST_F(ImpAllDctTest, NoKeepsEverythingAndTouchesNeitherFileNorBar)
{
    fillUserDictionaries(dbMain);
    const auto before = content(dbMain);
    const QString file = makeSource(kKinds[2]);
    ui.prompter.answerMsg(ui::vbNo, kQuestion);

    EXPECT_EQ(run(file).outcome, ImpAllDctResult::Outcome::Declined);
    expectContent(content(dbMain), before);
    // No maximum and no value: the answer No ends the import before the bar is set up.
    EXPECT_EQ(maximum, -1);
    EXPECT_TRUE(values.empty());
}

TEST_F(ImpAllDctTest, FilledChildTablesAreAskedForAndReplacedNotMixed)
{
    // No groups, but the user's own sequelae and map: these are dictionaries too.
    dbMain.execute("INSERT INTO _DctBDMSqla VALUES ('S01', 'Episode')");
    // The group, subgroup, cluster and cause tables stay empty here, so the question can only come
    // from the sequelae and the map.
    dbMain.execute("INSERT INTO _MapBDMSqla VALUES ('S01', 'A01')");
    const QString file = makeSource(kKinds[0]);
    ui.prompter.answerMsg(ui::vbYes, kQuestion).answerMsg(ui::vbOK, "Updated all the Tables sucessfully ");

    EXPECT_EQ(run(file).outcome, ImpAllDctResult::Outcome::Imported);
    const auto got = content(dbMain);
    // Equality of the whole list also shows that the user's row S01 is gone and was not kept
    // beside the file's rows.
    EXPECT_EQ(got.at("_DctBDMSqla"), importedContent().at("_DctBDMSqla"));
    EXPECT_EQ(got.at("_MapBDMSqla"), importedContent().at("_MapBDMSqla"));
}

// ---------------------------------------------------------------- failures half-way change nothing

struct HalfWay {
    const char *name;
    int kind; // index into kKinds
    Edit edit;
    const char *leftOut;       // dictionary table whose source the file lacks, or null
    const char *engineMessage; // the readers' own box before ours, or null
    const char *says;          // what ours says of the fault, or null
    const char *failedTable;
    // Holds one value for each table finished before the fault: a fault in _DctBDM, the fourth
    // table, gives 2, 4, 6.
    std::vector<int> bar; // progress values reached
};

class ImpAllDctHalfWay : public ImpAllDctTest, public ::testing::WithParamInterface<HalfWay>
{
};

TEST_P(ImpAllDctHalfWay, LeavesTheUsersDictionariesExactlyAsBefore)
{
    const HalfWay &c = GetParam();
    fillUserDictionaries(dbMain);
    // Taken after the user's rows are in, so the comparison at the end covers the ST1 choice as
    // well as the codes and names.
    const auto before = content(dbMain);
    const QString file = makeSource(kKinds[c.kind], c.edit, c.leftOut);
    ui.prompter.answerMsg(ui::vbYes, kQuestion);
    // Some faults are first reported by the reader in a box of its own, which has to be answered
    // before the import's message.
    if (c.engineMessage)
        ui.prompter.answerMsg(ui::vbOK, c.engineMessage);
    ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Unable to update the table %1").arg(c.failedTable));

    const ImpAllDctResult r = run(file);

    EXPECT_EQ(r.outcome, ImpAllDctResult::Outcome::Failed);
    EXPECT_EQ(r.failedTable, c.failedTable);
    // The bar may already have passed several tables, so this shows that their replacement was
    // undone as well, not just that the failing table was left alone.
    expectContent(content(dbMain), before);
    EXPECT_EQ(values, c.bar);
    ASSERT_NE(ui.prompter.last(), nullptr);
    EXPECT_TRUE(ui.prompter.last()->text.contains("have not been changed"));
    EXPECT_EQ(ui.prompter.last()->icon, ui::vbInformation);
    if (c.says) {
        EXPECT_TRUE(ui.prompter.last()->text.contains(QString::fromUtf8(c.says)))
            << ui.prompter.last()->text.toStdString();
    }
    // The question, the readers' box when there is one, and ours: nothing else speaks of the fault.
    EXPECT_EQ(ui.prompter.boxes().size(), c.engineMessage ? 3u : 2u);
}

// Row 0 of an edited dictionary is the header, so [2][2] is the ClstrCd of V01 and [1][0] the
// CobCd of C34, which the message calls record 1. The faults sit at the second, fourth and last
// table, so that one, three or five finished tables have to be undone.
const HalfWay kHalfWays[] = {
    {"SubgroupsMissingFromAWorksheet",
     2,
     {},
     "_DctBDMSGrps",
     "Specified table/ Range name not found.",
     "No rows could be read from SGRPS of 'dictionaries.WK1'.",
     "_DctBDMSGrps",
     {2}},
    {"CauseWithoutItsClusterInADatabase",
     1,
     [](std::map<QString, Rows> &d) { d["_DctBDM"][2][2] = s("9999"); },
     nullptr,
     nullptr,
     "is a part of hirearchy of dictionaries",
     "_DctBDM",
     {2, 4, 6}},
    {"CauseCodeTooLongInAWorkbook",
     3,
     [](std::map<QString, Rows> &d) { d["_DctBDM"][1][0] = s("C34XYZ"); },
     nullptr,
     nullptr,
     "'dictionaries.xls', record 1, field CobCd of the table _DctBDM: the text \"C34XYZ\" has 6 characters; the "
     "field takes at most 5.",
     "_DctBDM",
     {2, 4, 6}},
    {"MapWithAColumnTooManyInTheLastStep",
     3,
     [](std::map<QString, Rows> &d) {
         // The header gets the extra cell too, so the written range is really three columns wide.
         // The map is the sixth step, so the bar has reached 10 by then.
         for (Row &r : d["_MapBDMSqla"])
             r.push_back(s("x"));
     },
     nullptr,
     nullptr,
     "_MapBDMSqla of 'dictionaries.xls' has 3 column(s); the table takes 2.",
     "_MapBDMSqla",
     {2, 4, 6, 8, 10}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ImpAllDctHalfWay, ::testing::ValuesIn(kHalfWays),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- duplicates, names, no database

TEST_F(ImpAllDctTest, AKeyGivenTwiceInASourceIsRefusedNamingTheRecordAndNothingIsWritten)
{
    fillUserDictionaries(dbMain);
    dbMain.close();
    // The file is read while the database is closed, and compared byte by byte later, which is
    // stricter than comparing rows.
    const QByteArray before = vorntest::readFileBytes(studyPath);
    dbMain.open(studyPath);
    // The study database kind cannot hold a repeated key; the exported ones can.
    for (const Kind &k : {kKinds[1], kKinds[2], kKinds[3]}) {
        SCOPED_TRACE(k.name);
        // makeSource fills the settings for kinds with custom names but never clears them. Without
        // this reset the Excel pass would still look for GRPS and the other names left by the
        // Lotus pass.
        settings = VornSettings();
        const QString file = makeSource(k, [](std::map<QString, Rows> &d) {
            // This is the third data row, so the message must name record 3 and point back to C34
            // at record 1.
            d["_DctBDM"].push_back({s("c34"), s("Lung cancer again"), s("2101"), s("No")}); // keys ignore case
        });
        ui.prompter.answerMsg(ui::vbYes, kQuestion).answerMsg(ui::vbOK, "Unable to update the table _DctBDM");

        const ImpAllDctResult r = run(file);

        EXPECT_EQ(r.outcome, ImpAllDctResult::Outcome::Failed);
        EXPECT_EQ(r.failedTable, "_DctBDM");
        ASSERT_NE(ui.prompter.last(), nullptr);
        EXPECT_TRUE(ui.prompter.last()->text.contains(
            QStringLiteral("'%1', record 3: the key CobCd \"c34\" of the table _DctBDM is given again (first at "
                           "record 1).")
                .arg(k.file)))
            << ui.prompter.last()->text.toStdString();
        // Closed for the reading and opened again for the next kind, which finds the user's
        // dictionaries still there and is asked the question again.
        dbMain.close();
        EXPECT_EQ(vorntest::readFileBytes(studyPath), before);
        dbMain.open(studyPath);
    }
}

TEST_F(ImpAllDctTest, ASourceNameThatIsNotAPlainNameIsRefusedBeforeAnything)
{
    fillUserDictionaries(dbMain);
    const auto before = content(dbMain);
    const QString file = makeSource(kKinds[0]);
    // Set after makeSource, and for a kind with default names, so only this one setting is unusual
    // and the file itself is good.
    settings.COBDCTTBLNM = "select * from _DctBDM where 1=1";
    // The question is not scripted although the dictionaries are filled: the name has to be
    // refused before the user is asked anything.
    ui.prompter.answerMsg(ui::vbOK, "COBDCTTBLNM");

    const ImpAllDctResult r = run(file);

    EXPECT_EQ(r.outcome, ImpAllDctResult::Outcome::Failed);
    EXPECT_EQ(r.failedTable, "_DctBDM");
    expectContent(content(dbMain), before);
    EXPECT_EQ(maximum, -1);
}

TEST_F(ImpAllDctTest, BlankSettingsMeanTheDictionaryTableNames)
{
    // A name of blanks only counts as not given, so the first step falls back to _DctBDMGrps.
    settings.GRPDCTTBLNM = "  ";
    const auto steps = dictionaryImportSteps(settings);
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0].source, "_DctBDMGrps");
    QStringList targets;
    for (const auto &st : steps)
        targets << st.target;
    // Checks the order as well as the names, since parents have to be written before the rows that
    // refer to them.
    EXPECT_EQ(targets, kTables);
}

TEST_F(ImpAllDctTest, WithoutAnOpenDatabaseItSaysSo)
{
    const QString file = makeSource(kKinds[2]);
    // Closed only after the source is made, so the file is complete and the closed database is the
    // one cause of the failure.
    dbMain.close();
    ui.prompter.answerMsg(ui::vbOK, "Import Dictionaries Failed");
    EXPECT_EQ(run(file).outcome, ImpAllDctResult::Outcome::Failed);
    ASSERT_NE(ui.prompter.last(), nullptr);
    EXPECT_EQ(ui.prompter.last()->title, "VORN");
    EXPECT_EQ(ui.prompter.last()->icon, ui::vbCritical);
    EXPECT_TRUE(ui.prompter.last()->text.contains("No study database is open."));
}
