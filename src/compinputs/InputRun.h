// InputRun: what the computation-input builders report to while they run (error list, message boxes, computation
// mode, progress displays), the input arrays they fill (CompInputs) and the numbers of the errors they record.
#pragma once
#include "platform/ui/Notice.h"
#include "platform/ui/Progress.h"
#include "platform/value/Step.h"
#include "platform/value/Variant.h"
#include "setup/Bounds.h"
#include <QString>
#include <cstdint>

namespace vorn {

// The side effects of one builder run. Every pointer may be null.
struct InputRun {
    vb::ErrorSink *errors = nullptr;       // the error list
    ui::NoticeSink *messages = nullptr;    // the builders' message boxes
    int16_t CalChos = 0;                   // computation mode: 1 quick, 2 sensitivity, 0 the main window's views
    ui::Progress *computeWindow = nullptr; // frmCompDALY: PbrCmpDly and Label1, its clock (modes 1 and 2)
    ui::Progress *mainWindow = nullptr;    // FRMMAINMENU.ProgressBar1 (mode 0)
};

// The computation-input arrays this subsystem owns between runs (each builder replaces its own).
//   ArrAGD   (year, BPU, 0, 0, YLL group, 0..1): label, average age at death
//   ArrDBC   (year, BPU, 0, cause, YLL group, 0..2): Null, label, deaths from the cause
//   ArrDwt   one element per year of VctrYrLst: (cause, 0..G) disability weights, see FnArrDwt
//   ArrADWIP (year, BPU, 0, cause, YLD group, 0..7): epidemiological inputs, see FnArrADW
struct CompInputs {
    vb::Variant ArrAGD;
    vb::Variant ArrDBC;
    vb::Variant ArrDwt;
    vb::Variant ArrADWIP;
};

// Numbers of the errors the builders record in the error list (the program's own errors are small negatives).
namespace inputerr {
constexpr int NoPopulation = -6;    // no population rows for a BPU and year
constexpr int CsmpAboveOne = -20;   // cause-of-death proportions of a BPU, year and group add up to more than 1
constexpr int RowsMismatch = -31;   // stored rows do not match the study's age groups
constexpr int NotNumeric = -32;     // a stored value that is not a number
constexpr int OutOfRange = -33;     // a stored value outside its range
constexpr int NoDeathRates = -34;   // no death-rate rows for a BPU and year
constexpr int NoSingleYears = -35;  // a BPU and year that could not be turned into single years of age
constexpr int NoAgeAtDeath = -36;   // an average age at death that cannot be estimated
constexpr int NoWeight = -37;       // disability weights missing for a code
constexpr int MissingInput = -38;   // an input the computation needs is missing (model family, IMR, a cause's
                                    // epidemiological inputs)
constexpr int EvenSpread = -40;     // groups spread evenly over single years where Sprague gives a negative year
constexpr int OutsideFit = -39;     // a value outside the range its coefficients were fitted on, computed and named
constexpr int ConstantHazard = -41; // a life-table group whose probability of dying took the constant hazard,
                                    // computed and named
} // namespace inputerr

// " (BPU B1, year 2001, table DatPOP)": where a recorded error was met. An empty BPU is left out.
QString inputWhere(const QString &bpu, const vb::Variant &year, const QString &table);

// Records an error in the sink (nothing happens without one).
void recordInputError(vb::ErrorSink *errors, int number, const QString &description, const QString &source);

// A stored value as the builders use it: numbers (and Empty, Null) as they are, a numeric text as its Double.
// A text that is not a number (or too large to be one), an infinity or NaN, a magnitude beyond single precision,
// or a number outside [low, high], gives Null and records NotNumeric or OutOfRange, naming the field and the
// place. With errors null nothing is recorded.
vb::Variant checkedValue(const vb::Variant &v, double low, double high, const QString &field, const QString &where,
                         vb::ErrorSink *errors, const QString &source);

// checkedValue over the plausible range of q (setup/Bounds.h).
vb::Variant checkedValue(const vb::Variant &v, Quantity q, const QString &field, const QString &where,
                         vb::ErrorSink *errors, const QString &source);

// A stored count (people or deaths) of one age-sex group from age `from` to `to` (an open group: `to` not above
// `from`): checkedValue over q and then groupCountFault, refused and named the same way.
vb::Variant checkedGroupCount(const vb::Variant &v, Quantity q, double from, double to, const QString &field,
                              const QString &where, vb::ErrorSink *errors, const QString &source);

// A stored death rate of one sex ("F", "M" or "P") at an age, in a group `width` years wide (0 for the open group):
// a number (checkedValue) and then deathRateFault, the field named "F at age 5". Every reader of DatASDR names and
// refuses the same values the same way; one that closes a life table with it (DALE) asks the open group's floor
// too (closesLifeTable).
vb::Variant checkedDeathRate(const vb::Variant &rate, const QString &sex, const vb::Variant &age, double width,
                             const QString &where, vb::ErrorSink *errors, const QString &source,
                             bool closesLifeTable = false);

// x times y as a Double; a product beyond single precision gives Null and records OutOfRange, naming the field.
vb::Variant checkedProduct(double x, double y, const QString &field, const QString &where, vb::ErrorSink *errors,
                           const QString &source);

} // namespace vorn
