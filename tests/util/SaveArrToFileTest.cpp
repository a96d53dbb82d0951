// Saving arrays to files: the four kinds, the replace question (No cancels) and the confirmation.
#include "TestDirs.h"
#include "UtilTestSupport.h"
#include "platform/formats/ExchangeDriver.h"
#include "GTestServices.h"
#include "util/SaveArrToFile.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vorn;
using namespace utiltest;
using vb::Variant;
namespace fmt = vorn::formats;

namespace {

// The path follows directly, hence the space at the end.
const char *kDone = "The data is successfully stored in the file ";
const char *kReplace
    = "The file mentioned in the path string already exists. Do you want to replace the existing file?";

vb::VArray readBack(fmt::Kind kind, const QString &location, const QString &table)
{
    // The file is opened anew through its driver, so the checks see what was stored and not what
    // was passed in. The location is a folder for Dbf, where the table is a file in it, and the
    // file itself for the other kinds read here.
    return fmt::makeDriver(kind)->open(location)->readTable(table);
}

} // namespace

TEST(SaveArrToFile, TextTwoDimensionsAndTheReplaceQuestion)
{
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    const QString p = dir->filePath("g.txt");
    // The array holds the two special cases for text: a null, and an element containing the
    // separator.
    Variant a = arr({{"a", 1, Variant::null()}, {"b;c", 2.5, "x"}});
    // Answers are queued before the call, since the box appears and is answered while
    // SaveArrToFile runs.
    ui.prompter.answerMsg(ui::vbOK, kDone);
    ASSERT_TRUE(SaveArrToFile(a, 2, fmt::Kind::Text, p, ""));
    EXPECT_EQ(ui.prompter.last()->text, kDone + p);
    EXPECT_EQ(ui.prompter.last()->icon, ui::vbInformation);
    const QByteArray first = vorntest::readFileBytes(p);
    // The null leaves an empty field after the second semicolon, and only the element with a
    // semicolon in it is quoted. Each row ends in CR LF, the last one too.
    EXPECT_EQ(first, QByteArray("a;1;\r\n\"b;c\";2.5;x\r\n"));

    // No cancels: nothing is appended and no confirmation follows.
    ui.prompter.answerMsg(ui::vbNo, kReplace);
    EXPECT_FALSE(SaveArrToFile(a, 2, fmt::Kind::Text, p, ""));
    EXPECT_EQ(ui.prompter.last()->buttons, ui::vbYesNo);
    EXPECT_EQ(ui.prompter.last()->icon, ui::vbQuestion);
    EXPECT_EQ(ui.prompter.last()->defaultButton, ui::vbDefaultButton2) << "Enter keeps the file";
    EXPECT_EQ(vorntest::readFileBytes(p), first);

    // Two answers are queued in the order the boxes come: the question first, then the
    // confirmation.
    ui.prompter.answerMsg(ui::vbYes, kReplace).answerMsg(ui::vbOK, kDone);
    ASSERT_TRUE(SaveArrToFile(arr({{"z"}}), 2, fmt::Kind::Text, p, ""));
    // Only the new row is there, so the old contents were replaced and not added to.
    EXPECT_EQ(vorntest::readFileBytes(p), QByteArray("z\r\n"));
}

TEST(SaveArrToFile, TextOneDimensionTrimsElements)
{
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    const QString p = dir->filePath("v.txt");
    ui.prompter.answerMsg(ui::vbOK, kDone);
    // The blanks around "a" go, 5 is written as text, and the empty element still takes a line of
    // its own. The table name has no effect on a text file.
    ASSERT_TRUE(SaveArrToFile(vec({"  a ", 5, Variant()}), 1, fmt::Kind::Text, p, "ignored"));
    EXPECT_EQ(vorntest::readFileBytes(p), QByteArray("a\r\n5\r\n\r\n"));
    // No to the question leaves the file as it was (it used to be replaced anyway).
    ui.prompter.answerMsg(ui::vbNo, kReplace);
    EXPECT_FALSE(SaveArrToFile(vec({"other"}), 1, fmt::Kind::Text, p, ""));
    EXPECT_EQ(vorntest::readFileBytes(p), QByteArray("a\r\n5\r\n\r\n"));
}

TEST(SaveArrToFile, TableKindsNameTheirColumnsAndKeepRowZero)
{
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    Variant a = arr({{"h1", "h2"}, {1, Variant::null()}});
    // Expected texts give the column names first, then the rows, with # for a null. An empty table
    // name becomes ArrFileData for Wk1 and Database, while a Dbf table is named by its file and
    // the name passed is not used. With one dimension the single column is ArrData in Wk1, Field0
    // in Dbf, and in the named Database case Ages, the same as its table.
    struct Case {
        int16_t dims;
        fmt::Kind kind;
        QString file, table, readTable, expect;
    } cases[] = {
        {2, fmt::Kind::Wk1, "a.wk1", "", "ArrFileData", "Field0,Field1/h1,h2/1,#"},
        {1, fmt::Kind::Wk1, "b.wk1", "", "ArrFileData", "ArrData/x/2"},
        {2, fmt::Kind::Dbf, "res.dbf", "Unused", "res.dbf", "Field0,Field1/h1,h2/1,#"},
        {1, fmt::Kind::Dbf, "one.dbf", "", "one.dbf", "Field0/x/2"},
        {2, fmt::Kind::Database, "c.mdb", "", "ArrFileData", "Field0,Field1/h1,h2/1,#"},
        {1, fmt::Kind::Database, "d.mdb", "Ages", "Ages", "Ages/x/2"},
    };
    for (const Case &c : cases) {
        const QString p = dir->filePath(c.file);
        // Each case writes a file of its own in a fresh folder, so no replace question comes and
        // one answer is enough.
        ui.prompter.answerMsg(ui::vbOK, kDone);
        ASSERT_TRUE(SaveArrToFile(c.dims == 1 ? vec({"x", 2}) : a, c.dims, c.kind, p, c.table)) << c.file.toStdString();
        const fmt::Kind kind = c.kind;
        const vb::VArray t = readBack(kind, c.kind == fmt::Kind::Dbf ? dir->path() : p, c.readTable);
        EXPECT_EQ(texts(Variant(t)), c.expect) << c.file.toStdString();
        // Every column is text.
        for (const fmt::FieldDef &f :
             fmt::makeDriver(kind)->open(c.kind == fmt::Kind::Dbf ? dir->path() : p)->fields(c.readTable))
            EXPECT_EQ(f.type, fmt::FieldType::String);
    }
    // The table name passed with res.dbf must not have produced a file.
    EXPECT_FALSE(QFile::exists(dir->filePath("Unused")));
}

TEST(SaveArrToFile, ReplacingATableFileAfterYes)
{
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    const QString p = dir->filePath("c.mdb");
    ui.prompter.answerMsg(ui::vbOK, kDone);
    ASSERT_TRUE(SaveArrToFile(arr({{"old"}}), 2, fmt::Kind::Database, p, ""));
    // No: the database stays as it was, and no error.
    ui.prompter.answerMsg(ui::vbNo, kReplace);
    EXPECT_FALSE(SaveArrToFile(arr({{"new"}}), 2, fmt::Kind::Database, p, ""));
    // Field0 is the column name given by the save; the row after it is the one from the first
    // call.
    EXPECT_EQ(texts(Variant(readBack(fmt::Kind::Database, p, "ArrFileData"))), "Field0/old");
    ui.prompter.answerMsg(ui::vbYes, kReplace).answerMsg(ui::vbOK, kDone);
    ASSERT_TRUE(SaveArrToFile(arr({{"new"}}), 2, fmt::Kind::Database, p, ""));
    EXPECT_EQ(texts(Variant(readBack(fmt::Kind::Database, p, "ArrFileData"))), "Field0/new");
    // Nothing may be left beside the database, such as a temporary or backup file; hidden entries
    // are listed too.
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(","), "c.mdb");
}

TEST(SaveArrToFile, BadKindsAndFailures)
{
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    const QString p = dir->filePath("keep.txt");
    // The file exists beforehand, so a wrong deletion, overwrite or replace question would show.
    vorntest::writeTextFile(p, "precious");
    // A kind it does not write (an Excel workbook) or a dimension count out of range asks nothing and writes nothing; the file is not deleted.
    EXPECT_FALSE(SaveArrToFile(arr({{"a"}}), 2, fmt::Kind::Xls, p, ""));
    EXPECT_FALSE(SaveArrToFile(arr({{"a"}}), 3, fmt::Kind::Text, p, ""));
    // Both calls return False in silence: neither the replace question nor an error box came up.
    EXPECT_TRUE(ui.prompter.boxes().empty());
    EXPECT_EQ(vorntest::readFileBytes(p), QByteArray("precious"));

    // A failure shows its description and no confirmation.
    ui.prompter.answerMsg(ui::vbOK);
    // The folders on this path were never made, so the file cannot be created.
    EXPECT_FALSE(SaveArrToFile(arr({{"a"}}), 2, fmt::Kind::Wk1, dir->filePath("no/such/folder/x.wk1"), ""));
    // One box alone means the error was shown and no confirmation came after it. Its wording is
    // left open; only the success text is ruled out.
    ASSERT_EQ(ui.prompter.boxes().size(), 1u);
    EXPECT_FALSE(ui.prompter.last()->text.startsWith("The data is successfully"));
    EXPECT_EQ(ui.prompter.last()->title, "VORN");
    // Dimensions that do not match the array.
    ui.prompter.answerMsg(ui::vbOK, "Subscript out of range");
    // A one-dimensional array announced as two-dimensional ends in a message and False, and no
    // exception reaches the caller.
    EXPECT_FALSE(SaveArrToFile(vec({"a"}), 2, fmt::Kind::Text, dir->filePath("n.txt"), ""));
}
