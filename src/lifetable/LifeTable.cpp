// LifeTable: the abridged life table's four methods over plain numbers, and the cell-array frame the windows use.
#include "lifetable/LifeTable.h"
#include "compinputs/AgeAtDeath.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "setup/Bounds.h"
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn {

namespace {

constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

// Arithmetic that fails as the runtime did instead of giving infinities or NaN.
double divide(double a, double b)
{
    if (b == 0)
        throw vb::VbError(vb::err::DivisionByZero);
    return a / b;
}

double logOf(double a)
{
    if (!(a > 0))
        throw vb::VbError(vb::err::InvalidCall);
    return std::log(a);
}

QString ageText(double x)
{
    return vb::formatDouble(x);
}

// A probability above 1 would leave negative survivors in every later row.
void refuseAboveOne(double q, double x, double M)
{
    if (q > 1.0 + 1e-12 || q < 0)
        throw vb::VbError(vb::err::InvalidCall,
                          QStringLiteral("The probability of dying of the age group starting at %1 is %2 for the "
                                         "death rate %3; it must lie between 0 and 1. Please check the rates.")
                              .arg(ageText(x), vb::formatDouble(q), vb::formatDouble(M)));
}

bool isOpen(const LtTable &t, int i)
{
    return std::isnan(t.n[size_t(i)]);
}

// A closed group's probability from its rate at or past 1 (no one left for the groups after it) takes the
// constant hazard 1 - exp(-n m), 1 the backstop: true when it did, the group noted.
bool constantHazard(LtTable &t, int i, double x, double M)
{
    const size_t k = size_t(i);
    if (isOpen(t, i) || t.q[k] < 1)
        return false;
    t.q[k] = std::min(1.0, -std::expm1(-t.n[k] * M));
    t.hazardAges.push_back(x);
    return true;
}

double shareLivedByDying(double x, double imrPer1000)
{
    return vb::CDbl(FnGetAx(int(vb::roundHalfEven(x)), vb::Variant(imrPer1000)));
}

// The first-year probability from the infant mortality rate, corrected for the births of the year before.
double infantQ(double q0, double pgr)
{
    const double f = FnInfantSepFactor(q0);
    return divide(q0, (1 - f) * std::exp(-pgr) + f);
}

double closedStandardQ(double n, double M, double a)
{
    return divide(n * M, 1 + (1 - a) * n * M);
}

// The infant mortality per 1,000 births that bands a0: IMR / denominator scaled to 1,000 births, or, without a
// known rate, the first year's probability of dying made from its own rate with the a0 of the band it falls in
// (found from the rate's band down: the probability is below the rate, so it can only fall into a lower band).
double a0Band(const LtInput &in, double q0)
{
    if (in.hasImr)
        return q0 * 1000.0;
    if (in.M.empty())
        return 0.0;
    const double M = in.M[0];
    const bool firstYear = in.x.size() > 1 && in.x[0] == 0 && in.x[1] == 1;
    if (!firstYear)
        return M * 1000.0;
    double band = M * 1000.0;
    for (int i = 0; i < 4; ++i) {
        const double next = closedStandardQ(1, M, shareLivedByDying(0, band)) * 1000.0;
        if (shareLivedByDying(0, next) == shareLivedByDying(0, band))
            return next;
        band = next;
    }
    return band;
}

// Survivors, deaths and the complement of the row's probability (every method).
void survive(LtTable &t, int i, double radix)
{
    t.p[size_t(i)] = 1 - t.q[size_t(i)];
    t.l[size_t(i)] = i == 0 ? radix : t.l[size_t(i - 1)] * t.p[size_t(i - 1)];
    t.d[size_t(i)] = t.q[size_t(i)] * t.l[size_t(i)];
}

void sumTotals(LtTable &t)
{
    const int R = t.rows();
    double total = 0;
    for (int i = R - 1; i >= 0; --i) {
        total += t.L[size_t(i)];
        t.T[size_t(i)] = total;
        t.E[size_t(i)] = divide(t.T[size_t(i)], t.l[size_t(i)]);
    }
}

// The share of the interval that reproduces the row's own probability from its rate. A group without deaths
// (rate 0, probability 0) takes the formula's limit as the rate goes to 0, which each method gives; a probability
// above 0 without a rate has no share.
double impliedShare(double q, double n, double M, double x, double limitAtZero, const QString &advice = {})
{
    if (M == 0) {
        if (q == 0)
            return limitAtZero;
        throw vb::VbError(vb::err::InvalidCall,
                          QStringLiteral("The age group starting at %1 has a death rate of 0 but a probability of "
                                         "dying of %2; no share of the interval lived by the dying gives both.")
                                  .arg(ageText(x), vb::formatDouble(q))
                              + advice);
    }
    return 1 - divide(1, q) + divide(1, n * M);
}

// Every rate within the one rule for a rate (setup/Bounds.h), whichever method reads it, and the open group's
// above 0: its person-years are its survivors over its rate.
void refuseRates(const LtInput &in, const LtTable &t)
{
    for (size_t k = 0; k < in.x.size(); ++k) {
        const bool open = std::isnan(t.n[k]);
        const double M = in.M[k];
        const QString why = deathRateFault(M, open ? 0 : t.n[k], in.x[k]);
        if (!why.isEmpty())
            throw vb::VbError(vb::err::InvalidCall, QStringLiteral("The death rate %1 of the age group starting at "
                                                                   "%2 %3.")
                                                        .arg(vb::formatDouble(M), ageText(in.x[k]), why));
    }
}

// Every life expectancy the table made within the one bound for an expectancy. The refusal names the rate that
// made it: one past every life comes from the open group's rate (its survivors live 1 / rate years), one too short
// from the group's own.
void refuseExpectancies(const LtInput &in, const LtTable &t)
{
    const size_t last = in.x.size() - 1;
    for (size_t k = 0; k < in.x.size(); ++k)
        if (const QString why = lifeExpectancyFault(t.E[k], in.x[k]); !why.isEmpty()) {
            const size_t from = t.E[k] >= kMinLifeExpectancy ? last : k;
            throw vb::VbError(vb::err::InvalidCall,
                              QStringLiteral("The life expectancy %1 %2: it comes from the death rate %3 of the %4age "
                                             "group starting at %5. Please check the rates.")
                                  .arg(vb::formatDouble(t.E[k]), why, vb::formatDouble(in.M[from]),
                                       from == last ? QStringLiteral("open ") : QString(), ageText(in.x[from])));
        }
}

// The share that reproduces the row's own person-years, Lx = n (l(x+n) + ax dx): for rows whose probability does
// not come from their rate (the first year from the infant mortality rate), where
// the share implied by the rate would fall outside 0 to 1.
double personYearsShare(const LtTable &t, int i)
{
    const size_t k = size_t(i);
    return divide(t.L[k] / t.n[k] - t.l[k + 1], t.d[k]);
}

bool firstYear(const LtInput &in, const LtTable &t, int i)
{
    return in.x[size_t(i)] == 0 && t.n[size_t(i)] == 1;
}

int rowOfAge(const LtInput &in, double age)
{
    for (size_t i = 0; i < in.x.size(); ++i)
        if (in.x[i] == age)
            return int(i);
    return -1;
}

void standard(const LtInput &in, double q0, const LifeTableSettings &s, LtTable &t)
{
    const int R = t.rows();
    const double band = a0Band(in, q0);
    for (int i = 0; i < R; ++i) {
        const size_t k = size_t(i);
        const double x = in.x[k], M = in.M[k], n = t.n[k];
        t.ax[k] = shareLivedByDying(x, band);
        if (isOpen(t, i))
            t.q[k] = 1;
        else if (x == 0 && n == 1 && in.hasImr)
            t.q[k] = infantQ(q0, in.pgr);
        else
            t.q[k] = closedStandardQ(n, M, t.ax[k]);
        const bool hazard = constantHazard(t, i, x, M);
        refuseAboveOne(t.q[k], x, M);
        survive(t, i, s.LtRadix);
        // The open row's deaths are its survivors (q 1): l / M as d / M.
        t.L[k] = isOpen(t, i) || hazard ? divide(t.d[k], M) : n * (t.l[k] * t.p[k] + t.ax[k] * t.d[k]);
        if (hazard)
            t.ax[k] = impliedShare(t.q[k], n, M, x, t.ax[k]);
        t.m[k] = divide(t.d[k], t.L[k]);
    }
    sumTotals(t);
}

// What to do about a group the Keyfitz correction cannot take.
QString keyfitzAdvice(const LifeTableSettings &s)
{
    return QStringLiteral(" The Standard, Greville and Reed-Merrell methods take this group; or leave it out of the "
                          "Keyfitz age range (%1 to %2).")
        .arg(ageText(s.vKFlwrlmt), ageText(s.vKFupprlmt));
}

void keyfitz(const LtInput &in, double q0, const LifeTableSettings &s, LtTable &t)
{
    const int R = t.rows();
    const double band = a0Band(in, q0);
    for (int i = 0; i < R; ++i) {
        const size_t k = size_t(i);
        const double x = in.x[k], M = in.M[k], n = t.n[k];
        const bool open = isOpen(t, i);
        t.ax[k] = open ? kUnset : shareLivedByDying(x, band);
        const bool inRange = !(x < s.vKFlwrlmt || x > s.vKFupprlmt);
        if (inRange) {
            // The correction reads the neighbouring rows: the range must lie strictly inside the table.
            if (i == 0 || open || i + 1 >= R)
                throw vb::VbError(vb::err::SubscriptOutOfRange,
                                  QStringLiteral("The Keyfitz age range must lie inside the table: the age %1 has "
                                                 "no row before or after it.")
                                      .arg(ageText(x)));
            const double P0 = in.pop[k - 1], P1 = in.pop[k], P2 = in.pop[k + 1];
            if (std::isnan(P0) || std::isnan(P1) || std::isnan(P2))
                throw vb::VbError(vb::err::TypeMismatch);
            const double slope = divide((P0 - P2) * (in.M[k + 1] - in.M[k - 1]), 48 * P1);
            t.q[k] = 1 - std::exp(-n * (M + slope));
            // The correction leans on the neighbours: it can pull a group with few or no deaths below 0, which says
            // nothing against the data.
            if (t.q[k] < 0)
                throw vb::VbError(vb::err::InvalidCall,
                                  QStringLiteral("The Keyfitz correction gives the age group starting at %1 (death "
                                                 "rate %2) a probability of dying of %3, below 0: the rates and "
                                                 "populations of the groups beside it pull it under.")
                                          .arg(ageText(x), vb::formatDouble(M), vb::formatDouble(t.q[k]))
                                      + keyfitzAdvice(s));
        } else if (open) {
            t.q[k] = 1;
        } else if (x == 0 && n == 1 && in.hasImr) {
            t.q[k] = infantQ(q0, in.pgr);
        } else {
            t.q[k] = closedStandardQ(n, M, t.ax[k]);
        }
        const bool hazard = constantHazard(t, i, x, M);
        refuseAboveOne(t.q[k], x, M);
        survive(t, i, s.LtRadix);
        t.L[k] = open ? divide(t.l[k], M) : hazard ? divide(t.d[k], M) : n * (t.l[k] * t.p[k] + t.ax[k] * t.d[k]);
        t.m[k] = divide(t.d[k], t.L[k]);
    }
    for (int i = 0; i < R; ++i) {
        const size_t k = size_t(i);
        if (isOpen(t, i))
            continue;
        // Without deaths: the standard rows' own share, the corrected rows' 1 - e^(-nM) gives 1/2.
        const bool corrected = !(in.x[k] < s.vKFlwrlmt || in.x[k] > s.vKFupprlmt);
        // The correction gives a group without deaths a probability of dying from its neighbours' rates.
        const QString advice = corrected ? keyfitzAdvice(s) : QString();
        t.ax[k] = in.hasImr && firstYear(in, t, i)
                      ? personYearsShare(t, i)
                      : impliedShare(t.q[k], t.n[k], in.M[k], in.x[k], corrected ? 0.5 : t.ax[k], advice);
    }
    sumTotals(t);
}

void greville(const LtInput &in, double q0, const LifeTableSettings &s, LtTable &t)
{
    const int R = t.rows();
    const double lnC = logOf(s.vGreval);
    for (int i = 0; i < R; ++i) {
        const size_t k = size_t(i);
        const double x = in.x[k], M = in.M[k], n = t.n[k];
        const bool open = isOpen(t, i);
        const bool firstYear = !open && x == 0 && n == 1;
        if (open)
            t.q[k] = 1;
        else if (firstYear && in.hasImr)
            t.q[k] = infantQ(q0, in.pgr);
        else
            t.q[k] = divide(M, divide(1, n) + M * (0.5 + (n / 12) * (M - lnC)));
        constantHazard(t, i, x, M);
        refuseAboveOne(t.q[k], x, M);
        survive(t, i, s.LtRadix);
    }
    for (int i = 0; i < R; ++i) {
        const size_t k = size_t(i);
        const double x = in.x[k], M = in.M[k], n = t.n[k];
        if (isOpen(t, i)) {
            t.L[k] = divide(t.l[k], M);
        } else if (x == 0 && n == 1 && i + 1 < R) {
            // a0 = 1 - f: the deaths of the year's own births fall late in the first year of life.
            const double f = FnInfantSepFactor(in.hasImr ? q0 : t.q[k]);
            t.L[k] = (1 - f) * t.l[k] + f * t.l[k + 1];
        } else if (M == 0) {
            // d / M as the rate goes to 0: l q / M tends to l n.
            t.L[k] = t.l[k] * n;
        } else {
            t.L[k] = divide(t.d[k], M);
        }
        t.m[k] = divide(t.d[k], t.L[k]);
    }
    sumTotals(t);
    for (int i = 0; i < R; ++i) {
        const size_t k = size_t(i);
        // 1 / q = 1 / (nM) + 1/2 + n/12 (M - ln C): the share at a rate of 0 is 1/2 + n ln C / 12.
        t.ax[k] = isOpen(t, i) ? kUnset
                  : i + 1 < R && in.hasImr && firstYear(in, t, i)
                      ? personYearsShare(t, i)
                      : impliedShare(t.q[k], t.n[k], in.M[k], in.x[k], 0.5 + t.n[k] * lnC / 12);
    }
}

void reedMerrell(const LtInput &in, double q0, const LifeTableSettings &s, LtTable &t)
{
    const int R = t.rows();
    for (int i = 0; i < R; ++i) {
        const size_t k = size_t(i);
        const double x = in.x[k], M = in.M[k], n = t.n[k];
        // The published formula on every closed row: the first years' own fits give a probability below
        // nM / (1 + nM), a share of the interval lived by the dying below 0.
        t.q[k] = isOpen(t, i) ? 1 : -std::expm1(-n * M - 0.008 * n * n * n * M * M);
        refuseAboveOne(t.q[k], x, M);
        survive(t, i, s.LtRadix);
    }
    auto l = [&t](int i) { return t.l[size_t(i)]; };
    for (int i = 0; i < R; ++i) {
        const size_t k = size_t(i);
        const double x = in.x[k], M = in.M[k], n = t.n[k];
        const bool last = i + 1 >= R;
        if (isOpen(t, i)) {
            t.L[k] = divide(l(i), M);
            continue;
        }
        if (last)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        if (x == 0 && n == 1) {
            const double f = FnInfantSepFactor(in.hasImr ? q0 : t.q[k]);
            t.L[k] = (1 - f) * l(i) + f * l(i + 1);
        } else if (x == 1 && n == 1) {
            t.L[k] = 0.41 * l(i) + 0.59 * l(i + 1);
        } else if (x == 1 && n == 4 && i >= 1 && in.x[k - 1] == 0) {
            t.L[k] = 0.034 * l(i - 1) + 1.184 * l(i) + 2.782 * l(i + 1);
        } else if (x == 2 && n == 3 && i >= 2 && in.x[k - 2] == 0) {
            t.L[k] = -0.021 * l(i - 2) + 1.384 * l(i) + 1.637 * l(i + 1);
        } else {
            // Euler-Maclaurin over the interval with the survivors one width before and two widths after it;
            // the trapezoid where the table has no such rows.
            const int before = rowOfAge(in, x - n), after = rowOfAge(in, x + 2 * n);
            const int next = rowOfAge(in, x + n);
            const double c = n / 24.0;
            const double euler = before >= 0 && after >= 0 && next == i + 1
                                     ? -c * l(before) + (n / 2.0 + c) * l(i) + (n / 2.0 + c) * l(i + 1) - c * l(after)
                                     : kUnset;
            // The interval's person-years lie between those of its survivors at either end: where the survivors
            // fall steeply around it (a rate at which nearly everyone in a group dies), the correction passes
            // them and the trapezoid is kept.
            if (euler >= n * l(i + 1) && euler <= n * l(i))
                t.L[k] = euler;
            else
                t.L[k] = n / 2.0 * (l(i) + l(i + 1));
        }
    }
    double rs = 0;
    for (int i = R - 1; i >= 0; --i) {
        rs += l(i);
        t.RS[size_t(i)] = rs;
    }
    sumTotals(t);
    for (int i = 0; i < R; ++i) {
        const size_t k = size_t(i);
        if (isOpen(t, i)) {
            t.ax[k] = kUnset;
            t.m[k] = kUnset;
        } else {
            // 1 - e^(-nM - 0.008 n^3 M^2) gives 1 / q = 1 / (nM) + 1/2 - 0.008 n + O(M): 1/2 + 0.008 n at 0.
            t.ax[k] = impliedShare(t.q[k], t.n[k], in.M[k], in.x[k], 0.5 + 0.008 * t.n[k]);
            t.m[k] = divide(t.d[k], t.L[k]);
        }
    }
}

} // namespace

double FnInfantSepFactor(double q0)
{
    if (q0 <= 0.015)
        return 0.95;
    if (q0 <= 0.025)
        return 0.85;
    if (q0 <= 0.05)
        return 0.80;
    if (q0 <= 0.10)
        return 0.75;
    if (q0 <= 0.15)
        return 0.67;
    return 0.60;
}

vb::Variant FnIMRtoQ0(const vb::Variant &IMR, const vb::Variant &IMRDnmtr, ui::NoticeSink *messages)
{
    try {
        return vb::Variant(divide(vb::CDbl(IMR), vb::CDbl(IMRDnmtr)));
    } catch (const vb::VbError &e) {
        ui::notify(messages, ui::Notice(vb::errorDescription(e)));
        return {};
    }
}

bool CnvArrToDbl(vb::VArray &arr, int colFrom, int colTo, ui::NoticeSink *messages)
{
    if (arr.rank() != 2)
        return false;
    for (int r = arr.lbound(1); r <= arr.ubound(1); ++r) {
        for (int c = colFrom; c <= colTo; ++c) {
            vb::Variant &cell = arr(r, c);
            if (cell.isNull()) {
                ui::notify(messages, ui::Notice(vb::errorText(vb::err::InvalidUseOfNull)));
                return false;
            }
            if (cell.isNumberType())
                cell = vb::Variant(cell.toDouble());
            else if (cell.isEmpty())
                cell = vb::Variant(0.0);
            else
                cell = vb::Variant(vb::Val(vb::CStr(cell)));
        }
    }
    return true;
}

double FnColPartialSum(const vb::VArray &arr, int col, int row, int mode, ui::NoticeSink *messages)
{
    try {
        if (mode != 0 && mode != 1)
            return 0;
        const int from = mode == 1 ? row : arr.lbound(1);
        const int to = mode == 1 ? arr.ubound(1) : row;
        double sum = 0;
        for (int r = from; r <= to; ++r) {
            const vb::Variant &cell = arr(r, col);
            if (!cell.isNull() && !cell.isEmpty())
                sum += vb::CDbl(cell);
        }
        return sum;
    } catch (const vb::VbError &e) {
        ui::notify(messages, ui::Notice(vb::errorDescription(e)));
        return 0;
    }
}

void computeLifeTable(const LtInput &in, int method, const LifeTableSettings &s, LtTable &t)
{
    const int R = int(in.x.size());
    if (R == 0 || int(in.M.size()) < R)
        throw vb::VbError(vb::err::SubscriptOutOfRange);
    const size_t rows = size_t(R);
    for (auto *v : {&t.n, &t.ax, &t.q, &t.p, &t.l, &t.d, &t.L, &t.m, &t.T, &t.E})
        v->assign(rows, kUnset);
    t.RS.clear();
    t.hazardAges.clear();
    t.daleL.clear();
    t.daleT.clear();
    t.daleE.clear();
    for (int i = 0; i + 1 < R; ++i)
        t.n[size_t(i)] = in.x[size_t(i + 1)] - in.x[size_t(i)];
    // A table starts from a number of people: survivors below 0 are no table.
    if (!(s.LtRadix > 0 && std::isfinite(s.LtRadix)))
        throw vb::VbError(vb::err::InvalidCall,
                          QStringLiteral("The radix of the life table is %1; it must be a number of people above 0.")
                              .arg(vb::formatDouble(s.LtRadix)));
    refuseRates(in, t);
    const double q0 = in.hasImr ? (in.imrDenominator == 0 ? 0.0 : in.imr / in.imrDenominator) : 0.0;
    switch (method) {
    case LtStandard: standard(in, q0, s, t); break;
    case LtKeyfitz:
        if (int(in.pop.size()) < R)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        keyfitz(in, q0, s, t);
        break;
    case LtReedMerrell:
        t.RS.assign(rows, kUnset);
        reedMerrell(in, q0, s, t);
        break;
    case LtGreville: greville(in, q0, s, t); break;
    default: throw vb::VbError(vb::err::InvalidCall);
    }
    refuseExpectancies(in, t);
    if (!in.yldPc.empty())
        healthAdjustLifeTable(in.yldPc, t);
}

QString constantHazardNote(const LtTable &t)
{
    if (t.hazardAges.empty())
        return {};
    QStringList ages;
    for (double x : t.hazardAges)
        ages << ageText(x);
    return QStringLiteral(
               "The probability of dying of the age group%1 starting at %2 would reach 1 by the method's "
               "formula at its death rate, leaving no one for the groups after it: %3 the constant-hazard probability "
               "1 - exp(-n m).")
        .arg(ages.size() > 1 ? QStringLiteral("s") : QString(), ages.join(QStringLiteral(", ")),
             ages.size() > 1 ? QStringLiteral("they take") : QStringLiteral("it takes"));
}

void healthAdjustLifeTable(const std::vector<double> &yldPc, LtTable &t)
{
    const int R = t.rows();
    if (int(yldPc.size()) < R)
        throw vb::VbError(vb::err::SubscriptOutOfRange);
    t.daleL.resize(size_t(R));
    t.daleT.resize(size_t(R));
    t.daleE.resize(size_t(R));
    for (int i = 0; i < R; ++i)
        t.daleL[size_t(i)] = t.L[size_t(i)] * (1 - yldPc[size_t(i)]);
    double total = 0;
    for (int i = R - 1; i >= 0; --i) {
        total += t.daleL[size_t(i)];
        t.daleT[size_t(i)] = total;
        t.daleE[size_t(i)] = divide(total, t.l[size_t(i)]);
    }
}

int ltLastColumn(int method)
{
    return method == LtKeyfitz || method == LtReedMerrell ? 15 : 14;
}

int ltDaleColumn(int method)
{
    return ltLastColumn(method) - 2;
}

vb::Variant FnLifeTable(const vb::Variant &ArrInput, const vb::Variant &IMR, const vb::Variant &IMRDnmtr, double PGR,
                        int Method, const vb::Variant &ArrYldPc, const LifeTableSettings &settings,
                        ui::NoticeSink *messages)
{
    if (!ArrInput.isArray() || ArrInput.array().rank() != 2)
        return vb::Variant(false);
    const vb::VArray &input = ArrInput.array();
    const int firstRow = input.lbound(1), lastRow = input.ubound(1);
    const int firstCol = input.lbound(2), lastCol = input.ubound(2);
    if (lastCol - firstCol + 1 < 3 && Method == LtKeyfitz)
        return vb::Variant(false);

    LtInput in;
    in.pgr = PGR;
    in.hasImr = !(IMR.isEmpty() || IMR.isNull());
    if (in.hasImr) {
        const vb::Variant q0 = FnIMRtoQ0(IMR, IMRDnmtr, messages);
        in.imr = q0.isEmpty() ? 0.0 : q0.toDouble();
        in.imrDenominator = 1;
    }

    vb::VArray work = input;
    if (!CnvArrToDbl(work, firstCol + 1, lastCol, messages))
        return {};
    if (lastCol - firstCol + 1 >= 3)
        for (int r = firstRow; r <= lastRow; ++r)
            work(r, firstCol + 2) = vb::Variant();
    if (Method < 0 || Method > 3)
        return vb::Variant(work);

    try {
        for (int r = firstRow; r <= lastRow; ++r) {
            in.x.push_back(vb::CDbl(input(r, firstCol)));
            in.M.push_back(work(r, firstCol + 1).toDouble());
            if (Method == LtKeyfitz) {
                const vb::Variant &p = input(r, firstCol + 2);
                in.pop.push_back(vb::IsNumeric(p) ? vb::CDbl(p) : kUnset);
            }
        }
        if (ArrYldPc.isArray()) {
            const vb::VArray &y = ArrYldPc.array();
            for (int r = 0; r <= lastRow - firstRow; ++r) {
                const int idx = y.lbound(1) + r;
                if (idx > y.ubound(1))
                    throw vb::VbError(vb::err::SubscriptOutOfRange);
                in.yldPc.push_back(vb::CDbl(y(idx)));
            }
        }
        LtTable t;
        computeLifeTable(in, Method, settings, t);
        if (const QString note = constantHazardNote(t); !note.isEmpty())
            ui::notify(messages, ui::Notice(note, ui::Severity::Information));

        const int last = ltLastColumn(Method);
        vb::VArray out({{firstRow, lastRow}, {0, last}});
        auto num = [](double v) { return std::isnan(v) ? vb::Variant() : vb::Variant(v); };
        const bool naOnOpen = Method == LtKeyfitz || Method == LtGreville;
        for (int r = firstRow; r <= lastRow; ++r) {
            const size_t k = size_t(r - firstRow);
            const bool open = std::isnan(t.n[k]);
            out(r, LtX) = input(r, firstCol);
            out(r, LtMx) = vb::Variant(in.M[k]);
            out(r, LtN) = open ? vb::Variant(QStringLiteral("W")) : vb::Variant(t.n[k]);
            out(r, LtAx) = std::isnan(t.ax[k]) && naOnOpen ? vb::Variant(QStringLiteral("NA")) : num(t.ax[k]);
            out(r, LtQx) = num(t.q[k]);
            out(r, LtPx) = num(t.p[k]);
            out(r, LtLx) = num(t.l[k]);
            out(r, LtDx) = num(t.d[k]);
            out(r, LtLLx) = num(t.L[k]);
            out(r, LtMmx) = num(t.m[k]);
            out(r, LtTx) = num(t.T[k]);
            out(r, LtEx) = num(t.E[k]);
            if (Method == LtKeyfitz)
                out(r, LtExtra) = input(r, firstCol + 2);
            else if (Method == LtReedMerrell)
                out(r, LtExtra) = num(t.RS[k]);
            if (!t.daleL.empty()) {
                const int c = ltDaleColumn(Method);
                out(r, c) = vb::Variant(t.daleL[k]);
                out(r, c + 1) = vb::Variant(t.daleT[k]);
                out(r, c + 2) = vb::Variant(t.daleE[k]);
            }
        }
        return vb::Variant(out);
    } catch (const vb::VbError &e) {
        ui::notify(messages, ui::Notice(vb::errorDescription(e), ui::Severity::Critical,
                                        QStringLiteral("Error generating Life Table")));
        return {};
    }
}

} // namespace vorn
