// ChartExport: chart data to a workbook through libxlsxwriter, written beside the target and then renamed.
#include "charts/ChartExport.h"
#include "charts/ChartFiles.h"
#include "platform/value/Runtime.h"
#include "platform/files/SafeSave.h"
#include "platform/value/VbError.h"
#include <QDir>
#include <QFileInfo>
#include <xlsxwriter.h>

namespace vorn::charts {

namespace {

// Joins number and text with one blank, so 1004 and "x" give "1004 x". The load messages in
// writeChartWorkbook do not pass through here and carry no number.
QString failure(int number, const QString &description)
{
    return QString::number(number) + QStringLiteral(" ") + description;
}

// Row and column count from 0. A skipped Empty or Null cell returns true and leaves *err
// untouched, so *err tells something only after a false return.
bool writeCell(lxw_worksheet *ws, int row, int col, const vb::Variant &v, lxw_error *err)
{
    if (v.isEmpty() || v.isNull())
        return true;
    // A number goes in as a double without a trip through text, so it keeps digits that formatting
    // would cut.
    if (v.isNumberType()) {
        *err = worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), v.toDouble(), nullptr);
        return *err == LXW_NO_ERROR;
    }
    const QString text = vb::CStr(v);
    double number = 0;
    // As a spreadsheet takes a typed entry: "75.00" is the number 75.
    if (vb::parseNumber(text, number))
        *err = worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), number, nullptr);
    else
        *err = worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), nullptr);
    return *err == LXW_NO_ERROR;
}

} // namespace

// The variable why carries the first failure: once it is set, the loops end, the commit is skipped
// and the text reaches *error. The error pointer must not be null, since it is written without a
// test.
bool writeChartWorkbook(const ChartState &state, const VornSettings &settings, const QString &path, QString *error)
{
    // Guards the index k below, which runs up to kChartCount - 1.
    if (state.ArrGphData.size() < size_t(kChartCount)) {
        *error = QStringLiteral("Please Load Results from Load Results");
        return false;
    }
    vb::SafeReplace replace(path);
    if (!replace.isReady()) {
        *error = failure(vb::err::PathFileAccess, replace.errorString());
        return false;
    }
    lxw_workbook *wb = workbook_new(replace.writePath().toUtf8().constData());
    if (!wb) {
        *error = failure(vb::err::PathFileAccess, vb::errorText(vb::err::PathFileAccess));
        return false;
    }
    QString why;
    for (int k = 0; k < kChartCount && why.isEmpty(); ++k) {
        const QString name = settings.ArrGphShtNm[size_t(k)];
        const QByteArray utf8 = name.toUtf8();
        // Checked before the sheet is added because a failed add returns only null, while this
        // gives a code whose text can be shown. It also refuses a name that an earlier sheet of
        // the workbook already has.
        const lxw_error bad = workbook_validate_sheet_name(wb, utf8.constData());
        if (bad != LXW_NO_ERROR) {
            why = failure(1004, QStringLiteral("The sheet name \"%1\" is refused: %2")
                                    .arg(name, QString::fromLatin1(lxw_strerror(bad))));
            break;
        }
        lxw_worksheet *ws = workbook_add_worksheet(wb, utf8.constData());
        // The settings count from 1 and the library from 0: a start row of 3 becomes 2, and a
        // setting of 0 becomes -1 and is refused below, where the message adds the 1 back.
        const int row0 = settings.ArrGphStRow[size_t(k)] - 1;
        const int col0 = settings.ArrGphStCol[size_t(k)] - 1;
        if (!ws || row0 < 0 || col0 < 0) {
            why = failure(
                1004,
                QStringLiteral("Sheet \"%1\" cannot start at row %2, column %3").arg(name).arg(row0 + 1).arg(col0 + 1));
            break;
        }
        const vb::Variant &data = state.ArrGphData[size_t(k)];
        if (!data.isArray() || data.array().rank() != 4) {
            why = QStringLiteral("Please Load Results from Load Results");
            break;
        }
        const vb::VArray &a = data.array();
        const int dap = state.iGphDAP;
        // Both bounds are inclusive. With start row 2 and start column 1, unit 0's id lands in A2
        // and its first figure in B2. The break below leaves only the column loop; the test of why
        // ends the unit loop.
        for (int u = 0; u <= a.ubound(2) && why.isEmpty(); ++u)
            for (int c = 0; c <= a.ubound(4); ++c) {
                lxw_error err = LXW_NO_ERROR;
                if (!writeCell(ws, row0 + u, col0 + c, a(0, u, dap, c), &err)) {
                    why = failure(1004, QString::fromLatin1(lxw_strerror(err)));
                    break;
                }
            }
    }
    // Runs after a failure too, because closing is what frees the workbook. It also writes the
    // file, so it must come before the commit; its own error is reported only when no earlier one
    // is held.
    const lxw_error closed = workbook_close(wb);
    if (why.isEmpty() && closed != LXW_NO_ERROR)
        why = failure(vb::err::PathFileAccess, QString::fromLatin1(lxw_strerror(closed)));
    if (why.isEmpty() && !replace.commit())
        why = failure(vb::err::PathFileAccess, replace.errorString());
    // Reached by a failed commit as well, so each failure after the workbook was opened ends in
    // the rollback.
    if (!why.isEmpty()) {
        replace.rollback();
        *error = why;
        return false;
    }
    return true;
}

} // namespace vorn::charts
