// Helpers the drivers share: whole-file reading with limits, content sniffing, header names and column mapping.
#pragma once
#include "platform/formats/ExchangeTypes.h"
#include "platform/value/VbError.h"
#include <QByteArray>
#include <QString>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace vorn::formats::detail {

// Runs fn so that every failure leaves it as a VbError (vb::asVbError, source "formats"); errorString is emptied
// first and then holds the failure's description.
template <class F> auto guardedCall(QString &errorString, F &&fn) -> decltype(fn())
{
    errorString.clear();
    try {
        return fn();
    } catch (const vb::VbError &e) {
        errorString = vb::errorDescription(e);
        throw;
    } catch (const std::exception &e) {
        const vb::VbError error = vb::asVbError(e, QStringLiteral("formats"));
        errorString = vb::errorDescription(error);
        throw error;
    }
}

// Largest exchange file read into memory (the old formats cannot grow near it).
constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;
// Largest table area (rows x columns) a reader will build.
constexpr qint64 kMaxCells = 4LL * 1024 * 1024;
// Largest area a file of `bytes` bytes may make a reader build: 256 cells for each byte (a sheet leaves many cells
// blank, but not thousands for each one it stores), never less than 65536 and never more than kMaxCells. A sheet
// whose size claims more is damaged or made to exhaust memory; what is read follows from the file's size.
qint64 maxCellsFor(qint64 bytes);

// x as a whole number of type I, cut toward zero, when x is finite and that number lies within I; nothing
// otherwise. The one way the drivers turn a double into an integer: converting a NaN, an infinity or a value
// beyond the type is undefined behaviour, and file contents and cells can hold any of them.
template <class I> std::optional<I> wholeNumber(double x)
{
    static_assert(std::numeric_limits<I>::is_integer);
    if (!std::isfinite(x))
        return std::nullopt;
    const double t = std::trunc(x);
    // The top of the range as a power of two, exact in a double whatever the width of I.
    if (t < double(std::numeric_limits<I>::min()) || t >= std::ldexp(1.0, std::numeric_limits<I>::digits))
        return std::nullopt;
    return I(t);
}

QString nativePath(const QString &path);
QString fileBaseName(const QString &path);
// The endings with their dot that a dialog filter pair lists ("Access Database(*.mdb;*.accdb)|*.mdb;*.accdb").
QStringList filterEndings(const QString &filter);
// True when the file name (blanks around it ignored) ends in one of the filter's endings, without regard to case.
bool hasFilterEnding(const QString &path, const QString &filter);

// The whole file; 3024 when missing, 3051 when unreadable, 3274 when beyond kMaxFileBytes.
QByteArray readWholeFile(const QString &path);

// What the bytes look like, for messages ("a Lotus 1-2-3 worksheet", "a text file", ...).
QString describeContent(QByteArrayView bytes);
[[noreturn]] void raiseWrongKind(const QString &path, const QString &expected, QByteArrayView bytes);
[[noreturn]] void raiseDamaged(const QString &path, const QString &expected, const QString &why);

// Field name from a header cell: its text, or "F<n>" (n counted from 1) when blank.
QString headerName(const vb::Variant &cell, int column);

// For each array column, the index of the field it goes to (3265 when a name or position has no field).
std::vector<int> mapColumns(const vb::VArray &rows, const AppendOptions &options, const QStringList &fieldNames,
                            const QString &table);
int firstRowOf(const vb::VArray &rows, const AppendOptions &options);

// Checks names given for a new table: non-empty, no control characters, unique without regard to case.
void checkFieldNames(const std::vector<FieldDef> &fields, bool allowEmpty);
void checkTableName(const QString &name, int maxLength);

// The text a cell is stored as where only texts can be stored: exactText (a number reads back as itself).
QString cellText(const vb::Variant &v);

} // namespace vorn::formats::detail
