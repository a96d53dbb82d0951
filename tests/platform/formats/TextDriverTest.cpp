// The ";"-separated text kind: line ends, encodings, quoting and appending.
#include "FormatsTestSupport.h"
#include "TestDirs.h"
#include "platform/formats/TextDriver.h"
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace formatstest;
using namespace vorn::formats;

namespace {

QString cells(const VArray &a)
{
    QStringList rows;
    for (int r = 0; r <= a.ubound(1); ++r) {
        QStringList c;
        for (int k = 0; k <= a.ubound(2); ++k)
            c << (a(r, k).isString() ? a(r, k).toString() : QStringLiteral("<%1>").arg(a(r, k).debugText()));
        rows << c.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('/'));
}

} // namespace

TEST(TextDriver, LineEndsEncodingsAndRaggedRows)
{
    struct Case {
        QByteArray bytes;
        const char *cells;
    };
    const Case cases[] = {
        {"A;B\r\n1;2\r\n", "A|B/1|2"},
        {"A;B\n1;2", "A|B/1|2"},           // LF only, last line without a line end
        {"A;B\r1;2\r", "A|B/1|2"},         // CR only, as the old export ended its last row
        {"A;B\r\n\r\n1;2\n\n", "A|B/1|2"}, // blank lines are no records
        {"A;B;C\r\n1\r\n", "A|B|C/1|<Empty>|<Empty>"},
        {"A\r\n1;2;3\r\n", "A|<Empty>|<Empty>/1|2|3"}, // a longer row keeps its cells
        {"N\r\nZo\xC3\xAB\r\n", "N/Zoë"},              // UTF-8
        {"N\r\n\"a;b\";\"say \"\"hi\"\"\"\r\n", "N|<Empty>/a;b|say \"hi\""},
        {"N\r\n\"multi\r\nline\";x\r\n", "N|<Empty>/multi\r\nline|x"},
        {"N\r\n\"unclosed;x\r\n", "N|<Empty>/\"unclosed|x"}, // a lone quote is an ordinary character
        {"N\r\n5\" disk;x\r\n", "N|<Empty>/5\" disk|x"},
    };
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("t.txt");
    for (const Case &c : cases) {
        vorntest::writeTextFile(path, c.bytes);
        EXPECT_EQ(cells(readTable(Kind::Text, path, "t")), QString::fromUtf8(c.cells)) << c.bytes.toStdString();
    }
}

TEST(TextDriver, WritesUtf8OutsideAsciiAndKeepsTheFileEncodingOnAppend)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("t.txt");
    writeTable(Kind::Text, path, "t", table({{Variant("Name"), Variant("N")}, {Variant("Zoë"), Variant(1)}}));
    EXPECT_EQ(fileBytes(path), QByteArray("Name;N\r\nZo\xC3\xAB;1\r\n"));

    auto db = makeDriver(Kind::Text)->open(path, OpenMode::ReadWrite);
    db->appendRows("t", table({{Variant("Łódź"), Variant(2)}}));
    EXPECT_EQ(fileBytes(path), QByteArray("Name;N\r\nZo\xC3\xAB;1\r\n\xC5\x81\xC3\xB3"
                                          "d\xC5\xBA;2\r\n"));
    EXPECT_EQ(cells(readTable(Kind::Text, path, "t")), QStringLiteral("Name|N/Zoë|1/Łódź|2"));

    // A file in a code page is neither read nor added to: its bytes stay as they were.
    vorntest::writeTextFile(path, "Name;N\r\nZo\xEB;1\r\n");
    EXPECT_EQ(errorNumber([&] {
                  makeDriver(Kind::Text)->open(path, OpenMode::ReadWrite)->appendRows("t", table({{Variant("x")}}));
              }),
              3274);
    EXPECT_EQ(fileBytes(path), QByteArray("Name;N\r\nZo\xEB;1\r\n"));

    // Appending to a file whose last line has no line end starts a new line.
    vorntest::writeTextFile(path, "A;B\r\n1;2");
    makeDriver(Kind::Text)->open(path, OpenMode::ReadWrite)->appendRows("t", table({{Variant("3"), Variant("4")}}));
    EXPECT_EQ(fileBytes(path), QByteArray("A;B\r\n1;2\r\n3;4\r\n"));
}

// A UTF-16 file, with or without its mark, is read as UTF-16 and rows added to it are written in UTF-16 too.
TEST(TextDriver, Utf16FilesAreReadAndAppendedToInUtf16)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("t.txt");
    for (const auto order : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        for (const bool mark : {false, true}) {
            SCOPED_TRACE(QStringLiteral("order %1, mark %2").arg(order).arg(mark).toStdString());
            QStringEncoder enc(order, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
            const QByteArray before = enc(QStringLiteral("Name;N\r\nZoë;1"));
            vorntest::writeTextFile(path, before);
            EXPECT_EQ(cells(readTable(Kind::Text, path, "t")), QStringLiteral("Name|N/Zoë|1"));
            makeDriver(Kind::Text)
                ->open(path, OpenMode::ReadWrite)
                ->appendRows("t", table({{Variant("Łódź"), Variant(2)}}));
            QStringEncoder same(order);
            EXPECT_EQ(fileBytes(path), before + QByteArray(same(QStringLiteral("\r\nŁódź;2\r\n"))));
            EXPECT_EQ(cells(readTable(Kind::Text, path, "t")), QStringLiteral("Name|N/Zoë|1/Łódź|2"));
        }
    }
}

TEST(TextDriver, CreatingOverAFileWithContentIsRefused)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("t.txt");
    vorntest::writeTextFile(path, "keep me\r\n");
    auto db = makeDriver(Kind::Text)->open(path, OpenMode::Create);
    EXPECT_EQ(errorNumber([&] { db->createTable("t", {FieldDef{QStringLiteral("A")}}); }), err::TableExists);
    EXPECT_EQ(fileBytes(path), QByteArray("keep me\r\n"));
    EXPECT_EQ(errorNumber([&] { makeDriver(Kind::Text)->open(QDir(dir->path()).filePath("none.txt")); }),
              err::FileNotFound);
}

// A write the system cuts short (a full disk takes only part of the bytes; here a limit on the size of a file
// does the same) is refused with the system's reason, never "Unknown error", and the old file stays.
TEST(TextDriver, AWriteCutShortGivesTheSystemsReasonAndKeepsTheOldFile)
{
    // Content larger than the device's buffer, and content it holds until the file is put in place.
    for (const int count : {2000, 400}) {
        SCOPED_TRACE(count);
        auto dir = vorntest::makeTempDir();
        const QString path = QDir(dir->path()).filePath("t.txt");
        writeTable(Kind::Text, path, "t",
                   table({{Variant("Code"), Variant("Name")}, {Variant("a"), Variant("first")}}));
        const QByteArray before = fileBytes(path);
        VArray rows = VArray::make2D(count, 2);
        for (int r = 0; r < count; ++r) {
            rows(r, 0) = Variant(QString::number(r));
            rows(r, 1) = Variant(QStringLiteral("a name of some length"));
        }
        auto db = makeDriver(Kind::Text)->open(path, OpenMode::ReadWrite);

        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{8192, old.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        int number = 0;
        QString text;
        try {
            db->appendRows("t", rows);
        } catch (const vb::VbError &e) {
            number = e.number();
            text = e.description();
        }
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(number, err::CannotOpenFile);
        EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << text.toStdString();
        EXPECT_TRUE(text.contains("t.txt")) << text.toStdString();
        EXPECT_FALSE(text.contains("Unknown error")) << text.toStdString();
        EXPECT_EQ(fileBytes(path), before);
    }
}

// A full disk is said to be full, naming the file and its folder; the system's own reason for a full device is
// the one /dev/full gives.
TEST(TextDriver, AFullDiskIsSaidToBeFullNamingTheFile)
{
    QFile full("/dev/full");
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ASSERT_EQ(full.write("x", 1), -1);
    const QString reason = full.errorString();

    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("t.txt");
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    const QString fullText = QStringLiteral(
                                 "The disk holding '%1' is full: 't.txt' could not be written (a file of that name "
                                 "is kept as it was). Make room on the disk or save to another one.")
                                 .arg(folder);
    struct Case {
        const char *name;
        QString why;
        qint64 needed;
        int number;
        QString text;
    };
    for (const Case &c : {
             Case{"the device says it is full", reason, 10, err::DiskFull, fullText},
             Case{"less room than the bytes need", QStringLiteral("the file could not be written"), qint64(1) << 62,
                  err::DiskFull, fullText},
             Case{"another reason", QStringLiteral("Permission denied"), 10, err::CannotOpenFile,
                  QStringLiteral("Could not open or write the file. '%1' could not be written: Permission denied.")
                      .arg(QDir::toNativeSeparators(path))},
         }) {
        SCOPED_TRACE(c.name);
        const vb::VbError e = saveFailure(path, c.why, c.needed);
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(e.description(), c.text);
    }
}
