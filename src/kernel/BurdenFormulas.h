// Burden formulas: YLL of one death (FnYLLF), incidence- and prevalence-based YLD of a group's cases (FnlYLD,
// FnPYLD) and the standard life expectancy at an age (FnGetLE).
#pragma once
#include "platform/value/Step.h"
#include "platform/value/Variant.h"
#include <QString>

namespace vorn {

// All three formulas are closed forms of
//     value = integral from a to a + L of [K*C*x*exp(-Beta*x) + (1 - K)] * exp(-r*(x - a)) dx
// FnYLLF returns it, FnlYLD returns it times D*I, FnPYLD returns it for r = 0 and L = 1 times D*P.
//
// They never throw their own errors: parameter checks and arithmetic failures are recorded in the error sink with
// the function's name as source, and the function goes on. A failed step leaves its term 0.

// Beta and C of a DAP set as they reach the formulas (numbers or texts from the DAP matrix, possibly empty),
// converted once. A DAP set is evaluated thousands of times; the conversions, and the errors they raise, are the
// same each time.
struct AgeWeight {
    // Beta is neither Empty, Null nor the empty text: the Beta and C checks apply.
    bool given = false;
    // Beta and C as numbers, or the error their conversion raises (number 0 when it converts).
    double beta = 0;
    int betaError = 0;
    QString betaErrorText;
    double c = 0;
    int cError = 0;
    QString cErrorText;

    static AgeWeight from(const vb::Variant &Beta, const vb::Variant &C);
};

// What an evaluation met besides the errors it recorded; the builders give an overflowed cell no value rather
// than the 0 its failed step leaves. Set by the formulas, never cleared by them.
struct FormulaStatus {
    bool overflow = false;
};

double FnYLLF(float a, float L, float r, float K, const AgeWeight &w, vb::ErrorSink *errors,
              FormulaStatus *status = nullptr);
// The incidence YLD keeps its terms in double precision and rounds the result once to single precision.
float FnlYLD(float a, float L, float D, float r, float K, const AgeWeight &w, float I, vb::ErrorSink *errors,
             FormulaStatus *status = nullptr);
float FnPYLD(float a, float D, float K, const AgeWeight &w, float P, vb::ErrorSink *errors,
             FormulaStatus *status = nullptr);

// One DAP set's parameters for the YLD formulas, with what depends on them alone worked out once: whether their
// checks pass, and the terms the closed forms build from them. The YLD formulas taking them (kernel/FormulaDetail.h,
// inline for the builders' loops) give exactly what the ones above give for the same r, K and w, recording the
// same errors.
struct YldParameters {
    float r = 0, K = 0;
    AgeWeight w;
    bool incidenceChecked = false;  // the incidence formula's checks pass
    bool prevalenceChecked = false; // the prevalence formula's
    bool termsReady = false;        // Beta and C convert: the terms below hold
    double Kc = 0;                  // K C
    double betaSquared = 0;
    double s = 0, sSquared = 0; // r + Beta and its square
    double expMinusBeta = 0;    // e^-Beta, when Beta >= 0
    double unweightedRate = 0;  // (1 - K) / r, when r is not 0

    static YldParameters from(float r, float K, const AgeWeight &w);
};

// The same with Beta and C as the DAP matrix holds them.
double FnYLLF(float a, float L, float r, float K, const vb::Variant &Beta, const vb::Variant &C, vb::ErrorSink *errors);
float FnlYLD(float a, float L, float D, float r, float K, const vb::Variant &Beta, const vb::Variant &C, float I,
             vb::ErrorSink *errors);
float FnPYLD(float a, float D, float K, const vb::Variant &Beta, const vb::Variant &C, float P, vb::ErrorSink *errors);

// Standard life expectancy from MtxLTS (rows of age, female, male), interpolated linearly within the year of age.
// sex "F" column 1, "M" column 2, "P" column 3 (which three-column tables lack: error 9), anything else column 0.
// An age past the last tabulated year gives the last row's value; an age below the table (or one the table
// skips) gives 0. Errors (no table, a cell that is not a number) are raised as VbError.
float FnGetLE(const vb::VArray &MtxLTS, float age, const QString &sex);

} // namespace vorn
