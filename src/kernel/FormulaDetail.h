// The formulas' evaluation steps and the terms of their closed forms, and the YLD formulas on prepared parameters,
// inline for the builders' loops: a call per cell costs as much as the arithmetic.
#pragma once
#include "kernel/BurdenFormulas.h"
#include "platform/value/Runtime.h"
#include <cfloat>
#include <cmath>

namespace vorn {

namespace formula_detail {

using vb::VbError;

// One formula's evaluation: records into the sink under the formula's name and runs "steps" that either give a
// value or fail (recorded, value 0), as the old program's resume-next handlers did.
class Steps
{
public:
    Steps(vb::ErrorSink *errors, const QString &source, FormulaStatus *status = nullptr)
        : m_errors(errors), m_source(source), m_status(status)
    {
    }

    void record(int number, const QString &description) const
    {
        if (m_errors)
            m_errors->record(number, description, m_source);
    }

    // As vb::step with the caller's name, written out: a lambda in between is not always inlined, and this runs
    // several times per cell.
    template <typename F> [[gnu::always_inline]] double run(F &&f) const
    {
        try {
            try {
                const double v = f();
                if (!std::isfinite(v))
                    throw VbError(vb::err::Overflow);
                return v;
            } catch (const VbError &e) {
                if (e.number() == vb::err::Overflow) {
                    if (m_status)
                        m_status->overflow = true;
                    // One evaluation names its overflow once: a later step fails only because an earlier did.
                    if (m_overflowed)
                        return 0.0;
                    m_overflowed = true;
                }
                throw;
            }
        } catch (...) {
            if (!vb::recordCurrentError(m_errors, m_source, vb::StepSource::Callers))
                throw;
        }
        return 0.0;
    }

    // A step whose result is kept in a single-precision variable.
    template <typename F> [[gnu::always_inline]] float runSingle(F &&f) const
    {
        return float(run([&] { return toSingle(f()); }));
    }

    [[gnu::always_inline]] static double toSingle(double v)
    {
        if (!std::isfinite(v) || std::fabs(v) > double(FLT_MAX))
            throw VbError(vb::err::Overflow);
        return double(float(v));
    }

private:
    vb::ErrorSink *m_errors;
    const QString &m_source;
    FormulaStatus *m_status;
    mutable bool m_overflowed = false;
};

// The age-weight bracket e^(-sL) (-s(a + L) - 1) - (-sa - 1), that is s^2 e^(sa) times the integral of
// x e^(-sx) from a to a + L, as s a (1 - e^(-sL)) + (1 - e^(-sL) (1 + sL)): a + L is never formed. For small sL
// the second term's parts cancel, so there it is its series u^2/2 - u^3/3 + ... (term n is
// (-1)^n (n - 1) u^n / n!; at |u| = 1/4 term 14 is below 1e-16 of the sum).
// 1 - e^(-x); in double precision only a tiny x loses digits to the difference.
inline double oneMinusExp(double x)
{
    return std::fabs(x) >= 1e-3 ? 1.0 - std::exp(-x) : -std::expm1(-x);
}

inline double weightBracket(double s, double a, double L)
{
    const double u = s * L;
    if (std::fabs(u) >= 0.25) {
        const double e = std::exp(-u);
        return s * a * (1.0 - e) + (1.0 - e * (1.0 + u));
    }
    static constexpr double c[] = {1.0 / 2,
                                   -1.0 / 3,
                                   1.0 / 8,
                                   -1.0 / 30,
                                   1.0 / 144,
                                   -1.0 / 840,
                                   1.0 / 5760,
                                   -1.0 / 45360,
                                   1.0 / 403200,
                                   -10.0 / 39916800,
                                   11.0 / 479001600,
                                   -12.0 / 6227020800.0,
                                   13.0 / 87178291200.0};
    double p = c[12];
    for (int i = 11; i >= 0; --i)
        p = p * u + c[i];
    return s * a * oneMinusExp(u) + p * u * u;
}

inline double quotient(double x, double y)
{
    if (y == 0.0)
        throw VbError(x == 0.0 ? vb::err::Overflow : vb::err::DivisionByZero);
    return x / y;
}

[[gnu::always_inline]] inline double expOf(double x)
{
    const double e = std::exp(x);
    if (!std::isfinite(e))
        throw VbError(vb::err::Overflow);
    return e;
}

inline const QString kYllSource = QStringLiteral("FnYLLF");
inline const QString kIyldSource = QStringLiteral("FnlYLD");
inline const QString kPyldSource = QStringLiteral("FnPYLD");

} // namespace formula_detail

// The YLD formulas with the DAP set's parameters prepared once (YldParameters): exactly the values and records of
// the formulas taking r, K and w.
inline float FnlYLD(float a, float L, float D, const YldParameters &p, float I, vb::ErrorSink *errors,
                    FormulaStatus *status)
{
    using namespace formula_detail;
    const float r = p.r, K = p.K;
    // Parameters that fail a check, or whose Beta or C does not convert, record their errors on every call.
    if (!p.incidenceChecked || (!p.termsReady && K != 0.0f))
        return FnlYLD(a, L, D, r, K, p.w, I, errors, status);
    const Steps st(errors, kIyldSource, status);
    if (r == 0.0f && K == 0.0f)
        return st.runSingle([&] { return double(D) * double(L) * double(I); });
    if (r == 0.0f) {
        const double b = p.w.beta;
        const double W = st.run([&] { return quotient(p.Kc * expOf(-b * a), p.betaSquared); });
        const double B = st.run([&] { return weightBracket(b, a, L); });
        const double N = (1.0 - double(K)) * double(L);
        return st.runSingle([&] { return double(D) * (W * B + N) * double(I); });
    }
    if (K == 0.0f)
        return st.runSingle([&] { return quotient(oneMinusExp(double(r) * L), r) * D * I; });
    const double weighted = st.run([&] {
        const double b = p.w.beta;
        return quotient(p.Kc * expOf(-b * a), p.sSquared) * weightBracket(p.s, a, L);
    });
    const double unweighted = st.run([&] { return p.unweightedRate * oneMinusExp(double(r) * L); });
    return st.runSingle([&] { return double(D) * (weighted + unweighted) * double(I); });
}

inline float FnPYLD(float a, float D, const YldParameters &p, float P, vb::ErrorSink *errors, FormulaStatus *status)
{
    using namespace formula_detail;
    const float K = p.K;
    if (!p.prevalenceChecked || (!p.termsReady && K != 0.0f))
        return FnPYLD(a, D, K, p.w, P, errors, status);
    const Steps st(errors, kPyldSource, status);
    if (K == 0.0f)
        return st.runSingle([&] { return double(D * P); });
    if (!(K > 0.0f && K <= 1.0f))
        return 0.0f;
    return st.runSingle([&] {
        const double b = p.w.beta;
        const double weight = quotient(p.Kc * expOf(-b * a), p.betaSquared);
        const double bracket = p.expMinusBeta * (-b * (double(a) + 1.0) - 1.0) - (-b * a - 1.0);
        return double(D) * (weight * bracket + (1.0 - double(K))) * double(P);
    });
}

} // namespace vorn
