// Per-cause totals and shares, ranking, column rounding and the grouping of unit results.
#include "reports/NLeadCause6D.h"
#include "platform/value/Runtime.h"
#include "platform/value/ValueView.h"
#include "platform/value/VbError.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace vorn::reports {

using vb::ValueView;
using vb::Variant;
using vb::VArray;

namespace {

// A value cell as the totals read it: a number as itself, Empty as 0, a text by its leading number.
double cellValue(const Variant &v)
{
    if (v.isEmpty())
        return 0.0;
    if (v.isString())
        return vb::Val(v.toString());
    return v.toDouble();
}

// cellValue of a cell in storage order, read without making a cell where it holds a Single or a Double; none
// for Null.
template <typename Cells> std::optional<double> figureAt(const Cells &a, size_t flat)
{
    double x = 0;
    if (a.numberAt(flat, x) != VArray::NumberKind::Other)
        return x;
    const Variant cell = a.cellAt(flat);
    if (cell.isNull())
        return std::nullopt;
    return cellValue(cell);
}

bool isBlankLabel(const Variant &v)
{
    return v.isEmpty() || v.isNull() || (v.isString() && v.toString().isEmpty());
}

// A copy of a three-axis sequela table with one more sequela row, the new row Empty.
VArray withExtraRow(ValueView t)
{
    std::vector<vb::Dim> dims = t.dims();
    dims[0].upper += 1;
    VArray out(dims);
    for (int p = t.lbound(1); p <= t.ubound(1); ++p)
        for (int q = t.lbound(2); q <= t.ubound(2); ++q)
            for (int r = t.lbound(3); r <= t.ubound(3); ++r)
                out.at({p, q, r}) = t.value(p, q, r);
    return out;
}

// A cell of a sequela table in storage order, read by value into tmp (a text is shared, not copied).
const Variant &cellOf(ValueView t, size_t flat, Variant &tmp)
{
    tmp = t.cellAt(flat);
    return tmp;
}

// True when v's sequela rows and age-sex columns sit where o has the same code and label, so the tables add up
// cell by cell.
bool sameLayout(const VArray &o, const VArray &v)
{
    if (v.rank() != 3 || v.lbound(3) != 0 || v.ubound(3) < 1 || o.dims() != v.dims())
        return false;
    // sameAs first: it compares without copying the texts, and the cells of one result mostly share them.
    auto equal = [](const Variant &a, const Variant &b) {
        return (!a.isNull() && a.sameAs(b)) || vb::cellEquals(a, b);
    };
    // Storage order: the sequela row fastest, then the age-sex column, then the field.
    const vb::CellIndex at(v);
    const int firstColumn = v.lbound(2);
    Variant a, b, c;
    for (int p = v.lbound(1); p <= v.ubound(1); ++p) {
        const size_t codeAt = at.place(p, firstColumn, 0);
        const Variant &code = cellOf(v, codeAt, a);
        if (!equal(cellOf(o, codeAt, b), code))
            return false;
        for (int s = v.lbound(1); s < p; ++s)
            if (equal(cellOf(o, at.place(s, firstColumn, 0), c), code))
                return false;
        for (int q = firstColumn; q <= v.ubound(2); ++q) {
            const Variant &label = cellOf(v, at.place(p, q, 1), a);
            const Variant &mine = cellOf(o, at.place(p, q, 1), b);
            if (!equal(mine, label) && !isBlankLabel(label) && !isBlankLabel(mine))
                return false;
        }
    }
    return true;
}

// Adds one member's sequela table into the group's, sequela rows matched by code and age-sex columns by label.
void addSequelaTable(VArray &o, const VArray &v, const Variant &cause)
{
    o.makeOrdinary(); // the group's own table, changed in place (a shared one is copied first)
    if (sameLayout(o, v)) {
        // The same bounds: the cells pair up in storage order, field by field (codes and labels first).
        Variant *cells = o.data();
        const size_t labelled = 2 * vb::CellIndex(v).stride(3), all = v.size();
        Variant tmp;
        for (size_t i = 0; i < labelled && i < all; ++i)
            if (const Variant &x = cellOf(v, i, tmp); !x.isNull() && !cells[i].sameAs(x))
                cells[i] = x;
        for (size_t i = labelled; i < all; ++i)
            if (const std::optional<double> x = figureAt(v, i))
                cells[i] = Variant(cellValue(cells[i]) + *x);
        return;
    }
    auto mismatch = [&cause] {
        throw vb::VbError(
            vb::err::TypeMismatch,
            QStringLiteral("The sequela tables of cause %1 differ between the units of a group").arg(vb::CStr(cause)));
    };
    if (v.rank() != 3 || o.rank() != 3 || v.ubound(3) > o.ubound(3))
        mismatch();
    for (int p = v.lbound(1); p <= v.ubound(1); ++p) {
        const Variant code = v.value(p, v.lbound(2), 0);
        int row = -1;
        for (int s = o.lbound(1); s <= o.ubound(1) && row < 0; ++s)
            if (vb::cellEquals(o.at({s, o.lbound(2), 0}), code))
                row = s;
        if (row < 0) {
            o = withExtraRow(o);
            row = o.ubound(1);
        }
        for (int q = v.lbound(2); q <= v.ubound(2); ++q) {
            const Variant label = v.value(p, q, 1);
            int col = -1;
            if (q <= o.ubound(2)
                && (isBlankLabel(label) || isBlankLabel(o.at({row, q, 1})) || vb::cellEquals(o.at({row, q, 1}), label)))
                col = q;
            for (int t = o.lbound(2); t <= o.ubound(2) && col < 0; ++t)
                if (vb::cellEquals(o.at({row, t, 1}), label))
                    col = t;
            if (col < 0)
                mismatch();
            for (int r = v.lbound(3); r <= v.ubound(3); ++r) {
                const Variant x = v.value(p, q, r);
                if (x.isNull())
                    continue;
                Variant &y = o.at({row, col, r});
                if (r <= 1)
                    y = x;
                else
                    y = Variant(cellValue(y) + cellValue(x));
            }
        }
    }
}

} // namespace

int FnFindInList(const VArray &list, int position, const Variant &value)
{
    if (!list.isAllocated())
        return -1;
    const VArray *searched = &list;
    if (position >= list.lbound(1) && position <= list.ubound(1) && list.at({position}).isArray())
        searched = &list.at({position}).array();
    if (searched->rank() != 1)
        return -1;
    for (int i = searched->lbound(1); i <= searched->ubound(1); ++i)
        if (vb::cellEquals(searched->at({i}), value))
            return i;
    return -1;
}

Variant FnNLeadCause6D(ValueView arr, const VArray &labels, int measure, const Variant &unit, const Variant &year,
                       const VArray &VctrYrLst, int dap, ui::Progress *progress, qint64 *lacking)
{
    if (lacking)
        *lacking = 0;
    auto refuse = [progress] {
        if (progress)
            progress->setShown(false);
        return Variant(QString());
    };
    if (arr.rank() != 6 || !labels.isAllocated())
        return refuse();
    if (measure != 2 && measure != 3)
        return refuse();
    int firstUnit = arr.lbound(2), lastUnit = arr.ubound(2);
    if (!unit.isEmpty()) {
        const int j = FnFindInList(labels, 1, unit);
        if (j < 0)
            return refuse();
        firstUnit = lastUnit = j;
    }
    const int k = FnFindInList(VctrYrLst, 0, year);
    if (k < 0)
        return refuse();
    // A year the list holds but the array does not, a DAP row or measure outside it: error 9.
    if (k > arr.ubound(1) || dap < arr.lbound(3) || dap > arr.ubound(3) || measure > arr.ubound(6))
        throw vb::VbError(vb::err::SubscriptOutOfRange);
    const VArray *causeCodes = labels.ubound(1) >= 3 && labels.at({3}).isArray() ? &labels.at({3}).array() : nullptr;

    const int causes = arr.ubound(4) - arr.lbound(4) + 1;
    VArray table = VArray::make2D(causes, 3);
    if (progress) {
        progress->setMaximum(lastUnit - firstUnit + 1);
        progress->setShown(true);
    }
    const int asgLo = arr.lbound(5), asgHi = arr.ubound(5);
    for (int b = firstUnit; b <= lastUnit; ++b) {
        if (progress)
            progress->setValue(b - firstUnit + 1);
        for (int c = arr.lbound(4); c <= arr.ubound(4); ++c) {
            const int row = c - arr.lbound(4);
            table(row, 0) = causeCodes && c <= causeCodes->ubound(1) ? causeCodes->at({c}) : Variant();
            // The cause-level cells are the cause's totals whichever way the results reached memory: a run's DALY
            // cells hold the sequela table of the disability side only, while its cause-level cells add the YLL,
            // and stored DALYs come back without sequela tables. A YLD cause's cells are the sums of its sequelae.
            double sum = 0.0;
            bool any = false;
            for (int t = asgLo; t <= asgHi; ++t) {
                const Variant v = arr.value(k, b, dap, c, t, measure);
                if (!v.isNull()) {
                    sum += cellValue(v);
                    any = true;
                } else if (lacking) {
                    ++*lacking;
                }
            }
            if (any) {
                table(row, 1) = Variant(cellValue(table(row, 1)) + sum);
                table(row, 2) = Variant(0.0);
            }
        }
    }
    double grand = 0.0;
    for (int r = 0; r < causes; ++r)
        grand += cellValue(table(r, 1));
    if (grand > 0)
        for (int r = 0; r < causes; ++r)
            if (!table(r, 2).isEmpty())
                table(r, 2) = Variant(cellValue(table(r, 1)) / grand * 100.0);
    if (progress)
        progress->setShown(false);
    return Variant(std::move(table));
}

void rankDescending(VArray &table, int key)
{
    if (table.rank() != 2)
        throw vb::VbError(vb::err::SubscriptOutOfRange);
    const int lo = table.lbound(1), hi = table.ubound(1);
    const int c0 = table.lbound(2), c1 = table.ubound(2);
    if (hi < lo)
        return;
    const size_t rows = size_t(hi - lo + 1), cols = size_t(c1 - c0 + 1);
    std::vector<double> keys(rows);
    for (size_t i = 0; i < rows; ++i) {
        const double v = cellValue(table.at({lo + int(i), key}));
        keys[i] = std::isnan(v) ? -std::numeric_limits<double>::infinity() : v;
    }
    std::vector<size_t> order(rows);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] > keys[b]; });
    // The rows move once each: out of the table, then back in their ranked places.
    std::vector<Variant> cells(rows * cols);
    for (size_t i = 0; i < rows; ++i)
        for (size_t c = 0; c < cols; ++c)
            cells[i * cols + c] = std::move(table.at({lo + int(i), c0 + int(c)}));
    for (size_t i = 0; i < rows; ++i)
        for (size_t c = 0; c < cols; ++c)
            table.at({lo + int(i), c0 + int(c)}) = std::move(cells[order[i] * cols + c]);
}

void FormtDctplcs(VArray &table, int col, int decimals)
{
    for (int r = table.lbound(1); r <= table.ubound(1); ++r) {
        Variant &v = table.at({r, col});
        if (v.isNull())
            continue;
        if (v.isEmpty()) {
            v = Variant(0.0);
            continue;
        }
        double x = 0;
        if (v.isString()) {
            if (!vb::parseNumber(vb::Trim(v.toString()), x))
                throw vb::VbError(vb::err::TypeMismatch);
        } else {
            x = v.toDouble();
        }
        v = Variant(vb::Round(x, decimals));
    }
}

int summaryDecimals(const Variant &setting)
{
    if (setting.isEmpty() || setting.isNull())
        return 2;
    const double d = setting.isString() ? vb::Val(setting.toString()) : setting.toDouble();
    return d > 0 ? int(vb::Round(d, 0)) : 2;
}

VArray FnAggr6DByGrp(ValueView arr, const std::vector<std::vector<int>> &groups)
{
    if (arr.rank() != 6 || groups.empty())
        return {};
    for (const auto &g : groups) {
        if (g.empty())
            return {};
        for (int b : g)
            if (b < arr.lbound(2) || b > arr.ubound(2))
                return {};
    }
    std::vector<vb::Dim> dims = arr.dims();
    dims[1] = vb::Dim{0, int(groups.size()) - 1};
    VArray out(dims);
    // Storage order (first index fastest): the strides of the input and of the group array.
    const std::vector<vb::Dim> &d = arr.dims();
    const ValueView grouped(out);
    size_t n[6], in[6], os[6];
    for (int i = 0; i < 6; ++i) {
        n[i] = size_t(d[size_t(i)].count());
        in[i] = arr.stride(i + 1);
        os[i] = grouped.stride(i + 1);
    }
    Variant *dst = out.data();
    const int bLower = d[1].lower;
    for (size_t k = 0; k < n[5]; ++k) {
        const int measure = d[5].lower + int(k);
        for (size_t t = 0; t < n[4]; ++t)
            for (size_t c = 0; c < n[3]; ++c)
                for (size_t p = 0; p < n[2]; ++p) {
                    const size_t inBase = k * in[5] + t * in[4] + c * in[3] + p * in[2];
                    const size_t outBase = k * os[5] + t * os[4] + c * os[3] + p * os[2];
                    for (size_t g = 0; g < groups.size(); ++g) {
                        const std::vector<int> &members = groups[g];
                        for (size_t y = 0; y < n[0]; ++y) {
                            Variant &o = dst[outBase + g * os[1] + y];
                            if (measure >= 2) {
                                double sum = 0.0;
                                bool any = false;
                                for (int b : members)
                                    if (const std::optional<double> x = figureAt(
                                            arr, inBase + size_t(b - bLower) * in[1] + y)) {
                                        sum += *x;
                                        any = true;
                                    }
                                if (any)
                                    o = Variant(sum);
                                continue;
                            }
                            if (measure == 1) {
                                // The last member's label that is not Null.
                                for (auto b = members.rbegin(); b != members.rend(); ++b)
                                    if (Variant v = arr.cellAt(inBase + size_t(*b - bLower) * in[1] + y); !v.isNull()) {
                                        o = std::move(v);
                                        break;
                                    }
                                continue;
                            }
                            for (int b : members) {
                                const Variant v = arr.cellAt(inBase + size_t(b - bLower) * in[1] + y);
                                if (v.isNull())
                                    continue;
                                if (measure == 1) {
                                    o = v;
                                } else if (v.isArray()) {
                                    if (!o.isArray())
                                        o = v;
                                    else // in place: the first write detaches the group's table from the member's
                                        addSequelaTable(o.array(), v.array(), Variant(d[3].lower + int(c)));
                                }
                            }
                        }
                    }
                }
    }
    return out;
}

} // namespace vorn::reports
