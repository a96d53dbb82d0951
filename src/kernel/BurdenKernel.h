// Burden kernel: BdnKernal checks the shapes of its inputs (ChkKernelInputs, check table MtxKrnlChk) and fills
// ArrYld, ArrYll, ArrDaly and their labels.
#pragma once
#include "kernel/ResultArrays.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Progress.h"
#include "platform/value/Step.h"
#include "platform/value/Variant.h"
#include <QString>
#include <cstdint>

namespace vorn {

// The error a failed input check raises: the automation object-error base plus 20 (hexadecimal 80040014).
constexpr int kKernelCheckError = vb::err::ObjectDefined + 20;

// The kernel's inputs, built from the study database by the computation-input builders. An unallocated array
// stands for a value that holds no array.
struct KernelInputs {
    vb::VArray ArrADWIP; // epidemiological inputs (year, BPU, 0, cause, YLD group, 0..7)
    vb::VArray ArrAGD;   // average age at death (year, BPU, 0, 0, YLL group, 0..1)
    vb::VArray ArrDBC;   // deaths by cause (year, BPU, 0, cause, YLL group, 0..2)
    vb::VArray MtxLTS;   // the standard life table in use: age, female, male life expectancy
    QString IOrP = QStringLiteral("B");
    vb::VArray VctrYrLst;  // the study's years
    vb::VArray VctrBPULst; // the study's BPU ids
    vb::VArray MtxDAP;     // chosen DAP sets: id, r, K, Beta, C
    vb::VArray MtxCobCd;   // the study's causes: code, sequela codes
    vb::VArray ArrAsgYld;  // the study's YLD and YLL age-sex labels
    vb::VArray ArrAsgYll;
};

// Where the kernel's side effects go; every member may be null.
struct KernelContext {
    vb::ErrorSink *errors = nullptr;    // the error list (the formulas' recorded errors)
    ui::NoticeSink *messages = nullptr; // the builders' message boxes
    ui::Progress *progress = nullptr;   // the computation window's label and bar
    int16_t CalChos = 0;                // computation mode: 1 quick, 2 sensitivity, 0 otherwise
};

// Rebuilds MtxKrnlChk (rows 0 to 9, columns "Parameter", "Parameter Address", "IsArray", "Dimensions",
// "DNLblMatch", "Remarks") and raises VbError(kKernelCheckError) at the first input of a wrong shape. A MtxCobCd
// that is not a two-dimensional array raises an ordinary error before any test.
void ChkKernelInputs(const KernelInputs &in, vb::VArray &MtxKrnlChk);

// Checks the inputs, then builds ArrYld, ArrYll, ArrDaly and the label structures into results, reporting the
// stages "Computing YLDs..." (bar 6), "Computing YLLs..." (7), "Computing DALYs..." (8) and "Building Labels..."
// (9) in modes 1 and 2. A failed check raises before anything changes. Once the check has passed the earlier
// results are gone: any error after it empties the three arrays before it is raised, so no run leaves arrays
// behind that were not computed from these inputs.
void BdnKernal(const KernelInputs &in, ResultArrays &results, vb::VArray &MtxKrnlChk, const KernelContext &ctx);

} // namespace vorn
