// Helpers of the burden-computation tests: recording sinks, small arrays, and an independent quadrature of the
// burden integral.
#pragma once
#include "ArrayText.h"
#include "KernelFixture.h"
#include "QtPrint.h"
#include "TestErrors.h"
#include "platform/ui/Notice.h"
#include "platform/value/Step.h"
#include "platform/value/Variant.h"
#include <QStringList>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace kerneltest {

using vorntest::RecordedError;
using ErrorRecorder = vorntest::RecordingErrorSink;
using MessageRecorder = vorntest::RecordingNotices;
using vorntest::textList;
using vorntest::textsOf;

// A DAP matrix from rows of texts, as the computation window fills it.
inline vb::VArray dapMatrix(std::initializer_list<std::initializer_list<const char *>> rows)
{
    return vorntest::dapRows(rows);
}

// Adaptive Simpson quadrature in double precision.
inline double simpson(const std::function<double(double)> &f, double a, double b, double eps = 1e-13)
{
    std::function<double(double, double, double, double, double, double, int)> step =
        [&](double l, double r, double fl, double fm, double fr, double whole, int depth) -> double {
        const double m = (l + r) / 2, lm = (l + m) / 2, rm = (m + r) / 2;
        const double flm = f(lm), frm = f(rm);
        const double left = (m - l) / 6 * (fl + 4 * flm + fm);
        const double right = (r - m) / 6 * (fm + 4 * frm + fr);
        if (depth <= 0 || std::fabs(left + right - whole) <= 15 * eps)
            return left + right + (left + right - whole) / 15;
        return step(l, m, fl, flm, fm, left, depth - 1) + step(m, r, fm, frm, fr, right, depth - 1);
    };
    if (a == b)
        return 0;
    const double m = (a + b) / 2;
    const double fa = f(a), fm = f(m), fb = f(b);
    return step(a, b, fa, fm, fb, (b - a) / 6 * (fa + 4 * fm + fb), 50);
}

// The burden integral: from a to a + L of [K C x e^(-beta x) + (1 - K)] e^(-r (x - a)) dx.
inline double burdenIntegral(double a, double L, double r, double K, double beta, double C)
{
    return simpson([=](double x) { return (K * C * x * std::exp(-beta * x) + (1 - K)) * std::exp(-r * (x - a)); }, a,
                   a + L);
}

} // namespace kerneltest

namespace kerneltest {

// A six-dimensional array from 0 with the given last indexes.
inline vb::VArray sixD(int ny, int nb, int nk, int nc, int nm, int nmeasure)
{
    return vb::VArray({vb::Dim{0, ny}, vb::Dim{0, nb}, vb::Dim{0, nk}, vb::Dim{0, nc}, vb::Dim{0, nm},
                       vb::Dim{0, nmeasure}});
}

// One group's epidemiological inputs: label, age at onset, duration, weight, incident cases, age of the
// prevalent cases, prevalent cases (fields 1 to 7).
struct Epi {
    vb::Variant label, ago, durn, dwt, inc, agp, prev;
};

inline Epi epi(const char *label, double ago, double durn, double dwt, double inc, double agp, double prev)
{
    return {vb::Variant(QString::fromLatin1(label)),
            vb::Variant(float(ago)),
            vb::Variant(float(durn)),
            vb::Variant(float(dwt)),
            vb::Variant(inc),
            vb::Variant(float(agp)),
            vb::Variant(prev)};
}

inline void setEpi(vb::VArray &adwip, int y, int b, int c, int m, const Epi &e)
{
    const vb::Variant *f[] = {&e.label, &e.ago, &e.durn, &e.dwt, &e.inc, &e.agp, &e.prev};
    for (int i = 0; i < 7; ++i)
        adwip.at({y, b, 0, c, m, i + 1}) = *f[i];
}

inline void setEpi(vb::VArray &sequelae, int s, int m, const Epi &e)
{
    const vb::Variant *f[] = {&e.label, &e.ago, &e.durn, &e.dwt, &e.inc, &e.agp, &e.prev};
    for (int i = 0; i < 7; ++i)
        sequelae.at({s, m, i + 1}) = *f[i];
}

using vorntest::lifeTable;

} // namespace kerneltest
