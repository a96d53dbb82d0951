// CtabArray: long-to-wide cross-tabulation with values placed by their header, not by their position.
#include "util/CtabArray.h"
#include "platform/ui/Notice.h"
#include "platform/value/Runtime.h"
#include <QStringList>
#include <vector>

namespace vorn {

namespace {

// The working state of one call: keys, their rows, the first key's headers and the admitted extra columns.
struct CtabWork {
    const vb::VArray *in = nullptr;
    ui::NoticeSink *notices = nullptr;
    int keyCol = 0, headerCol = 0, dataCol = 0;
    std::vector<vb::Variant> keys;
    std::vector<std::vector<int>> keyRows;   // input rows of each key, in order
    std::vector<vb::Variant> headers;        // the first key's header values
    std::vector<std::vector<int>> placement; // per key and row: the output column (1..n)
    QStringList admittedText;                // the extra column items as given
    std::vector<int> admitted;               // and as numbers
};

void collectKeys(CtabWork &w)
{
    const vb::VArray &a = *w.in;
    for (int r = a.lbound(1); r <= a.ubound(1); ++r) {
        const vb::Variant &k = a(r, w.keyCol);
        size_t idx = w.keys.size();
        for (size_t i = 0; i < w.keys.size(); ++i)
            if (vb::cellEquals(w.keys[i], k)) {
                idx = i;
                break;
            }
        if (idx == w.keys.size()) {
            w.keys.push_back(k);
            w.keyRows.emplace_back();
        }
        w.keyRows[idx].push_back(r);
    }
}

// Places every row of every key under a column of its own header value; false at the first row with no such
// column left.
bool placeByHeader(CtabWork &w)
{
    const vb::VArray &a = *w.in;
    for (int r : w.keyRows[0])
        w.headers.push_back(a(r, w.headerCol));
    w.placement.resize(w.keys.size());
    for (size_t k = 0; k < w.keys.size(); ++k) {
        std::vector<bool> used(w.headers.size(), false);
        for (int r : w.keyRows[k]) {
            const vb::Variant &h = a(r, w.headerCol);
            int col = -1;
            for (size_t j = 0; j < w.headers.size(); ++j)
                if (!used[j] && vb::cellEquals(w.headers[j], h)) {
                    col = int(j);
                    break;
                }
            if (col < 0)
                return false;
            used[size_t(col)] = true;
            w.placement[k].push_back(col + 1);
        }
    }
    return true;
}

// "Yes" when the column's value is the same in all rows of each key (a Null is no difference).
vb::Variant FnChkCtabCol(const CtabWork &w, int col, const QString &item)
{
    const vb::VArray &a = *w.in;
    for (const std::vector<int> &rows : w.keyRows) {
        for (size_t i = 0; i + 1 < rows.size(); ++i) {
            const vb::Variant &x = a(rows[i], col);
            const vb::Variant &y = a(rows[i + 1], col);
            if (x.isNull() || y.isNull())
                continue;
            if (!vb::cellEquals(x, y)) {
                ui::notify(w.notices, ui::Notice(QStringLiteral("Cannot add the colno ") + item));
                return vb::Variant();
            }
        }
    }
    return vb::Variant(QStringLiteral("Yes"));
}

void AddCtabCols(CtabWork &w, const QString &list)
{
    const QStringList items = list.split(QLatin1Char(','));
    for (const QString &item : items) {
        const int col = vb::Variant(item).toInt(); // 13 for an item that is not a number, as CInt
        const vb::VArray &a = *w.in;
        if (col < a.lbound(2) || col > a.ubound(2))
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        if (FnChkCtabCol(w, col, item).isString()) {
            w.admittedText << item;
            w.admitted.push_back(col);
        }
    }
}

vb::Variant FillCtabArray(const CtabWork &w)
{
    const vb::VArray &a = *w.in;
    const int n = int(w.headers.size());
    const int extra = int(w.admitted.size());
    vb::VArray out = vb::VArray::make2D(int(w.keys.size()) + 1, n + extra + 1);
    out(0, 0) = vb::Variant(int16_t(w.keyCol));
    for (int j = 0; j < n; ++j)
        out(0, j + 1) = w.headers[size_t(j)];
    for (size_t k = 0; k < w.keys.size(); ++k) {
        out(int(k) + 1, 0) = w.keys[k];
        for (size_t i = 0; i < w.keyRows[k].size(); ++i)
            out(int(k) + 1, w.placement[k][i]) = a(w.keyRows[k][i], w.dataCol);
    }
    for (int e = 0; e < extra; ++e) {
        const int oc = n + 1 + e;
        out(0, oc) = vb::Variant(w.admittedText[e]);
        for (size_t k = 0; k < w.keys.size(); ++k)
            out(int(k) + 1, oc) = a(w.keyRows[k].back(), w.admitted[size_t(e)]);
    }
    return vb::Variant(out);
}

} // namespace

void FnCtabArray(const vb::Variant &input, int keyCol, int headerCol, int dataCol, const vb::Variant &extraColumns,
                 vb::Variant &output, ui::NoticeSink *notices)
{
    const vb::VArray &a = input.array();
    if (a.rank() != 2)
        throw vb::VbError(vb::err::SubscriptOutOfRange);
    for (int c : {keyCol, headerCol, dataCol})
        if (c < a.lbound(2) || c > a.ubound(2))
            throw vb::VbError(vb::err::SubscriptOutOfRange);
    CtabWork w;
    w.in = &a;
    w.notices = notices;
    w.keyCol = keyCol;
    w.headerCol = headerCol;
    w.dataCol = dataCol;
    collectKeys(w);
    if (w.keys.empty())
        throw vb::VbError(vb::err::SubscriptOutOfRange);
    if (!placeByHeader(w)) {
        ui::notify(notices, ui::Notice(QStringLiteral("Transpose elements are not equal")));
        return;
    }
    AddCtabCols(w, vb::CStr(extraColumns));
    output = FillCtabArray(w);
}

} // namespace vorn
