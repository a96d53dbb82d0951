// WK1 records: BOF, EOF, RANGE (dimensions), NAME, BLANK, INTEGER, NUMBER, LABEL, FORMULA and its STRING result.
#include "platform/formats/Wk1Format.h"
#include "platform/formats/CodePageAsk.h"
#include "platform/formats/DriverSupport.h"
#include "platform/formats/TextCodec.h"
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace vorn::formats {

namespace {

// Turns the bytes of a WK1 file into a Workbook and a Workbook into such bytes, both as a run of
// records: opcode word, length word, body. Reading takes numbers into the sheet at once but holds
// labels and range names back as raw bytes, because one encoding is chosen for the whole file
// after the last record. Writing takes the first sheet only and always encodes in IBM 437, so
// texts have to pass wk1TextFits beforehand. The two date conversions are applied as a pair, one
// on each way.
enum : uint16_t {
    kBof = 0x0000,
    kEof = 0x0001,
    kCalcMode = 0x0002,
    kCalcOrder = 0x0003,
    kRange = 0x0006,
    kName = 0x000B,
    kBlank = 0x000C,
    kInteger = 0x000D,
    kNumber = 0x000E,
    kLabel = 0x000F,
    kFormula = 0x0010,
    kString = 0x0033
};

// Cell format byte: bits 4-6 the format class, 7 = "special"; its subtypes 2-4, 9, 10 are dates, 7, 8, 11, 12 times.
constexpr uint8_t kFmtDefault = 0xFF;
constexpr uint8_t kFmtDate = 0xF9; // special D4, MM/DD/YY

// Times count as dates too, since both become a Date variant. 0xF9 has bits 4-6 set and subtype 9,
// so it is a date; 0xFF has subtype 15 and is not.
bool isDateFormat(uint8_t f)
{
    if ((f & 0x70) != 0x70)
        return false;
    const int sub = f & 0x0F;
    return sub == 2 || sub == 3 || sub == 4 || sub == 9 || sub == 10 || sub == 7 || sub == 8 || sub == 11 || sub == 12;
}

// Lotus counts 1900-02-29 as a day; the runtime's serials do not. They agree from 1900-03-01 (serial 61).
double lotusToSerial(double d)
{
    // Lotus day 1 is 1900-01-01, which is serial 2 here, so early days move up by one: 59
    // (February 28) gives 60. Day 60, the day that never was, stays 60 and so also reads as
    // February 28.
    return d < 60 ? d + 1 : d;
}
double serialToLotus(double d)
{
    // Serial 60 goes back to 59 and 61 stays 61, so Lotus day 60 is not produced from a whole
    // serial.
    return d < 61 ? d - 1 : d;
}

// A text cell waiting for the file's encoding; bytes is a copy with its alignment prefix already
// gone.
struct RawLabel {
    int row, col;
    QByteArray bytes;
};

QByteArray stripPrefix(QByteArrayView b)
{
    // Takes off one alignment character at most, so a label stored as ''90 keeps its own
    // apostrophe.
    if (!b.isEmpty() && (b[0] == '\'' || b[0] == '"' || b[0] == '^' || b[0] == '\\' || b[0] == '|'))
        b = b.sliced(1);
    return b.toByteArray();
}

// Keeps the low 16 bits, so a negative value goes out in two's complement: -5 becomes FB FF and
// reads back as -5 through int16_t.
void put16(QByteArray &out, int v)
{
    const uint16_t x = qToLittleEndian(uint16_t(v));
    out.append(reinterpret_cast<const char *>(&x), 2);
}

void putRecord(QByteArray &out, uint16_t op, const QByteArray &data)
{
    put16(out, op);
    // The length field has 16 bits, so the body must stay under 65536 bytes.
    put16(out, int(data.size()));
    out.append(data);
}

} // namespace

Workbook readWk1(QByteArrayView b, const QString &path, const QString &sheetName)
{
    const QString kind = QStringLiteral("Lotus 1-2-3 worksheet");
    const auto *p = reinterpret_cast<const uchar *>(b.data());
    const qsizetype n = b.size();
    // The length test comes first, so the three words read from the header lie inside the data.
    if (n < 6 || qFromLittleEndian<uint16_t>(p) != kBof || qFromLittleEndian<uint16_t>(p + 2) != 2)
        detail::raiseWrongKind(path, QStringLiteral("a Lotus 1-2-3 worksheet"), b);
    const uint16_t version = qFromLittleEndian<uint16_t>(p + 4);
    if (version < 0x0404 || version > 0x0406)
        detail::raiseDamaged(
            path, kind,
            QStringLiteral("it is a later 1-2-3 version (%1); save it as WK1").arg(version, 4, 16, QLatin1Char('0')));

    Workbook book;
    Sheet sheet;
    sheet.name = sheetName;
    std::vector<RawLabel> labels;
    std::vector<std::pair<QByteArray, CellRect>> rawNames;
    int pendingFormulaRow = -1, pendingFormulaCol = -1;
    bool sawEof = false;
    // Starts at the BOF record again, which the switch passes over like other records it does not
    // use.
    qsizetype pos = 0;
    while (pos < n) {
        if (n - pos < 4)
            detail::raiseDamaged(path, kind, QStringLiteral("it ends inside a record (truncated)"));
        const uint16_t op = qFromLittleEndian<uint16_t>(p + pos);
        const uint16_t len = qFromLittleEndian<uint16_t>(p + pos + 2);
        // After this test the body lies wholly in the data; each case then needs only its own
        // minimum for len before it reads from d.
        if (n - pos - 4 < len)
            detail::raiseDamaged(path, kind, QStringLiteral("a record runs past the end of the file (truncated)"));
        const uchar *d = p + pos + 4;
        pos += 4 + len;
        if (op == kEof) {
            sawEof = true;
            break;
        }
        // Reads up to d + 4, so the caller must have checked that len is at least 5.
        auto cellPos = [&](int &row, int &col) {
            col = qFromLittleEndian<uint16_t>(d + 1);
            row = qFromLittleEndian<uint16_t>(d + 3);
            if (col >= Wk1Limits::maxCols)
                detail::raiseDamaged(path, kind, QStringLiteral("a cell lies beyond column IV"));
        };
        int row = 0, col = 0;
        switch (op) {
        case kInteger:
            if (len < 7)
                detail::raiseDamaged(path, kind, QStringLiteral("an INTEGER record is too short"));
            cellPos(row, col);
            if (isDateFormat(d[0]))
                sheet.set(row, col, vb::Variant::date(lotusToSerial(qFromLittleEndian<int16_t>(d + 5))));
            else
                sheet.set(row, col, vb::Variant(int16_t(qFromLittleEndian<int16_t>(d + 5))));
            break;
        case kNumber:
        case kFormula: {
            if (len < (op == kNumber ? 13 : 15))
                detail::raiseDamaged(path, kind, QStringLiteral("a NUMBER or FORMULA record is too short"));
            cellPos(row, col);
            double v;
            // The value sits at an odd offset in the record, so it is copied out rather than read
            // through a double pointer.
            std::memcpy(&v, d + 5, 8);
            v = qFromLittleEndian(v);
            if (op == kFormula) {
                // Only the cached result is kept, and writing the book back would replace the
                // formula with it.
                book.notRewritable = QStringLiteral("it holds formulas");
                pendingFormulaRow = row;
                pendingFormulaCol = col;
            }
            if (!std::isfinite(v))
                sheet.set(row, col, vb::Variant()); // ERR and NA results
            else if (isDateFormat(d[0]))
                sheet.set(row, col, vb::Variant::date(lotusToSerial(v)));
            else
                sheet.set(row, col, vb::Variant(v));
            break;
        }
        case kLabel:
        case kString: {
            if (len < 5)
                detail::raiseDamaged(path, kind, QStringLiteral("a LABEL record is too short"));
            cellPos(row, col);
            // A STRING counts only as the text result of the formula just before it, at the same
            // cell; otherwise it is passed over.
            if (op == kString && (row != pendingFormulaRow || col != pendingFormulaCol))
                break;
            QByteArrayView text(reinterpret_cast<const char *>(d + 5), len - 5);
            const qsizetype nul = text.indexOf('\0');
            if (nul >= 0)
                text = text.first(nul);
            // These are set after the loop, so the text of a formula replaces the number its
            // FORMULA record gave.
            labels.push_back({row, col, op == kLabel ? stripPrefix(text) : text.toByteArray()});
            break;
        }
        case kName: {
            // 16 bytes of name and four words for the corners.
            if (len < 24)
                detail::raiseDamaged(path, kind, QStringLiteral("a NAME record is too short"));
            QByteArrayView nm(reinterpret_cast<const char *>(d), 16);
            const qsizetype nul = nm.indexOf('\0');
            if (nul >= 0)
                nm = nm.first(nul);
            CellRect r;
            r.col1 = qFromLittleEndian<uint16_t>(d + 16);
            r.row1 = qFromLittleEndian<uint16_t>(d + 18);
            r.col2 = qFromLittleEndian<uint16_t>(d + 20);
            r.row2 = qFromLittleEndian<uint16_t>(d + 22);
            if (r.col1 > r.col2)
                std::swap(r.col1, r.col2);
            if (r.row1 > r.row2)
                std::swap(r.row1, r.row2);
            // A blank name or one reaching past the last column is dropped without failing the
            // file, unlike a cell out there.
            if (!nm.trimmed().isEmpty() && r.col2 < Wk1Limits::maxCols)
                rawNames.emplace_back(nm.toByteArray(), r);
            break;
        }
        default: break;
        }
        // Another record in between ends the wait for a formula's text.
        if (op != kFormula && op != kString)
            pendingFormulaRow = pendingFormulaCol = -1;
    }
    if (!sawEof)
        detail::raiseDamaged(path, kind, QStringLiteral("it has no end record (truncated)"));

    // One encoding for the whole file, never label by label: UTF-8 where every label is (as an older build wrote
    // them); otherwise the file names no code page (IBM 437 from Lotus and VORN, Windows-1252 from older builds
    // and other programs), so the person says which.
    QByteArray all;
    // The first text that is not plain ASCII, shown to the person as the example to judge the code
    // page by.
    QByteArray sample;
    for (const RawLabel &l : labels) {
        all += l.bytes;
        if (sample.isEmpty() && !isAscii(l.bytes))
            sample = l.bytes;
    }
    for (const auto &[nm, r] : rawNames) {
        all += nm;
        if (sample.isEmpty() && !isAscii(nm))
            sample = nm;
    }
    const TextEncoding enc = detectEncoding(all) == TextEncoding::Utf8 ? TextEncoding::Utf8
                             : isAscii(all)                            ? TextEncoding::Cp437
                                                                       : askCodePage(sample, path);
    for (const RawLabel &l : labels)
        sheet.set(l.row, l.col, vb::Variant(decodeText(l.bytes, enc)));
    for (const auto &[nm, r] : rawNames)
        book.names.push_back({decodeText(nm, enc).trimmed(), 0, r});
    book.sheets.push_back(std::move(sheet));
    return book;
}

QByteArray writeWk1(const Workbook &book)
{
    // Static, so that the reference below stays valid for a book without sheets.
    static const Sheet empty;
    const Sheet &sheet = book.sheets.empty() ? empty : book.sheets[0];
    // The texts were checked to fit (wk1TextFits) before they reached the sheet.
    const TextEncoding enc = TextEncoding::Cp437;

    QByteArray out;
    QByteArray d;
    put16(d, 0x0406);
    putRecord(out, kBof, d);
    const CellRect used = sheet.usedArea();
    d.clear();
    // The dimensions start at A1 wherever the first cell lies; an empty sheet gives 0, 0, 0, 0.
    put16(d, 0);
    put16(d, 0);
    put16(d, used.isEmpty() ? 0 : used.col2);
    put16(d, used.isEmpty() ? 0 : used.row2);
    putRecord(out, kRange, d);
    putRecord(out, kCalcMode, QByteArray(1, char(0xFF)));
    putRecord(out, kCalcOrder, QByteArray(1, char(0x00)));
    for (const NamedRange &r : book.names) {
        if (r.sheet != 0)
            continue;
        // The field is 16 bytes and ends in at least one zero: a name of 5 bytes gets 11 zeros, a
        // longer one is cut to 15.
        d = encodeText(r.name, enc).left(15);
        d.append(QByteArray(16 - d.size(), '\0'));
        put16(d, r.rect.col1);
        put16(d, r.rect.row1);
        put16(d, r.rect.col2);
        put16(d, r.rect.row2);
        putRecord(out, kName, d);
    }
    for (const auto &[k, v] : sheet.cells) {
        // Undoes Sheet::key: 131075 is row 2, column 3.
        const int row = int(k / 65536u), col = int(k % 65536u);
        d.clear();
        auto head = [&](uint8_t fmt) {
            d.append(char(fmt));
            put16(d, col);
            put16(d, row);
        };
        auto number = [&](double x, uint8_t fmt) {
            head(fmt);
            const double le = qToLittleEndian(x);
            d.append(reinterpret_cast<const char *>(&le), 8);
            putRecord(out, kNumber, d);
        };
        switch (v.type()) {
        case vb::VarType::String:
            head(kFmtDefault);
            // The reader strips this one prefix, so a text that itself starts with a quote or ^
            // comes back whole.
            d.append('\'');
            d.append(encodeText(v.toString(), enc));
            d.append('\0');
            putRecord(out, kLabel, d);
            break;
        case vb::VarType::Boolean:
        case vb::VarType::Integer:
        case vb::VarType::Long: {
            const double x = v.toDouble();
            // 1200 fits an INTEGER record of 7 bytes; 40000 is beyond int16_t and takes a NUMBER
            // of 13.
            if (const std::optional<int16_t> i = detail::wholeNumber<int16_t>(x)) {
                head(kFmtDefault);
                put16(d, *i);
                putRecord(out, kInteger, d);
            } else {
                number(x, kFmtDefault);
            }
            break;
        }
        case vb::VarType::Date: {
            const double s = v.toDateSerial();
            // Lotus days begin at serial 2, 1900-01-01; an earlier date or a bare time goes out as
            // a plain number and reads back as one.
            if (s >= 2)
                number(serialToLotus(s), kFmtDate);
            else
                number(s, kFmtDefault);
            break;
        }
        default:
            if (v.isNumberType())
                number(v.toDouble(), kFmtDefault);
            break;
        }
    }
    putRecord(out, kEof, {});
    return out;
}

bool wk1TextFits(QStringView text)
{
    // é is 0x82 in both pages and passes; ¢ is 0x9B in one and 0xBD in the other and does not.
    return firstUnheld(text, TextEncoding::Cp437) < 0
           && encodeText(text, TextEncoding::Cp437) == encodeText(text, TextEncoding::Cp850);
}

} // namespace vorn::formats
