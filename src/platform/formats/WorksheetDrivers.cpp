// Opening WK1 and XLS files as worksheet databases.
#include "platform/formats/WorksheetDrivers.h"
#include "platform/formats/BiffFormat.h"
#include "platform/formats/CfbfReader.h"
#include "platform/formats/DriverSupport.h"
#include "platform/formats/TextCodec.h"
#include "platform/formats/Wk1Format.h"
#include "platform/formats/WorksheetDatabase.h"
#include "platform/formats/XlsFormat.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace vorn::formats {

namespace {

// Opens Lotus 1-2-3 and Excel worksheet files as databases of tables. Each driver fills a
// WorksheetCodec with the limits, the naming rule and the writer of its kind, then calls
// openWorksheet with a matching reader. That template loads the file whole into a Workbook and
// hands both to a WorksheetDatabase. supportsFile goes by the name's ending and, where the file
// exists, by its first bytes, for which fileHead returns nothing if the file cannot be opened.
QByteArray fileHead(const QString &path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(n);
}

// Excel names take letters, digits, '_' and '.', and do not start with a digit.
QString excelName(const QString &table)
{
    // "2024 Sales" becomes "2024_Sales" and then "_2024_Sales". Different table names can end up
    // the same: "A B" and "A-B" both give "A_B".
    QString out;
    for (QChar c : table)
        out += (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.')) ? c : QLatin1Char('_');
    if (!out.isEmpty() && out[0].isDigit())
        out.prepend(QLatin1Char('_'));
    return out;
}

template <class ReadFn>
std::unique_ptr<ExchangeDatabase> openWorksheet(Kind kind, const QString &path, OpenMode mode, WorksheetCodec codec,
                                                ReadFn read)
{
    const QFileInfo fi(path);
    Workbook book;
    // A folder also counts as existing, so it is turned away before the test for a missing file.
    if (fi.isDir())
        raise(err::InvalidPath,
              QStringLiteral("'%1' is a folder, not a worksheet file.").arg(detail::nativePath(path)));
    if (!fi.exists()) {
        if (mode != OpenMode::Create)
            raise(err::FileNotFound, QStringLiteral("'%1'").arg(detail::nativePath(path)));
    } else {
        const QByteArray bytes = detail::readWholeFile(path);
        // In Create mode an empty file is treated like a missing one and leaves the book empty; in
        // the other modes the reader gets the empty bytes and decides.
        if (!(bytes.isEmpty() && mode == OpenMode::Create))
            book = read(bytes);
    }
    return std::make_unique<WorksheetDatabase>(kind, path, mode != OpenMode::ReadOnly, std::move(codec),
                                               std::move(book));
}

} // namespace

bool Wk1Driver::supportsFile(const QString &path) const
{
    if (!detail::hasFilterEnding(path, readNameFilter()))
        return false;
    // With no file there yet, the ending alone decides, so a path about to be created is accepted.
    if (!QFileInfo(path).isFile())
        return true;
    const QByteArray h = fileHead(path, 6);
    // A record of type 0 with a two-byte body, lengths stored low byte first. The size test comes
    // first, so a shorter file is never indexed past its end.
    return h.size() == 6 && h[0] == 0 && h[1] == 0 && h[2] == 2 && h[3] == 0;
}

std::unique_ptr<ExchangeDatabase> Wk1Driver::doOpen(const QString &path, OpenMode mode)
{
    WorksheetCodec codec;
    codec.kindName = QStringLiteral("a Lotus 1-2-3 worksheet");
    codec.maxRows = Wk1Limits::maxRows;
    codec.maxCols = Wk1Limits::maxCols;
    codec.maxLabel = Wk1Limits::maxLabel;
    codec.storedName = [](const QString &t) { return t.left(Wk1Limits::maxRangeName); };
    codec.textFits = wk1TextFits;
    codec.textsHeld = QStringLiteral("the characters of the DOS code page IBM 437 that IBM 850 holds alike, as "
                                     "LibreOffice and Gnumeric read them: ASCII and the accented Latin letters");
    codec.write = [](const Workbook &b) { return writeWk1(b); };
    return openWorksheet(Kind::Wk1, path, mode, std::move(codec),
                         [&](const QByteArray &bytes) { return readWk1(bytes, path, detail::fileBaseName(path)); });
}

bool XlsDriver::supportsFile(const QString &path) const
{
    if (!detail::hasFilterEnding(path, readNameFilter()))
        return false;
    if (!QFileInfo(path).isFile())
        return true;
    const QByteArray h = fileHead(path, 8);
    // Either a compound document or a bare stream, which starts with record type 9 and a second
    // byte that tells the BIFF generation.
    return isCompoundDocument(h)
           || (h.size() >= 4 && h[0] == 0x09 && (h[1] == 0 || h[1] == 2 || h[1] == 4 || h[1] == 8));
}

std::unique_ptr<ExchangeDatabase> XlsDriver::doOpen(const QString &path, OpenMode mode)
{
    WorksheetCodec codec;
    codec.kindName = QStringLiteral("an Excel worksheet");
    codec.maxRows = BiffLimits::maxRows8;
    codec.maxCols = BiffLimits::maxCols;
    codec.maxLabel = BiffLimits::maxLabel;
    codec.storedName = excelName;
    // textFits stays null here, so texts are not limited to a character set.
    codec.write = [](const Workbook &b) { return writeXls(b); };
    return openWorksheet(Kind::Xls, path, mode, std::move(codec),
                         [&](const QByteArray &bytes) { return readXls(bytes, path, detail::fileBaseName(path)); });
}

} // namespace vorn::formats
