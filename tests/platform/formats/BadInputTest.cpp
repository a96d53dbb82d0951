// Damaged, cut-short and mislabelled files, missing tables and values a field cannot hold: each gives a clear
// VbError and leaves every file as it was.
#include "FormatsTestSupport.h"
#include "TestDirs.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace formatstest;
using namespace vorn::formats;

namespace {

// The header row and two records that every file here starts from. The second column mixes a
// double and an int16_t, and the codes are one character long; the DBF test relies on both the
// short codes and the value 1.5.
VArray sample()
{
    return table({{Variant("Code"), Variant("Value"), Variant("Note")},
                  {Variant("a"), Variant(1.5), Variant("first")},
                  {Variant("b"), Variant(int16_t(2)), Variant("second")}});
}

// Truncate matters because the tests write shorter contents over longer ones, and an old tail
// would undo a cut. The file is closed when this returns, so a read that follows sees all the
// bytes. A failed ASSERT leaves only this helper; the calling test goes on.
void writeBytes(const QString &path, const QByteArray &b)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

struct BinaryKind {
    Kind kind;
    const char *file; // file written inside the folder
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
};

const BinaryKind kBinary[] = {{Kind::Wk1, "t.wk1", "wk1"},
                              {Kind::Xls, "t.xls", "xls"},
                              {Kind::Dbf, "t.dbf", "dbf"},
                              {Kind::Database, "t.mdb", "database"}};

// Carries nothing but the parameter: each TEST_P below runs once for every entry of kBinary.
class Damaged : public ::testing::TestWithParam<BinaryKind>
{
};

// For DBF the folder plays the part of the database and the file in it is the table; for the other
// kinds the file itself is the location.
QString locationOf(const BinaryKind &b, const QString &dir)
{
    return b.kind == Kind::Dbf ? dir : QDir(dir).filePath(QString::fromLatin1(b.file));
}
// The DBF name has to equal the file name in kBinary, since the tests damage that file directly
// and then read it as this table.
QString tableOf(const BinaryKind &b)
{
    return b.kind == Kind::Dbf ? QStringLiteral("t.dbf") : QStringLiteral("T");
}

// The rows read are dropped; the tests look only at the number, taking 0 to mean that the read
// raised no error.
int readError(const BinaryKind &b, const QString &dir)
{
    return errorNumber([&] { readTable(b.kind, locationOf(b, dir), tableOf(b)); });
}

} // namespace

// Every cut is taken from the bytes kept in memory, not from the file, so one cut never builds on
// another. Comparing the file after the read shows that the reader did not repair or extend it.
TEST_P(Damaged, EveryTruncationIsAnErrorAndNothingIsWritten)
{
    const BinaryKind b = GetParam();
    auto dir = vorntest::makeTempDir();
    writeTable(b.kind, locationOf(b, dir->path()), tableOf(b), sample());
    const QString file = QDir(dir->path()).filePath(QString::fromLatin1(b.file));
    const QByteArray whole = fileBytes(file);
    ASSERT_GT(whole.size(), 40);
    if (b.kind == Kind::Database) {
        // SQLite pages: a file cut inside the header or the first page is refused as a database.
        for (int cut : {5, 50, 99}) {
            // The SQLite header is 100 bytes long and opens with a 16-byte signature: 5 ends
            // inside the signature, 50 and 99 inside the fields after it.
            writeBytes(file, whole.left(cut));
            EXPECT_NE(readError(b, dir->path()), 0) << "cut at " << cut;
            EXPECT_EQ(fileBytes(file), whole.left(cut));
        }
        return;
    }
    for (int cut = 0; cut < whole.size(); ++cut) {
        if (b.kind == Kind::Dbf && cut == whole.size() - 1)
            continue; // only the optional end-of-file byte is missing: still a whole table
        writeBytes(file, whole.left(cut));
        const int n = readError(b, dir->path());
        // For an empty xls file any outcome is accepted, even a read without error; the other two
        // kinds must refuse an empty file like any other cut.
        EXPECT_TRUE(n == err::ExternalFormat || (b.kind == Kind::Xls && cut == 0)) << "cut at " << cut << ": " << n;
        EXPECT_EQ(fileBytes(file), whole.left(cut)) << "cut at " << cut;
    }
}

TEST_P(Damaged, FlippedBytesNeverCrash)
{
    const BinaryKind b = GetParam();
    auto dir = vorntest::makeTempDir();
    writeTable(b.kind, locationOf(b, dir->path()), tableOf(b), sample());
    const QString file = QDir(dir->path()).filePath(QString::fromLatin1(b.file));
    const QByteArray whole = fileBytes(file);
    // The database is sampled at offsets 0, 97, 194 and so on, the other kinds at every byte.
    // SQLite page sizes are powers of two, so a step of 97 lands at shifting positions from page
    // to page.
    for (int i = 0; i < whole.size(); i += (b.kind == Kind::Database ? 97 : 1)) {
        for (char x : {char(0xFF), char(0x00), char(0x80)}) {
            QByteArray bad = whole;
            bad[i] = x;
            writeBytes(file, bad);
            readError(b, dir->path()); // a result or a VbError; anything else fails the test
            EXPECT_EQ(fileBytes(file), bad);
        }
    }
}

TEST_P(Damaged, WrongKindBehindTheExtension)
{
    const BinaryKind b = GetParam();
    auto dir = vorntest::makeTempDir();
    const QString file = QDir(dir->path()).filePath(QString::fromLatin1(b.file));
    // A text file, and a file of another binary kind, each behind this kind's extension.
    writeBytes(file, "Code;Value\r\na;1\r\n");
    const int expected = b.kind == Kind::Database ? err::NotADatabase : err::ExternalFormat;
    EXPECT_EQ(readError(b, dir->path()), expected);
    const QString msg = errorText([&] { readTable(b.kind, locationOf(b, dir->path()), tableOf(b)); });
    EXPECT_TRUE(msg.contains(QLatin1String("text file"))) << msg.toStdString();

    auto other = vorntest::makeTempDir();
    // Wk1 is paired with Xls and all the rest with Wk1, so the foreign kind is never the one under
    // test.
    const Kind otherKind = b.kind == Kind::Wk1 ? Kind::Xls : Kind::Wk1;
    const QString otherFile = QDir(other->path()).filePath(otherKind == Kind::Wk1 ? "o.wk1" : "o.xls");
    writeTable(otherKind, otherFile, QStringLiteral("T"), sample());
    writeBytes(file, fileBytes(otherFile));
    EXPECT_EQ(readError(b, dir->path()), expected);
}

// The order counts: the first checks need the folder still empty, and the last needs a whole file,
// so that only the table is missing. An empty folder is a valid DBF location without the table,
// hence TableNotFound there and FileNotFound for the others.
TEST_P(Damaged, MissingFileFolderAndTable)
{
    const BinaryKind b = GetParam();
    auto dir = vorntest::makeTempDir();
    if (b.kind == Kind::Dbf) {
        EXPECT_EQ(errorNumber([&] { readTable(b.kind, QDir(dir->path()).filePath("nofolder"), "t.dbf"); }),
                  err::InvalidPath);
        EXPECT_EQ(readError(b, dir->path()), err::TableNotFound);
    } else {
        EXPECT_EQ(readError(b, dir->path()), err::FileNotFound);
    }
    writeTable(b.kind, locationOf(b, dir->path()), tableOf(b), sample());
    const QString msg = errorText([&] { readTable(b.kind, locationOf(b, dir->path()), "Missing"); });
    EXPECT_EQ(errorNumber([&] { readTable(b.kind, locationOf(b, dir->path()), "Missing"); }), err::TableNotFound);
    EXPECT_TRUE(msg.contains(QLatin1String("Missing"))) << msg.toStdString();
}

INSTANTIATE_TEST_SUITE_P(BinaryKinds, Damaged, ::testing::ValuesIn(kBinary),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BadValues, TooWideTextsAreRefusedAndTheFileStaysAsItWas)
{
    struct Row {
        Kind kind;
        const char *file;
        int limit;
    };
    for (const Row r : {Row{Kind::Wk1, "t.wk1", 240}, Row{Kind::Xls, "t.xls", 255}}) {
        auto dir = vorntest::makeTempDir();
        const QString path = QDir(dir->path()).filePath(r.file);
        writeTable(r.kind, path, "T", sample());
        const QByteArray before = fileBytes(path);
        auto db = makeDriver(r.kind)->open(path, OpenMode::ReadWrite);
        // Row 1 is exactly at the limit and row 2 one over, for example 240 and 241 for Wk1. The
        // refusal must therefore also hold back row 1, which would fit by itself.
        VArray rows = table({{Variant(QString(r.limit, QLatin1Char('x'))), Variant(1.0), Variant("ok")},
                             {Variant(QString(r.limit + 1, QLatin1Char('y'))), Variant(2.0), Variant("too wide")}});
        try {
            db->appendRows("T", rows);
            ADD_FAILURE() << "no refusal";
        } catch (const vb::VbError &e) {
            EXPECT_EQ(e.number(), err::FieldTooSmall);
            // The refusal names the row and the field of the text.
            EXPECT_TRUE(e.description().contains(
                QStringLiteral("the text for row 2, field 'Code' of 'T' has %1.").arg(r.limit + 1)))
                << e.description().toStdString();
        }
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_FALSE(db->errorString().isEmpty());
        // The refused call left nothing behind in memory either: a good append still works.
        VArray good = table({{Variant("c"), Variant(3.0), Variant("third")}});
        db->appendRows("T", good);
        // Two records from sample() and the good one make three; a row kept from the refused call
        // would raise the bound.
        EXPECT_EQ(readTable(r.kind, path, "T").ubound(1), 3);
    }
}

TEST(BadValues, DbfTextLongerThanItsFieldAndLettersInANumberField)
{
    auto dir = vorntest::makeTempDir();
    writeTable(Kind::Dbf, dir->path(), "t.dbf", sample());
    const QString path = QDir(dir->path()).filePath("t.dbf");
    const QByteArray before = fileBytes(path);
    auto db = makeDriver(Kind::Dbf)->open(dir->path(), OpenMode::ReadWrite);
    // The sample's codes have one character, "toolong" has seven.
    EXPECT_EQ(errorNumber([&] {
                  db->appendRows("t.dbf", table({{Variant("toolong"), Variant(1.0), Variant("x")}}));
              }),
              err::FieldTooSmall);
    EXPECT_EQ(errorNumber([&] {
                  db->appendRows("t.dbf", table({{Variant("c"), Variant("abc"), Variant("x")}}));
              }),
              err::ConversionError);
    EXPECT_EQ(fileBytes(path), before);

    // Letters where the file's number field should hold digits: a clear error naming field and record.
    QByteArray bad = before;
    const int firstValue = bad.indexOf("1.5");
    ASSERT_GT(firstValue, 0);
    // The replacement is as long as the original, so every later byte keeps its offset and only
    // the digits are wrong.
    bad.replace(firstValue, 3, "x.y");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bad);
    // Closed by hand because f lives to the end of the test, and buffered bytes might not yet be
    // in the file when it is read.
    f.close();
    const QString msg = errorText([&] { readTable(Kind::Dbf, dir->path(), "t.dbf"); });
    EXPECT_EQ(errorNumber([&] { readTable(Kind::Dbf, dir->path(), "t.dbf"); }), err::ConversionError);
    EXPECT_TRUE(msg.contains(QLatin1String("Value")) && msg.contains(QLatin1String("record 1"))) << msg.toStdString();
}

TEST(BadValues, AccessFilesAreReadOnlyAndDamagedOnesAreRefused)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("access.mdb");
    QByteArray fake(4096, '\0');
    // The signature text is 15 characters long and replaces 15 zero bytes from offset 4, so the
    // file stays at 4096 bytes.
    fake.replace(4, 15, "Standard Jet DB");
    writeBytes(path, fake);
    EXPECT_EQ(errorNumber([&] { makeDriver(Kind::Database)->open(path, OpenMode::ReadWrite); }), err::ReadOnly);
    // Opening and listing share one lambda, so the refusal may come from either step; only its
    // being an error is required.
    const int n = errorNumber([&] { makeDriver(Kind::Database)->open(path, OpenMode::ReadOnly)->tables(); });
    EXPECT_NE(n, 0);
    EXPECT_EQ(fileBytes(path), fake);
}
