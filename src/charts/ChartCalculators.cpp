// ChartCalculators: sums over causes and age-sex groups, turned into shares, ratios and rates.
#include "charts/ChartCalculators.h"
#include "platform/value/CellIndex.h"
#include "platform/value/ValueView.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include <QHash>
#include <map>

namespace vorn::charts {

using vb::Variant;
using vb::VArray;

namespace {

const Variant kZero(int16_t(0));

// The bounds the loops run over; the counters were 16-bit, so a bound of 32,767 or more overflows.
struct Bounds {
    int years, units, daps, causes, groups;
};

int checked(int upper)
{
    if (upper >= 32767)
        throw vb::VbError(vb::err::Overflow);
    return upper;
}

Bounds boundsOf(const VArray &a)
{
    if (a.rank() != 6)
        throw vb::VbError(vb::err::TypeMismatch);
    return {checked(a.ubound(1)), checked(a.ubound(2)), checked(a.ubound(3)), checked(a.ubound(4)),
            checked(a.ubound(5))};
}

const VArray &list(const Variant &v)
{
    return v.array(); // 13 when not an array
}

// A running sum kept in a table cell, read back through its text as the rest of the cells are.
double num(const Variant &v)
{
    return cellNumber(v).value_or(0.0);
}

bool zeroOrEmpty(const Variant &v)
{
    return v.isEmpty() || (!v.isNull() && num(v) == 0.0);
}

// One measure of a result array, read once in storage order into the order the sums add its cells: for each
// (year, unit, DAP set) its cells cause by cause, each cause's age-sex groups in turn, with the label class of
// each figure (when asked). Reading the array cell by cell in that order jumps a whole (year, unit, DAP) block for
// every group; read this way the sums add the same figures in the same order, so they come out the same.
// Each unit's own sums (its total, its sexes, its ages) are added up as the cells stream past; the cells
// themselves are kept only for the sums that run on across units (keep).
// The cells are read on first use; a cell that cannot be read stops only the tables that read its unit, with the
// error reading it then raised.
class MeasureCells
{
public:
    MeasureCells(vb::ValueView a, const Bounds &n, int m, bool labels, bool keep = false,
                 const QStringList *ages = nullptr)
        : m_a(a), m_n(n), m_m(m), m_labels(labels), m_keep(keep), m_ages(ages),
          m_units(size_t(n.years + 1) * (n.units + 1) * (n.daps + 1)), m_cells(size_t(n.causes + 1) * (n.groups + 1)),
          m_ageColumns(ages ? size_t(ages->size()) + 1 : 0)
    {
    }

    size_t unit(int y, int b, int d) const
    {
        return size_t(y) + size_t(m_n.years + 1) * (size_t(b) + size_t(m_n.units + 1) * size_t(d));
    }
    // Throws what reading the unit's cells raised.
    void check(size_t u) const
    {
        read();
        if (m_failed[u])
            throw m_errors.at(u);
    }
    // The unit's figures in adding order, Null cells as none (kept cells only).
    const double *values(size_t u) const
    {
        check(u);
        return m_values.data() + u * m_cells;
    }
    // The unit's sums from 0: its total, its female and male figures, its age columns (1-based); whether any
    // figure was added to the sex or column.
    double total(size_t u) const { return m_total[u]; }
    bool sexAdded(size_t u, int sex) const { return m_sexAdded[2 * u + size_t(sex)]; }
    double sexSum(size_t u, int sex) const { return m_sexSum[2 * u + size_t(sex)]; }
    bool ageAdded(size_t u, int k) const { return m_ageAdded[u * m_ageColumns + size_t(k)]; }
    double ageSum(size_t u, int k) const { return m_ageSum[u * m_ageColumns + size_t(k)]; }
    const uint8_t *present(size_t u) const { return m_present.data() + u * m_cells; }
    const int *labelClasses(size_t u) const { return m_classes.data() + u * m_cells; }
    size_t cellsPerUnit() const { return m_cells; }
    // The label texts the classes stand for.
    const std::vector<QString> &labelTexts() const { return m_texts; }
    static constexpr int kFemale = 0, kMale = 1;

private:
    void add(size_t u, int cls, double v) const;
    void read() const;
    int classOf(const Variant &label) const;
    void fail(size_t u, const vb::VbError &e) const
    {
        m_failed[u] = 1;
        m_errors.emplace(u, e);
    }

    vb::ValueView m_a;
    Bounds m_n;
    int m_m;
    bool m_labels, m_keep;
    const QStringList *m_ages;
    size_t m_units, m_cells, m_ageColumns;
    mutable bool m_read = false;
    mutable std::vector<double> m_values;
    mutable std::vector<uint8_t> m_present, m_failed;
    mutable std::vector<int> m_classes;
    mutable std::vector<double> m_total, m_sexSum, m_ageSum;
    mutable std::vector<uint8_t> m_sexAdded, m_ageAdded;
    // Of each label class: its sex (kFemale, kMale, -1) and its age columns.
    mutable std::vector<int> m_sexOf;
    mutable std::vector<std::vector<int>> m_columnsOf;
    mutable std::map<size_t, vb::VbError> m_errors;
    mutable std::vector<QString> m_texts;
    mutable QHash<QString, int> m_textClass;
    mutable const QChar *m_lastText = nullptr; // the text of the label class found last
    mutable int m_lastClass = -1;
};

int MeasureCells::classOf(const Variant &label) const
{
    const QString text = label.isNull() || label.isEmpty() ? QString() : vb::CStr(label);
    const auto it = m_textClass.constFind(text);
    if (it != m_textClass.constEnd())
        return *it;
    const int k = int(m_texts.size());
    m_texts.push_back(text);
    m_textClass.insert(text, k);
    m_sexOf.push_back(text.startsWith(QLatin1Char('M')) ? kMale : text.startsWith(QLatin1Char('F')) ? kFemale : -1);
    std::vector<int> columns;
    if (m_ages) {
        const QString age = text.mid(1);
        for (int j = 0; j < m_ages->size(); ++j)
            if (age == (*m_ages)[j])
                columns.push_back(j + 1);
    }
    m_columnsOf.push_back(std::move(columns));
    return k;
}

void MeasureCells::add(size_t u, int cls, double v) const
{
    m_total[u] += v;
    if (cls < 0)
        return;
    if (const int sex = m_sexOf[size_t(cls)]; sex >= 0) {
        m_sexSum[2 * u + size_t(sex)] += v;
        m_sexAdded[2 * u + size_t(sex)] = 1;
    }
    for (int k : m_columnsOf[size_t(cls)]) {
        m_ageSum[u * m_ageColumns + size_t(k)] += v;
        m_ageAdded[u * m_ageColumns + size_t(k)] = 1;
    }
}

void MeasureCells::read() const
{
    if (m_read)
        return;
    const size_t cells = m_units * m_cells;
    if (m_keep) {
        m_values.assign(cells, 0.0);
        m_present.assign(cells, 0);
        if (m_labels)
            m_classes.assign(cells, -1);
    }
    m_failed.assign(m_units, 0);
    m_total.assign(m_units, 0.0);
    if (m_labels) {
        m_sexSum.assign(2 * m_units, 0.0);
        m_sexAdded.assign(2 * m_units, 0);
        m_ageSum.assign(m_units * m_ageColumns, 0.0);
        m_ageAdded.assign(m_units * m_ageColumns, 0);
    }
    m_read = true;
    if (cells == 0)
        return;
    const std::vector<vb::Dim> &dims = m_a.dims();
    // The loops read from index 0 of every dimension: a lower bound above it, or a measure (or label field)
    // outside its bounds, is the error the first read raised.
    for (int i = 0; i < 5; ++i)
        if (dims[size_t(i)].lower > 0)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
    const vb::Dim &fields = dims[5];
    if (m_m < fields.lower || m_m > fields.upper)
        throw vb::VbError(vb::err::SubscriptOutOfRange);
    const bool labelField = fields.lower <= 1 && 1 <= fields.upper;
    const vb::CellIndex index(dims);
    auto at = [&](int dim, int i) { return index.offset(dim + 1, i); };

    // One cell of unit u: its figure at value, its label at label.
    auto visit = [&](size_t u, size_t slot, size_t value, size_t label) {
        if (m_failed[u])
            return;
        const size_t i = u * m_cells + slot;
        try {
            double number = 0;
            const std::optional<double> v = m_a.numberAt(value, number) != VArray::NumberKind::Other
                                                ? std::optional<double>(number)
                                                : cellNumber(m_a.cellAt(value));
            if (!v)
                return;
            int cls = -1;
            if (m_labels) {
                if (!labelField)
                    throw vb::VbError(vb::err::SubscriptOutOfRange);
                // Labels repeat: the label the cell before had (the same shared text, or an equal one) is of the
                // same class.
                const Variant held = m_a.cellAt(label);
                const QString *text = held.textOrNull();
                if (text && m_lastClass >= 0
                    && (text->constData() == m_lastText || *text == m_texts[size_t(m_lastClass)])) {
                    cls = m_lastClass;
                } else {
                    cls = classOf(held);
                    m_lastText = text ? text->constData() : nullptr;
                    m_lastClass = text ? cls : -1;
                }
            }
            add(u, cls, *v);
            if (m_keep) {
                m_values[i] = *v;
                m_present[i] = 1;
                if (m_labels)
                    m_classes[i] = cls;
            }
        } catch (const vb::VbError &e) {
            fail(u, e);
        }
    };
    // With the first three dimensions from 0 the units lie one after another in storage, in the order u counts
    // them.
    const bool dense = dims[0].lower == 0 && dims[1].lower == 0 && dims[2].lower == 0;
    const size_t groups = size_t(m_n.groups + 1);
    for (int c = 0; c <= m_n.causes; ++c)
        for (int g = 0; g <= m_n.groups; ++g) {
            const size_t slot = size_t(c) * groups + size_t(g);
            const size_t base = at(3, c) + at(4, g);
            const size_t valueBase = base + at(5, m_m);
            const size_t labelBase = labelField ? base + at(5, 1) : 0;
            if (dense) {
                for (size_t u = 0; u < m_units; ++u)
                    visit(u, slot, valueBase + u, labelBase + u);
                continue;
            }
            size_t u = 0;
            for (int d = 0; d <= m_n.daps; ++d)
                for (int b = 0; b <= m_n.units; ++b) {
                    const size_t unitBase = at(1, b) + at(2, d);
                    for (int y = 0; y <= m_n.years; ++y, ++u) {
                        const size_t place = unitBase + at(0, y);
                        visit(u, slot, valueBase + place, labelBase + place);
                    }
                }
        }
}

// The sum of the value cells of one (year, unit, DAP) over causes and age-sex groups.
double unitSum(const MeasureCells &cells, size_t u)
{
    cells.check(u);
    return cells.total(u);
}

double divide(double a, double b)
{
    if (b == 0)
        throw vb::VbError(vb::err::DivisionByZero);
    return a / b;
}

QString fmt(double v, const char *pattern)
{
    return vb::Format(Variant(v), QString::fromLatin1(pattern));
}

// A running sum kept in a table cell: added to where the cell's figure is, written back once.
struct CellSum {
    Variant &cell;
    double sum;
    bool added = false;
    explicit CellSum(Variant &c) : cell(c), sum(num(c)) {}
    void add(double v)
    {
        sum += v;
        added = true;
    }
    ~CellSum()
    {
        if (added)
            cell = Variant(sum);
    }
};

// A unit's sexes into cells nothing added to before: its own sums.
void unitSexSums(const MeasureCells &cells, size_t u, Variant &female, Variant &male)
{
    cells.check(u);
    if (cells.sexAdded(u, MeasureCells::kFemale))
        female = Variant(cells.sexSum(u, MeasureCells::kFemale));
    if (cells.sexAdded(u, MeasureCells::kMale))
        male = Variant(cells.sexSum(u, MeasureCells::kMale));
}

// A unit's sexes added to sums that run on from other units (kept cells).
void sexSums(const MeasureCells &cells, size_t u, Variant &female, Variant &male)
{
    const double *v = cells.values(u);
    const uint8_t *has = cells.present(u);
    const int *cls = cells.labelClasses(u);
    // The sex of each label class.
    const std::vector<QString> &texts = cells.labelTexts();
    std::vector<char> sex(texts.size());
    for (size_t k = 0; k < texts.size(); ++k)
        sex[k] = texts[k].startsWith(QLatin1Char('M')) ? 'M' : texts[k].startsWith(QLatin1Char('F')) ? 'F' : 0;
    CellSum f(female), m(male);
    for (size_t i = 0; i < cells.cellsPerUnit(); ++i) {
        if (!has[i])
            continue;
        const char s = sex[size_t(cls[i])];
        if (s == 'M')
            m.add(v[i]);
        else if (s == 'F')
            f.add(v[i]);
    }
}

void ratioColumn(VArray &out, int y, int u, int d)
{
    const Variant &f = out(y, u, d, 1);
    const Variant &m = out(y, u, d, 2);
    out(y, u, d, 3) = zeroOrEmpty(f) || zeroOrEmpty(m) ? kZero : Variant(fmt(divide(num(m), num(f)), "0.000"));
}

// The age columns (1-based) of each label class: those whose key is the label without its first letter.
std::vector<std::vector<int>> ageColumns(const MeasureCells &cells, const QStringList &ages)
{
    const std::vector<QString> &texts = cells.labelTexts();
    std::vector<std::vector<int>> out(texts.size());
    for (size_t k = 0; k < texts.size(); ++k) {
        const QString age = texts[k].mid(1);
        for (int j = 0; j < ages.size(); ++j)
            if (age == ages[j])
                out[k].push_back(j + 1);
    }
    return out;
}

// A unit's ages into its own row, which nothing added to before.
void unitAgeSums(const MeasureCells &cells, size_t u, int columns, VArray &out, int y, int row, int d)
{
    cells.check(u);
    for (int k = 1; k <= columns; ++k)
        if (cells.ageAdded(u, k))
            out(y, row, d, k) = Variant(cells.ageSum(u, k));
}

// A unit's ages added to the row of its aggregate (kept cells).
void ageSums(const MeasureCells &cells, size_t u, const QStringList &ages, VArray &out, int y, int row, int d)
{
    const double *v = cells.values(u);
    const uint8_t *has = cells.present(u);
    const int *cls = cells.labelClasses(u);
    const std::vector<std::vector<int>> columns = ageColumns(cells, ages);
    std::vector<std::optional<CellSum>> sums(size_t(ages.size()) + 1);
    for (size_t i = 0; i < cells.cellsPerUnit(); ++i) {
        if (!has[i])
            continue;
        for (int k : columns[size_t(cls[i])]) {
            std::optional<CellSum> &s = sums[size_t(k)];
            if (!s)
                s.emplace(out(y, row, d, k));
            s->add(v[i]);
        }
    }
}

void agePercentages(VArray &out, int y, int u, int d, int n, bool bPct)
{
    double total = 0;
    for (int k = 1; k <= n; ++k)
        total += num(out(y, u, d, k));
    out(y, u, d, n + 1) = Variant(total);
    if (!bPct)
        return;
    for (int k = 1; k <= n; ++k) {
        Variant &cell = out(y, u, d, k);
        cell = zeroOrEmpty(cell) ? kZero : Variant(fmt(divide(num(cell), total) * 100, "0.000"));
    }
}

QStringList ageKeys(const VArray &vAgeLbls)
{
    QStringList keys;
    if (!vAgeLbls.isAllocated())
        return keys;
    for (int k = vAgeLbls.lbound(1); k <= vAgeLbls.ubound(1); ++k)
        keys << (vAgeLbls(k).isNull() ? QString() : vb::CStr(vAgeLbls(k))).mid(1);
    return keys;
}

void groupShares(VArray &out, int u, int d, int g, bool bPct)
{
    if (!bPct)
        return;
    double total = 0;
    for (int j = 1; j <= g; ++j)
        total += num(out(0, u, d, j));
    for (int j = 1; j <= g; ++j) {
        Variant &cell = out(0, u, d, j);
        cell = total == 0 ? kZero : Variant(fmt(divide(num(cell) * 100, total), "0.000"));
    }
}

} // namespace

std::optional<double> cellNumber(const Variant &cell)
{
    if (cell.isNull())
        return std::nullopt;
    if (cell.isArray())
        throw vb::VbError(vb::err::TypeMismatch);
    if (cell.isEmpty())
        return 0.0;
    if (cell.isNumberType())
        return cell.toDouble();
    return vb::Val(vb::CStr(cell));
}

VArray FnGphPctByBpu(const VArray &a, bool bPct, int m, const Variant &VctrBPULst)
{
    const Bounds n = boundsOf(a);
    const MeasureCells cells(a, n, m, false);
    const VArray &bpus = list(VctrBPULst);
    VArray out({{0, n.years}, {0, n.units}, {0, n.daps}, {0, 1}});
    for (int y = 0; y <= n.years; ++y)
        for (int b = 0; b <= n.units; ++b)
            for (int d = 0; d <= n.daps; ++d) {
                out(y, b, d, 0) = bpus(b);
                out(y, b, d, 1) = Variant(unitSum(cells, cells.unit(y, b, d)));
            }
    if (!bPct)
        return out;
    for (int y = 0; y <= n.years; ++y)
        for (int d = 0; d <= n.daps; ++d) {
            double total = 0;
            for (int b = 0; b <= n.units; ++b)
                total += num(out(y, b, d, 1));
            for (int b = 0; b <= n.units; ++b)
                out(y, b, d, 1) = total == 0 ? kZero : Variant(fmt(divide(num(out(y, b, d, 1)), total) * 100, "0.00"));
        }
    return out;
}

VArray FnGphMFRatio(const VArray &a, int m, const Variant &VctrBPULst)
{
    const Bounds n = boundsOf(a);
    const MeasureCells cells(a, n, m, true);
    const VArray &bpus = list(VctrBPULst);
    VArray out({{0, n.years}, {0, n.units}, {0, n.daps}, {0, 3}});
    for (int y = 0; y <= n.years; ++y)
        for (int b = 0; b <= n.units; ++b)
            for (int d = 0; d <= n.daps; ++d) {
                out(y, b, d, 0) = bpus(b);
                unitSexSums(cells, cells.unit(y, b, d), out(y, b, d, 1), out(y, b, d, 2));
                ratioColumn(out, y, b, d);
            }
    return out;
}

VArray FnGphPctByAge(const VArray &a, bool bPct, int m, const VArray &vAgeLbls, const Variant &VctrBPULst)
{
    const Bounds n = boundsOf(a);
    const VArray &bpus = list(VctrBPULst);
    const QStringList ages = ageKeys(vAgeLbls);
    const MeasureCells cells(a, n, m, true, false, &ages);
    const int k = int(ages.size());
    VArray out({{0, n.years}, {0, n.units}, {0, n.daps}, {0, k + 1}});
    for (int y = 0; y <= n.years; ++y)
        for (int b = 0; b <= n.units; ++b)
            for (int d = 0; d <= n.daps; ++d) {
                out(y, b, d, 0) = bpus(b);
                unitAgeSums(cells, cells.unit(y, b, d), k, out, y, b, d);
                agePercentages(out, y, b, d, k, bPct);
            }
    return out;
}

VArray FnGphRates(const VArray &a, const Variant &arrPop, int m, const Variant &VctrBPULst)
{
    const Bounds n = boundsOf(a);
    const VArray &pop = list(arrPop);
    const VArray sums = FnGphPctByBpu(a, false, m, VctrBPULst);
    VArray out({{0, n.years}, {0, n.units}, {0, n.daps}, {0, 1}});
    for (int y = 0; y <= n.years; ++y)
        for (int d = 0; d <= n.daps; ++d)
            for (int b = 0; b <= n.units; ++b) {
                out(y, b, d, 0) = sums(y, b, d, 0);
                const double sum = num(sums(y, b, d, 1));
                const Variant &p = pop(y, b, 1);
                const double people = p.isNull() ? 0.0 : num(p);
                out(y, b, d, 1) = sum == 0 || people == 0 ? kZero : Variant(sum / people * 1000);
            }
    return out;
}

VArray FnGphGrpShares(const VArray &a, bool bPct, const Variant &groupsV, const Variant &VctrBPULst)
{
    const Bounds n = boundsOf(a);
    const VArray &bpus = list(VctrBPULst);
    const VArray &groups = list(groupsV);
    if (groups.rank() != 3)
        throw vb::VbError(vb::err::TypeMismatch);
    const int g = groups.ubound(2) + 1;
    const int units = checked(bpus.ubound(1));
    VArray out({{0, n.years}, {0, units}, {0, n.daps}, {0, g}});
    for (int d = 0; d <= n.daps; ++d)
        for (int b = 0; b <= units; ++b) {
            out(0, b, d, 0) = bpus(b);
            for (int j = 0; j < g; ++j)
                out(0, b, d, 1 + j) = groups(d, j, 1 + b);
            groupShares(out, b, d, g, bPct);
        }
    return out;
}

std::optional<int> FnGetBpuIndex(const Variant &id, const Variant &VctrBPULst)
{
    if (!VctrBPULst.isArray())
        return std::nullopt;
    const VArray &bpus = VctrBPULst.array();
    for (int i = bpus.lbound(1); i <= bpus.ubound(1); ++i)
        if (!id.isEmpty() && vb::cellEquals(bpus(i), id))
            return i;
    return std::nullopt;
}

VArray FnGphPctByPag1(const VArray &a, bool bPct, int m, const MemberLists &members, const Variant &VctrPAG1Lst)
{
    const Bounds n = boundsOf(a);
    const MeasureCells cells(a, n, m, false);
    const VArray &pags = list(VctrPAG1Lst);
    const int units = checked(int(members.size()) - 1);
    VArray out({{0, n.years}, {0, units}, {0, n.daps}, {0, 1}});
    for (int p = 0; p <= units; ++p)
        for (int b : members[size_t(p)])
            for (int d = 0; d <= n.daps; ++d) {
                out(0, p, d, 0) = pags(p);
                out(0, p, d, 1) = Variant(num(out(0, p, d, 1)) + unitSum(cells, cells.unit(0, b, d)));
            }
    if (!bPct)
        return out;
    for (int d = 0; d <= n.daps; ++d) {
        double total = 0;
        for (int p = 0; p <= units; ++p)
            total += num(out(0, p, d, 1));
        for (int p = 0; p <= units; ++p)
            out(0, p, d, 1) = total == 0 ? kZero : Variant(fmt(divide(num(out(0, p, d, 1)), total) * 100, "0.00"));
    }
    return out;
}

VArray FnGphRatesPag1(const VArray &a, const Variant &arrPop, int m, const MemberLists &members,
                      const Variant &VctrPAG1Lst)
{
    const Bounds n = boundsOf(a);
    const VArray &pop = list(arrPop);
    const VArray sums = FnGphPctByPag1(a, false, m, members, VctrPAG1Lst);
    const int units = int(members.size()) - 1;
    VArray out({{0, n.years}, {0, units}, {0, n.daps}, {0, 1}});
    for (int p = 0; p <= units; ++p) {
        double people = 0;
        for (int b : members[size_t(p)])
            people += cellNumber(pop(0, b, 1)).value_or(0.0);
        for (int d = 0; d <= n.daps; ++d) {
            out(0, p, d, 0) = sums(0, p, d, 0);
            const double sum = num(sums(0, p, d, 1));
            out(0, p, d, 1) = members[size_t(p)].empty() || sum == 0 || people == 0 ? kZero
                                                                                    : Variant(sum / people * 1000);
        }
    }
    return out;
}

VArray FnGphPctByAgePag1(const VArray &a, bool bPct, int m, const VArray &vAgeLbls, const MemberLists &members,
                         const Variant &VctrPAG1Lst)
{
    const Bounds n = boundsOf(a);
    const MeasureCells cells(a, n, m, true, true);
    const VArray &pags = list(VctrPAG1Lst);
    const QStringList ages = ageKeys(vAgeLbls);
    const int k = int(ages.size());
    const int units = checked(int(members.size()) - 1);
    VArray out({{0, n.years}, {0, units}, {0, n.daps}, {0, k + 1}});
    for (int p = 0; p <= units; ++p) {
        if (members[size_t(p)].empty()) {
            out(0, p, 0, 0) = pags(p);
            for (int c = 1; c <= k + 1; ++c)
                out(0, p, 0, c) = kZero;
            continue;
        }
        for (int d = 0; d <= n.daps; ++d) {
            out(0, p, d, 0) = pags(p);
            for (int b : members[size_t(p)])
                ageSums(cells, cells.unit(0, b, d), ages, out, 0, p, d);
        }
    }
    for (int p = 0; p <= units; ++p)
        for (int d = 0; d <= n.daps; ++d)
            agePercentages(out, 0, p, d, k, bPct);
    return out;
}

VArray FnGphMFRatioPag1(const VArray &a, int m, const MemberLists &members, const Variant &VctrPAG1Lst)
{
    const Bounds n = boundsOf(a);
    const MeasureCells cells(a, n, m, true, true);
    const VArray &pags = list(VctrPAG1Lst);
    const int units = checked(int(members.size()) - 1);
    VArray out({{0, n.years}, {0, units}, {0, n.daps}, {0, 3}});
    for (int p = 0; p <= units; ++p) {
        if (members[size_t(p)].empty()) {
            out(0, p, 0, 0) = pags(p);
            out(0, p, 0, 1) = kZero;
            out(0, p, 0, 2) = kZero;
            continue;
        }
        for (int d = 0; d <= n.daps; ++d) {
            out(0, p, d, 0) = pags(p);
            for (int b : members[size_t(p)])
                sexSums(cells, cells.unit(0, b, d), out(0, p, d, 1), out(0, p, d, 2));
        }
    }
    for (int y = 0; y <= n.years; ++y)
        for (int p = 0; p <= units; ++p)
            for (int d = 0; d <= n.daps; ++d)
                ratioColumn(out, y, p, d);
    return out;
}

VArray FnGphGrpSharesPag1(const VArray &a, bool bPct, const Variant &groupsV, const MemberLists &members,
                          const Variant &VctrPAG1Lst)
{
    const Bounds n = boundsOf(a);
    const VArray &pags = list(VctrPAG1Lst);
    const VArray &groups = list(groupsV);
    if (groups.rank() != 3)
        throw vb::VbError(vb::err::TypeMismatch);
    const int g = groups.ubound(2) + 1;
    const int units = checked(int(members.size()) - 1);
    VArray out({{0, n.years}, {0, units}, {0, n.daps}, {0, g}});
    for (int d = 0; d <= n.daps; ++d)
        for (int p = 0; p <= units; ++p) {
            out(0, p, d, 0) = pags(p);
            for (int j = 0; j < g; ++j)
                out(0, p, d, 1 + j) = groups(d, j, 1 + p);
            groupShares(out, p, d, g, bPct);
        }
    return out;
}

} // namespace vorn::charts
