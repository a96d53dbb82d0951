// Reading .xls: the BIFF stream is checked and scanned first, so FreeXL only ever sees files whose records hold
// together and whose sheets have a sane size.
#include "platform/formats/XlsFormat.h"
#include "platform/formats/BiffFormat.h"
#include "platform/formats/CfbfReader.h"
#include "platform/formats/DriverSupport.h"
#include "platform/value/Runtime.h"
#include <QDate>
#include <QFile>
#include <freexl.h>

namespace vorn::formats {

namespace {

// Turns an .xls file into a Workbook. readXls unpacks the BIFF stream from its compound document
// if it has one, scans it, and then has FreeXL open the same file by its path. Sheets and cell
// values come from FreeXL, while the scan supplies formula results, Booleans and named ranges,
// joined to the sheets by name. Problems end in raiseDamaged, with freexlProblem wording the
// FreeXL codes. Last, the book is marked if it must not be written back.
QString freexlProblem(int rc)
{
    switch (rc) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("it cannot be opened");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("there is not enough memory");
    case FREEXL_BIFF_OBFUSCATED: return QStringLiteral("it is protected by a password");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER: return QStringLiteral("its texts are in a character set that cannot be read");
    case FREEXL_CRAFTED_FILE: return QStringLiteral("it is severely damaged");
    default: break;
    }
    return QStringLiteral("its content is damaged (code %1)").arg(rc);
}

// Closes the FreeXL handle on every way out of readXls, raised errors included. A null handle,
// from a file that was not opened, is left alone.
struct FreexlHandle {
    const void *h = nullptr;
    ~FreexlHandle()
    {
        if (h)
            freexl_close(h);
    }
};

// Reads fixed positions of FreeXL's text: in "2024-03-15 18:00:00" the first 10 characters are the
// date and the 8 from position 11 the time, which adds 64800000 / 86400000 = 0.75 to the day's
// serial. A time alone starts from 0. Text that does not parse is returned as it is, so the cell
// keeps its content.
vb::Variant dateFromText(const char *text, bool hasDate, bool hasTime)
{
    const QString s = QString::fromUtf8(text);
    double serial = 0;
    if (hasDate) {
        const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            return vb::Variant(s);
        serial = vb::dateTimeToSerial(QDateTime(d, QTime(0, 0)));
    }
    if (hasTime) {
        const QTime t = QTime::fromString(hasDate ? s.mid(11, 8) : s.left(8), QStringLiteral("HH:mm:ss"));
        if (!t.isValid())
            return vb::Variant(s);
        serial += t.msecsSinceStartOfDay() / 86400000.0;
    }
    return vb::Variant::date(serial);
}

} // namespace

Workbook readXls(QByteArrayView bytes, const QString &path, const QString &sheetName)
{
    const QString kind = QStringLiteral("Excel worksheet");
    QByteArray stream;
    bool container = false;
    if (isCompoundDocument(bytes)) {
        // Excel 97 and later name the stream "Workbook", Excel 5 and 95 name it "Book".
        auto s = compoundStream(bytes, {QStringLiteral("Workbook"), QStringLiteral("Book")}, path);
        if (!s)
            detail::raiseDamaged(path, kind, QStringLiteral("the document holds no workbook"));
        stream = *s;
        container = true;
    } else {
        stream = bytes.toByteArray();
    }
    const BiffScan scan = scanBiff(stream, path);
    if (scan.version == 2)
        detail::raiseDamaged(path, kind,
                             QStringLiteral("Excel 2.1 worksheets cannot be read; save it as a later version"));
    // Versions 3 and 4 may come as a bare stream; from version 5 on the stream must have come out
    // of a container.
    if (scan.version >= 5 && !container)
        detail::raiseDamaged(path, kind, QStringLiteral("its workbook stream is not inside a document container"));

    FreexlHandle fx;
    const QByteArray native = QFile::encodeName(path);
    const int rc = freexl_open(native.constData(), &fx.h);
    if (rc != FREEXL_OK)
        detail::raiseDamaged(path, kind, freexlProblem(rc));
    // A file that opens can still report protection. If the query itself fails, reading goes on.
    unsigned int password = 0;
    if (freexl_get_info(fx.h, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password != FREEXL_BIFF_PLAIN)
        detail::raiseDamaged(path, kind, freexlProblem(FREEXL_BIFF_OBFUSCATED));
    unsigned int count = 0;
    if (freexl_get_info(fx.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        detail::raiseDamaged(path, kind, QStringLiteral("its sheets cannot be listed"));

    Workbook book;
    qint64 totalCells = 0;
    for (unsigned int s = 0; s < count; ++s) {
        Sheet sheet;
        const char *name = nullptr;
        // The size and cell calls below work on FreeXL's active sheet, so it has to be selected
        // before them.
        if (freexl_get_worksheet_name(fx.h, uint16_t(s), &name) != FREEXL_OK
            || freexl_select_active_worksheet(fx.h, uint16_t(s)) != FREEXL_OK)
            detail::raiseDamaged(path, kind, QStringLiteral("sheet %1 cannot be read").arg(s + 1));
        sheet.name = (scan.version < 5 || !name) ? sheetName : QString::fromUtf8(name);
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(fx.h, &rows, &cols) != FREEXL_OK)
            detail::raiseDamaged(path, kind, QStringLiteral("the size of sheet %1 cannot be read").arg(s + 1));
        // The count runs over all sheets, so many sheets of modest size cannot pass the limit
        // together. It is 64 bits wide because one sheet of 65536 rows by 65535 columns already
        // exceeds 32 bits. The test stands before the cell loop, which visits every position of
        // the sheet's area.
        totalCells += qint64(rows) * cols;
        if (rows > 65536 || totalCells > detail::maxCellsFor(bytes.size()))
            detail::raiseDamaged(path, kind,
                                 QStringLiteral("it is too large (%1 rows by %2 columns)").arg(rows).arg(cols));
        // FreeXL's sheet numbers can differ from the scan's, so the sheet is found by name. A name
        // the scan lacks gives -1, and both pointers below stay null.
        int scanIndex = scan.version < 5 ? 0 : int(scan.sheetNames.indexOf(sheet.name));
        const std::set<uint64_t> *booleans = (scanIndex >= 0 && scanIndex < int(scan.booleans.size()))
                                                 ? &scan.booleans[scanIndex]
                                                 : nullptr;
        const std::map<uint64_t, vb::Variant> *results = (scanIndex >= 0 && scanIndex < int(scan.formulaResults.size()))
                                                             ? &scan.formulaResults[scanIndex]
                                                             : nullptr;
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned int c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(fx.h, r, uint16_t(c), &v) != FREEXL_OK)
                    detail::raiseDamaged(path, kind, QStringLiteral("a cell of sheet %1 cannot be read").arg(s + 1));
                // Stays empty for a null cell and for types the switch does not name.
                vb::Variant cell;
                switch (v.type) {
                case FREEXL_CELL_INT: cell = vb::Variant(int(v.value.int_value)); break;
                case FREEXL_CELL_DOUBLE: cell = vb::Variant(v.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell = vb::Variant(QString::fromUtf8(v.value.text_value ? v.value.text_value : ""));
                    break;
                case FREEXL_CELL_DATE:
                    cell = dateFromText(v.value.text_value ? v.value.text_value : "", true, false);
                    break;
                case FREEXL_CELL_DATETIME:
                    cell = dateFromText(v.value.text_value ? v.value.text_value : "", true, true);
                    break;
                case FREEXL_CELL_TIME:
                    cell = dateFromText(v.value.text_value ? v.value.text_value : "", false, true);
                    break;
                default: break;
                }
                if (v.type == FREEXL_CELL_NULL && results) {
                    // FreeXL has nothing for a formula cell; the file keeps its last result.
                    const auto found = results->find(Sheet::key(int(r), int(c)));
                    if (found != results->end())
                        cell = found->second;
                }
                // This runs after the formula results are filled in, so a numeric result at a
                // marked position becomes a Boolean too: 1 turns into True, 0 into False.
                if (booleans && cell.isNumberType() && booleans->count(Sheet::key(int(r), int(c))))
                    cell = vb::Variant(cell.toDouble() != 0);
                sheet.set(int(r), int(c), cell);
            }
        book.sheets.push_back(std::move(sheet));
    }
    // An early file for which FreeXL lists no sheet still yields one empty sheet under the given
    // name.
    if (scan.version < 5 && book.sheets.empty()) {
        Sheet sheet;
        sheet.name = sheetName;
        book.sheets.push_back(std::move(sheet));
    }
    // r is a copy, so renumbering its sheet and scope leaves the scan as it was.
    for (NamedRange r : scan.names) {
        if (scan.version >= 5) {
            // Names point at BOUNDSHEET positions; FreeXL lists worksheets only, so match them by name.
            if (r.sheet < 0 || r.sheet >= scan.sheetNames.size())
                continue;
            auto bookSheet = [&](int scanSheet) {
                int found = -1;
                for (int i = 0; i < int(book.sheets.size()); ++i)
                    if (book.sheets[i].name == scan.sheetNames[scanSheet])
                        found = i;
                return found;
            };
            // With the scanned sheets "Data", "Chart1" and "Costs", of which FreeXL lists the
            // first and last, a name on sheet 2 is moved to book index 1. A name whose sheet is
            // not in the book is dropped.
            const int found = bookSheet(r.sheet);
            if (found < 0)
                continue;
            r.sheet = found;
            // A negative scope is kept as it is. Otherwise the scope is renumbered like the sheet,
            // and the name is dropped if that sheet is not in the book.
            if (r.scope >= 0 && (r.scope = bookSheet(r.scope)) < 0)
                continue;
        }
        book.names.push_back(r);
    }
    // An Excel 97 file is written back only when it holds nothing but what the writer writes (VORN's own).
    const bool ownBiff8 = container && scan.version == 8 && scan.onlyWrittenRecords;
    // A bare version 3 stream passes this test, the same version inside a container does not. The
    // first reason that applies is the one stored.
    if (!ownBiff8 && (container || scan.version != 3))
        book.notRewritable = QStringLiteral(
            "only Excel 3.0 worksheets and the Excel 97 worksheets VORN writes can be written, and this file is "
            "another version");
    else if (scan.formulas)
        book.notRewritable = QStringLiteral("it holds formulas");
    else if (book.sheets.size() > 1)
        book.notRewritable = QStringLiteral("it holds more than one sheet");
    return book;
}

} // namespace vorn::formats
