// Excel records as other programs write them: formula cells with their stored results, and damaged worksheets
// that must be refused before FreeXL reads them.
#include "FormatsTestSupport.h"
#include "TestDirs.h"
#include "platform/formats/BiffFormat.h"
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <gtest/gtest.h>

using namespace formatstest;
using namespace vorn::formats;

namespace {

// Keeps the low 16 bits of v, low byte first: le16(0x0406) gives the bytes 06 04.
QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<uint16_t>(uint16_t(v), b.data());
    return b;
}
QByteArray le32(uint32_t v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<uint32_t>(v, b.data());
    return b;
}
// Gives 8 bytes, the same width as special(), so either can stand as the result in a formula
// record.
QByteArray leDouble(double v)
{
    QByteArray b(8, '\0');
    qToLittleEndian<double>(v, b.data());
    return b;
}
// The length field is taken from d, leaves out the four header bytes and has 16 bits, so d must
// stay below 65536 bytes. Five bytes of data make a record of nine.
QByteArray rec(int id, const QByteArray &d)
{
    return le16(id) + le16(int(d.size())) + d;
}

// One record without its header. The length is not kept, so a test can cut or replace data freely
// and join() works the length out again.
struct Record {
    int id;
    QByteArray data;
};

// Splits a stream into its records, the reverse of join(). It stops when fewer than four bytes are
// left for a header; a length that runs past the end gives a record with the bytes that are there,
// because mid() clamps.
std::vector<Record> records(const QByteArray &stream)
{
    std::vector<Record> out;
    for (qsizetype p = 0; p + 4 <= stream.size();) {
        const int id = qFromLittleEndian<uint16_t>(stream.constData() + p);
        const int len = qFromLittleEndian<uint16_t>(stream.constData() + p + 2);
        out.push_back({id, stream.mid(p + 4, len)});
        p += 4 + len;
    }
    return out;
}

// Each length is written anew from the data, so a record that was cut short still leads to the
// next header at the right place. The damage stays inside the one record.
QByteArray join(const std::vector<Record> &rs)
{
    QByteArray o;
    for (const Record &r : rs)
        o += rec(r.id, r.data);
    return o;
}

// The 8 result bytes of a formula whose result is not a number.
QByteArray special(int type, int value = 0)
{
    // The two FF bytes at the end tell this from a stored number. special(1, 1), a TRUE, is 01 00
    // 01 00 00 00 FF FF.
    QByteArray b(8, '\0');
    b[0] = char(type);
    b[2] = char(value);
    b[6] = b[7] = char(0xFF);
    return b;
}

// A BIFF3 worksheet written by our own writer: "Code" / "Value" in row 0, a number at (3, 3) that sets the size,
// and the formula records given inserted before its window record.
QByteArray biff3With(const QByteArray &formulas)
{
    Workbook book;
    Sheet s;
    s.name = QStringLiteral("Sheet");
    s.set(0, 0, Variant("Code"));
    s.set(0, 1, Variant("Value"));
    // With this cell the sheet has rows 0 to 3 and columns 0 to 3, so formulas put in rows 1 to 3
    // lie within its size.
    s.set(3, 3, Variant(9.0));
    book.sheets.push_back(s);
    std::vector<Record> rs = records(writeBiff3(book));
    QByteArray out;
    for (const Record &r : rs) {
        if (r.id == 0x023E)
            out += formulas;
        out += rec(r.id, r.data);
    }
    return out;
}

// BIFF3/BIFF4 FORMULA: row, column, XF, result, flags, token length, tokens.
QByteArray formula34(int id, int row, int col, const QByteArray &result)
{
    return rec(id, le16(row) + le16(col) + le16(15) + result + le16(0) + le16(1) + QByteArray(1, char(0x1D)));
}

// The table goes by the file's base name here, so path has to end in Sheet.xls. Errors from
// opening and from reading both reach the caller.
VArray readSheet(const QString &path)
{
    return makeDriver(Kind::Xls)->open(path)->readTable(QStringLiteral("Sheet"));
}

} // namespace

TEST(XlsFormulas, StoredResultsAreReadForNumbersTextsAndBooleans)
{
    auto dir = vorntest::makeTempDir();
    for (const int id : {0x0206, 0x0406}) { // BIFF3 and BIFF4 formula records in a BIFF3 sheet's stream
        SCOPED_TRACE(id);
        const QString path = QDir(dir->path()).filePath(QStringLiteral("Sheet%1.xls").arg(id));
        // A text result is not in the formula record itself: type 0 announces it and the 0x0207
        // record straight after carries it, so the two must stay together. The literal is split
        // because \xEB would otherwise take the "a" as another hex digit.
        QByteArray f = formula34(id, 1, 0, special(0))
                       + rec(0x0207, le16(4)
                                         + "Zo\xEB"
                                           "a"); // text (CP1252)
        f += formula34(id, 1, 1, leDouble(2.75));
        f += formula34(id, 2, 0, special(1, 1)); // TRUE
        f += formula34(id, 2, 1, special(1, 0)); // FALSE
        f += formula34(id, 3, 0, special(2, 7)); // #DIV/0!: no value
        const QByteArray bytes = biff3With(f);
        // BIFF4 files begin with their own BOF.
        QByteArray file = bytes;
        // Overwrites the id in the first two bytes only; the length and contents of the opening
        // record stay as they were.
        if (id == 0x0406)
            qToLittleEndian<uint16_t>(0x0409, file.data());
        vorntest::writeTextFile(path, file);
        const VArray got = makeDriver(Kind::Xls)->open(path)->readTable(QFileInfo(path).completeBaseName());
        ASSERT_EQ(got.ubound(1), 3);
        EXPECT_EQ(got(1, 0).toString(), QStringLiteral("Zoëa"));
        EXPECT_EQ(got(1, 1).toDouble(), 2.75);
        EXPECT_EQ(got(2, 0).type(), vb::VarType::Boolean);
        EXPECT_TRUE(got(2, 0).toBool());
        EXPECT_EQ(got(2, 1).type(), vb::VarType::Boolean);
        EXPECT_FALSE(got(2, 1).toBool());
        EXPECT_TRUE(got(3, 0).isEmpty() || got(3, 0).isNull());
        // The plain number after the formulas must still come through unchanged.
        EXPECT_EQ(got(3, 3).toDouble(), 9.0);
    }
}

TEST(XlsFormulas, Biff8ResultsIncludingWideTextsAreFoundPerSheet)
{
    // Globals with two sheets, the second one holding the formulas.
    auto bof = [](int type) { return rec(0x0809, le16(0x0600) + le16(type) + QByteArray(12, '\0')); };
    // With a one-letter name the record takes 13 bytes: 4 of header, 4 of offset, 2 of flags, the
    // name's length, one more byte and the letter.
    auto boundsheet = [](uint32_t at, const QByteArray &name) {
        return rec(0x0085, le32(at) + le16(0) + QByteArray(1, char(name.size())) + QByteArray(1, '\0') + name);
    };
    auto dims = [] { return rec(0x0200, le32(0) + le32(2) + le16(0) + le16(2) + le16(0)); };
    // Unlike formula34, this layout has four more bytes between the flags and the token length.
    auto formula8 = [](int row, int col, const QByteArray &result) {
        return rec(0x0006,
                   le16(row) + le16(col) + le16(15) + result + le16(0) + le32(0) + le16(1) + QByteArray(1, char(0x1D)));
    };
    // This sheet has a plain number and no formula, so its map of results must come out empty.
    const QByteArray first = bof(0x0010) + dims() + rec(0x0203, le16(0) + le16(0) + le16(15) + leDouble(1))
                             + rec(0x000A, {});
    QByteArray wide;
    // The loop over the literal also meets its closing zero, which must be left out: the text
    // record below states 4 characters.
    for (const char16_t ch : u"Łódź")
        if (ch)
            wide += le16(ch);
    // The byte 1 after the character count says that the characters take two bytes each.
    const QByteArray second = bof(0x0010) + dims() + formula8(0, 0, special(0))
                              + rec(0x0207, le16(4) + QByteArray(1, '\1') + wide) + formula8(0, 1, leDouble(-0.5))
                              + formula8(1, 0, special(1, 1)) + formula8(1, 1, special(3)) + rec(0x000A, {});
    QByteArray globals = bof(0x0005);
    // The sheets' offsets count from the start of the stream, so the size of the globals is needed
    // before they are complete: 20 for the BOF, 2 * 13 for the sheet records and 4 for the end
    // record put the first sheet at 50. It is 60 bytes long, so the second starts at 110.
    const int sheetsAt = int(globals.size()) + 2 * int(boundsheet(0, "A").size()) + 4;
    globals += boundsheet(uint32_t(sheetsAt), "A") + boundsheet(uint32_t(sheetsAt + first.size()), "B")
               + rec(0x000A, {});
    const BiffScan scan = scanBiff(globals + first + second, QStringLiteral("b.xls"));
    ASSERT_EQ(scan.formulaResults.size(), 2u);
    EXPECT_TRUE(scan.formulaResults[0].empty());
    const auto &b = scan.formulaResults[1];
    // Every formula has an entry, the one with a type 3 result too, which reads as an empty
    // string.
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b.at(Sheet::key(0, 0)).toString(), QStringLiteral("Łódź"));
    EXPECT_EQ(b.at(Sheet::key(0, 1)).toDouble(), -0.5);
    EXPECT_TRUE(b.at(Sheet::key(1, 0)).toBool());
    EXPECT_EQ(b.at(Sheet::key(1, 1)).toString(), QString());
}

// Small damaged BIFF3 sheets that FreeXL reads past its buffers on: each is refused with 3274 first.
TEST(XlsDamage, SizeRecordsColumnsAndCutCellsAreRefusedBeforeFreeXl)
{
    auto dir = vorntest::makeTempDir();
    const std::vector<Record> good = records(biff3With({}));
    struct Case {
        const char *name;
        std::function<void(std::vector<Record> &)> damage;
    };
    // Finds the first record with this id. It throws when there is none, so a case cannot pass for
    // lack of anything to damage. The reference holds only until records are inserted or erased.
    auto cellAt = [](std::vector<Record> &rs, int id) -> Record & {
        for (Record &r : rs)
            if (r.id == id)
                return r;
        throw std::logic_error("no such record");
    };
    const Case cases[] = {
        {"no size record",
         [](std::vector<Record> &rs) { std::erase_if(rs, [](const Record &r) { return r.id == 0x0200; }); }},
        {"size record cut short", [&](std::vector<Record> &rs) { cellAt(rs, 0x0200).data.truncate(4); }},
        {"size after the cells",
         [](std::vector<Record> &rs) {
             auto it = std::find_if(rs.begin(), rs.end(), [](const Record &r) { return r.id == 0x0200; });
             // Copied first, since erasing the record ends the iterator's use.
             const Record d = *it;
             rs.erase(it);
             rs.insert(rs.end() - 2, d);
         }},
        {"cell in column 256",
         [&](std::vector<Record> &rs) {
             // The size is made to agree with the moved cells, columns 250 up to but not including
             // 257, so the column number alone is at fault.
             cellAt(rs, 0x0200).data = le16(0) + le16(4) + le16(250) + le16(257) + le16(0);
             for (Record &r : rs)
                 if (r.id == 0x0203 || r.id == 0x0204)
                     qToLittleEndian<uint16_t>(uint16_t(qFromLittleEndian<uint16_t>(r.data.constData() + 2) + 250),
                                               r.data.data() + 2);
             // The shift took the number from column 3 to 253; it is now set to 256, one past the
             // last column, 255.
             qToLittleEndian<uint16_t>(256, cellAt(rs, 0x0203).data.data() + 2);
         }},
        {"size beyond column 256",
         [&](std::vector<Record> &rs) {
             // The reverse case: the cells stay where they were and just the size record reaches
             // too far.
             cellAt(rs, 0x0200).data = le16(0) + le16(4) + le16(100) + le16(300) + le16(0);
         }},
        {"number cut to nothing", [&](std::vector<Record> &rs) { cellAt(rs, 0x0203).data.clear(); }},
        {"text cell cut to its position", [&](std::vector<Record> &rs) { cellAt(rs, 0x0204).data.truncate(2); }},
        {"formula without its result",
         [](std::vector<Record> &rs) {
             // Row, column and XF are there, but the record ends before the 8 result bytes.
             rs.insert(rs.end() - 2, Record{0x0206, le16(1) + le16(1) + le16(15)});
         }},
    };
    const QString path = QDir(dir->path()).filePath(QStringLiteral("Sheet.xls"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so no damage carries over to the next.
        std::vector<Record> rs = good;
        c.damage(rs);
        vorntest::writeTextFile(path, join(rs));
        EXPECT_EQ(errorNumber([&] { readSheet(path); }), err::ExternalFormat);
    }
    // The undamaged sheet reads.
    vorntest::writeTextFile(path, join(good));
    // Shows that the refusals above come from the damage and not from the sheet they started from.
    EXPECT_EQ(readSheet(path)(3, 3).toDouble(), 9.0);
}
