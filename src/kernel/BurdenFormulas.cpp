#include "kernel/BurdenFormulas.h"
#include "platform/value/Runtime.h"
#include <cfloat>
#include <cmath>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;

namespace {

const QString kRText = QStringLiteral("Invalid parameter value, r must be >=0 and <1");
const QString kKText = QStringLiteral("Invalid parameter value, K must be >=0 and <=1");
const QString kBetaText = QStringLiteral("Invalid parameter value, Beta must be >=0 and <1");
const QString kCPositiveText = QStringLiteral("Invalid parameter value, C must be >0");
const QString kCNonNegativeText = QStringLiteral("Invalid parameter value, C must be >=0");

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

    template <typename F> double run(F &&f) const
    {
        double out = 0.0;
        vb::step(
            m_errors,
            [&] {
            try {
                const double v = f();
                if (!std::isfinite(v))
                    throw VbError(vb::err::Overflow);
                out = v;
            } catch (const VbError &e) {
                if (m_status && e.number() == vb::err::Overflow)
                    m_status->overflow = true;
                throw;
            }
            },
            m_source, vb::StepSource::Callers);
        return out;
    }

    // A step whose result is kept in a single-precision variable.
    template <typename F> float runSingle(F &&f) const
    {
        return float(run([&] { return toSingle(f()); }));
    }

    static double toSingle(double v)
    {
        if (!std::isfinite(v) || std::fabs(v) > double(FLT_MAX))
            throw VbError(vb::err::Overflow);
        return double(float(v));
    }

private:
    vb::ErrorSink *m_errors;
    const QString &m_source;
    FormulaStatus *m_status;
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

double weightBracket(double s, double a, double L)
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

// The values the formulas use, raising what their conversion raised.
double betaOf(const AgeWeight &w)
{
    if (w.betaError != 0)
        throw VbError(w.betaError, w.betaErrorText);
    return w.beta;
}

double cOf(const AgeWeight &w)
{
    if (w.cError != 0)
        throw VbError(w.cError, w.cErrorText);
    return w.c;
}

double quotient(double x, double y)
{
    if (y == 0.0)
        throw VbError(x == 0.0 ? vb::err::Overflow : vb::err::DivisionByZero);
    return x / y;
}

double expOf(double x)
{
    const double e = std::exp(x);
    if (!std::isfinite(e))
        throw VbError(vb::err::Overflow);
    return e;
}

struct CheckCodes {
    int r; // 0: no discount-rate check
    int k;
    int beta;
    int c;
    bool cStrict; // C > 0 rather than C >= 0
};

void runChecks(const Steps &st, const CheckCodes &codes, float r, float K, const AgeWeight &w)
{
    if (codes.r != 0 && !(r >= 0.0f && r < 1.0f))
        st.record(codes.r, kRText);
    if (!(K >= 0.0f && K <= 1.0f))
        st.record(codes.k, kKText);
    if (!w.given)
        return;
    if (w.betaError != 0)
        st.record(w.betaError, w.betaErrorText);
    else if (!(w.beta >= 0.0 && w.beta < 1.0))
        st.record(codes.beta, kBetaText);
    if (w.cError != 0)
        st.record(w.cError, w.cErrorText);
    else if (codes.cStrict ? !(w.c > 0.0) : !(w.c >= 0.0))
        st.record(codes.c, codes.cStrict ? kCPositiveText : kCNonNegativeText);
}

const QString kYllSource = QStringLiteral("FnYLLF");
const QString kIyldSource = QStringLiteral("FnlYLD");
const QString kPyldSource = QStringLiteral("FnPYLD");

} // namespace

AgeWeight AgeWeight::from(const Variant &Beta, const Variant &C)
{
    AgeWeight w;
    w.given = !(Beta.isEmpty() || Beta.isNull() || (Beta.isString() && Beta.toString().isEmpty()));
    try {
        w.beta = Beta.toDouble();
    } catch (const VbError &e) {
        w.betaError = e.number();
        w.betaErrorText = e.description();
    }
    try {
        w.c = C.toDouble();
    } catch (const VbError &e) {
        w.cError = e.number();
        w.cErrorText = e.description();
    }
    return w;
}

double FnYLLF(float a, float L, float r, float K, const AgeWeight &w, vb::ErrorSink *errors, FormulaStatus *status)
{
    const Steps st(errors, kYllSource, status);
    runChecks(st, CheckCodes{-10, -11, -13, -14, true}, r, K, w);

    if (r == 0.0f) {
        if (K == 0.0f)
            return double(L);
        if (K < 0.0f)
            return 0.0;
        return st.run([&] {
            const double c = cOf(w);
            const double b = betaOf(w);
            const float aL = a + L; // kept in single precision
            const float unweighted = (1.0f - K) * L;
            const double weight = quotient(double(K) * c * expOf(-b * a), b * b);
            const double bracket = expOf(-b * L) * (-b * double(aL) - 1.0) - (-b * a - 1.0);
            return weight * bracket + double(unweighted);
        });
    }
    if (K == 0.0f)
        return st.run([&] { return quotient(1.0 - expOf(-double(r) * L), r); });
    return st.run([&] {
        const double c = cOf(w);
        const double s = double(r) + betaOf(w);
        const float aL = a + L;
        const double weight = quotient(double(K) * c * expOf(double(r) * a), s * s);
        const double bracket = expOf(-s * aL) * (-s * aL - 1.0) - expOf(-s * a) * (-s * a - 1.0);
        return weight * bracket + quotient(1.0 - double(K), r) * (1.0 - expOf(-double(r) * L));
    });
}

float FnlYLD(float a, float L, float D, float r, float K, const AgeWeight &w, float I, vb::ErrorSink *errors,
             FormulaStatus *status)
{
    const Steps st(errors, kIyldSource, status);
    runChecks(st, CheckCodes{-1, -2, -3, -4, true}, r, K, w);

    // Every term is kept in double precision and the result is rounded once: for the short conditions of early
    // childhood the closed form's terms nearly cancel, and single-precision terms lose most of the digits.
    if (r == 0.0f && K == 0.0f)
        return st.runSingle([&] { return double(D) * double(L) * double(I); });
    if (r == 0.0f) {
        const double W = st.run([&] {
            const double c = cOf(w);
            const double b = betaOf(w);
            return quotient(double(K) * c * expOf(-b * a), b * b);
        });
        const double B = st.run([&] { return weightBracket(betaOf(w), a, L); });
        const double N = (1.0 - double(K)) * double(L);
        return st.runSingle([&] { return double(D) * (W * B + N) * double(I); });
    }
    if (K == 0.0f)
        return st.runSingle([&] { return quotient(oneMinusExp(double(r) * L), r) * D * I; });

    // The weighted term is K C e^(ra) / s^2 [e^(-s(a+L)) (-s(a+L) - 1) - e^(-sa) (-sa - 1)]; with e^(ra) e^(-sa)
    // = e^(-Beta a) it is K C e^(-Beta a) / s^2 times the bracket at s, which neither overflows nor cancels.
    const double weighted = st.run([&] {
        const double c = cOf(w);
        const double b = betaOf(w);
        const double s = double(r) + b;
        return quotient(double(K) * c * expOf(-b * a), s * s) * weightBracket(s, a, L);
    });
    const double unweighted = st.run([&] { return quotient(1.0 - double(K), r) * oneMinusExp(double(r) * L); });
    return st.runSingle([&] { return double(D) * (weighted + unweighted) * double(I); });
}

float FnPYLD(float a, float D, float K, const AgeWeight &w, float P, vb::ErrorSink *errors, FormulaStatus *status)
{
    const Steps st(errors, kPyldSource, status);
    runChecks(st, CheckCodes{0, -5, -6, -7, false}, 0.0f, K, w);

    if (K == 0.0f)
        return st.runSingle([&] { return double(D * P); });
    // One year lived at age a without discounting; the same closed form holds for every K of (0, 1].
    if (!(K > 0.0f && K <= 1.0f))
        return 0.0f;
    return st.runSingle([&] {
        const double c = cOf(w);
        const double b = betaOf(w);
        const float a1 = a + 1.0f;
        const double weight = quotient(double(K) * c * expOf(-b * a), b * b);
        const double bracket = expOf(-b) * (-b * double(a1) - 1.0) - (-b * a - 1.0);
        return double(D) * (weight * bracket + (1.0 - double(K))) * double(P);
    });
}

namespace {

// Counts what the checks would record.
class CountingSink : public vb::ErrorSink
{
public:
    void record(int, const QString &, const QString &) override { ++count; }
    int count = 0;
};

bool checksPass(const CheckCodes &codes, float r, float K, const AgeWeight &w, const QString &source)
{
    CountingSink sink;
    runChecks(Steps(&sink, source), codes, r, K, w);
    return sink.count == 0;
}

const CheckCodes kIyldChecks{-1, -2, -3, -4, true};
const CheckCodes kPyldChecks{0, -5, -6, -7, false};

} // namespace

YldParameters YldParameters::from(float r, float K, const AgeWeight &w)
{
    YldParameters p;
    p.r = r;
    p.K = K;
    p.w = w;
    p.incidenceChecked = checksPass(kIyldChecks, r, K, w, kIyldSource);
    p.prevalenceChecked = checksPass(kPyldChecks, 0.0f, K, w, kPyldSource);
    p.termsReady = w.betaError == 0 && w.cError == 0;
    if (p.termsReady) {
        const double b = w.beta;
        p.Kc = double(K) * w.c;
        p.betaSquared = b * b;
        p.s = double(r) + b;
        p.sSquared = p.s * p.s;
        // Only a Beta the checks let through is used here; e^-Beta is then at most 1.
        p.expMinusBeta = b >= 0.0 ? std::exp(-b) : 0.0;
    }
    if (r != 0.0f)
        p.unweightedRate = (1.0 - double(K)) / double(r);
    return p;
}

float FnlYLD(float a, float L, float D, const YldParameters &p, float I, vb::ErrorSink *errors, FormulaStatus *status)
{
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

float FnPYLD(float a, float D, const YldParameters &p, float P, vb::ErrorSink *errors, FormulaStatus *status)
{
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
        const float a1 = a + 1.0f;
        const double weight = quotient(p.Kc * expOf(-b * a), p.betaSquared);
        const double bracket = p.expMinusBeta * (-b * double(a1) - 1.0) - (-b * a - 1.0);
        return double(D) * (weight * bracket + (1.0 - double(K))) * double(P);
    });
}

double FnYLLF(float a, float L, float r, float K, const Variant &Beta, const Variant &C, vb::ErrorSink *errors)
{
    return FnYLLF(a, L, r, K, AgeWeight::from(Beta, C), errors, nullptr);
}

float FnlYLD(float a, float L, float D, float r, float K, const Variant &Beta, const Variant &C, float I,
             vb::ErrorSink *errors)
{
    return FnlYLD(a, L, D, r, K, AgeWeight::from(Beta, C), I, errors, nullptr);
}

float FnPYLD(float a, float D, float K, const Variant &Beta, const Variant &C, float P, vb::ErrorSink *errors)
{
    return FnPYLD(a, D, K, AgeWeight::from(Beta, C), P, errors, nullptr);
}

float FnGetLE(const VArray &MtxLTS, float age, const QString &sex)
{
    const QString s = sex.toUpper();
    int col = 0;
    if (s == QLatin1String("F"))
        col = 1;
    else if (s == QLatin1String("M"))
        col = 2;
    else if (s == QLatin1String("P"))
        col = 3;

    if (MtxLTS.rank() != 2)
        throw VbError(vb::err::SubscriptOutOfRange);
    const int r0 = MtxLTS.lbound(1), n = MtxLTS.ubound(1);
    const int c0 = MtxLTS.lbound(2), c1 = MtxLTS.ubound(2);
    const size_t rows = size_t(n - r0 + 1);
    const Variant *d = MtxLTS.data();
    auto cell = [&](int i, int c) -> const Variant & {
        if (i < r0 || i > n || c < c0 || c > c1)
            throw VbError(vb::err::SubscriptOutOfRange);
        return d[size_t(i - r0) + size_t(c - c0) * rows];
    };

    const double A = std::floor(double(age));
    const double lastAge = cell(n, 0).toDouble();
    // Ages past the table keep its last life expectancy: a death there still loses that many years.
    if (lastAge == A || A > lastAge)
        return float(cell(n, col).toDouble());
    for (int i = r0; i <= n; ++i) {
        if (cell(i, 0).toDouble() != A)
            continue;
        const double v0 = cell(i, col).toDouble();
        const double v1 = cell(i + 1, col).toDouble();
        const float fraction = float(double(age) - A);
        return float(v0 + (v1 - v0) * double(fraction));
    }
    return 0.0f;
}

} // namespace vorn
