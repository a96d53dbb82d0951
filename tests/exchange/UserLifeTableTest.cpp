// The user standard life table read from dBase files and databases, the consistency checks, and the errors
// that must say clearly what is wrong.
#include "ShownRoutines.h"
#include "TestDirs.h"
#include "exchange/UserLifeTable.h"
#include "platform/formats/ExchangeDriver.h"
#include "ScriptedUi.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "util/ExportArr.h"
#include "util/ImportToArr.h"
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

using namespace vorn;
using namespace exchangetest;
using vb::Variant;

namespace {
// The exchange engine's boxes go to the program's prompter, as the windows send them.
vorn::ui::PrompterNotices programBoxes;

Variant s(const QString &t)
{
    return Variant(t);
}

// A life table with a header row: ages 0..lastAge by `step`, both life expectancies falling; edit may change
// cells (row 1 is age 0) before it is written.
vb::VArray lifeTable(int lastAge = 100, int step = 1, const QStringList &header = {"AGE", "EXF", "EXM"})
{
    // Both ends count, so ages 0 to 100 by 1 give 100 / 1 + 1 = 101 data rows. The division drops
    // a remainder: a lastAge that is no multiple of step ends the table at the multiple below it.
    const int n = lastAge / step + 1;
    // One row more than the ages, for the header. A data row's index is therefore its age plus 1
    // when step is 1, which is how the edits in the tests below address cells.
    vb::VArray a = vb::VArray::make2D(n + 1, int(header.size()));
    for (int c = 0; c < header.size(); ++c)
        a(0, c) = s(header[c]);
    for (int i = 0; i < n; ++i) {
        const int age = i * step;
        // The falls of 0.8 and 0.78 a year stay under the limit of one year per year of age, and
        // age 100 still has 82.5 - 80 = 2.5 and 80 - 78 = 2. The unedited table thus passes every
        // check, and a refusal comes from the edit alone.
        const Variant cells[] = {Variant(age), Variant(82.5 - 0.8 * age), Variant(80.0 - 0.78 * age)};
        // The header decides the width: two names leave out the male column, and a fourth name
        // adds a text column such as "note 7" for age 7.
        for (int c = 0; c < header.size(); ++c)
            a(i + 1, c) = c < 3 ? cells[c] : s(QStringLiteral("note %1").arg(age));
    }
    return a;
}

// The data rows of a table with a header, as DoChk takes them.
Variant rowsOf(const vb::VArray &withHeader)
{
    // The upper bound of the rows equals the number of data rows because row 0 is the header: 101
    // gives 101 rows, now numbered 0 to 100. A fault's "Row 41" counts data rows from 1, so it is
    // also row 41 of the table with the header.
    vb::VArray out = vb::VArray::make2D(withHeader.ubound(1), withHeader.ubound(2) + 1);
    for (int r = 1; r <= withHeader.ubound(1); ++r)
        for (int c = 0; c <= withHeader.ubound(2); ++c)
            out(r - 1, c) = withHeader(r, c);
    return Variant(out);
}

// Runs fn and gives the number of the VbError it throws, or 0 when it returns normally, in which
// case description is left as it was. Exceptions of other types pass through and fail the test.
int thrownNumber(const std::function<void()> &fn, QString *description)
{
    try {
        fn();
    } catch (const vb::VbError &e) {
        *description = e.description();
        return e.number();
    }
    return 0;
}

// GoogleTest builds this fixture anew for each test, so files, scripted answers and settings do
// not carry over from one test to the next. Within a test the settings persist, and a test that
// loops over cases has to set them again.
class UserLifeTableTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return QDir(dir->path()).filePath(name); }
    QString folder() const { return dir->path(); }

    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    vorntest::ScriptedUi ui;
    VornSettings settings;
};

// Handed to the scripted prompter as the text of the box that gets the answer OK. The text file
// tests further down spell the same sentence out in full, so a change of wording has to be made in
// both places.
const char *kSuccess = "The User defined life table Data is imported succesfully";

} // namespace

// ---------------------------------------------------------------- DoChk

// Each refusal names the first cell at fault; a table that passes gives no fault.
TEST(DoChk, RefusesNamingTheCell)
{
    struct Case {
        const char *name;
        // Works on the table with its header, before rowsOf removes it, so a(101, 1) is the female
        // value at age 100. An empty function leaves the table unedited.
        std::function<void(vb::VArray &)> edit;
        const char *fault; // empty: the table passes
    };
    const Case cases[] = {
        {"ages 0 to 100 by single years, falling", {}, ""},
        {"equal neighbours do not rise",
         [](vb::VArray &a) {
             // Age 100 takes the values of age 99, 3.3 and 2.78. The rule is that expectancy must
             // not rise, not that it must strictly fall.
             a(101, 1) = a(100, 1);
             a(101, 2) = a(100, 2);
         },
         ""},
        {"cells as texts are read as numbers",
         [](vb::VArray &a) {
             for (int r = 1; r <= a.ubound(1); ++r)
                 a(r, 0) = s(vb::CStr(a(r, 0)));
         },
         ""},
        {"last age 99", [](vb::VArray &a) { a(101, 0) = Variant(99); }, "Row 101: the age 99 does not follow 99"},
        {"an age skipped",
         [](vb::VArray &a) {
             // Row 30 would hold age 29 and now holds 30, straight after the 28 of row 29. The
             // later rows still go up by one, so only this step is at fault.
             for (int r = 30; r <= 101; ++r)
                 a(r, 0) = Variant(r);
         },
         "Row 30: the age 30 does not follow 28"},
        {"female expectancy rises", [](vb::VArray &a) { a(41, 1) = Variant(60.0); },
         "Row 41: the life expectancy of females 60 rises above 51.3"},
        {"male expectancy rises",
         [](vb::VArray &a) {
             // Two faults on purpose: 7 at age 100 rises above 2, but 2 at age 99 is already 1.56
             // below the 3.56 of age 98. The earlier row has to be the one reported.
             a(101, 2) = Variant(7.0);
             a(100, 2) = Variant(2.0);
         },
         "Row 100: the life expectancy of males 2 is more than a year below"},
        {"a text that is no number", [](vb::VArray &a) { a(60, 1) = s("n/a"); },
         "Row 60: the life expectancy of females \"n/a\" is not a number"},
        {"an empty cell", [](vb::VArray &a) { a(3, 2) = Variant(); }, "Row 3: the life expectancy of males is empty"},
        {"a negative expectancy", [](vb::VArray &a) { a(101, 1) = Variant(-0.5); },
         "Row 101: the life expectancy of females -0.5 is below 0"},
        {"NaN", [](vb::VArray &a) { a(20, 2) = Variant(std::nan("")); },
         "Row 20: the life expectancy of males is not a finite number"},
        {"infinity", [](vb::VArray &a) { a(1, 1) = Variant(HUGE_VAL); },
         "Row 1: the life expectancy of females is not a finite number"},
        {"ages from -50",
         [](vb::VArray &a) {
             // Row 1 gets -50 and row 101 gets 50. Each age still follows the one before by a
             // single year, so the step check has nothing to report and the check on the first age
             // must catch it.
             for (int r = 1; r <= 101; ++r)
                 a(r, 0) = Variant(r - 51);
         },
         "Row 1: the age is -50; the table must begin at age 0"},
        {"an age not whole", [](vb::VArray &a) { a(6, 0) = Variant(4.5); }, "Row 6: the age 4.5 is not a whole number"},
        {"expectancy falling faster than the years", [](vb::VArray &a) { a(11, 1) = Variant(70.0); },
         "Row 11: the life expectancy of females 70 is more than a year below 75.3"},
    };
    // lifeTableFault and DoChk are checked on the same rows so that they cannot drift apart: DoChk
    // is true exactly where the fault text is empty.
    for (const Case &c : cases) {
        vb::VArray t = lifeTable();
        if (c.edit)
            c.edit(t);
        // One edit can break several rules, and the expected text fixes which is told. The female
        // value -0.5 in row 101 is also 3.8 below its neighbour 3.3, yet it is reported as below
        // 0.
        const QString fault = lifeTableFault(rowsOf(t));
        if (!*c.fault) {
            EXPECT_TRUE(fault.isEmpty()) << c.name << ": " << fault.toStdString();
            EXPECT_TRUE(DoChk(rowsOf(t))) << c.name;
        } else {
            // Only the start is compared, as some expected texts stop before the end of the
            // message, such as "is more than a year below" without the figure.
            EXPECT_TRUE(fault.startsWith(QString::fromUtf8(c.fault))) << c.name << ": " << fault.toStdString();
            EXPECT_FALSE(DoChk(rowsOf(t))) << c.name;
        }
    }
    // A value that is no array, be it empty or a text, is answered with false and not with an
    // exception, so DoChk can be called on whatever a reader returned.
    EXPECT_FALSE(DoChk(Variant()));
    EXPECT_FALSE(DoChk(s("USRLTS")));
    EXPECT_FALSE(DoChk(rowsOf(lifeTable(100, 1, {"AGE", "EXF"})))) << "two columns only";
    // Every row of a table ending at 99 is correct in itself, so this fault concerns the whole
    // table and names no row.
    EXPECT_EQ(lifeTableFault(rowsOf(lifeTable(99))), "The last age is 99; the table must end at age 100.");
    // A single row of age 100 meets the rule on the last age and has no neighbour to be compared
    // with. Only the check on the first age can refuse it.
    vb::VArray one = vb::VArray::make2D(1, 3);
    one(0, 0) = Variant(100);
    one(0, 1) = Variant(2.0);
    one(0, 2) = Variant(2.0);
    EXPECT_EQ(lifeTableFault(Variant(one)), "Row 1: the age is 100; the table must begin at age 0.");
}

// A database table whose cells hold an infinity or a negative expectancy is refused with the cell named, and nothing is
// returned to replace the table held before.
TEST_F(UserLifeTableTest, AStoredTableOutsideTheChecksIsRefusedNamingTheCell)
{
    vb::VArray negative = lifeTable();
    // Row 40 is age 39. The infinity below goes into row 8, age 7, and both positions come back
    // unchanged in the expected faults, which shows that storing the table does not shift the row
    // count.
    negative(40, 2) = Variant(-3.0);
    vb::VArray infinite = lifeTable();
    infinite(8, 1) = Variant(HUGE_VAL);
    ASSERT_TRUE(ExportArr(Variant(negative), path("negative.mdb"), "USRLTS", true, &programBoxes));
    ASSERT_TRUE(ExportArr(Variant(infinite), path("infinite.mdb"), "USRLTS", true, &programBoxes));
    const struct {
        QString file;
        const char *fault;
    } cases[] = {{path("negative.mdb"), "Row 40: the life expectancy of males -3 is below 0."},
                 {path("infinite.mdb"), "Row 8: the life expectancy of females is not a finite number."}};
    for (const auto &c : cases) {
        // The answer is scripted before the call because RtvValuesDBF shows its box while it runs.
        // lifeTableRefusal builds the expected text from the fault, so the test does not repeat
        // the introduction.
        ui.prompter.answerMsg(ui::vbOK, lifeTableRefusal(QString::fromUtf8(c.fault)));
        EXPECT_TRUE(RtvValuesDBF(c.file, settings, ui.prompter).isEmpty()) << c.file.toStdString();
        ASSERT_NE(ui.prompter.last(), nullptr);
        // The fault has to stand at the very end of the box text, after the general list of
        // checks, where the user finds the cell to correct.
        EXPECT_TRUE(ui.prompter.last()->text.endsWith(QString::fromUtf8(c.fault)))
            << ui.prompter.last()->text.toStdString();
    }
}

// ---------------------------------------------------------------- reading

TEST_F(UserLifeTableTest, FromTheChosenDbaseFileEvenWhenAnotherIsNamedBySetting)
{
    // The folder also holds a file under the setting's name; the user chose the other one.
    ASSERT_TRUE(ExportArr(Variant(lifeTable(99)), folder(), "USRLTS.dbf", true, &programBoxes));
    // This table ends at 100 while USRLTS.dbf stops at 99. Had the reader taken the file named by
    // the setting, the age check would have refused it and no array would come back.
    ASSERT_TRUE(ExportArr(Variant(lifeTable(100, 1, {"AGE", "EXF", "EXM", "NOTE"})), folder(), "MyTable.DBF", true,
                          &programBoxes));
    ui.prompter.answerMsg(ui::vbOK, kSuccess);

    const Variant got = RtvValuesDBF(path("MyTable.DBF"), settings, ui.prompter);

    ASSERT_TRUE(got.isArray());
    const vb::VArray &a = got.array();
    // The upper bound is 100 and not 101: the field names are not returned as a row, and the row
    // index equals the age.
    EXPECT_EQ(a.ubound(1), 100);
    EXPECT_EQ(a.ubound(2), 3) << "further fields are copied too";
    EXPECT_DOUBLE_EQ(a(100, 0).toDouble(), 100);
    // Age 10 gives 82.5 - 8 = 74.5 for females and 80 - 7.8 = 72.2 for males, so swapped columns
    // would show here.
    EXPECT_DOUBLE_EQ(a(10, 1).toDouble(), 74.5);
    EXPECT_DOUBLE_EQ(a(10, 2).toDouble(), 72.2);
    EXPECT_EQ(a(7, 3).toString(), "note 7");
    // Exactly one box, the success message, and it carries no icon.
    ASSERT_EQ(ui.prompter.boxes().size(), 1u);
    EXPECT_EQ(ui.prompter.boxes()[0].icon, 0);
}

TEST_F(UserLifeTableTest, FromTheTableNamedBySettingInADatabase)
{
    settings.USRLTSTBLNM = "MyLifeTable";
    // Both tables go into one database. USRLTS stops at 99 and would be refused, so a result that
    // ends at 100 must come from the table the setting names.
    ASSERT_TRUE(ExportArr(Variant(lifeTable(99)), path("tables.MDB"), "USRLTS", true, &programBoxes));
    ASSERT_TRUE(ExportArr(Variant(lifeTable()), path("tables.MDB"), "MyLifeTable", true, &programBoxes));
    ui.prompter.answerMsg(ui::vbOK, kSuccess);

    const Variant got = RtvValuesDBF(path("tables.MDB"), settings, ui.prompter);

    ASSERT_TRUE(got.isArray());
    EXPECT_EQ(got.array().ubound(1), 100);
    EXPECT_TRUE(DoChk(got));
}

TEST_F(UserLifeTableTest, AFailedCheckShowsTheConsistencyMessageAndGivesNothing)
{
    // The expectancies in this table are sound and only the last age is wrong. The message
    // nevertheless lists all three checks, since its opening is the same whichever of them failed.
    ASSERT_TRUE(ExportArr(Variant(lifeTable(99)), path("lt.mdb"), "USRLTS", true, &programBoxes));
    ASSERT_TRUE(ExportArr(Variant(lifeTable(99)), folder(), "lt.dbf", true, &programBoxes));
    // The database and the dBase file are read from different kinds of storage but must refuse
    // alike: one box, then an empty result.
    for (const QString &file : {path("lt.mdb"), path("lt.dbf")}) {
        ui.prompter.answerMsg(ui::vbOK, "The User defined Life table failed to satisfy the following Consistency "
                                        "Checks \r\n The age is Increasing and by Single Year ? \r\n The Ex of "
                                        "Males and Females are decreasing ? \r\n The last age is 100 ? ");
        const Variant got = RtvValuesDBF(file, settings, ui.prompter);
        EXPECT_TRUE(got.isEmpty()) << file.toStdString();
    }
}

// ---------------------------------------------------------------- errors

TEST_F(UserLifeTableTest, ErrorsNameTheFileAndWhatIsWrongAndShowNothing)
{
    vb::VArray badText = lifeTable();
    // Row 31 of the table with its header is the 31st data row, which the error has to call
    // "record 31" together with the field name EXF. The blank cell below is record 12 in the same
    // way.
    badText(31, 1) = s("abc");
    vb::VArray blank = lifeTable();
    blank(12, 2) = Variant();
    // A header without data rows, which makes a table that exists and has its fields but holds no
    // records. That is a different error from a missing table.
    vb::VArray header = vb::VArray::make2D(1, 3);
    header(0, 0) = s("AGE");
    header(0, 1) = s("EXF");
    header(0, 2) = s("EXM");

    ASSERT_TRUE(ExportArr(Variant(lifeTable()), path("other.mdb"), "LIFE", true, &programBoxes));
    ASSERT_TRUE(ExportArr(Variant(badText), path("badtext.mdb"), "USRLTS", true, &programBoxes));
    ASSERT_TRUE(ExportArr(Variant(badText), folder(), "badtext.dbf", true, &programBoxes));
    ASSERT_TRUE(ExportArr(Variant(blank), folder(), "blank.dbf", true, &programBoxes));
    ASSERT_TRUE(ExportArr(Variant(lifeTable(100, 1, {"AGE", "EXF"})), folder(), "narrow.dbf", true, &programBoxes));
    ASSERT_TRUE(ExportArr(Variant(header), path("empty.mdb"), "USRLTS", true, &programBoxes));
    // Plain text under a database name: the ending picks the way of reading, and the content then
    // has to be recognised as no database.
    ASSERT_TRUE(vorntest::writeTextFile(path("text.mdb"), "AGE;EXF;EXM\r\n0;80;78\r\n"));

    struct Case {
        QString file;
        QString tableSetting;
        int number;
        // Parts and not whole sentences, so the wording may change as long as the file, the place
        // and the offending value are still named.
        QStringList saying; // parts the description must hold
    };
    const Case cases[] = {
        {path("other.mdb"), "", vb::err::TableNotFound, {"USRLTS", "other.mdb"}},
        {path("badtext.mdb"), "", vb::err::TypeMismatch, {"badtext.mdb", "record 31", "EXF", "\"abc\""}},
        {path("badtext.dbf"), "", vb::err::TypeMismatch, {"badtext.dbf", "record 31", "EXF", "\"abc\""}},
        {path("blank.dbf"), "", vb::err::TypeMismatch, {"blank.dbf", "record 12", "EXM", "empty"}},
        {path("narrow.dbf"), "", vb::err::ItemNotFound, {"narrow.dbf", "2 field(s)"}},
        {path("empty.mdb"), "", vb::err::NoCurrentRecord, {"empty.mdb", "no records"}},
        {path("missing.dbf"), "", 3024, {"missing.dbf", "does not exist"}},
        {path("missing.mdb"), "", 3024, {"missing.mdb"}},
        {path("text.mdb"), "", vb::err::NotADatabase, {"text.mdb"}},
        {path("other.mdb"), "LIFE; DROP TABLE LIFE", 3125, {"LIFE; DROP TABLE LIFE", "Preferences"}},
        {path("lt.xls"), "", vb::err::InvalidCall, {"lt.xls"}},
    };
    for (const Case &c : cases) {
        // Set for each case, or the name from one would leak into the next. A blank setting falls
        // back to USRLTS, as the first case shows by expecting that name in the error.
        settings.USRLTSTBLNM = c.tableSetting;
        QString description;
        // A file that cannot be read as a life table throws, whereas one that is read but fails
        // the checks shows a box and returns empty. Callers have to handle both; a result of 0
        // here means that nothing was thrown.
        const int n = thrownNumber([&] { RtvValuesDBF(c.file, settings, ui.prompter); }, &description);
        EXPECT_EQ(n, c.number) << c.file.toStdString() << ": " << description.toStdString();
        for (const QString &part : c.saying)
            EXPECT_TRUE(description.contains(part))
                << c.file.toStdString() << ": \"" << description.toStdString() << "\" lacks " << part.toStdString();
    }
    // RtvValuesDBF leaves these errors to its caller, who would otherwise show the user two boxes
    // for one failure.
    EXPECT_TRUE(ui.prompter.boxes().empty());
    // The table that was there is still readable: nothing was written while reading.
    settings.USRLTSTBLNM = "LIFE";
    // LIFE is also the table named in the setting "LIFE; DROP TABLE LIFE" above. That it can still
    // be read shows the setting was refused as a table name and not run as a statement.
    ui.prompter.answerMsg(ui::vbOK, kSuccess);
    EXPECT_TRUE(RtvValuesDBF(path("other.mdb"), settings, ui.prompter).isArray());
}

// ---------------------------------------------------------------- text file and export

namespace {

QString lifeTableFile(const QString &folder, const QString &name, const QStringList &lines)
{
    // The lines are joined with CR LF and the last one gets no line end, so the reader must also
    // accept a final line that simply stops.
    const QString p = QDir(folder).filePath(name);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a QString.
    EXPECT_TRUE(vorntest::writeTextFile(p, lines.join("\r\n").toUtf8()));
    return p;
}

// Ages 0..100, both expectancies falling by 0.5 and 0.25 a year.
vb::Variant goodTable()
{
    // No header row here, so row and age are the same number. Both columns fall by 0.75 a year, to
    // 7.5 and 5.25 at age 100. Multiples of 0.25 are exact in binary and short in decimal, so
    // writing them as text loses nothing.
    vb::VArray a = vb::VArray::make2D(101, 3);
    for (int age = 0; age <= 100; ++age) {
        a(age, 0) = vb::Variant(age);
        a(age, 1) = vb::Variant(82.5 - 0.75 * age);
        a(age, 2) = vb::Variant(80.25 - 0.75 * age);
    }
    return vb::Variant(a);
}

// Turns each row into one text, such as "2 81 78.75" for age 2 of goodTable, so that tables from
// different readers can be compared. Starting from lbound makes the array's base irrelevant, and
// CStr followed by Val makes a number and its text equal. Columns after the third are ignored.
QStringList numbers(const vb::Variant &t)
{
    QStringList out;
    const vb::VArray &a = t.array();
    for (int r = a.lbound(1); r <= a.ubound(1); ++r)
        out << QStringLiteral("%1 %2 %3")
                   .arg(vb::Val(vb::CStr(a(r, a.lbound(2)))))
                   .arg(vb::Val(vb::CStr(a(r, a.lbound(2) + 1))))
                   .arg(vb::Val(vb::CStr(a(r, a.lbound(2) + 2))));
    return out;
}

} // namespace

TEST(UserLifeTableText, RoundTripsThroughEveryKindItIsWrittenTo)
{
    auto dir = vorntest::makeTempDir();
    vorntest::ScriptedUi ui;
    VornSettings settings;
    const vb::Variant table = goodTable();
    for (const char *ext : {"txt", "mdb", "wk1", "xls", "dbf"}) {
        SCOPED_TRACE(ext);
        const QString file = QDir(dir->path()).filePath(QStringLiteral("lts.%1").arg(ext));
        ui.prompter.answerMsg(ui::vbOK, "The User Defined Standard Life Table exported successfully");
        // The table is written with the name from the settings, and the same settings object is
        // used for reading back, so the two sides agree on the table name.
        ASSERT_TRUE(exportUserLifeTable(table, file, settings, ui.prompter));
        vb::Variant back;
        ui.prompter.answerMsg(ui::vbOK, "The User defined life table Data is imported succesfully");
        if (QString(ext) == "txt")
            back = RtvValues(file, ui.prompter);
        else if (QString(ext) == "mdb" || QString(ext) == "dbf")
            back = RtvValuesDBF(file, settings, ui.prompter);
        else {
            // The spreadsheet kinds have no reader of their own that checks the table, so the test
            // does by hand what RtvValues and RtvValuesDBF do themselves: run DoChk, then show the
            // success box. The box also uses up the answer scripted above for all kinds.
            back = ImportToArr(file, settings.USRLTSTBLNM, &programBoxes);
            EXPECT_TRUE(DoChk(back));
            ui.prompter.msgBox("The User defined life table Data is imported succesfully");
        }
        ASSERT_TRUE(back.isArray());
        EXPECT_EQ(numbers(back), numbers(table));
    }
}

TEST(UserLifeTableText, ReadsItsLinesAndRefusesAShortOne)
{
    // Covers the text form: one line each for ages, females and males, with values separated by
    // bars. The good file is read first, then each bad one must throw an error that names its
    // line.
    auto dir = vorntest::makeTempDir();
    vorntest::ScriptedUi ui;
    QStringList ages, f, m;
    for (int age = 0; age <= 100; ++age) {
        ages << QString::number(age);
        f << QString::number(80 - 0.75 * age);
        m << QString::number(75 - 0.7 * age);
    }
    // A title and a blank line are skipped; the prefix is compared in capitals; males may come first.
    const QString good = lifeTableFile(dir->path(), "good.txt",
                                       {" [User Defined Tables]", "", "[bai]:" + ages.join('|') + "|",
                                        "[EXM]:" + m.join('|'), "[EXF]:" + f.join('|') + "|"});
    ui.prompter.answerMsg(ui::vbOK, "The User defined life table Data is imported succesfully");
    const vb::Variant t = RtvValues(good, ui.prompter);
    ASSERT_TRUE(t.isArray());
    EXPECT_EQ(t.array().ubound(1), 100);
    // The female value at age 100 is 80 - 0.75 * 100 = 5, found in column 1 although the male line
    // comes first in the file. The prefix decides the column, not the order of the lines.
    EXPECT_EQ(vb::CStr(t.array()(100, 1)), "5");
    // The same file saved as Unicode text without a byte-order mark, in either byte order.
    for (const auto order : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        QFile plain(good);
        ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(plain.readAll());
        const QString unicode = QDir(dir->path()).filePath("unicode.txt");
        // QStringEncoder writes no byte-order mark unless asked to, so the reader has to tell the
        // byte order from the content alone.
        ASSERT_TRUE(vorntest::writeTextFile(unicode, QStringEncoder(order)(text)));
        ui.prompter.answerMsg(ui::vbOK, "The User defined life table Data is imported succesfully");
        const vb::Variant u = RtvValues(unicode, ui.prompter);
        ASSERT_TRUE(u.isArray());
        EXPECT_EQ(numbers(u), numbers(t));
    }

    struct Bad {
        const char *name;
        QStringList lines;
        const char *error;
    };
    // Ages 0 to 20: a list longer than 0|1 and shorter than the full one, used on both sides of
    // the repeated ages line below.
    const QString ages21 = "[BAI]:" + ages.mid(0, 21).join('|') + "|";
    // Line numbers count from 1 and include blank lines, so a leading empty line makes the female
    // line number 2. Files with only the ages 0 and 1 expect the error about the repeated line, so
    // that one is raised before the check on the last age.
    const Bad bad[] = {
        {"a short female line would repeat its last value",
         {"[BAI]:" + ages.join('|'), "[EXF]:" + f.mid(0, 99).join('|'), "[EXM]:" + m.join('|')},
         "line 2 of 'bad.txt' gives 99 life expectancies for 101 ages"},
        {"males before the ages",
         {"[EXM]:" + m.join('|'), "[BAI]:" + ages.join('|')},
         "line 1 of 'bad.txt' comes before the ages line"},
        {"females before the ages",
         {"", "[EXF]:" + f.join('|'), "[BAI]:" + ages.join('|'), "[EXM]:" + m.join('|')},
         "line 2 of 'bad.txt' comes before the ages line"},
        {"no separator after the first value", {"[BAI]:0"}, "line 1 of 'bad.txt': the first value is not followed by"},
        {"no male line", {"[BAI]:" + ages.join('|'), "[EXF]:" + f.join('|')}, "lacks the line \"[EXM]:\""},
        {"no ages line", {"[User Defined Tables]"}, "lacks the line \"[BAI]:\""},
        // A second ages line would leave the life expectancies matched against the first one.
        {"a longer ages line after the life expectancies",
         {"[BAI]:0|1|", "[EXF]:80|79|", "[EXM]:75|74|", ages21},
         "line 4 of 'bad.txt' gives the line \"[BAI]:\" again (it came first at line 1)"},
        {"a shorter ages line after the life expectancies",
         {ages21, "[EXF]:" + f.mid(0, 21).join('|'), "[EXM]:" + m.mid(0, 21).join('|'), "[bai]:0|1|"},
         "line 4 of 'bad.txt' gives the line \"[BAI]:\" again (it came first at line 1)"},
        {"a female line twice",
         {"[BAI]:0|1|", "[EXF]:80|79|", "[EXM]:75|74|", "", "[EXF]:80|79|"},
         "line 5 of 'bad.txt' gives the line \"[EXF]:\" again (it came first at line 2)"},
        {"a male line twice",
         {"[BAI]:0|1|", "[EXM]:75|74|", "[EXM]:75|74|", "[EXF]:80|79|"},
         "line 3 of 'bad.txt' gives the line \"[EXM]:\" again (it came first at line 2)"},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.name);
        // Each case writes to the same name because the expected errors quote 'bad.txt'.
        const QString file = lifeTableFile(dir->path(), "bad.txt", b.lines);
        try {
            RtvValues(file, ui.prompter);
            // Reached only if nothing was thrown. Without it, a bad file that is read without
            // complaint would pass the test unnoticed.
            ADD_FAILURE() << "read";
        } catch (const vb::VbError &e) {
            EXPECT_TRUE(e.description().contains(b.error)) << e.description().toStdString();
        }
    }
}
