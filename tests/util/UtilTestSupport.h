// Small builders for the util tests: arrays from rows of cells, and array text for failure messages.
#pragma once
#include "QtPrint.h"
#include "platform/ui/Notice.h"
#include "platform/value/Runtime.h"
#include "platform/value/Variant.h"
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace utiltest {

using Row = std::vector<vb::Variant>;

// The boxes a routine sends, kept with their style and title.
struct Notices : vorn::ui::NoticeSink {
    void notify(const vorn::ui::Notice &n) override { seen.push_back(n); }
    // The one box sent since the last call (a test failure when none or several were), then forgotten.
    vorn::ui::Notice only()
    {
        EXPECT_EQ(seen.size(), 1u);
        const vorn::ui::Notice n = seen.empty() ? vorn::ui::Notice() : seen.back();
        seen.clear();
        return n;
    }
    std::vector<vorn::ui::Notice> seen;
};

// A two-dimensional array from (0, 0), one entry per row (rows padded with Empty to the widest).
inline vb::Variant arr(std::initializer_list<Row> rows)
{
    size_t w = 0;
    for (const Row &r : rows)
        w = std::max(w, r.size());
    vb::VArray a = vb::VArray::make2D(int(rows.size()), int(w));
    int i = 0;
    for (const Row &r : rows) {
        for (size_t j = 0; j < r.size(); ++j)
            a(i, int(j)) = r[j];
        ++i;
    }
    return vb::Variant(a);
}

inline vb::Variant vec(std::initializer_list<vb::Variant> cells)
{
    vb::VArray a = vb::VArray::make1D(int(cells.size()));
    int i = 0;
    for (const vb::Variant &c : cells)
        a(i++) = c;
    return vb::Variant(a);
}

// "[a|b|c] [d|e|<Empty>]" with each cell's debug text, for readable comparisons.
inline QString show(const vb::Variant &v)
{
    if (!v.isArray())
        return v.debugText();
    const vb::VArray &a = v.array();
    QStringList rows;
    if (a.rank() == 1) {
        QStringList cells;
        for (int i = a.lbound(1); i <= a.ubound(1); ++i)
            cells << a(i).debugText();
        return "{" + cells.join("|") + "}";
    }
    for (int r = a.lbound(1); r <= a.ubound(1); ++r) {
        QStringList cells;
        for (int c = a.lbound(2); c <= a.ubound(2); ++c)
            cells << a(r, c).debugText();
        rows << "[" + cells.join("|") + "]";
    }
    return rows.join(" ");
}

// The texts of a two-dimensional array, rows joined by "/" and cells by ",", Empty as "~", Null as "#".
inline QString texts(const vb::Variant &v)
{
    if (!v.isArray())
        return "<" + v.debugText() + ">";
    const vb::VArray &a = v.array();
    QStringList rows;
    for (int r = a.lbound(1); r <= a.ubound(1); ++r) {
        QStringList cells;
        for (int c = a.lbound(2); c <= a.ubound(2); ++c) {
            const vb::Variant &x = a(r, c);
            cells << (x.isEmpty() ? QString("~") : x.isNull() ? QString("#") : vb::CStr(x));
        }
        rows << cells.join(",");
    }
    return rows.join("/");
}

} // namespace utiltest
