// The export engine and the import reader: round trips through every kind, create and append rules, messages.
#include "platform/formats/CodePageAsk.h"
#include "TestDirs.h"
#include "UtilTestSupport.h"
#include "platform/db/Database.h"
#include "platform/formats/ExchangeDriver.h"
#include "GTestServices.h"
#include "util/ExportArr.h"
#include "util/ImportToArr.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vorn;
using namespace utiltest;
using vb::Variant;
namespace fmt = vorn::formats;

namespace {

// Cell equality, with the blanks (Empty, Null, "") of the different kinds taken as one.
bool sameCell(const Variant &a, const Variant &b)
{
    if (vb::isBlank(a) || vb::isBlank(b))
        return vb::isBlank(a) && vb::isBlank(b);
    // A number that comes back as text is not the same cell: a sum over it gives 0.
    if (a.isString() != b.isString())
        return false;
    return vb::cellEquals(a, b);
}

void expectSameCells(const Variant &got, const Variant &want, const std::string &what)
{
    ASSERT_TRUE(got.isArray()) << what << ": " << got.debugText().toStdString();
    const vb::VArray &g = got.array(), &w = want.array();
    ASSERT_EQ(g.ubound(1), w.ubound(1)) << what << ": " << show(got).toStdString();
    ASSERT_EQ(g.ubound(2), w.ubound(2)) << what << ": " << show(got).toStdString();
    for (int r = 0; r <= w.ubound(1); ++r)
        for (int c = 0; c <= w.ubound(2); ++c)
            EXPECT_TRUE(sameCell(g(r, c), w(r, c)))
                << what << " (" << r << "," << c << "): " << g(r, c).debugText().toStdString() << " vs "
                << w(r, c).debugText().toStdString();
}

// The rows 1.. of an array with a header row.
Variant dataRows(const Variant &withHeader)
{
    const vb::VArray &a = withHeader.array();
    vb::VArray out = vb::VArray::make2D(a.ubound(1), a.ubound(2) + 1);
    for (int r = 1; r <= a.ubound(1); ++r)
        for (int c = 0; c <= a.ubound(2); ++c)
            out(r - 1, c) = a(r, c);
    return Variant(out);
}

QStringList fieldNames(fmt::Kind kind, const QString &location, const QString &table)
{
    QStringList names;
    for (const fmt::FieldDef &f : fmt::makeDriver(kind)->open(location)->fields(table))
        names << f.name;
    return names;
}

// A study-like database: a parent table and a keyed child with a relation, and _DctBDM with a study column.
QString makeStudyDb(const QString &path)
{
    vorn::db::Database db;
    db.create(path);
    using vorn::db::FieldType;
    db.createTable({"_DctBDMSGrps",
                    {{"SGrpCd", FieldType::Text, 2}, {"Subgroup", FieldType::Text, 50}},
                    {{"PrimaryKey", {"SGrpCd"}, true}},
                    {}});
    db.createTable({"_DctBDM",
                    {{"CobCd", FieldType::Text, 5},
                     {"Disease", FieldType::Text, 50},
                     {"SGrpCd", FieldType::Text, 2},
                     {"Sqla", FieldType::Boolean}},
                    {{"PrimaryKey", {"CobCd"}, true}},
                    {}},
                   {{"SGrpsBDM", "_DctBDMSGrps", {"SGrpCd"}, "_DctBDM", {"SGrpCd"}}});
    db.execute("INSERT INTO _DctBDMSGrps VALUES ('A1', 'Infections')");
    db.addBooleanColumn("_DctBDM", "ST1", false);
    return path;
}

} // namespace

// ---------------------------------------------------------------- round trips

struct KindCase {
    const char *name;
    const char *file; // file name, or the dBase table name (then the folder is the path)
};

class ExportImportRoundTrip : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(ExportImportRoundTrip, CreateThenImportGivesTheDataBack)
{
    ui::GTestServices ui;
    Notices notices;
    auto dir = vorntest::makeTempDir();
    const KindCase k = GetParam();
    const bool dbf = QString(k.file).endsWith(".dbf");
    const QString path = dbf ? dir->path() : dir->filePath(k.file);
    const QString table = dbf ? QString(k.file) : QString("Results");

    // A Lotus worksheet holds ASCII texts only; the formats' tests show it refusing others.
    const char *name = QString(k.file).endsWith(".wk1") ? "Zurich ea" : "Zürich éà";
    Variant a = arr({{"Code", "Age", "Name", "Rate"},
                     {"c1", 1, "a;b", 0.25},
                     {"c2", 45, name, 1.5},
                     {"c3", 80, Variant::null(), -3.75}});
    ASSERT_TRUE(ExportArr(a, path, table, true, &notices));
    const Variant back = ImportToArr(path, dbf ? table : QString(k.file).endsWith(".txt") ? ";\r\n" : table, &notices);
    if (QString(k.file).endsWith(".txt")) {
        // The text kind keeps every line, the names included, as texts.
        EXPECT_EQ(texts(back), "Code,Age,Name,Rate/c1,1,a;b,0.25/c2,45,Zürich éà,1.5/c3,80,,-3.75");
    } else {
        expectSameCells(back, dataRows(a), k.name);
        fmt::Kind kind = dbf                                ? fmt::Kind::Dbf
                         : QString(k.file).endsWith(".mdb") ? fmt::Kind::Database
                         : QString(k.file).endsWith(".wk1") ? fmt::Kind::Wk1
                                                            : fmt::Kind::Xls;
        EXPECT_EQ(fieldNames(kind, path, table).join(","), "Code,Age,Name,Rate");
    }
    EXPECT_TRUE(notices.seen.empty());
}

TEST_P(ExportImportRoundTrip, WideTablesWithAFieldNameList)
{
    ui::GTestServices ui;
    Notices notices;
    auto dir = vorntest::makeTempDir();
    const KindCase k = GetParam();
    const bool dbf = QString(k.file).endsWith(".dbf");
    const bool txt = QString(k.file).endsWith(".txt");
    const QString path = dbf ? dir->path() : dir->filePath(k.file);
    const QString table = dbf ? QString(k.file) : QString("Wide");
    const int cols = 40, rows = 30;
    vb::VArray a = vb::VArray::make2D(rows, cols);
    vb::VArray names = vb::VArray::make1D(cols);
    for (int c = 0; c < cols; ++c) {
        names(c) = Variant(QString("F%1").arg(c));
        for (int r = 0; r < rows; ++r)
            a(r, c) = Variant(double(r * cols + c) / 4);
    }
    ASSERT_TRUE(ExportArr(Variant(a), path, table, true, &notices, Variant(names)));
    const Variant back = ImportToArr(path, txt ? ";\r\n" : table, &notices);
    ASSERT_TRUE(back.isArray());
    if (txt) {
        EXPECT_EQ(back.array().ubound(1), rows - 1);
        EXPECT_EQ(back.array()(29, 39).toString(), "299.75");
    } else {
        expectSameCells(back, Variant(a), k.name);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ExportImportRoundTrip,
                         ::testing::Values(KindCase{"database", "out.mdb"}, KindCase{"lotus", "out.wk1"},
                                           KindCase{"excel", "out.xls"}, KindCase{"dbase", "out.dbf"},
                                           KindCase{"text", "out.txt"}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- create mode

TEST(ExportArr, RefusalsWriteNothingAndShowNothing)
{
    ui::GTestServices ui;
    Notices notices;
    auto dir = vorntest::makeTempDir();
    const QString mdb = dir->filePath("x.mdb");
    Variant a = arr({{"A", "B"}, {1, 2}});
    EXPECT_FALSE(ExportArr(a, "", "T", true, &notices));
    EXPECT_FALSE(ExportArr(a, mdb, "", true, &notices));
    EXPECT_FALSE(ExportArr(Variant("x"), mdb, "T", true, &notices));
    EXPECT_FALSE(ExportArr(a, mdb, "T", true, &notices, vec({"OnlyOne"})));         // list of another length
    EXPECT_FALSE(ExportArr(a, dir->filePath("none.wk1"), "T", false, &notices));    // nothing to append to
    EXPECT_FALSE(ExportArr(a, dir->filePath("nofolder"), "t.dbf", true, &notices)); // no such folder
    EXPECT_TRUE(notices.seen.empty());
    EXPECT_FALSE(QFile::exists(mdb));
}

TEST(ExportArr, APathOfNoKindIsAFailureNotASuccess)
{
    ui::GTestServices ui;
    Notices notices;
    auto dir = vorntest::makeTempDir();
    EXPECT_FALSE(ExportArr(arr({{"A"}, {1}}), dir->filePath("x.csv"), "x", true, &notices));
    const ui::Notice n = notices.only();
    EXPECT_TRUE(n.text.contains("is not a kind of file VORN writes")) << n.text.toStdString();
    EXPECT_EQ(n.severity, ui::Severity::Exclamation);
    EXPECT_TRUE(QDir(dir->path()).isEmpty());
}

TEST(ExportArr, OtherFailuresAreShownTitledByTheirNumber)
{
    ui::GTestServices ui;
    Notices notices;
    auto dir = vorntest::makeTempDir();
    const QString wk1 = dir->filePath("x.wk1");
    Variant a = arr({{"A"}, {1}});
    ASSERT_TRUE(ExportArr(a, wk1, "x", true, &notices));
    EXPECT_FALSE(ExportArr(a, wk1, "x", true, &notices)); // the table is there already
    EXPECT_EQ(notices.only().title, QString("VORN%1").arg(fmt::err::TableExists));
}

TEST(ExportArr, TextFormLayout)
{
    ui::GTestServices ui;
    Notices notices;
    auto dir = vorntest::makeTempDir();
    const QString txt = dir->filePath("out.TXT");
    ASSERT_TRUE(ExportArr(arr({{"a", "b"}, {"c", Variant::null()}, {Variant(), "f"}}), " " + txt + " ", "any", true,
                          &notices));
    // Every row ended by CR LF, the last too; blank cells give empty fields.
    EXPECT_EQ(vorntest::readFileBytes(txt), QByteArray("a;b\r\nc;\r\n;f\r\n"));
    // A cell holding the separator or a line end keeps its column.
    ASSERT_TRUE(ExportArr(arr({{"x;y", "l1\r\nl2", "\"q\""}}), txt, "any", true, &notices));
    EXPECT_EQ(texts(ImportToArr(txt, ";\r\n", &notices)), "x;y,l1\r\nl2,\"q\"");
}

// ---------------------------------------------------------------- append mode

TEST(ExportArr, DatabaseAppendYesNoCountCheckAndTheDictionaryExemption)
{
    ui::GTestServices ui;
    Notices notices;
    auto dir = vorntest::makeTempDir();
    const QString mdb = makeStudyDb(dir->filePath("study.mdb"));

    // _DctBDM carries a study column beyond the array's four: accepted; Yes/No become Booleans.
    ASSERT_TRUE(ExportArr(
        arr({{"B01", "Cholera", "A1", " yes "}, {"B02", "Typhoid", "A1", "NO"}, {"B03", "Polio", "A1", "Yes"}}), mdb,
        "_dctbdm", false, &notices));
    vorn::db::Database db;
    db.open(mdb);
    vorn::db::Recordset rs = db.openRecordset("SELECT CobCd, Sqla, ST1 FROM _DctBDM ORDER BY CobCd");
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_TRUE(rs.value(1).sameAs(Variant(true)));
    rs.moveNext();
    EXPECT_TRUE(rs.value(1).sameAs(Variant(false)));
    db.close();

    // Any other table must match its field count: nothing written.
    EXPECT_FALSE(ExportArr(arr({{"A2", "Other", "extra"}}), mdb, "_DctBDMSGrps", false, &notices));
    EXPECT_TRUE(notices.seen.empty());
    EXPECT_EQ(texts(ImportToArr(mdb, "_DctBDMSGrps", &notices)), "A1,Infections");

    // With a list the fields are named; no count check.
    ASSERT_TRUE(ExportArr(arr({{"Respiratory", "A2", "ignored"}}), mdb, "_DctBDMSGrps", false, &notices,
                          vec({"Subgroup", "SGrpCd"})));
    EXPECT_EQ(texts(ImportToArr(mdb, "select SGrpCd, Subgroup from _DctBDMSGrps order by SGrpCd", &notices)),
              "A1,Infections/A2,Respiratory");
}

// A row whose key the table (or an earlier row) holds refuses the whole append, naming the row; nothing is added.
TEST(ExportArr, DuplicateKeysRefuseTheAppend)
{
    ui::GTestServices ui;
    Notices notices;
    auto dir = vorntest::makeTempDir();
    const QString mdb = makeStudyDb(dir->filePath("study.mdb"));
    const QByteArray before = vorntest::readFileBytes(mdb);
    EXPECT_FALSE(ExportArr(arr({{"B1", "Cancers"}, {"C1", "Injuries"}, {"a1", "Case differs only"}}), mdb,
                           "_DctBDMSGrps", false, &notices));
    const ui::Notice n = notices.only();
    EXPECT_TRUE(n.text.contains("(row 3)")) << n.text.toStdString();
    EXPECT_EQ(n.title, "VORN3022");
    EXPECT_EQ(vorntest::readFileBytes(mdb), before);
}

TEST(ExportArr, EngineFailuresHaveTheirMessages)
{
    ui::GTestServices ui;
    Notices notices;
    auto dir = vorntest::makeTempDir();
    const QString mdb = makeStudyDb(dir->filePath("study.mdb"));

    EXPECT_FALSE(ExportArr(arr({{"x", "y"}}), mdb, "NoSuchTable", false, &notices));
    EXPECT_EQ(notices.only().text, "Specified table not found.\rplease specify a valid name:");

    // A row whose parent is missing: the hierarchy message; the rows before it are not left behind.
    EXPECT_FALSE(ExportArr(arr({{"B01", "Cholera", "A1", "No", false}, {"B02", "Orphan", "Z9", "No", false}}), mdb,
                           "_DctBDM", false, &notices));
    const ui::Notice hierarchy = notices.only();
    EXPECT_TRUE(hierarchy.text.contains("is a part of hirearchy of dictionaries"));
    EXPECT_EQ(hierarchy.severity, ui::Severity::Information);
    EXPECT_TRUE(ImportToArr(mdb, "_DctBDM", &notices).sameAs(Variant(QString())));
}

TEST(ExportArr, WorksheetAppendChecksTheColumnCountDbaseDoesNot)
{
    ui::GTestServices ui;
    Notices notices;
    auto dir = vorntest::makeTempDir();
    const QString wk1 = dir->filePath("w.wk1");
    ASSERT_TRUE(ExportArr(arr({{"A", "B"}, {"1", "2"}}), wk1, "w", true, &notices));
    EXPECT_FALSE(ExportArr(arr({{"3"}}), wk1, "w", false, &notices));
    EXPECT_FALSE(ExportArr(arr({{"3", "4"}}), wk1, "w", false, &notices, vec({"A"})));
    ASSERT_TRUE(ExportArr(arr({{"3", "4"}}), wk1, "w", false, &notices));
    EXPECT_EQ(texts(ImportToArr(wk1, "w", &notices)), "1,2/3,4");

    ASSERT_TRUE(ExportArr(arr({{"A", "B"}, {"1", "2"}}), dir->path(), "t.dbf", true, &notices));
    ASSERT_TRUE(ExportArr(arr({{"3"}}), dir->path(), "T.DBF", false, &notices)); // fewer columns: the rest stays blank
    EXPECT_EQ(texts(ImportToArr(dir->path(), "t.dbf", &notices)).left(5), "1,2/3");
    EXPECT_TRUE(notices.seen.empty());
}

TEST(FnColTypes, TypesAndWidthsFromTheDataCells)
{
    ui::GTestServices ui;
    Notices notices;
    Variant a = arr({{"Name", "N", "Mixed", "Gap", "Flag", "Blank"},
                     {"abc", 1, 1, 1.5, true, Variant(QString())},
                     {"abcdefgh", 70000, 2.5, Variant(), false, Variant(QString())},
                     {"x", 3, "t", 12345.25, true, Variant::null()}});
    Variant t = FnColTypes(a, 1, &notices);
    EXPECT_EQ(texts(t), "String,8/Long,0/String,3/Double,8/Logical,0/String,1");
    EXPECT_TRUE(FnColTypes(arr({{"H"}}), 1, &notices).isArray()); // no data rows: text of width 1
    EXPECT_TRUE(FnColTypes(Variant(1), 0, &notices).sameAs(Variant(QString())));
    EXPECT_TRUE(notices.only().text.contains("Type mismatch"));
}

// ---------------------------------------------------------------- import

TEST(ImportToArr, KindsBlanksAndMissingThings)
{
    ui::GTestServices ui;
    Notices notices;
    auto dir = vorntest::makeTempDir();
    const QString mdb = dir->filePath("X.Mdb");
    ASSERT_TRUE(ExportArr(arr({{"A", "B"}, {1, "a"}}), mdb, "T", true, &notices));
    ASSERT_TRUE(ExportArr(arr({{"A"}}), mdb, "Empty", true, &notices));
    ASSERT_TRUE(ExportArr(arr({{"A", "B"}, {1, "a"}}), dir->path(), "x.dbf", true, &notices));

    EXPECT_EQ(texts(ImportToArr(" " + mdb + " ", "T", &notices)), "1,a"); // any case, blanks around
    EXPECT_EQ(texts(ImportToArr(dir->path(), "X.DBF", &notices)), "1,a");
    EXPECT_TRUE(ImportToArr(mdb, "Empty", &notices).sameAs(Variant(QString()))); // no records, no message
    EXPECT_TRUE(ImportToArr(dir->filePath("none.mdb"), "T", &notices).sameAs(Variant(QString())));
    EXPECT_TRUE(ImportToArr(dir->path(), "none.dbf", &notices).sameAs(Variant(QString())));
    EXPECT_TRUE(ImportToArr(mdb, "  ", &notices).sameAs(Variant(QString())));
    EXPECT_TRUE(ImportToArr(dir->filePath("x.ods"), "T", &notices).isEmpty()); // no kind: the empty value
    EXPECT_TRUE(notices.seen.empty());

    EXPECT_TRUE(ImportToArr(mdb, "NoSuchRange", &notices).sameAs(Variant(QString())));
    const ui::Notice missing = notices.only();
    EXPECT_TRUE(missing.text.startsWith("Specified table/ Range name not found."));
    EXPECT_EQ(missing.title, "VORN Message");
    EXPECT_EQ(missing.severity, ui::Severity::Information);

    // A damaged file: the error's description, titled with the application's title and the number; Empty.
    const QString bad = dir->filePath("bad.xls");
    vorntest::writeTextFile(bad, "not a workbook");
    EXPECT_TRUE(ImportToArr(bad, "R", &notices).isEmpty());
    EXPECT_TRUE(notices.only().title.startsWith("VORN3"));
}

TEST(ImportToArr, TextFiles)
{
    ui::GTestServices ui;
    Notices notices;
    auto dir = vorntest::makeTempDir();
    struct Case {
        QByteArray bytes;
        const char *expect;
    } cases[] = {
        {"a;b;c\r\n\r\nd;e\r\nf;g;h;i\r\nlast;line", "a,b,c,~/d,e,~,~/f,g,h,i/last,line,~,~"},
        {"x;y\ny;z\n", "x,y/y,z"},
        {"caf\xc3\xa9;ok\r\n", "café,ok"},
    };
    int i = 0;
    for (const Case &c : cases) {
        const QString p = dir->filePath(QString("t%1.txt").arg(i++));
        vorntest::writeTextFile(p, c.bytes);
        EXPECT_EQ(texts(ImportToArr(p, ";\r\n", &notices)), c.expect);
    }
    // Text in a code page is read in the one the person chooses; Cancel reads nothing, naming the file.
    vorn::formats::forgetCodePage();
    const QString cp1252 = dir->filePath("cp1252.txt");
    vorntest::writeTextFile(cp1252, "a;b\r\ncaf\xe9;ok\r\n");
    ui.prompter.cancelChoice(QStringLiteral("is not UTF-8 text"));
    EXPECT_TRUE(ImportToArr(cp1252, ";\r\n", &notices).isEmpty());
    const QString refused = notices.only().text;
    EXPECT_TRUE(refused.contains("'" + QDir::toNativeSeparators(cp1252) + "' was not read: no code page was chosen"))
        << refused.toStdString();
    ui.prompter.answerChoice(QStringLiteral("Windows-1252"));
    EXPECT_EQ(texts(ImportToArr(cp1252, ";\r\n", &notices)), "a,b/café,ok");
    vorn::formats::forgetCodePage();
    // An empty file gives the empty text; the clipboard is not read.
    ui.clipboard.setText("from;clipboard\r\n");
    const QString empty = dir->filePath("empty.txt");
    vorntest::writeTextFile(empty, "");
    EXPECT_TRUE(ImportToArr(empty, ";\r\n", &notices).sameAs(Variant(QString())));
    EXPECT_TRUE(
        ImportToArr(dir->filePath("t0.txt"), ";", &notices).sameAs(Variant(QString()))); // no line-end character
    EXPECT_TRUE(notices.only().text.contains("Invalid procedure call"));
}

TEST(ExportArr, AFailedExportLeavesNoNewFileAndTheOldOneAsItWas)
{
    ui::GTestServices ui;
    Notices notices;
    auto dir = vorntest::makeTempDir();
    // A dBase number that cannot keep its digits beside the column's other values, and a text longer than a
    // worksheet cell: each fails after the table is made, which used to leave a file of field names only.
    const Variant badNumber = arr({{"X"}, {1e18}, {0.3}});
    const Variant badText = arr({{"Name"}, {QString(300, QLatin1Char('x'))}});
    EXPECT_FALSE(ExportArr(badNumber, dir->path(), "big.dbf", true, &notices));
    const QString why = notices.only().text;
    EXPECT_TRUE(why.contains(QLatin1String("0.3"))) << why.toStdString();
    for (const char *file : {"new.wk1", "new.xls"}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(ExportArr(badText, dir->filePath(file), "T", true, &notices));
        notices.only();
    }
    EXPECT_TRUE(QDir(dir->path()).isEmpty()) << QDir(dir->path()).entryList().join(' ').toStdString();

    // An existing file keeps its bytes when a second table is refused halfway.
    const QString wk1 = dir->filePath("old.wk1");
    ASSERT_TRUE(ExportArr(arr({{"A"}, {1}}), wk1, "first", true, &notices));
    const QByteArray before = vorntest::readFileBytes(wk1);
    EXPECT_FALSE(ExportArr(badText, wk1, "second", true, &notices));
    notices.only();
    EXPECT_EQ(vorntest::readFileBytes(wk1), before);
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"old.wk1"});
}

// Access's .accdb files are read where .mdb files are.
TEST(ImportToArr, AccdbFilesAreReadAsDatabases)
{
    ui::GTestServices ui;
    Notices notices;
    auto dir = vorntest::makeTempDir();
    const QString mdb = dir->filePath("source.mdb"), accdb = dir->filePath("source.ACCDB");
    ASSERT_TRUE(ExportArr(arr({{"Code", "Rate"}, {"c1", 0.25}}), mdb, "Rates", true, &notices));
    ASSERT_TRUE(QFile::rename(mdb, accdb));
    EXPECT_EQ(texts(ImportToArr(accdb, "Rates", &notices)), "c1,0.25");
    EXPECT_TRUE(notices.seen.empty());
}
