#include "kernel/BurdenFormulas.h"
#include "kernel/FormulaDetail.h"
#include "platform/value/Runtime.h"
#include <cfloat>
#include <cmath>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;
using namespace formula_detail;

namespace {

const QString kRText = QStringLiteral("Invalid parameter value, r must be >=0 and <1");
const QString kKText = QStringLiteral("Invalid parameter value, K must be >=0 and <=1");
const QString kBetaText = QStringLiteral("Invalid parameter value, Beta must be >=0 and <1");
const QString kCPositiveText = QStringLiteral("Invalid parameter value, C must be >0");
const QString kCNonNegativeText = QStringLiteral("Invalid parameter value, C must be >=0");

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

    // Every term is evaluated in double precision, and the bracket without forming a + L: for a short remaining
    // life expectancy its two halves nearly cancel, and a + L in single precision moves the upper limit by up
    // to half a float step, a large part of such a bracket.
    if (r == 0.0f) {
        if (K == 0.0f)
            return st.run([&] { return double(L); });
        if (K < 0.0f)
            return 0.0;
        return st.run([&] {
            const double c = cOf(w);
            const double b = betaOf(w);
            const double weight = quotient(double(K) * c * expOf(-b * a), b * b);
            return weight * weightBracket(b, a, L) + (1.0 - double(K)) * double(L);
        });
    }
    if (K == 0.0f)
        return st.run([&] { return quotient(oneMinusExp(double(r) * L), r); });
    // K C e^(ra) / s^2 [e^(-s(a+L)) (-s(a+L) - 1) - e^(-sa) (-sa - 1)] is K C e^(-Beta a) / s^2 times the bracket
    // at s (e^(ra) e^(-sa) = e^(-Beta a)), which neither overflows nor cancels.
    return st.run([&] {
        const double c = cOf(w);
        const double s = double(r) + betaOf(w);
        const double weighted = quotient(double(K) * c * expOf(-betaOf(w) * a), s * s) * weightBracket(s, a, L);
        return weighted + quotient(1.0 - double(K), r) * oneMinusExp(double(r) * L);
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
        const double weight = quotient(double(K) * c * expOf(-b * a), b * b);
        const double bracket = expOf(-b) * (-b * (double(a) + 1.0) - 1.0) - (-b * a - 1.0);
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
