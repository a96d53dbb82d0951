/*
 * Pairs the age groups of two label lists by their numeric bounds, and also reads labels out of a
 * result array and copies arrays with one entry left out. Both pairing functions turn each list
 * into a working table, take rows out as they are paired and scan again from the top, so alignment
 * means that both tables end up empty. Each working row keeps its index in the list as passed, so
 * the mapping can be filled in whatever order pairs are found. No state is kept between calls.
 */
#include "kernel/AgeGroupAlign.h"
#include "compinputs/ArraySort.h"
#include "platform/value/Runtime.h"
#include <vector>

namespace vorn {

using vb::Dim;
using vb::Variant;
using vb::VArray;
using vb::VbError;

Variant FnGetAsgLbls(const VArray &arr, int /*measure*/)
{
    if (arr.rank() != 6)
        throw VbError(vb::err::SubscriptOutOfRange);
    // The first DAP set and the first age-sex group stand for the rest: a year, BPU and cause
    // count as filled when this one label is.
    const int k0 = arr.lbound(3), m0 = arr.lbound(5);
    // The fallback when no label is filled is index 0, or the lower bound where the dimension
    // starts above 0.
    int fy = arr.lbound(1) > 0 ? arr.lbound(1) : 0;
    int fb = arr.lbound(2) > 0 ? arr.lbound(2) : 0;
    int fc = arr.lbound(4) > 0 ? arr.lbound(4) : 0;
    bool found = false;
    for (int y = arr.lbound(1); y <= arr.ubound(1) && !found; ++y)
        for (int b = arr.lbound(2); b <= arr.ubound(2) && !found; ++b)
            for (int c = arr.lbound(4); c <= arr.ubound(4) && !found; ++c)
                if (!arr.value({y, b, k0, c, m0, 1}).isEmpty()) {
                    fy = y;
                    fb = b;
                    fc = c;
                    found = true;
                }
    // Only the copy is guarded. The rank check and the search above raise to the caller, while a
    // failure here yields Empty without a notice.
    try {
        const int last = arr.ubound(5);
        VArray labels = VArray::make1D(last + 1);
        for (int m = 0; m <= last; ++m)
            labels.at({m}) = arr.value({fy, fb, k0, fc, m, 1});
        return Variant(labels);
    } catch (const VbError &) {
        return Variant();
    }
}

namespace {

// Errors numbered 0 or below are dropped silently. The number and description are joined without a
// space.
void reportError(ui::NoticeSink *messages, const VbError &e)
{
    if (e.number() > 0)
        ui::notify(messages, {QString::number(e.number()) + e.description()});
}

// One row of a working table: a label of a list as passed, its index there and its bounds.
struct Group {
    Variant label;
    int index = 0;
    double lower = 0;
    // Kept as a Variant and compared through compareCells, unlike the lower bound, which is a
    // plain number.
    Variant upper;
};

std::vector<Group> workingTable(const VArray &list)
{
    std::vector<Group> t;
    for (int i = list.lbound(1); i <= list.ubound(1); ++i) {
        Group g;
        g.label = list.at({i});
        // Erasing rows shifts positions in the vector, so the original index has to travel with
        // the row.
        g.index = i;
        g.lower = FnGetLwrAge(g.label);
        g.upper = FnGetUprAge(g.label);
        t.push_back(std::move(g));
    }
    return t;
}

bool sameUpper(const Variant &a, const Variant &b)
{
    return compareCells(a, b) == CellOrder::Equal;
}

// Elements 0 to 3. The callers fill them step by step, so an early return leaves the later ones
// unset.
VArray alignmentResult()
{
    return VArray::make1D(4);
}

// The row is chosen by the fine label's own index, so the table follows the finer list's order,
// not the order of pairing.
void writeMapping(VArray &mapping, const Group &fine, const Group &coarse)
{
    mapping.at({fine.index, 0}) = fine.label;
    mapping.at({fine.index, 1}) = coarse.label;
    mapping.at({fine.index, 2}) = Variant(int16_t(coarse.index));
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double wholeNumber(double x)
{
    return vb::roundHalfEven(x);
}
double wholeNumber(const Variant &x)
{
    return vb::roundHalfEven(x.toDouble());
}

QString sexLetter(const Variant &label)
{
    return label.toString().left(1).toUpper();
}

// Two neighbours of the text-sorted list that cannot both belong to one age scheme.
bool hasAmbiguousNeighbours(const VArray &list, bool bySex)
{
    // Sorting works on a copy because the mapping indexes refer to the order of the list as
    // passed.
    VArray sorted = list;
    SortArray(sorted, -1, 1);
    const int first = sorted.lbound(1), last = sorted.ubound(1);
    // Only adjacent labels are compared, so the text sort decides which pairs are seen. With
    // bySex, equal bounds conflict only when the first letters agree too.
    for (int i = first; i < last; ++i) {
        const Variant &x = sorted.at({i}), &y = sorted.at({i + 1});
        if ((!bySex || sexLetter(x) == sexLetter(y)) && FnGetLwrAge(x) == FnGetLwrAge(y))
            return true;
    }
    for (int i = first; i < last; ++i) {
        const Variant &x = sorted.at({i}), &y = sorted.at({i + 1});
        if ((!bySex || sexLetter(x) == sexLetter(y)) && sameUpper(FnGetUprAge(x), FnGetUprAge(y)))
            return true;
    }
    return false;
}

} // namespace

// Rows and elements are taken to start at 0. The array is fetched before the try, so an argument
// without one raises to the caller, whereas later errors become a notice and Empty.
Variant FnDelRowCol(const Variant &arr, int index, int mode, ui::NoticeSink *messages)
{
    const VArray &a = arr.array();
    const int n = a.ubound(1);
    if (index < 0 || index > n)
        return Variant();
    try {
        if (n == 0)
            throw VbError(vb::err::SubscriptOutOfRange); // an array of no elements cannot be made
        if (mode == 1) {
            VArray out = VArray::make1D(n);
            // k counts the kept entries and closes the gap: with four elements and index 1,
            // elements 0, 2 and 3 land at 0, 1 and 2.
            int k = 0;
            for (int i = 0; i <= n; ++i)
                if (i != index)
                    out.at({k++}) = a.at({i});
            return Variant(out);
        }
        const int cols = a.ubound(2);
        VArray out({Dim{0, n - 1}, Dim{0, cols}});
        int k = 0;
        for (int i = 0; i <= n; ++i) {
            if (i == index)
                continue;
            for (int c = 0; c <= cols; ++c)
                out.at({k, c}) = a.at({i, c});
            ++k;
        }
        return Variant(out);
    } catch (const VbError &e) {
        reportError(messages, e);
        return Variant();
    }
}

Variant FnMapAgeGrps(const Variant &first, const Variant &second, ui::NoticeSink *messages)
{
    try {
        const VArray &l1 = first.array();
        const VArray &l2 = second.array();
        VArray r = alignmentResult();
        // One-to-one pairing needs equal lengths. This return leaves elements 1 and 2 unset, since
        // no roles were given out.
        if (l1.ubound(1) != l2.ubound(1)) {
            r.at({0}) = Variant(false);
            return Variant(r);
        }
        r.at({1}) = Variant(int16_t(0));
        r.at({2}) = Variant(int16_t(1));
        VArray mapping = VArray::make2D(l2.ubound(1) + 1, 3);
        std::vector<Group> t1 = workingTable(l1);
        std::vector<Group> t2 = workingTable(l2);

        bool found = false;
        bool restart = true;
        // Every restart follows the removal of one row from each table, so the loop must end.
        while (restart && !t1.empty()) {
            restart = false;
            for (size_t i = 0; i < t1.size() && !restart; ++i) {
                if (t2.empty()) {
                    r.at({0}) = Variant(false);
                    return Variant(r);
                }
                for (size_t j = 0; j < t2.size(); ++j) {
                    // Only the first list's bound is rounded. The second's is compared as it
                    // stands, so a fractional one there pairs with nothing.
                    if (wholeNumber(t1[i].lower) != t2[j].lower) {
                        found = false;
                        continue;
                    }
                    // A differing upper bound leaves found as it was, so it may still be true from
                    // an earlier pairing.
                    if (!sameUpper(t1[i].upper, t2[j].upper))
                        continue;
                    writeMapping(mapping, t2[j], t1[i]);
                    found = true;
                    // Erasing invalidates the positions i and j, hence the break and the fresh
                    // scan from the first row.
                    t1.erase(t1.begin() + long(i));
                    t2.erase(t2.begin() + long(j));
                    restart = true;
                    break;
                }
                // Giving up early is sound: the second table only shrinks, so a row without a
                // partner now cannot gain one later.
                if (!restart && !found) {
                    r.at({0}) = Variant(false);
                    return Variant(r);
                }
            }
            // A pass over every remaining row without a pairing leaves groups unmapped: not aligned, whatever
            // the flag says.
            if (!restart) {
                r.at({0}) = Variant(false);
                return Variant(r);
            }
        }
        const bool aligned = t1.empty() && t2.empty();
        r.at({0}) = Variant(aligned);
        if (aligned)
            r.at({3}) = Variant(mapping);
        return Variant(r);
    } catch (const VbError &e) {
        reportError(messages, e);
        return Variant();
    }
}

// Each coarse group is covered by a chain of fine groups. A coarse group 0 to 15 with fine bounds
// 0 to 5, 5 to 10 and 10 to 15 moves start from 0 to 5 to 10, and the third piece closes it
// because the upper bounds are equal. Only bounds are compared here, so among fine rows with equal
// bounds the first one left in list order is taken.
Variant FnMatchAgeGrps(const Variant &first, const Variant &second, ui::NoticeSink *messages)
{
    try {
        const VArray &l1 = first.array();
        const VArray &l2 = second.array();
        VArray r = alignmentResult();
        if (l1.ubound(1) == l2.ubound(1)) {
            r.at({0}) = Variant(false);
            return Variant(r);
        }
        // The list with fewer labels is the coarse one, whichever argument it came in. Equal
        // lengths were refused above.
        const bool firstIsCoarse = l1.ubound(1) < l2.ubound(1);
        const VArray &coarse = firstIsCoarse ? l1 : l2;
        const VArray &fine = firstIsCoarse ? l2 : l1;
        r.at({1}) = Variant(int16_t(firstIsCoarse ? 0 : 1));
        r.at({2}) = Variant(int16_t(firstIsCoarse ? 1 : 0));
        VArray mapping = VArray::make2D(fine.ubound(1) + 1, 3);

        // Coarse labels may share bounds when their first letters differ. The fine list is held to
        // the stricter test, where neighbours may not share a bound at all.
        if (hasAmbiguousNeighbours(coarse, true) || hasAmbiguousNeighbours(fine, false)) {
            r.at({0}) = Variant(false);
            return Variant(r);
        }

        std::vector<Group> t1 = workingTable(coarse);
        std::vector<Group> t2 = workingTable(fine);
        bool found = false;
        bool restart = true;
        while (restart && !t1.empty()) {
            restart = false;
            for (size_t i = 0; i < t1.size() && !restart; ++i) {
                double start = wholeNumber(t1[i].lower);
                bool rescan = true;
                while (rescan && !restart) {
                    rescan = false;
                    // The fine rows can run out in the middle of a chain, as inner pieces are
                    // removed before the group is closed.
                    if (t2.empty()) {
                        r.at({0}) = Variant(false);
                        return Variant(r);
                    }
                    for (size_t j = 0; j < t2.size(); ++j) {
                        if (t2[j].lower != start) {
                            found = false;
                            continue;
                        }
                        // When the fine upper bound is neither equal nor smaller, the row stays
                        // and the scan goes on to the next one with the same start.
                        const CellOrder order = compareCells(t1[i].upper, t2[j].upper);
                        if (order == CellOrder::Equal) {
                            // The last piece of the coarse group.
                            found = true;
                            writeMapping(mapping, t2[j], t1[i]);
                            t1.erase(t1.begin() + long(i));
                            t2.erase(t2.begin() + long(j));
                            restart = true;
                            break;
                        }
                        if (order == CellOrder::Greater) {
                            // An inner piece: the next one must start where it ends.
                            writeMapping(mapping, t2[j], t1[i]);
                            // The end of this piece becomes the required start of the next, and
                            // rescan searches the table from the top, so the pieces need not be
                            // listed in age order.
                            start = wholeNumber(t2[j].upper);
                            t2.erase(t2.begin() + long(j));
                            rescan = true;
                            break;
                        }
                    }
                }
                if (!restart && !found) {
                    r.at({0}) = Variant(false);
                    return Variant(r);
                }
            }
            // Every remaining coarse group was scanned without closing: fine groups are left unmapped.
            if (!restart) {
                r.at({0}) = Variant(false);
                return Variant(r);
            }
        }
        // Every coarse group may be closed while fine rows are left over. Those have no coarse
        // label, so the result is False and the mapping is withheld.
        const bool aligned = t1.empty() && t2.empty();
        r.at({0}) = Variant(aligned);
        if (aligned)
            r.at({3}) = Variant(mapping);
        return Variant(r);
    } catch (const VbError &e) {
        reportError(messages, e);
        return Variant();
    }
}

} // namespace vorn
