// StudyContext: the current study as the study loaders leave it in memory.
// (ids, year, scheme and level names, age groups, BPU and PAG1 lists, causes, demographic parameters, DAP sets)
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <QStringList>
#include <cstdint>

namespace vorn {

// Lists that may be missing hold a Variant that is not an array (Empty), as the rest of the program tests.
struct StudyContext {
    QString sBDSId;        // current study id (up to 5 characters); empty when none
    int16_t iBDSYear = 0;  // current study year
    QString sBDSTi;        // study title
    vb::Variant VctrYrLst; // 1-D from 0: the study's years (one: the current row's)
    QString sPAGSch;       // aggregation scheme id
    QString sBPUDscrptr;   // level names of the scheme; may be empty
    QString sPAG1Dscrptr;
    QString sPAG2Dscrptr;
    vb::Variant ArrAgeDfn;       // (row, 0..2): YLL, YLD, PND start ages as stored; Empty when none
    vb::Variant ArrAsgYll;       // 1-D age-sex labels of the YLL groups (sorted as text)
    vb::Variant ArrAsgYld;       // 1-D age-sex labels of the YLD groups
    vb::Variant VctrPndAge;      // 1-D: column 2 of ArrAgeDfn
    vb::Variant VctrBPULst;      // 1-D from 0: BPU ids in Prty order
    vb::Variant VctrPAG1Lst;     // 1-D from 0: distinct PAG1 ids
    vb::Variant ArrDmgphyPrmtrs; // (row, 0..4): BPUId, Year, CDMdl, PGR, IMR
    vb::Variant MtxCobCd;        // (cause, 0..1): code; 1-D sequela codes or not an array
    vb::Variant ArrPop4D;        // single-year population and deaths (built by the computation inputs)
    vb::Variant ArrDth4D;
    vb::Variant MtxDAP;        // the selected DAP sets (set, 0..4): id, r, K, Beta, C
    vb::Variant ArrBltInDAP;   // the four built-in DAP sets (0..3, 0..4) as the grids show them
    QStringList VctrDatTables; // the five input tables

    // Makes year the current year: iBDSYear and the year list are set together, so the windows that read the
    // one and those that read the other agree.
    void setCurrentYear(int16_t year)
    {
        iBDSYear = year;
        vb::VArray list = vb::VArray::make1D(1);
        list(0) = vb::Variant(year);
        VctrYrLst = vb::Variant(list);
    }
};

} // namespace vorn
