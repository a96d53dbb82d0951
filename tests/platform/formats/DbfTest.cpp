// dBase specifics: the folder as database, field names of ten characters, widths and code pages.
#include "ScriptedUi.h"
#include "platform/formats/CodePageAsk.h"
#include "FormatsTestSupport.h"
#include "TestDirs.h"
#include "platform/formats/FieldInference.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <climits>
#include <cmath>
#include <utility>
#include <gtest/gtest.h>

using namespace formatstest;
using namespace vorn::formats;

TEST(Dbf, FolderTablesNamesWidthsAndLanguageByte)
{
    auto dir = vorntest::makeTempDir();
    const VArray rows = table({{Variant("Description"), Variant("DescriptionLong"), Variant("Rate")},
                               {Variant("abc"), Variant("x"), Variant(0.00012)},
                               {Variant("abcdefgh"), Variant("y"), Variant(12.5)}});
    writeTable(Kind::Dbf, dir->path(), "Results", rows);
    auto db = makeDriver(Kind::Dbf)->open(dir->path());
    EXPECT_EQ(db->tables(), QStringList{QStringLiteral("Results.dbf")});
    EXPECT_TRUE(db->hasTable("RESULTS.DBF"));
    const std::vector<FieldDef> f = db->fields("results");
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].name, QStringLiteral("Descriptio"));
    EXPECT_EQ(f[1].name, QStringLiteral("Descripti1")); // shortened names stay unique
    EXPECT_EQ(f[0].width, 8);
    EXPECT_EQ(f[2].type, FieldType::Double);
    EXPECT_EQ(f[2].decimals, 5);
    const QByteArray bytes = fileBytes(QDir(dir->path()).filePath("Results.dbf"));
    EXPECT_EQ(uchar(bytes[29]), 0x03); // Windows ANSI code page
    EXPECT_DOUBLE_EQ(db->readTable("Results.dbf")(1, 2).toDouble(), 0.00012);
}

// An empty table takes the first code page that holds its first rows, named in its language driver byte and in a
// .cpg file (readers honour one or the other); UTF-8, which has no byte, in the .cpg file alone.
TEST(Dbf, AnEmptyTableTakesACodePageItsFirstRowsFitAndNamesIt)
{
    auto dir = vorntest::makeTempDir();
    const struct {
        const char *name;
        QString text;
        char languageId;
        QByteArray cpg;
    } cases[] = {
        {"w", QStringLiteral("Côte d'Ivoire"), char(0x03), {}},
        {"p", QStringLiteral("Łódź"), char(0xC8), "1250"},
        {"r", QStringLiteral("Туберкулёз"), char(0xC9), "1251"},
        {"c", QStringLiteral("北京 Łódź"), char(0x00), "UTF-8"},
    };
    for (const auto &c : cases) {
        const QString file = QString::fromLatin1(c.name) + ".dbf";
        writeTable(Kind::Dbf, dir->path(), file, table({{Variant("Place")}, {Variant(c.text)}}));
        EXPECT_EQ(fileBytes(QDir(dir->path()).filePath(file)).at(29), c.languageId) << c.name;
        const QString cpg = QDir(dir->path()).filePath(QString::fromLatin1(c.name) + ".cpg");
        EXPECT_EQ(QFileInfo::exists(cpg) ? fileBytes(cpg) : QByteArray(), c.cpg) << c.name;
        EXPECT_EQ(readTable(Kind::Dbf, dir->path(), file)(1, 0).toString(), c.text) << c.name;
        // Without its .cpg file the language driver byte alone reads it.
        if (c.languageId != 0) {
            QFile::remove(cpg);
            EXPECT_EQ(readTable(Kind::Dbf, dir->path(), file)(1, 0).toString(), c.text) << c.name;
        }
    }
    // A table that already holds Windows-1252 records refuses such a text instead of mangling it.
    auto db = makeDriver(Kind::Dbf)->open(dir->path(), OpenMode::ReadWrite);
    EXPECT_EQ(errorNumber([&] { db->appendRows("w.dbf", table({{Variant("Łó")}})); }), err::ConversionError);
}

// A table that names no code page is read when its texts are UTF-8; when they are not, the code page they were
// typed in cannot be told, and the person is asked.
TEST(Dbf, ATableNamingNoCodePageIsReadAsUtf8OrInTheCodePageAsked)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("u.dbf");
    writeTable(Kind::Dbf, dir->path(), "u.dbf", table({{Variant("Place")}, {Variant("Plain")}}));
    QByteArray bytes = fileBytes(path);
    bytes[29] = 0;
    const qsizetype at = bytes.indexOf("Plain");
    vorntest::writeTextFile(path, QByteArray(bytes).replace(at, 5,
                                                            "\xC5\x81\xC3\xB3"
                                                            "d"));
    EXPECT_EQ(readTable(Kind::Dbf, dir->path(), "u.dbf")(1, 0).toString(), QStringLiteral("Łód"));
    vorntest::writeTextFile(path, QByteArray(bytes).replace(at, 5,
                                                            "\xA3\xF3"
                                                            "d\x9F "));
    // Nobody to ask: nothing is read. Asked: the page chosen, the list showing the first text outside ASCII.
    vorn::formats::forgetCodePage();
    const QString text = errorText([&] { readTable(Kind::Dbf, dir->path(), "u.dbf"); });
    EXPECT_TRUE(text.endsWith("u.dbf' was not read: no code page was chosen for it. Nothing was imported."))
        << text.toStdString();
    {
        vorntest::ScriptedUi ui;
        ui.prompter.answerChoice(QStringLiteral("Windows-1250"), QStringLiteral("u.dbf' is not UTF-8 text"));
        EXPECT_EQ(readTable(Kind::Dbf, dir->path(), "u.dbf")(1, 0).toString(), QStringLiteral("Łódź"));
        ASSERT_EQ(ui.prompter.boxes().size(), 1u);
        EXPECT_TRUE(ui.prompter.boxes()[0].items.contains(QStringLiteral("Windows-1250:  Łódź")));
        vorn::formats::forgetCodePage();
    }
    QFile cpg(QDir(dir->path()).filePath("u.cpg"));
    ASSERT_TRUE(cpg.open(QIODevice::WriteOnly));
    cpg.write("1250");
    cpg.close();
    EXPECT_EQ(readTable(Kind::Dbf, dir->path(), "u.dbf")(1, 0).toString(), QStringLiteral("Łódź"));
}

namespace {

// A one-field table of type letter `type` whose single record holds raw.
QByteArray oneFieldTable(char type, int width, const QByteArray &raw)
{
    QByteArray h(32, '\0');
    h[0] = 0x30;
    qToLittleEndian<uint32_t>(1, h.data() + 4);
    qToLittleEndian<uint16_t>(uint16_t(32 + 32 + 1), h.data() + 8);
    qToLittleEndian<uint16_t>(uint16_t(1 + width), h.data() + 10);
    QByteArray f(32, '\0');
    f.replace(0, 4, "WHEN");
    f[11] = type;
    f[16] = char(width);
    return h + f + "\r" + " " + raw + "\x1a";
}

QByteArray dateTime(int32_t julian, int32_t ms)
{
    QByteArray b(8, '\0');
    qToLittleEndian<int32_t>(julian, b.data());
    qToLittleEndian<int32_t>(ms, b.data() + 4);
    return b;
}

} // namespace

TEST(Dbf, DateTimeFieldsOutsideTheDateRangeAreAnError)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("d.dbf");
    vorntest::writeTextFile(path, oneFieldTable('T', 8, dateTime(2451545, 43200000))); // 2000-01-01 12:00
    EXPECT_DOUBLE_EQ(readTable(Kind::Dbf, dir->path(), "d.dbf")(1, 0).toDouble(), 36526.5);
    for (const auto &[julian, ms] : {std::pair{INT32_MIN + 1, 0}, std::pair{INT32_MAX, 0}, std::pair{1757584, 0},
                                     std::pair{5373485, 0}, std::pair{2451545, -1}, std::pair{2451545, 86400000}}) {
        SCOPED_TRACE(julian);
        vorntest::writeTextFile(path, oneFieldTable('T', 8, dateTime(julian, ms)));
        EXPECT_EQ(errorNumber([&] { readTable(Kind::Dbf, dir->path(), "d.dbf"); }), err::ConversionError);
    }
}

TEST(Dbf, EmptyNumbersAreBlankAndEveryNumberKeepsItsDigits)
{
    auto dir = vorntest::makeTempDir();
    writeTable(Kind::Dbf, dir->path(), "n.dbf",
               table({{Variant("Value"), Variant("Count")},
                      {Variant(123456789.5), Variant()},
                      {Variant(0.125), Variant(int16_t(3))},
                      {Variant(), Variant(int16_t(-4))}}));
    const QByteArray bytes = fileBytes(QDir(dir->path()).filePath("n.dbf"));
    EXPECT_FALSE(bytes.contains('*')); // other programs read asterisks as 0
    const VArray got = readTable(Kind::Dbf, dir->path(), "n.dbf");
    EXPECT_EQ(got(1, 0).toDouble(), 123456789.5);
    EXPECT_EQ(got(2, 0).toDouble(), 0.125);
    EXPECT_TRUE(got(1, 1).isNull());
    EXPECT_TRUE(got(3, 0).isNull());
    EXPECT_EQ(got(3, 1).toDouble(), -4);

    // A value too large to share 20 digits with 0.3's decimals: refused with the value named, not 0.3 written as 0.
    auto db = makeDriver(Kind::Dbf)->open(dir->path(), OpenMode::ReadWrite);
    const VArray rows = table({{Variant("X")}, {Variant(1e18)}, {Variant(0.3)}});
    db->createTable("big.dbf", inferFields(rows, true));
    AppendOptions exact;
    exact.firstRow = 1;
    exact.exactNumbers = true;
    int number = 0;
    QString text;
    try {
        db->appendRows("big.dbf", rows, exact);
    } catch (const vb::VbError &e) {
        number = e.number();
        text = e.description();
    }
    EXPECT_EQ(number, err::NumericOverflow);
    EXPECT_TRUE(text.contains(QLatin1String("0.3"))) << text.toStdString();
    EXPECT_EQ(readTable(Kind::Dbf, dir->path(), "big.dbf").ubound(1), 0);
}

// A header that counts fewer records than the file holds is refused, naming the file and the records left out;
// an end-of-file mark or a short tail after the counted records is no record.
TEST(Dbf, AHeaderCountingFewerRecordsThanTheFileHoldsIsRefused)
{
    auto dir = vorntest::makeTempDir();
    writeTable(Kind::Dbf, dir->path(), "c.dbf",
               table({{Variant("Code")},
                      {Variant("A")},
                      {Variant("B")},
                      {Variant("C")},
                      {Variant("D")},
                      {Variant("E")},
                      {Variant("F")}}));
    const QString path = QDir(dir->path()).filePath("c.dbf");
    QByteArray bytes = fileBytes(path);
    ASSERT_EQ(qFromLittleEndian<uint32_t>(bytes.constData() + 4), 6u);
    ASSERT_EQ(readTable(Kind::Dbf, dir->path(), "c.dbf").ubound(1), 6);
    qToLittleEndian<uint32_t>(3, bytes.data() + 4);
    vorntest::writeTextFile(path, bytes);
    const QString why = errorText([&] { readTable(Kind::Dbf, dir->path(), "c.dbf"); });
    EXPECT_TRUE(why.contains("c.dbf")) << why.toStdString();
    EXPECT_TRUE(why.contains("its header counts 3 records but it holds 6 (records 4 to 6 would be left out)"))
        << why.toStdString();
    EXPECT_EQ(fileBytes(path), bytes);

    // Counted right, with or without the end-of-file mark and a stray byte after it: read whole.
    for (const QByteArray &tail : {QByteArray(), QByteArray("\x1a"), QByteArray("\x1a\x1a")}) {
        qToLittleEndian<uint32_t>(6, bytes.data() + 4);
        const qsizetype recordsEnd = qFromLittleEndian<uint16_t>(bytes.constData() + 8)
                                     + 6 * qFromLittleEndian<uint16_t>(bytes.constData() + 10);
        vorntest::writeTextFile(path, bytes.left(recordsEnd) + tail);
        EXPECT_EQ(readTable(Kind::Dbf, dir->path(), "c.dbf").ubound(1), 6);
    }
}

// An infinity or NaN in a column keeps it a number column but widens no field: only the finite values give the
// digits and decimals. A whole number read from a narrow field becomes an Integer only when it fits one.
TEST(Dbf, NumbersBecomeWholeOnlyWhereTheyFitAndInfinitiesWidenNoField)
{
    const VArray rows = table({{Variant("A"), Variant("B")},
                               {Variant(HUGE_VAL), Variant(1.5)},
                               {Variant(-HUGE_VAL), Variant(std::nan(""))},
                               {Variant(12.25), Variant(-1e300)}});
    const std::vector<FieldDef> f = inferFields(rows, true);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].type, FieldType::Double);
    EXPECT_EQ(std::pair(f[0].width, f[0].decimals), std::pair(5, 2));
    EXPECT_EQ(std::pair(f[1].width, f[1].decimals), std::pair(20, 0)); // 301 digits before the point take all 20

    auto dir = vorntest::makeTempDir();
    auto db = makeDriver(Kind::Dbf)->open(dir->path(), OpenMode::Create);
    db->createTable("w.dbf", {FieldDef{QStringLiteral("N"), FieldType::Double, 4, 0}});
    db->appendRows("w.dbf", table({{Variant(9)}, {Variant(-7)}}));
    const QString path = QDir(dir->path()).filePath("w.dbf");
    QByteArray bytes = fileBytes(path);
    const qsizetype at = bytes.indexOf("   9");
    ASSERT_GT(at, 0);
    bytes.replace(at, 4, " 9e4"); // 90000: four places, but no Integer
    vorntest::writeTextFile(path, bytes);
    const VArray got = readTable(Kind::Dbf, dir->path(), "w.dbf");
    EXPECT_EQ(got(1, 0).type(), vb::VarType::Long);
    EXPECT_EQ(got(1, 0).toDouble(), 90000);
    EXPECT_EQ(got(2, 0).type(), vb::VarType::Integer);
    EXPECT_EQ(got(2, 0).toDouble(), -7);
}
