// Writing .xls files: "Excel 3.0" (BIFF3) worksheets, and Excel 97 (BIFF8) ones inside their compound document,
// the kind a text in any script is written in: its texts are UTF-16, and both spreadsheets we measured
// (LibreOffice, Gnumeric) read an Excel 3.0 file's texts in Windows-1252 whatever code page it names.
#include "platform/formats/BiffFormat.h"
#include "platform/formats/TextCodec.h"
#include "platform/value/VbError.h"
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace vorn::formats {

namespace {

// Record numbers for both writers. Those ending in 3 go only into the BIFF3 sheet of writeBiff3,
// while kCodePage, kEof, kDimensions, kLabel, kNumber, kBoolErr and kWindow2 are shared by both
// formats, although the bodies of some of them differ. The rest belong to the BIFF8 stream that
// globals and sheetStream build and compoundDocument wraps.
enum : uint16_t {
    kBof3 = 0x0209,
    kFont3 = 0x0231,
    kFormat3 = 0x001E,
    kXf3 = 0x0243,
    kName3 = 0x0218,
    kBof = 0x0809,
    kEof = 0x000A,
    kCodePage = 0x0042,
    kWindow1 = 0x003D,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSupBook = 0x01AE,
    kExternSheet = 0x0017,
    kName = 0x0018,
    kDimensions = 0x0200,
    kLabel = 0x0204,
    kNumber = 0x0203,
    kBoolErr = 0x0205,
    kWindow2 = 0x023E
};

// Keeps the low 16 bits of v, so unsigned patterns such as 0xFFF5 can be passed as int, but 65536
// would come out as 0.
void put16(QByteArray &o, int v)
{
    const uint16_t x = qToLittleEndian(uint16_t(v));
    o.append(reinterpret_cast<const char *>(&x), 2);
}
void put32(QByteArray &o, uint32_t v)
{
    const uint32_t x = qToLittleEndian(v);
    o.append(reinterpret_cast<const char *>(&x), 4);
}
void putDouble(QByteArray &o, double v)
{
    const double x = qToLittleEndian(v);
    o.append(reinterpret_cast<const char *>(&x), 8);
}
// Each record is its number, the body's length and the body, so d must be complete before the
// call. The length has 16 bits; the 255-character cap on texts keeps bodies small, the largest
// BIFF8 label being 6 + 2 + 1 + 510 = 519 bytes.
void record(QByteArray &o, uint16_t id, const QByteArray &d)
{
    put16(o, id);
    put16(o, int(d.size()));
    o.append(d);
}

// The characters of a text as UTF-16, after its option byte (1: two bytes a character).
void putChars(QByteArray &o, QStringView t)
{
    o.append(char(1));
    for (QChar c : t)
        put16(o, c.unicode());
}
// A text with a 16-bit (cell, format) or 8-bit (sheet name) character count.
void putText16(QByteArray &o, QStringView t)
{
    put16(o, int(t.size()));
    putChars(o, t);
}

// type tells what the substream holds: 0x0005 for the workbook globals, 0x0010 for a worksheet.
// Each substream opens with this record and closes with its own EOF.
QByteArray bof(int type)
{
    QByteArray d;
    put16(d, 0x0600);
    put16(d, type);
    put16(d, 0x0DBB); // build and year of the version that first wrote BIFF8, as other writers give them
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 0x0006);
    return d;
}

// An Excel sheet name: at most 31 characters, none of : \ / ? * [ ].
QString sheetName(const QString &name)
{
    QString out = name.left(31);
    for (QChar &c : out)
        if (QStringLiteral(":\\/?*[]").contains(c))
            c = QLatin1Char('_');
    return out.isEmpty() ? QStringLiteral("Sheet1") : out;
}

// The worksheet substream: BOF, the used area, one record per cell that has a writable value, the
// window settings, EOF. The XF numbers 15 to 17 used here are positions in the XF list that
// globals writes, so the two must change together.
QByteArray sheetStream(const Sheet &sheet)
{
    QByteArray out, d;
    record(out, kBof, bof(0x0010));
    const CellRect used = sheet.usedArea();
    put32(d, used.isEmpty() ? 0 : uint32_t(used.row1));
    // The end bounds are one past the last row and column. Rows take 32 bits here because a sheet
    // used down to row index 65535 gives 65536, which put16 would turn into 0.
    put32(d, used.isEmpty() ? 0 : uint32_t(used.row2 + 1));
    put16(d, used.isEmpty() ? 0 : used.col1);
    put16(d, used.isEmpty() ? 0 : used.col2 + 1);
    put16(d, 0);
    record(out, kDimensions, d);
    for (const auto &[k, v] : sheet.cells) {
        d.clear();
        // A cell key is row * 65536 + column: 196610 is row 3, column 2, both counted from 0.
        put16(d, int(k / 65536u));
        put16(d, int(k % 65536u));
        switch (v.type()) {
        case vb::VarType::String:
            put16(d, 15);
            putText16(d, QStringView(v.toString()).left(BiffLimits::maxLabel));
            record(out, kLabel, d);
            break;
        case vb::VarType::Boolean:
            put16(d, 15);
            d.append(char(v.toBool() ? 1 : 0));
            // This second byte says whether the first is a Boolean (0) or an error code (1).
            d.append(char(0));
            record(out, kBoolErr, d);
            break;
        default: {
            // Values that are neither numbers nor dates, such as empty cells, get no record; the
            // continue moves on to the next cell, where the half-filled d is cleared.
            if (!v.isNumberType() && v.type() != vb::VarType::Date)
                continue;
            const bool date = v.type() == vb::VarType::Date;
            const double x = date ? v.toDateSerial() : v.toDouble();
            // Dates are stored as plain numbers, and only the XF makes them show as dates: serial
            // 45000 gets XF 16, 45000.5 gets XF 17 so that its time is shown.
            put16(d, !date ? 15 : x == std::floor(x) ? 16 : 17);
            const double le = qToLittleEndian(x);
            d.append(reinterpret_cast<const char *>(&le), 8);
            record(out, kNumber, d);
        }
        }
    }
    d.clear();
    put16(d, 0x06B6); // grid lines, headers and zeros shown; the sheet selected and shown
    put16(d, 0);
    put16(d, 0);
    put16(d, 64);
    put16(d, 0);
    put16(d, 0);
    put16(d, 0);
    put32(d, 0);
    record(out, kWindow2, d);
    record(out, kEof, {});
    return out;
}

// The workbook's records before its sheet; boundSheetAt receives where BOUNDSHEET's offset field lies.
QByteArray globals(const Workbook &book, const QString &name, int &boundSheetAt)
{
    QByteArray out, d;
    record(out, kBof, bof(0x0005));
    put16(d, 1200); // texts are UTF-16
    record(out, kCodePage, d);
    d.clear();
    for (int v : {0, 0, 0x3000, 0x2000, 0x0038, 0, 0, 1, 600})
        put16(d, v);
    record(out, kWindow1, d);
    // Font 4 does not exist in this version's numbering: five fonts make index 0 the one every XF names.
    for (int i = 0; i < 5; ++i) {
        d.clear();
        for (int v : {200, 0, 0x7FFF, 400, 0})
            put16(d, v);
        d.append(char(0));
        d.append(char(0));
        d.append(char(0));
        d.append(char(0));
        d.append(char(5));
        putChars(d, u"Arial");
        record(out, kFont, d);
    }
    // Readers find a format by this index, so 164 and 165 must match the numbers passed to xf
    // below.
    const std::pair<int, const char16_t *> formats[] = {{164, u"dd/mm/yyyy"}, {165, u"dd/mm/yyyy hh:mm:ss"}};
    for (const auto &[index, text] : formats) {
        d.clear();
        put16(d, index);
        putText16(d, QStringView(text));
        record(out, kFormat, d);
    }
    // Fifteen style XFs, then the cell XFs 15 (general), 16 (date) and 17 (date and time).
    auto xf = [&](int format, bool style) {
        d.clear();
        put16(d, 0);
        put16(d, format);
        // The low bits hold the flags and the upper 12 bits the parent: 0xFFF5 is a style XF with
        // no parent, 0x0001 a locked cell XF whose parent is style XF 0.
        put16(d, style ? 0xFFF5 : 0x0001);
        d.append(char(0x20));
        d.append(char(0));
        d.append(char(0));
        d.append(char(style ? 0 : 0xF8));
        put32(d, 0);
        put32(d, 0);
        put16(d, 0x20C0);
        record(out, kXf, d);
    };
    for (int i = 0; i < 15; ++i)
        xf(0, true);
    xf(0, false);
    xf(164, false);
    xf(165, false);
    d.clear();
    put16(d, 0x8000); // the built-in Normal style on XF 0
    d.append(char(0));
    d.append(char(char(0xFF)));
    record(out, kStyle, d);
    d.clear();
    // The sheet's offset comes first in the BOUNDSHEET body, after the 4 bytes of record number
    // and length, so the position has to be taken before the record is appended. The zero written
    // there is a placeholder that writeBiff8 fills in once the length of the globals is known.
    boundSheetAt = int(out.size()) + 4;
    put32(d, 0);
    d.append(char(0));
    d.append(char(0));
    d.append(char(name.size()));
    putChars(d, name);
    record(out, kBoundSheet, d);
    std::vector<const NamedRange *> names;
    for (const NamedRange &r : book.names)
        if (r.sheet == 0)
            names.push_back(&r);
    if (!names.empty()) {
        d.clear();
        put16(d, 1);
        put16(d, 0x0401); // this workbook
        record(out, kSupBook, d);
        d.clear();
        // One reference entry: workbook entry 0, from sheet 0 to sheet 0. The area of every name
        // below points to it by index 0, so these two records must come before the names.
        put16(d, 1);
        put16(d, 0);
        put16(d, 0);
        put16(d, 0);
        record(out, kExternSheet, d);
    }
    for (const NamedRange *r : names) {
        const QString nm = r->name.left(255);
        d.clear();
        put16(d, 0);
        d.append(char(0));
        d.append(char(nm.size()));
        // Size of the formula that follows the name: 1 byte of token, 2 of EXTERNSHEET index and 4
        // times 2 of rows and columns make 11. It must change with the bytes appended below.
        put16(d, 11);
        put16(d, 0);
        put16(d, 0);
        put32(d, 0);
        putChars(d, nm);
        d.append(char(0x3B)); // tArea3d, a reference
        put16(d, 0);
        put16(d, r->rect.row1);
        put16(d, r->rect.row2);
        put16(d, r->rect.col1);
        put16(d, r->rect.col2);
        record(out, kName, d);
    }
    record(out, kEof, {});
    return out;
}

// Special values in the allocation table, where an ordinary entry is the number of the next sector
// in the chain. kFree also stands for "no entry" in the sibling and child fields of the directory.
constexpr uint32_t kFree = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD, kDifatSector = 0xFFFFFFFC;

// Fills the fixed 64-byte name field and then its used length in bytes, ending zero included:
// "Workbook" takes 16 bytes, 48 of padding, and a length of 18. entry must be empty on entry, and
// the name at most 31 characters so that the zero still fits.
void putName(QByteArray &entry, QStringView name)
{
    for (QChar c : name)
        put16(entry, c.unicode());
    entry.append(QByteArray(64 - entry.size(), '\0'));
    put16(entry, int(2 * (name.size() + 1)));
}

// Builds one entry of exactly 128 bytes, so four fill a 512-byte sector. Type 5 is the root, 2 a
// stream and 0 an unused slot, whose name field stays zero. child is an index into the directory,
// not a sector number.
QByteArray directoryEntry(QStringView name, int type, uint32_t child, uint32_t start, uint32_t size)
{
    QByteArray e;
    if (type != 0)
        putName(e, name);
    else
        e.append(QByteArray(66, '\0'));
    e.append(char(type));
    e.append(char(1)); // black
    put32(e, kFree);
    put32(e, kFree);
    put32(e, child);
    e.append(QByteArray(16 + 4 + 16, '\0'));
    put32(e, start);
    put32(e, size);
    put32(e, 0);
    return e;
}

} // namespace

// Lays the file out as a 512-byte header, the stream, one directory sector, the allocation table
// and then any DIFAT sectors. Sector numbers start after the header, so sector n lies at byte (n +
// 1) * 512.
QByteArray compoundDocument(const QString &streamName, QByteArray stream)
{
    constexpr int kSector = 512;
    // A stream under 4096 bytes would belong in the mini stream; zeros after the last EOF are read by no one.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    // Taken before the padding to whole sectors, because the directory records the stream's
    // length: 5000 bytes are recorded as 5000 but occupy 5120, or 10 sectors.
    const uint32_t streamSize = uint32_t(stream.size());
    stream.append(QByteArray((kSector - stream.size() % kSector) % kSector, '\0'));
    const uint32_t dataSectors = uint32_t(stream.size() / kSector);
    // The allocation table covers every sector, its own and the DIFAT's; the header lists its first 109 sectors,
    // DIFAT sectors the rest (127 each, then the next DIFAT sector), so a workbook of the whole BIFF8 range fits.
    constexpr uint32_t kPerSector = kSector / 4, kInHeader = 109, kPerDifat = kPerSector - 1;
    // The table must also cover its own sectors, so its size is found by trying upwards. With 127
    // data sectors, one table sector falls short (127 + 1 + 1 = 129 entries for 128 places) and
    // two are enough.
    uint32_t fatSectors = 1, difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > kInHeader ? (fatSectors - kInHeader + kPerDifat - 1) / kPerDifat : 0;
        if (dataSectors + 1 + fatSectors + difatSectors <= fatSectors * kPerSector)
            break;
        ++fatSectors;
    }
    const uint32_t dirSector = dataSectors, firstFat = dataSectors + 1, firstDifat = firstFat + fatSectors;
    QByteArray out;
    out.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(QByteArray(16, '\0'));
    // The last two values are powers of two: sectors of 2^9 = 512 bytes and mini sectors of 2^6 =
    // 64.
    for (int v : {0x003E, 0x0003, 0xFFFE, 9, 6})
        put16(out, v);
    out.append(QByteArray(6, '\0'));
    put32(out, 0);
    put32(out, fatSectors);
    put32(out, dirSector);
    put32(out, 0);
    put32(out, 4096);
    put32(out, kEndOfChain); // no mini allocation table
    put32(out, 0);
    put32(out, difatSectors > 0 ? firstDifat : kEndOfChain);
    put32(out, difatSectors);
    // These 109 entries bring the header to exactly 512 bytes, so unused ones must still be
    // written.
    for (uint32_t i = 0; i < kInHeader; ++i)
        put32(out, i < fatSectors ? firstFat + i : kFree);
    out.append(stream);
    // The root's child is entry 1, the stream, which starts at sector 0; two unused entries
    // complete the sector.
    out.append(directoryEntry(u"Root Entry", 5, 1, kEndOfChain, 0));
    out.append(directoryEntry(streamName, 2, kFree, 0, streamSize));
    out.append(directoryEntry(u"", 0, kFree, 0, 0));
    out.append(directoryEntry(u"", 0, kFree, 0, 0));
    // Entries follow the order of the sectors in the file. With 10 data sectors, 0 to 8 each point
    // to the next, 9 ends the chain, 10 is the directory and 11 the table itself.
    QByteArray fat;
    for (uint32_t i = 0; i < dataSectors; ++i)
        put32(fat, i + 1 < dataSectors ? i + 1 : kEndOfChain);
    put32(fat, kEndOfChain); // the directory
    for (uint32_t i = 0; i < fatSectors; ++i)
        put32(fat, kFatSector);
    for (uint32_t i = 0; i < difatSectors; ++i)
        put32(fat, kDifatSector);
    while (fat.size() < qsizetype(fatSectors) * kSector)
        put32(fat, kFree);
    out.append(fat);
    for (uint32_t d = 0; d < difatSectors; ++d) {
        for (uint32_t k = 0; k < kPerDifat; ++k) {
            // Continues where the header's list stopped: the first entry of the first DIFAT sector
            // is table sector 109.
            const uint32_t f = kInHeader + d * kPerDifat + k;
            put32(out, f < fatSectors ? firstFat + f : kFree);
        }
        put32(out, d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
    }
    return out;
}

// A BIFF3 file is a bare record stream with no globals, compound document or sheet name. A book
// without sheets gives an empty worksheet. Texts are cut at 255 bytes after encoding; writeXls
// picks this format only when names, texts and rows fit it.
QByteArray writeBiff3(const Workbook &book)
{
    static const Sheet empty;
    const Sheet &sheet = book.sheets.empty() ? empty : book.sheets[0];
    QByteArray out, d;
    put16(d, 0);
    put16(d, 0x0010);
    put16(d, 0);
    record(out, kBof3, d);
    d.clear();
    put16(d, 1252);
    record(out, kCodePage, d);
    for (const NamedRange &r : book.names) {
        if (r.sheet != 0)
            continue;
        const QByteArray nm = encodeCp1252(r.name).left(255);
        d.clear();
        put16(d, 0);
        d.append(char(0));
        d.append(char(nm.size()));
        // 1 byte of token, two 2-byte rows and two 1-byte columns make 7. The top two bits of a
        // row field are flags for relative references, so rows must stay below 16384 for the area
        // to remain absolute.
        put16(d, 7);
        d.append(nm);
        d.append(char(0x25)); // tArea, absolute
        put16(d, r.rect.row1);
        put16(d, r.rect.row2);
        d.append(char(r.rect.col1));
        d.append(char(r.rect.col2));
        record(out, kName3, d);
    }
    d.clear();
    put16(d, 200);
    put16(d, 0);
    put16(d, 0x7FFF);
    d.append(char(5));
    d.append("Arial");
    record(out, kFont3, d);
    // BIFF3 formats carry no index: an XF names them by position, so this order gives the 0, 1 and
    // 2 passed to xf below.
    for (const char *f : {"General", "dd/mm/yyyy", "dd/mm/yyyy hh:mm:ss"}) {
        d.clear();
        d.append(char(std::strlen(f)));
        d.append(f);
        record(out, kFormat3, d);
    }
    // Fifteen style XFs, then the cell XFs 15 (general), 16 (date) and 17 (date and time).
    auto xf = [&](int format, bool style) {
        d.clear();
        d.append(char(0));
        d.append(char(format));
        d.append(char(style ? 0x05 : 0x01));
        d.append(char(style ? 0x00 : 0xFC));
        put16(d, style ? 0xFFF0 : 0x0000);
        put16(d, 0x0000);
        put32(d, 0);
        record(out, kXf3, d);
    };
    for (int i = 0; i < 15; ++i)
        xf(0, true);
    xf(0, false);
    xf(1, false);
    xf(2, false);
    const CellRect used = sheet.usedArea();
    d.clear();
    put16(d, used.isEmpty() ? 0 : used.row1);
    put16(d, used.isEmpty() ? 0 : used.row2 + 1);
    put16(d, used.isEmpty() ? 0 : used.col1);
    put16(d, used.isEmpty() ? 0 : used.col2 + 1);
    put16(d, 0);
    record(out, kDimensions, d);
    for (const auto &[k, v] : sheet.cells) {
        const int row = int(k / 65536u), col = int(k % 65536u);
        d.clear();
        put16(d, row);
        put16(d, col);
        switch (v.type()) {
        case vb::VarType::String: {
            const QByteArray t = encodeCp1252(v.toString()).left(255);
            put16(d, 15);
            put16(d, int(t.size()));
            d.append(t);
            record(out, kLabel, d);
            break;
        }
        case vb::VarType::Boolean:
            put16(d, 15);
            d.append(char(v.toBool() ? 1 : 0));
            d.append(char(0));
            record(out, kBoolErr, d);
            break;
        case vb::VarType::Date: {
            const double s = v.toDateSerial();
            put16(d, s == std::floor(s) ? 16 : 17);
            putDouble(d, s);
            record(out, kNumber, d);
            break;
        }
        default:
            if (!v.isNumberType())
                continue;
            put16(d, 15);
            putDouble(d, v.toDouble());
            record(out, kNumber, d);
            break;
        }
    }
    d.clear();
    put16(d, 0x00B6); // grid lines, headers and zeros shown
    put16(d, 0);
    put16(d, 0);
    put32(d, 0);
    record(out, kWindow2, d);
    record(out, kEof, {});
    return out;
}

QByteArray writeBiff8(const Workbook &book)
{
    static const Sheet empty;
    const Sheet &sheet = book.sheets.empty() ? empty : book.sheets[0];
    int offsetAt = 0;
    QByteArray stream = globals(book, sheetName(sheet.name), offsetAt);
    // Offsets count from the start of the workbook stream, not of the file, so the length of the
    // globals is where the sheet's BOF will lie. It must be read before the sheet is appended.
    const uint32_t at = qToLittleEndian(uint32_t(stream.size()));
    std::memcpy(stream.data() + offsetAt, &at, 4);
    stream.append(sheetStream(sheet));
    return compoundDocument(QStringLiteral("Workbook"), stream);
}

QByteArray writeXls(const Workbook &book)
{
    bool fits = true;
    // Tests every name, including those of other sheets that neither writer keeps. Rows count from
    // 0, so 16383 is the last that fits.
    for (const NamedRange &r : book.names)
        fits = fits && fitsCp1252(r.name) && r.rect.row2 < BiffLimits::maxRows;
    if (!book.sheets.empty() && book.sheets[0].usedArea().row2 >= BiffLimits::maxRows)
        fits = false;
    if (!book.sheets.empty())
        for (const auto &[k, v] : book.sheets[0].cells)
            if (v.type() == vb::VarType::String && !fitsCp1252(v.toString())) {
                fits = false;
                break;
            }
    return fits ? writeBiff3(book) : writeBiff8(book);
}

} // namespace vorn::formats
