// The result grid's tables: working tables of the BPU and PAG2 views, the cross-tab, and the sequela rows.
#include "results/ResultGridData.h"
#include "kernel/AgeGroupAlign.h"
#include "platform/value/Arith.h"
#include "platform/value/CellIndex.h"
#include "platform/value/Runtime.h"
#include "util/ArrayManager.h"
#include "util/CtabArray.h"
#include <QHash>
#include <charconv>
#include <cmath>
#include <optional>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;

namespace {

// Turns result arrays indexed by year, BPU, DAP set, cause, age-sex group and measure into the
// tables behind the result grid. The working-table builders flatten an array into rows of code,
// description, label and value, and resultGridTable cross-tabulates those rows so that labels
// become columns. The sequela builders produce the same four columns from the array nested in a
// cause's cell, and insertSequelaRows cross-tabulates them and puts the result below the grid's
// current row. sequelaClick works on the same grid and recognises sequela rows by their empty
// column 0.
VArray listOf(const Variant &v)
{
    return v.isArray() ? v.array() : VArray();
}

// Element a of a label list; Empty when there is no such element.
Variant labelAt(const VArray &labels, int a)
{
    if (!labels.isAllocated() || a < labels.lbound(1) || a > labels.ubound(1))
        return Variant();
    return labels.at({a});
}

// The cell's own label wins, and the list is asked only when the cell is Empty. A Null label or an
// empty text is kept as it is.
Variant labelOf(const Variant &cellLabel, const VArray &labels, int a)
{
    return cellLabel.isEmpty() ? labelAt(labels, a) : cellLabel;
}

// Empty and Null both become the empty text, so cellKey gives the two the same key.
QString textOf(const Variant &v)
{
    return v.isEmpty() || v.isNull() ? QString() : vb::CStr(v);
}

// A number read from the text form of a value, as the grid's sums read them ('.' only; Empty reads as 0).
double numberOf(const Variant &v)
{
    return v.isNull() ? 0.0 : vb::Val(textOf(v));
}

// numberOf of a Double (15 digits) or a Single (7) without making its text: the figure rounded to the digits its
// text shows and read back. Figures the short way cannot read (not finite, or beyond the range once rounded) go
// the long way, with its errors.
double textNumber(double x, int digits)
{
    if (x == 0)
        return 0.0; // "0" whatever the sign
    if (std::isfinite(x)) {
        char text[40];
        // Scientific precision counts the digits after the point, hence digits - 1. With 15
        // digits, 0.30000000000000004 is written as 3.00000000000000e-01 and read back as 0.3.
        const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, digits - 1);
        double back = 0;
        // The rounding can push a figure out of range: the largest Double, 1.7976931348623157e308,
        // rounds up to 1.79769313486232e308, which from_chars refuses.
        if (end.ec == std::errc() && std::from_chars(text, end.ptr, back).ec == std::errc())
            return back;
    }
    return numberOf(digits == 7 ? Variant(float(x)) : Variant(x));
}

// A Single widened to a Double shows stray digits, so it must be cut at 7: 0.1 held as a Single
// widens to 0.10000000149..., and 7 digits bring back 0.1.
double shownNumber(double number, vb::VArray::NumberKind kind)
{
    return textNumber(number, kind == vb::VArray::NumberKind::Single ? 7 : 15);
}

// numberOf of the cell in storage order; none for Null.
std::optional<double> shownNumber(vb::ValueView arr, size_t flat)
{
    double number = 0;
    // A Single or Double is taken straight from storage. Only the other kinds need a Variant made,
    // and Null can only turn up among those.
    const vb::VArray::NumberKind kind = arr.numberAt(flat, number);
    if (kind != vb::VArray::NumberKind::Other)
        return shownNumber(number, kind);
    const Variant v = arr.cellAt(flat);
    if (v.isNull())
        return std::nullopt;
    return numberOf(v);
}

[[noreturn]] void typeMismatch()
{
    throw VbError(vb::err::TypeMismatch, vb::errorText(vb::err::TypeMismatch));
}

void setRow(VArray &t, int r, const Variant &code, const QString &desc, const Variant &label, const Variant &value)
{
    t.at({r, 0}) = code;
    t.at({r, 1}) = Variant(desc);
    t.at({r, 2}) = label;
    t.at({r, 3}) = value;
}

// The prefix keeps a text apart from a number that prints alike: the text "1" gives S1 and the
// number 1 gives V1, so they never match in rowOf.
QString cellKey(const Variant &v)
{
    return (v.isString() ? QStringLiteral("S") : QStringLiteral("V")) + textOf(v);
}

} // namespace

// Starts from the general widths and decimals, and a case replaces only what differs. A kind
// without a case keeps those settings and an unallocated label list, for which labelAt returns
// Empty.
ResultKindView resultKindView(int16_t kind, const VornSettings &s, const StudyContext &study, const ResultArrays &r)
{
    ResultKindView v;
    v.widths = {s.Rdc1, s.Rdc2, s.Rdc3};
    v.decimals = s.RsltDecPlcs;
    switch (kind) {
    case rsltkind::DisabilityWeights:
        v.labels = listOf(study.ArrAsgYld);
        v.decimals = s.RptDecPlcs;
        v.widths = {s.vwc1, s.vwc2, s.vwc3};
        v.showDap = false;
        v.sumSequelae = true;
        break;
    case rsltkind::Deaths:
        v.labels = listOf(study.ArrAsgYll);
        v.decimals = s.LDthDecPlcs;
        v.widths = {s.vdc1, s.vdc2, s.vdc3};
        v.showDap = false;
        v.sumSequelae = true;
        break;
    case rsltkind::IYLD:
    case rsltkind::PYLD: v.labels = listOf(study.ArrAsgYld); break;
    case rsltkind::YLL: v.labels = listOf(study.ArrAsgYll); break;
    case rsltkind::IDALY:
    case rsltkind::PDALY:
        // The labels are read out of the array itself, so this waits until it has its six
        // dimensions; otherwise the list stays unallocated.
        if (r.ArrDaly.rank() == 6)
            v.labels = listOf(FnGetAsgLbls(r.ArrDaly));
        break;
    default: break;
    }
    return v;
}

VArray pag2Labels(int16_t family, const StudyContext &study, const ResultArrays &results)
{
    switch (family) {
    case 1: return listOf(study.ArrAsgYll);
    case 2: return listOf(study.ArrAsgYld);
    case 3: return results.ArrDaly.rank() == 6 ? listOf(FnGetAsgLbls(results.ArrDaly)) : VArray();
    default: return VArray();
    }
}

Variant bpuWorkingTable(vb::ValueView arr, int bpu, int measure, int dap, const ResultKindView &view,
                        const VArray &MtxCobCd, NameLookup &names, const BarPosition &bar)
{
    if (arr.rank() != 6)
        typeMismatch();
    const int nAsg = arr.ubound(5) + 1, nCauses = arr.ubound(4) + 1;
    // Room for one year's rows only. The row counter r is not reset between years.
    VArray t = VArray::make2D(nAsg * nCauses, 4);
    int r = 0, p = 0;
    for (int y = 0; y <= arr.ubound(1); ++y)
        for (int c = 0; c < nCauses; ++c) {
            // Reports the position before counting it, so the bar goes from 0 up, one step per
            // cause.
            if (bar)
                bar(p);
            ++p;
            const Variant &code = MtxCobCd.at({c, 0});
            const QString desc = names.FnGetDisease(code);
            // Cell (0, 0) of a cause holds either a plain value or a nested array indexed by
            // sequela, age-sex group and measure. Only kinds with sumSequelae set collapse the
            // nested form.
            const Variant first = arr.value(y, bpu, dap, c, 0, 0);
            if (view.sumSequelae && first.isArray()) {
                // An input view of a cause given per sequela: the sequelae summed per group.
                const VArray &S = first.array();
                // The sums start Empty, so a group whose sequelae are all Null or Empty stays
                // Empty in the table instead of showing 0.
                std::vector<Variant> sums(size_t(S.ubound(2) + 1));
                for (int s = 0; s <= S.ubound(1); ++s)
                    for (int j = 0; j <= S.ubound(2); ++j) {
                        const Variant v = S.value(s, j, measure);
                        if (v.isNull() || v.isEmpty())
                            continue;
                        // The running sum is read back from its text before each addition, so an
                        // Empty start counts as 0 and digits beyond the text form are dropped at
                        // every step.
                        sums[size_t(j)] = vb::add(Variant(vb::Val(textOf(sums[size_t(j)]))), v);
                    }
                // The labels come from the first sequela's row and stand for the whole group.
                for (int j = 0; j <= S.ubound(2); ++j)
                    setRow(t, r++, code, desc, labelOf(S.value(0, j, 1), view.labels, j), sums[size_t(j)]);
            } else {
                for (int a = 0; a < nAsg; ++a)
                    setRow(t, r++, code, desc, labelOf(arr.value(y, bpu, dap, c, a, 1), view.labels, a),
                           arr.value(y, bpu, dap, c, a, measure));
            }
        }
    return Variant(t);
}

// BPU 0 writes the rows and records each under its cause code and label. Later BPUs add to the row
// with the same code and label, wherever it lies, so their groups may come in another order.
// Values 2, Null and 3 under one label give 5.
Variant pag2WorkingTable(vb::ValueView arr, int measure, int dap, const VArray &labels, const VArray &MtxCobCd,
                         NameLookup &names, const BarPosition &bar)
{
    if (arr.rank() != 6)
        typeMismatch();
    const int nAsg = arr.ubound(5) + 1, nCauses = arr.ubound(4) + 1;
    VArray t = VArray::make2D(nAsg * nCauses, 4);
    QHash<QString, int> rowOf; // (cause code, label) -> first row written with them
    // The cells are read in place, in storage order along the age-sex groups; the first cell stands for the
    // bounds the loops run within (from 0), so that a DAP set or measure the array lacks is refused as a read of
    // it would be.
    if (arr.ubound(1) >= 0 && arr.ubound(2) >= 0 && nCauses > 0 && nAsg > 0) {
        (void)arr.value(0, 0, dap, 0, 0, 1);
        (void)arr.value(0, 0, dap, 0, 0, measure);
    }
    const vb::CellIndex index(arr.dims());
    // The row each (cause, age-sex) place found for the label it held last: the units mostly repeat their labels.
    const size_t places = size_t(nCauses) * size_t(nAsg);
    std::vector<Variant> lastLabel(places);
    std::vector<int> lastRow(places, -2); // -2: nothing looked up yet, -1: no row
    std::vector<double> sums(places);     // column 3 of each row, as written there
    int r = 0, p = 0;
    for (int y = 0; y <= arr.ubound(1); ++y)
        for (int b = 0; b <= arr.ubound(2); ++b) {
            if (b == 0) // the rows grow: what a place found may differ now
                std::fill(lastRow.begin(), lastRow.end(), -2);
            for (int c = 0; c < nCauses; ++c) {
                if (bar)
                    bar(p);
                ++p;
                const Variant &code = MtxCobCd.at({c, 0});
                const QString desc = b == 0 ? names.FnGetDisease(code) : QString();
                // A cell's flat position is the sum of one offset per dimension. The parts fixed
                // for this cause are added once here, and the inner loop adds only the age-sex
                // offset.
                const size_t cell = index.offset(1, y) + index.offset(2, b) + index.offset(3, dap) + index.offset(4, c);
                const size_t labelAt = cell + index.offset(6, 1), valueAt = cell + index.offset(6, measure);
                for (int a = 0; a < nAsg; ++a) {
                    const size_t at = index.offset(5, a);
                    if (b == 0) {
                        const Variant shown = labelOf(arr.cellAt(labelAt + at), labels, a);
                        const double v = shownNumber(arr, valueAt + at).value_or(0.0);
                        setRow(t, r, code, desc, shown, Variant(v));
                        if (size_t(r) < sums.size())
                            sums[size_t(r)] = v;
                        const QString key = cellKey(code) + QChar(0x1f) + cellKey(shown);
                        // The first row keeps the key. If two groups of a cause share a label,
                        // later BPUs add both to the first of them.
                        if (!rowOf.contains(key))
                            rowOf.insert(key, r);
                        ++r;
                        continue;
                    }
                    double number = 0;
                    const vb::VArray::NumberKind kind = arr.numberAt(valueAt + at, number);
                    // A Null is passed over before any label work, so it neither changes a sum nor
                    // touches the remembered row.
                    if (kind == vb::VArray::NumberKind::Other && arr.cellAt(valueAt + at).isNull())
                        continue;
                    const size_t slot = size_t(c) * size_t(nAsg) + size_t(a);
                    const Variant held = arr.cellAt(labelAt + at);
                    int row = lastRow[slot];
                    // The text key is built and hashed only on the first visit of this place or
                    // when its label differs from the last one. A failed search is remembered too,
                    // as -1.
                    if (row == -2 || !held.sameAs(lastLabel[slot])) {
                        const auto it = rowOf.constFind(cellKey(code) + QChar(0x1f) + cellKey(held));
                        row = it == rowOf.constEnd() ? -1 : *it;
                        lastRow[slot] = row;
                        lastLabel[slot] = held;
                    }
                    // A code and label that BPU 0 did not have get no new row, and the value is
                    // left out.
                    if (row < 0)
                        continue;
                    const double v = kind == vb::VArray::NumberKind::Other ? numberOf(arr.cellAt(valueAt + at))
                                                                           : shownNumber(number, kind);
                    double &sum = sums[size_t(row)];
                    // The sum so far is cut to 15 digits before the addition, not after it: 0.1 +
                    // 0.2 is stored as 0.30000000000000004, and the next value is added to 0.3.
                    sum = v + textNumber(sum, 15);
                    t.at({row, 3}) = Variant(sum);
                }
            }
        }
    return Variant(t);
}

Variant resultGridTable(const Variant &working, const Variant &decimals, ui::NoticeSink *notices)
{
    Variant crossTab;
    FnCtabArray(working, 0, 2, 3, Variant(QStringLiteral("1")), crossTab, notices);
    if (!crossTab.isArray())
        typeMismatch();
    // The cross-tabulation leaves the description in its last column. Moving it to column 1 makes
    // the values start at column 2, which is where the rounding below begins.
    const Variant moved = FnMoveArrCol(crossTab, crossTab.array().ubound(2), 1, notices);
    if (!moved.isArray())
        typeMismatch();
    Variant table = FormtDctplcsCTb(moved, 2, decimals);
    table.array().at({0, 0}) = Variant(QStringLiteral("Causes"));
    table.array().at({0, 1}) = Variant(QStringLiteral("Description"));
    return table;
}

namespace {

// One row for each pair of sequela and age-sex group: 3 sequelae with 14 groups need 42 rows.
VArray sequelaTableShape(const VArray &S)
{
    return VArray::make2D((S.ubound(2) + 1) * (S.ubound(1) + 1), 4);
}

} // namespace

Variant AdwbpucollapseSqla(vb::ValueView arr, int bpu, int measure, int causeIndex, int year, int dap,
                           NameLookup &names)
{
    // A cause without sequelae holds a plain value here. The Empty result then makes
    // insertSequelaRows return false and leave the grid alone.
    const Variant cell = arr.value(year, bpu, dap, causeIndex, 0, 0);
    if (!cell.isArray())
        return Variant();
    const VArray &S = cell.array();
    VArray t = sequelaTableShape(S);
    int r = 0;
    for (int s = 0; s <= S.ubound(1); ++s) {
        const Variant code = S.value(s, 0, 0);
        const QString name = names.GetSQLAStr(code);
        for (int j = 0; j <= S.ubound(2); ++j)
            setRow(t, r++, code, name, S.value(s, j, 1), S.value(s, j, measure));
    }
    return Variant(t);
}

Variant AdwbpucollapseSqlaPag2(vb::ValueView arr, int measure, int causeIndex, int year, int dap, int bpuCount,
                               NameLookup &names, const BarPosition &bar)
{
    VArray t;
    int p = 0;
    for (int b = 0; b < bpuCount; ++b) {
        const Variant cell = arr.value(year, b, dap, causeIndex, 0, 0);
        if (!cell.isArray())
            continue;
        const VArray &S = cell.array();
        // The first BPU that holds a sequela array sets the size. Rows are matched by position and
        // not by code, so the later arrays need the same order and must fit that size.
        if (!t.isAllocated())
            t = sequelaTableShape(S);
        int r = 0;
        // BPU 0 counts as one step and each later BPU as one step per sequela: 3 BPUs with 3
        // sequelae each report positions 0 to 6.
        if (b == 0 && bar)
            bar(p);
        if (b == 0)
            ++p;
        for (int s = 0; s <= S.ubound(1); ++s) {
            if (b > 0) {
                if (bar)
                    bar(p);
                ++p;
            }
            const Variant code = S.value(s, 0, 0);
            const QString name = names.GetSQLAStr(code);
            for (int j = 0; j <= S.ubound(2); ++j, ++r) {
                const Variant v = S.value(s, j, measure);
                if (b == 0) {
                    setRow(t, r, code, name, S.value(s, j, 1), v);
                    continue;
                }
                // Code, name and label are written again for each later BPU, which also fills them
                // in when BPU 0 had no array.
                t.at({r, 0}) = code;
                t.at({r, 1}) = Variant(name);
                t.at({r, 2}) = S.value(s, j, 1);
                if (v.isNull())
                    continue;
                Variant &sum = t.at({r, 3});
                // Adding to Null would stay Null, so a Null left by BPU 0 is replaced by the first
                // value that follows: Null, 2 and 3 give 5.
                sum = sum.isNull() ? v : vb::add(sum, v);
            }
        }
    }
    return t.isAllocated() ? Variant(t) : Variant();
}

// A row with text in column 0 is a cause, and the rows below it with an empty column 0 are its
// sequelae. A cause directly followed by another cause is therefore closed.
SequelaClick sequelaClick(grid::FlexGridModel &grid, int mouseCol)
{
    SequelaClick out;
    if (mouseCol != 0)
        return out;
    const int r = grid.row(), n = grid.rows();
    const bool cause = !grid.textMatrix(r, 0).isEmpty();
    if (cause && r < n - 1) {
        if (!grid.textMatrix(r + 1, 0).isEmpty()) {
            out.open = true;
            return out;
        }
        int next = r + 1;
        while (next < n && grid.textMatrix(next, 0).isEmpty())
            ++next;
        // Removes from the bottom up, so the indexes of the rows still to go, and of the cause row
        // itself, do not shift.
        for (int i = next - 1; i >= r + 1 && grid.textMatrix(i, 0).isEmpty(); --i)
            grid.removeItem(i);
        out.closed = true;
    } else if (cause && r == n - 1) {
        // The last row has nothing below it, so a cause there can only be closed.
        out.open = true;
    }
    return out;
}

bool insertSequelaRows(grid::FlexGridModel &grid, const Variant &sequelaTable, const Variant &decimals,
                       ui::NoticeSink *notices)
{
    if (!sequelaTable.isArray())
        return false;
    Variant crossTab;
    FnCtabArray(sequelaTable, 0, 2, 3, Variant(QStringLiteral("1")), crossTab, notices);
    if (!crossTab.isArray())
        typeMismatch();
    const VArray &ct = crossTab.array();
    // The name stays in the last column here, since this table does not pass through FnMoveArrCol.
    const int u = ct.ubound(1), last = ct.ubound(2);
    const int places = decimalPlaces(decimals);
    // Read once, so the insert positions do not depend on where the current row goes during the
    // loop.
    const int r = grid.row();
    // Cross-tab row 0 holds the headings and gets a row as well, removed after the loop. With the
    // current row at 4 and u = 2, rows 5 to 7 are inserted, and removing row 5 leaves the two
    // sequelae at 5 and 6.
    for (int i = r + 1; i <= r + u + 1; ++i) {
        const int k = i - (r + 1);
        grid.addItem(QString(), i);
        grid.setTextMatrix(i, 1, textOf(ct.at({k, 0})) + u'(' + textOf(ct.at({k, last})) + u')');
        // The empty column 0 is what marks the row as a sequela for sequelaClick.
        grid.setTextMatrix(i, 0, QString());
        if (k < 1)
            continue;
        for (int c = 2; c < grid.cols(); ++c) {
            // Grid column 1 is taken by the name, so the labels sit one column further right than
            // in the cross-tab. The values line up only if both tables have the same labels in the
            // same order.
            const QString text = textOf(ct.at({k, c - 1}));
            grid.setTextMatrix(i, c, text.isEmpty() ? text : vb::CStr(Variant(vb::Round(vb::Val(text), places))));
        }
    }
    grid.removeItem(r + 1);
    return true;
}

} // namespace vorn
