// BIFF2-BIFF8 record walking for names, Booleans and formula results.
#include "platform/formats/BiffFormat.h"
#include "platform/formats/DriverSupport.h"
#include "platform/formats/TextCodec.h"
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace vorn::formats {

namespace {

// Walks the records of an Excel stream once, raises an error on damage, and gathers sheet names,
// Boolean cells, formula results and named ranges into a BiffScan. scanBiff() takes the version
// from the first record, since ids and layouts depend on it, then handles one record after another
// while keeping track of the sheet it is in. Cell records are checked against that sheet's
// declared size before anything is taken from them. Names are only collected on the way and
// resolved after the walk, when the sheet list and the reference table are complete. Cursor does
// the reading where a record's fields vary in length.
enum : uint16_t {
    kBof2 = 0x0009,
    kBof3 = 0x0209,
    kBof4 = 0x0409,
    kBof58 = 0x0809,
    kEof = 0x000A,
    kDimensions2 = 0x0000,
    kDimensions = 0x0200,
    kBoolErr2 = 0x0005,
    kBoolErr = 0x0205,
    kFormula2 = 0x0006,
    kFormula3 = 0x0206,
    kFormula4 = 0x0406,
    kArray = 0x0221,
    kShrFmla = 0x04BC,
    kName2 = 0x0018,
    kName3 = 0x0218,
    kExternSheet = 0x0017,
    kSupBook = 0x01AE,
    kBoundSheet = 0x0085,
    kCodePage = 0x0042,
    kFont3 = 0x0231,
    kFormat = 0x001E,
    kXf3 = 0x0243,
    kNumber3 = 0x0203,
    kLabel3 = 0x0204,
    kWindow2 = 0x023E,
    kString2 = 0x0007,
    kString = 0x0207
};

// Reads little-endian fields from one record without leaving its n bytes. A failed read gives 0
// and clears ok, and from then on has() is false, so later reads fail too. Callers can therefore
// read several fields in a row and test ok once at the end.
struct Cursor {
    const uchar *p;
    int n;
    int at = 0;
    bool ok = true;
    bool has(int k) const { return ok && at + k <= n; }
    int u8()
    {
        if (!has(1)) {
            ok = false;
            return 0;
        }
        return p[at++];
    }
    int u16()
    {
        if (!has(2)) {
            ok = false;
            at = n;
            return 0;
        }
        const int v = qFromLittleEndian<uint16_t>(p + at);
        at += 2;
        return v;
    }
    void skip(int k)
    {
        if (!has(k)) {
            ok = false;
            at = n;
        } else
            at += k;
    }
};

// The smallest length of each cell record (BIFF3 and later): shorter ones are damage that FreeXL reads past.
int minCellLength(uint16_t id, int version)
{
    // Each length covers the fixed fields of the record: NUMBER has 2 bytes each for row, column
    // and format, then 8 for the value, 14 in all. The default of 4 is just the row and the
    // column, which the checks in scanBiff() read without a further test.
    switch (id) {
    case 0x0201: return 6;  // BLANK
    case 0x0203: return 14; // NUMBER
    case 0x0204:
    case 0x0205: return 8; // LABEL, BOOLERR
    case 0x027E:
    case 0x00FD: return 10; // RK, LABELSST
    case 0x00BD: return 12; // MULRK
    case 0x00BE:
    case 0x00D6: return 8; // MULBLANK, RSTRING
    case 0x0206:
    case 0x0406: return 18; // FORMULA (BIFF3, BIFF4)
    case 0x0006: return version >= 5 ? 22 : 4;
    default: return 4;
    }
}

// The text of a STRING record (a formula's text result).
bool stringRecordText(const uchar *d, int len, int version, QString &out)
{
    // The layout grows with the version: BIFF2 has a length of one byte, later versions one of two
    // bytes, and BIFF8 adds a flag byte that tells whether characters take one byte or two.
    Cursor c{d, len};
    if (version == 2) {
        // A failed read clears ok, so has() below is false even though the length came back as 0.
        const int cch = c.u8();
        if (!c.has(cch))
            return false;
        out = decodeCp1252(QByteArrayView(reinterpret_cast<const char *>(d + c.at), cch));
        return true;
    }
    const int cch = c.u16();
    if (version < 8) {
        if (!c.has(cch))
            return false;
        out = decodeCp1252(QByteArrayView(reinterpret_cast<const char *>(d + c.at), cch));
        return true;
    }
    const int flags = c.u8();
    // Only the count of the runs stands before the text and is skipped here. The same goes for the
    // 4-byte size of the phonetic data.
    if (flags & 0x08)
        c.skip(2); // formatting runs, after the text
    if (flags & 0x04)
        c.skip(4); // phonetic data, after the text
    const bool wide = flags & 0x01;
    // With wide characters, a text of 5 needs 10 bytes. On false the caller stores no result for
    // the formula.
    if (!c.ok || !c.has(wide ? 2 * cch : cch))
        return false; // a text continued in a CONTINUE record keeps what this one holds
    out.clear();
    for (int i = 0; i < cch; ++i)
        out += wide ? QChar(char16_t(c.u16())) : QChar(char16_t(c.u8()));
    return true;
}

QString decodeBiffBytes(QByteArrayView b, int version)
{
    // BIFF2-5 texts are in the file's code page, in practice Windows-1252.
    Q_UNUSED(version);
    return decodeCp1252(b);
}

// The area a name formula stands for, when it is one plain reference: a 3-D one names its sheet; a plain
// area or cell (Gnumeric writes them so for a workbook of one sheet) stands on the name's own sheet, or on every
// worksheet for a workbook-wide name (-1: resolved by the caller).
bool parseNameFormula(Cursor c, int version, const std::vector<int> &xtiSheets, NamedRange &out)
{
    // The cursor is a copy, so reading here does not move the caller's. False means that the
    // formula gives no usable area, and the caller then leaves the name out.
    const int tok = c.u8();
    // The tokens 0x3B, 0x5B and 0x7B, for example, all reduce to 0x1B, an area with a sheet.
    const int base = tok & 0x1F; // class bits 5-6 differ between reference, value and array forms
    // Puts the corners in order, since a reference may give them the other way round: rows 9 to 2
    // become 2 to 9. It returns c.ok, so a formula cut short gives false even though out is
    // already filled.
    auto take = [&](int sheet, int r1, int r2, int c1, int c2) {
        out.sheet = sheet;
        out.rect = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
        return c.ok;
    };
    const bool area = base == 0x05 || base == 0x1B;
    if (base == 0x05 || base == 0x04) {
        // Rows are 16 bits in BIFF8 and 14 (with two flag bits) before; columns 16 bits (flags high) in BIFF8.
        const int rowMask = version >= 8 ? 0xFFFF : 0x3FFF;
        // The mask takes off the flag bits: before BIFF8, a stored 0xC005 is row 5.
        const int r1 = c.u16() & rowMask;
        const int r2 = area ? (c.u16() & rowMask) : r1;
        const int c1 = version >= 8 ? (c.u16() & 0xFF) : c.u8();
        const int c2 = area ? (version >= 8 ? (c.u16() & 0xFF) : c.u8()) : c1;
        return take(-1, r1, r2, c1, c2);
    }
    if (base != 0x1B && base != 0x1A)
        return false;
    if (version >= 8) {
        // The index points into the table built from EXTERNSHEET. An entry of -1 there is no sheet
        // of this workbook, so the name is dropped.
        const int ixti = c.u16();
        const int r1 = c.u16();
        const int r2 = area ? c.u16() : r1;
        const int c1 = c.u16() & 0xFF;
        const int c2 = area ? (c.u16() & 0xFF) : c1;
        if (!c.ok || ixti >= int(xtiSheets.size()) || xtiSheets[ixti] < 0)
            return false;
        return take(xtiSheets[ixti], r1, r2, c1, c2);
    }
    if (version == 5) {
        // BIFF5 carries the sheet numbers in the formula itself, after 10 bytes not needed here.
        // The first sheet is used and the last one is read only to move on.
        c.skip(2 + 8);
        const int t1 = c.u16();
        c.u16();
        const int r1 = c.u16() & 0x3FFF;
        const int r2 = area ? (c.u16() & 0x3FFF) : r1;
        const int c1 = c.u8();
        const int c2 = area ? c.u8() : c1;
        // Values from 0x8000 up, such as 0xFFFF, are no sheet numbers.
        if (!c.ok || t1 >= 0x8000)
            return false;
        return take(t1, r1, r2, c1, c2);
    }
    // Versions before 5 hold a single sheet, so a reference that names a sheet is not taken from
    // them.
    return false;
}

// The records writeBiff8 writes (beside BOF and EOF).
bool writtenByBiff8(uint16_t id)
{
    // A record that writeBiff8() starts to write must be added here as well, or its own files no
    // longer count as holding only written records. BOF and EOF never get this far, because the
    // walk handles them earlier.
    switch (id) {
    case kCodePage:
    case 0x003D: // WINDOW1
    case 0x0031: // FONT
    case 0x041E: // FORMAT
    case 0x00E0: // XF
    case 0x0293: // STYLE
    case kBoundSheet:
    case kSupBook:
    case kExternSheet:
    case kName2:
    case kDimensions:
    case kLabel3:
    case kNumber3:
    case kBoolErr:
    case kWindow2: return true;
    default: return false;
    }
}

} // namespace

BiffScan scanBiff(QByteArrayView stream, const QString &path)
{
    const QString kind = QStringLiteral("Excel worksheet");
    const auto *p = reinterpret_cast<const uchar *>(stream.data());
    const qsizetype n = stream.size();
    BiffScan scan;
    // A record begins with 4 bytes, its id and its length.
    if (n < 4)
        detail::raiseDamaged(path, kind, QStringLiteral("it is cut short (truncated)"));
    const uint16_t firstId = qFromLittleEndian<uint16_t>(p);
    switch (firstId) {
    case kBof2: scan.version = 2; break;
    case kBof3: scan.version = 3; break;
    case kBof4: scan.version = 4; break;
    // The version number is in bytes 4 and 5, hence the test for 6. 0x0600 is BIFF8; any other
    // value is read as BIFF5.
    case kBof58: {
        if (n < 6)
            detail::raiseDamaged(path, kind, QStringLiteral("it is cut short (truncated)"));
        const uint16_t v = qFromLittleEndian<uint16_t>(p + 4);
        scan.version = v == 0x0600 ? 8 : 5;
        break;
    }
    default: detail::raiseWrongKind(path, QStringLiteral("an Excel worksheet"), stream);
    }
    // From BIFF5 on, a stream begins with a workbook part that lists the sheets, followed by the
    // sheets themselves; older streams are one sheet.
    const bool multi = scan.version >= 5;
    std::vector<uint32_t> sheetOffsets;
    std::vector<bool> sheetIsWorksheet;
    std::vector<int> supbookInternal; // per SUPBOOK: 1 when it is this workbook
    std::vector<int> xtiSheets;
    struct PendingName {
        QString name;
        QByteArray formula;
        int itab;
    };
    std::vector<PendingName> pending;
    int depth = 0;
    qint64 dimRows = -1, dimCols = -1; // the current sheet's DIMENSIONS (last row + 1, last column + 1)
    std::set<uint64_t> seenCells;      // of the current sheet
    // -1 means that no worksheet is being read; Booleans and formula results met then are not
    // stored.
    int currentSheet = multi ? -1 : 0;
    int nextSheet = 0;
    bool sawEnd = false;
    int64_t pendingText = -1; // the formula cell whose text result the next STRING record holds
    if (!multi) {
        // No BOUNDSHEET record will size these for a single sheet, so its one slot, index 0, is
        // made here.
        scan.formulaResults.resize(1);
        scan.booleans.resize(1);
        scan.worksheets = 1;
    }
    qsizetype pos = 0;
    while (pos < n) {
        // What is left is found by subtraction, which cannot overflow; the length is checked the
        // same way below.
        if (n - pos < 4)
            detail::raiseDamaged(path, kind, QStringLiteral("it ends inside a record (truncated)"));
        const uint16_t id = qFromLittleEndian<uint16_t>(p + pos);
        const int len = qFromLittleEndian<uint16_t>(p + pos + 2);
        if (n - pos - 4 < len)
            detail::raiseDamaged(path, kind, QStringLiteral("a record runs past the end of the data (truncated)"));
        const uchar *d = p + pos + 4;
        const qsizetype recordPos = pos;
        // The position moves on before the record is looked at, so no continue or break further
        // down can stop the walk from advancing.
        pos += 4 + len;
        Cursor c{d, len};
        if (id == kBof2 || id == kBof3 || id == kBof4 || id == kBof58) {
            // A single-sheet file holds no embedded streams; FreeXL would start over inside the sheet.
            if (!multi && depth >= 1)
                detail::raiseDamaged(path, kind, QStringLiteral("a sheet begins inside another"));
            // Depth 1 is the workbook part or a sheet; deeper levels are streams embedded in a
            // sheet. Only a start at depth 1 clears the size and the cells seen, so an embedded
            // stream leaves those of its sheet alone.
            ++depth;
            if (depth == 1) {
                dimRows = dimCols = -1;
                seenCells.clear();
            }
            if (multi && depth == 1 && len >= 4) {
                const int type = qFromLittleEndian<uint16_t>(d + 2);
                currentSheet = -1;
                // Only this type is a worksheet. For the workbook part and for other sheets
                // currentSheet stays -1.
                if (type == 0x0010) {
                    // A sheet is recognised by where its BOF stands, which its BOUNDSHEET record
                    // gives as an offset.
                    for (size_t i = 0; i < sheetOffsets.size(); ++i)
                        if (sheetOffsets[i] == uint32_t(recordPos))
                            currentSheet = int(i);
                    if (currentSheet < 0) {
                        // When no offset fits, the next worksheet of the list is taken. With a
                        // worksheet, a chart and a worksheet listed, nextSheet is 1 after the
                        // first; the chart is passed over and the sheet becomes 2.
                        while (nextSheet < int(sheetIsWorksheet.size()) && !sheetIsWorksheet[nextSheet])
                            ++nextSheet;
                        currentSheet = nextSheet < int(sheetOffsets.size()) ? nextSheet : -1;
                    }
                    // max() keeps the fallback from going back when a match finds a sheet earlier
                    // in the list.
                    nextSheet = std::max(nextSheet, currentSheet + 1);
                    ++scan.worksheets;
                }
            }
            continue;
        }
        if (id == kEof) {
            // An EOF without a BOF leaves the depth at 0 instead of a negative number. In a
            // single-sheet file the EOF at the outermost level ends the walk, and bytes after it
            // are not read.
            if (--depth <= 0) {
                depth = 0;
                if (!multi) {
                    sawEnd = true;
                    break;
                }
                sawEnd = true;
                currentSheet = -1;
            }
            continue;
        }
        // Between sheets only BOF and EOF are expected, and both were handled above.
        if (multi && depth == 0) {
            // Padding after the last sheet; anything else means the stream is not what its BOF says.
            if (id == 0)
                break;
            detail::raiseDamaged(path, kind, QStringLiteral("a record stands outside any sheet"));
        }
        // A record inside a sheet takes back the end seen before it, so data that stops before the
        // sheet's own EOF is caught after the loop. The EOF of an embedded stream does not set it
        // again.
        sawEnd = false;
        // One record outside the list settles this for the whole file; nothing here sets it back.
        if (!writtenByBiff8(id))
            scan.onlyWrittenRecords = false;
        // Record 0 is a size record to FreeXL in every version: a short one is read past its end.
        if (id == kDimensions2 && len < 8)
            detail::raiseDamaged(path, kind, QStringLiteral("the sheet's size record is cut short"));
        // Cell records: a cell outside the sheet's declared size is damage (and FreeXL would leak on it).
        switch (id) {
        case 0x0201:
        case 0x0203:
        case 0x0204:
        case 0x0205:
        case 0x027E:
        case 0x00FD:
        case 0x00BD:
        case 0x00BE:
        case 0x0006:
        case 0x0206:
        case 0x0406:
        case 0x00D6:
            // BIFF2 is left out of these checks, as its cell records are laid out differently.
            if (scan.version >= 3 && depth == 1) {
                // This also makes sure that the row and column read below lie inside the record.
                if (len < minCellLength(id, scan.version))
                    detail::raiseDamaged(path, kind, QStringLiteral("a cell record is cut short"));
                if (dimRows < 0)
                    detail::raiseDamaged(path, kind, QStringLiteral("a cell comes before the sheet's size is given"));
                if (qFromLittleEndian<uint16_t>(d + 2) >= BiffLimits::maxCols)
                    detail::raiseDamaged(path, kind, QStringLiteral("a cell lies beyond the last column"));
            }
            // dimRows and dimCols are one past the last index: with dimRows at 10, rows 0 to 9
            // pass and row 10 is damage.
            if (scan.version >= 3 && dimRows >= 0 && len >= 4
                && (qFromLittleEndian<uint16_t>(d) >= dimRows || qFromLittleEndian<uint16_t>(d + 2) >= dimCols))
                detail::raiseDamaged(path, kind, QStringLiteral("a cell lies outside the sheet's declared size"));
            if (scan.version >= 3 && len >= 4 && depth == 1) {
                // Two records for one cell: damage (FreeXL would lose track of the first one's text).
                const int row = qFromLittleEndian<uint16_t>(d);
                const int first = qFromLittleEndian<uint16_t>(d + 2);
                int last = first;
                // MULRK and MULBLANK cover a run of columns and keep the last one in their final
                // two bytes. The other records stand for one cell, so last stays equal to first.
                if ((id == 0x00BD || id == 0x00BE) && len >= 6)
                    last = qFromLittleEndian<uint16_t>(d + len - 2);
                // Checked before the loop, so that a damaged last column can neither turn the run
                // round nor make it very long.
                if (last < first || last - first > 256)
                    detail::raiseDamaged(path, kind, QStringLiteral("a row of cells is not valid"));
                for (int col = first; col <= last; ++col)
                    if (!seenCells.insert(Sheet::key(row, col)).second)
                        detail::raiseDamaged(path, kind, QStringLiteral("a cell is given twice"));
            }
            break;
        default: break;
        }
        switch (id) {
        case kBoundSheet: {
            // The fixed part is 7 bytes: the offset in 4, the visibility, the type and the length
            // of the name.
            if (!multi || len < 7)
                break;
            sheetOffsets.push_back(qFromLittleEndian<uint32_t>(d));
            // The low four bits of the type byte are 0 for a worksheet; charts and macro sheets
            // have other values.
            sheetIsWorksheet.push_back((d[5] & 0x0F) == 0);
            QString name;
            const int cch = d[6];
            if (scan.version >= 8) {
                if (len < 8)
                    break;
                const bool wide = d[7] & 1;
                const int bytes = wide ? 2 * cch : cch;
                // Eight bytes stand before the name in BIFF8, seven in older versions. A wide name
                // of 10 characters therefore needs a record of at least 28 bytes.
                if (8 + bytes > len)
                    detail::raiseDamaged(path, kind, QStringLiteral("a sheet name is cut short"));
                for (int i = 0; i < cch; ++i)
                    name += wide ? QChar(qFromLittleEndian<uint16_t>(d + 8 + 2 * i)) : QChar(char16_t(d[8 + i]));
            } else {
                if (7 + cch > len)
                    detail::raiseDamaged(path, kind, QStringLiteral("a sheet name is cut short"));
                name = decodeBiffBytes(QByteArrayView(reinterpret_cast<const char *>(d + 7), cch), scan.version);
            }
            scan.sheetNames << name;
            // Both lists grow with the names, so one sheet index serves all three.
            scan.booleans.resize(scan.sheetNames.size());
            scan.formulaResults.resize(scan.sheetNames.size());
            break;
        }
        // A SUPBOOK of 4 bytes with this mark stands for the workbook itself; other entries belong
        // to outside books or add-ins.
        case kSupBook: supbookInternal.push_back(len == 4 && qFromLittleEndian<uint16_t>(d + 2) == 0x0401); break;
        case kExternSheet:
            if (scan.version >= 8) {
                const int count = c.u16();
                // The loop also ends when the record has no room for another entry of 6 bytes,
                // whatever the count claims.
                for (int i = 0; i < count && c.has(6); ++i) {
                    const int book = c.u16();
                    const int first = c.u16();
                    c.u16();
                    // A book number without a SUPBOOK record counts as this workbook.
                    const bool internal = book < int(supbookInternal.size()) ? supbookInternal[book] != 0 : true;
                    // An entry that cannot be used still takes its place as -1, because name
                    // formulas refer to entries by position. First sheets of 0xFFFE and 0xFFFF are
                    // special marks, not indexes.
                    xtiSheets.push_back(internal && first < 0xFFFE ? first : -1);
                }
            }
            break;
        case kName2:
        case kName3: {
            if (id == kName2 && !multi)
                break; // BIFF2 names are rare and laid out differently
            // The fixed fields come first, then the name, then cce bytes of formula. The fields
            // not needed must still be read, because the cursor has to stand at the formula when
            // its bytes are copied below.
            const int grbit = c.u16();
            c.u8();
            const int cch = c.u8();
            const int cce = c.u16();
            int itab = 0;
            if (multi) {
                c.u16();
                itab = c.u16();
                c.skip(4);
            }
            QString name;
            if (scan.version >= 8) {
                const bool wide = c.u8() & 1;
                for (int i = 0; i < cch && c.ok; ++i)
                    name += wide ? QChar(c.u16()) : QChar(c.u8());
            } else if (c.has(cch)) {
                name = decodeBiffBytes(QByteArrayView(reinterpret_cast<const char *>(d + c.at), cch), scan.version);
                c.skip(cch);
            } else {
                c.ok = false;
            }
            // Covers all the reads above at once, since ok stays false after the first that fails,
            // and then checks that the formula fits.
            if (!c.ok || !c.has(cce))
                detail::raiseDamaged(path, kind, QStringLiteral("a NAME record is cut short"));
            // Built-in names (print areas and the like) and hidden ones are no tables.
            if ((grbit & 0x0020) || (grbit & 0x0001) || name.trimmed().isEmpty())
                break;
            // The formula is kept as bytes, because a reference in it may need records that come
            // later in the stream.
            pending.push_back({name.trimmed(), QByteArray(reinterpret_cast<const char *>(d + c.at), cce), itab});
            break;
        }
        case kBoolErr2:
        case kBoolErr: {
            if (id == kBoolErr2 && scan.version != 2)
                break;
            // BIFF2 has one more attribute byte than later versions. In both, the last byte of the
            // fixed part tells an error from a Boolean.
            const int need = id == kBoolErr2 ? 9 : 8;
            if (len < need || currentSheet < 0 || currentSheet >= int(scan.booleans.size()))
                break;
            const int row = qFromLittleEndian<uint16_t>(d);
            const int col = qFromLittleEndian<uint16_t>(d + 2);
            const int isError = d[need - 1];
            // Only the position is noted, not the value: the set tells which cells are Booleans.
            if (!isError)
                scan.booleans[currentSheet].insert(Sheet::key(row, col));
            break;
        }
        case kLabel3: {
            // A text cell whose length runs past its record: damaged (and FreeXL would leak on it).
            int need = 8;
            if (len >= 8) {
                const int cch = qFromLittleEndian<uint16_t>(d + 6);
                // BIFF8 has 9 bytes before the text, older versions 8. Five wide characters need 9
                // + 10 = 19 bytes, five in BIFF5 need 8 + 5 = 13. A record under 8 bytes keeps
                // need at 8 and so fails the test below.
                need = scan.version >= 8 ? (len >= 9 ? 9 + cch * ((d[8] & 1) ? 2 : 1) : 9) : 8 + cch;
            }
            if (need > len)
                detail::raiseDamaged(path, kind, QStringLiteral("a text cell is cut short"));
            break;
        }
        case kFormula2:
        case kFormula3:
        case kFormula4: {
            if (id != kFormula2 || scan.version != 3)
                scan.formulas = true;
            // Each version has its own formula id: BIFF2 and BIFF5 onwards use 0x0006, BIFF3
            // 0x0206 and BIFF4 0x0406. A record with another version's id gives no result.
            const bool isFormula = id
                                   == (scan.version == 2 || scan.version >= 5 ? kFormula2
                                       : scan.version == 3                    ? kFormula3
                                                                              : kFormula4);
            const int at = scan.version == 2 ? 7
                                             : 6; // BIFF2 keeps three attribute bytes where later ones keep an XF index
            // A new formula ends the wait of the one before it, so a later text cannot land in the
            // wrong cell.
            pendingText = -1;
            if (!isFormula || len < at + 8 || currentSheet < 0 || currentSheet >= int(scan.formulaResults.size()))
                break;
            const uint64_t key = Sheet::key(qFromLittleEndian<uint16_t>(d), qFromLittleEndian<uint16_t>(d + 2));
            const uchar *r = d + at;
            // The result is 8 bytes. When the top two are 0xFFFF it is no number, and the first
            // byte gives its kind: 0 a text, 1 a Boolean held in the third byte, 3 an empty text.
            // Any other kind, such as an error, leaves the cell without an entry.
            if (qFromLittleEndian<uint16_t>(r + 6) != 0xFFFF) {
                double v;
                // Copied rather than cast, because the bytes in the record need not be aligned for
                // a double.
                std::memcpy(&v, r, 8);
                v = qFromLittleEndian(v);
                if (std::isfinite(v))
                    scan.formulaResults[currentSheet][key] = vb::Variant(v);
            } else if (r[0] == 0) {
                pendingText = int64_t(key); // the text follows in a STRING record
            } else if (r[0] == 1) {
                scan.formulaResults[currentSheet][key] = vb::Variant(r[2] != 0);
            } else if (r[0] == 3) {
                scan.formulaResults[currentSheet][key] = vb::Variant(QString());
            }
            break;
        }
        case kArray:
        // Array and shared formulas only set the flag; the results come with the cells' own
        // formula records.
        case kShrFmla: scan.formulas = true; break;
        case kString2:
        case kString: {
            // BIFF2 takes only its own id, later versions only the other. A STRING that no formula
            // waits for is passed over.
            if ((id == kString2) != (scan.version == 2) || pendingText < 0 || currentSheet < 0
                || currentSheet >= int(scan.formulaResults.size()))
                break;
            QString text;
            if (stringRecordText(d, len, scan.version, text))
                scan.formulaResults[currentSheet][uint64_t(pendingText)] = vb::Variant(text);
            // Cleared even when the text could not be read, so that one formula takes one STRING
            // record at most.
            pendingText = -1;
            break;
        }
        case kDimensions2:
        case kDimensions: {
            // Record 0 gives the size only in BIFF2; other versions use 0x0200.
            if (id == kDimensions2 && scan.version != 2)
                break;
            qint64 rows, cols;
            if (scan.version >= 8) {
                if (len < 12)
                    detail::raiseDamaged(path, kind, QStringLiteral("the sheet's size record is cut short"));
                // Rows are 32 bits wide in BIFF8 and 16 before. The subtraction is done in 64
                // bits, so a last row below the first shows up as a negative count, which is
                // refused below.
                rows = qint64(qFromLittleEndian<uint32_t>(d + 4)) - qFromLittleEndian<uint32_t>(d);
                cols = qint64(qFromLittleEndian<uint16_t>(d + 10)) - qFromLittleEndian<uint16_t>(d + 8);
            } else {
                if (len < 8)
                    detail::raiseDamaged(path, kind, QStringLiteral("the sheet's size record is cut short"));
                rows = qint64(qFromLittleEndian<uint16_t>(d + 2)) - qFromLittleEndian<uint16_t>(d);
                cols = qint64(qFromLittleEndian<uint16_t>(d + 6)) - qFromLittleEndian<uint16_t>(d + 4);
            }
            const qint64 maxRows = scan.version >= 8 ? 65536 : 16384;
            if (depth == 1 && dimRows >= 0)
                detail::raiseDamaged(path, kind, QStringLiteral("a sheet gives its size twice"));
            if (depth == 1) {
                // Unlike rows and cols above, which count what the area spans, these keep its end,
                // because cells are tested by their absolute position.
                dimRows = scan.version >= 8 ? qint64(qFromLittleEndian<uint32_t>(d + 4))
                                            : qint64(qFromLittleEndian<uint16_t>(d + 2));
                dimCols = scan.version >= 8 ? qint64(qFromLittleEndian<uint16_t>(d + 10))
                                            : qint64(qFromLittleEndian<uint16_t>(d + 6));
            }
            // maxCellsFor() ties the claim to the size of the stream, so a small file cannot ask
            // for a huge sheet. max() makes rows without columns count too: 60000 rows by 0
            // columns is weighed as 60000 cells.
            if (rows < 0 || cols < 0 || rows > maxRows || cols > 256
                || rows * std::max<qint64>(cols, 1) > detail::maxCellsFor(n)
                || (depth == 1 && dimCols > BiffLimits::maxCols))
                detail::raiseDamaged(path, kind,
                                     QStringLiteral("a sheet claims %1 rows by %2 columns").arg(rows).arg(cols));
            break;
        }
        default: break;
        }
    }
    if (!sawEnd)
        detail::raiseDamaged(path, kind, QStringLiteral("it has no end record (truncated)"));
    for (const PendingName &pn : pending) {
        NamedRange r;
        r.name = pn.name;
        Cursor fc{reinterpret_cast<const uchar *>(pn.formula.constData()), int(pn.formula.size())};
        // A name that is not a plain reference into this workbook is left out without an error.
        if (!parseNameFormula(fc, scan.version, xtiSheets, r))
            continue;
        if (!multi) {
            // A single-sheet file has only sheet 0, so whatever the formula gave is replaced by
            // it.
            r.sheet = 0;
            scan.names.push_back(r);
            continue;
        }
        // itab counts the sheets from 1 for a sheet's own name, 0 for a workbook-wide one.
        r.scope = pn.itab > 0 && pn.itab <= scan.sheetNames.size() ? pn.itab - 1 : -1;
        // The formula named its sheet, and that sheet holds even when the name belongs to another
        // one.
        if (r.sheet >= 0) {
            scan.names.push_back(r);
        } else if (r.scope >= 0) {
            // A sheet's own name without a sheet in its formula stands on the sheet it belongs to.
            r.sheet = r.scope;
            scan.names.push_back(r);
        } else {
            // A workbook-wide name without a sheet stands on whichever sheet uses it: on each worksheet alike.
            for (int sheet = 0; sheet < int(sheetIsWorksheet.size()); ++sheet)
                if (sheetIsWorksheet[size_t(sheet)]) {
                    // The same record is changed and copied on each pass: in a workbook of three
                    // worksheets the name is listed three times, the entries differing only in
                    // their sheet.
                    r.sheet = sheet;
                    scan.names.push_back(r);
                }
        }
    }
    return scan;
}

} // namespace vorn::formats
