// StudyLoaders: the loaders that fill the study context from the study database, and the study-data tests.
// (InitBDS, InitStudyYear, InitPAGSch, InitAgeGrps, FnChkBDMDct, InitCobcd, InitBPU, InitPAG1, LoadDmgphyPrmtrs,
// CheckDatpop; InitDAP, InitDatTables, SetPAGCaptions, ResetStudyArrays, FnBPUHasData, FnCanModifyAsg)
#pragma once
#include "platform/db/Database.h"
#include "platform/value/Step.h"
#include "setup/VornSettings.h"
#include "studydb/StudyContext.h"
#include "studydb/StudyDatabase.h"
#include "studydb/StudyReport.h"
#include <functional>
#include <initializer_list>

namespace vorn {

// The six main-window items a missing scheme or an empty cause selection switches off.
QStringList studyMenuItems();

// Builds an age-sex label list from the age-group definition (the computation inputs' ASGDfn): definition,
// scheme code (0 YLL, 1 YLD), result. Returns false when it could not.
using AsgBuilder = std::function<bool(const vb::Variant &ArrAgeDfn, int code, vb::Variant &result)>;

// Every loader reports its boxes and menu switches into `report` and records database errors it meets in the
// error list (`errors`, source: the loader's name) before going on, as the initialiser expects. Study keys are
// bound parameters; a study id used as a column of _DctBDM is checked and quoted first.

// The four built-in DAP sets (ids 0 to 3) into ArrBltInDAP, as the DAP grids show them.
void InitDAP(StudyContext &ctx);
// The list of the five input tables into VctrDatTables.
void InitDatTables(StudyContext &ctx);

// Loads the current study (the _DctBDS row marked Slct) into sBDSId, iBDSYear, sBDSTi and sPAGSch; opens
// dbMain from the settings first when it is not open (opened read-only, its notice is reported). No marked row: "At least one Study has been defined in
// the currently open database." with the advice to choose one (or "No entry in the Dictionary of Studies"
// for an empty table). Several: "Too many studies were selected as current. ..." and every mark cleared.
// True only when one current study was loaded.
bool InitBDS(StudyDbState &state, const VornSettings &settings, StudyContext &ctx, StudyReport &report,
             vb::ErrorSink *errors);
// VctrYrLst := the current study year (one element); not an array and a message when there is none.
void InitStudyYear(db::Database &db, StudyContext &ctx, StudyReport &report, vb::ErrorSink *errors);
// sPAGSch and the three level names from the study's scheme row; no row: " There are no records defined in
// Population Aggregate Scheme" and the six study items off; a row: the six on.
void InitPAGSch(db::Database &db, StudyContext &ctx, StudyReport &report, vb::ErrorSink *errors);
// ArrAgeDfn from the study's _DfnAgeGrps rows (in PND order), then ArrAsgYll, ArrAsgYld (through asg) and
// VctrPndAge. No rows: "Please define Age definitions for Current Study" and the lists emptied.
void InitAgeGrps(db::Database &db, const QString &studyId, StudyContext &ctx, const AsgBuilder &asg,
                 StudyReport &report, vb::ErrorSink *errors);
// True when _DctBDM has a column for the current study with at least one cause ticked; otherwise "There are
// no Records in the BDM Dictionary", the six study items off, false.
bool FnChkBDMDct(db::Database &db, const StudyContext &ctx, StudyReport &report, vb::ErrorSink *errors);
// MtxCobCd from the causes ticked for the study, in code order, with their sequela codes.
void InitCobcd(db::Database &db, StudyContext &ctx, vb::ErrorSink *errors);
// VctrBPULst from the named table (the study's rows, by Prty). None: "No BPUs defined for the Study " & id and
// mnu_studyInp, mnu_Daly, mns_lsr, mnu_Compute, mnu_res off. A missing table has its own message.
void InitBPU(db::Database &db, const QString &tableName, StudyContext &ctx, StudyReport &report, vb::ErrorSink *errors);
// VctrPAG1Lst: the distinct PAG1 ids of the study's rows of the named table. None: "No PAGs defined for the
// Study " & id and mnu_studyInp, mns_lsr off.
void InitPAG1(db::Database &db, const QString &tableName, StudyContext &ctx, StudyReport &report,
              vb::ErrorSink *errors);
// ArrDmgphyPrmtrs (row, 0..4: BPUId, Year, CDMdl, PGR, IMR) of the study's BPUs; Empty when there are none.
void LoadDmgphyPrmtrs(db::Database &db, const QString &studyId, vb::Variant &ArrDmgphyPrmtrs, vb::ErrorSink *errors);
// True when DatPOP and DatASDR both hold rows of the current study's BPUs and year. An error shows its
// description and gives false.
bool CheckDatpop(db::Database &db, const StudyContext &ctx, StudyReport &report);

// The captions of the Results menu's level items: the level names, or "PAG2", "PAG1", "BPU" when empty.
struct PagCaptions {
    QString mnu_pag2;
    QString mnu_Pag1Results;
    QString mnu_bpu;
};
PagCaptions SetPAGCaptions(const StudyContext &ctx);

// Empties the study-level arrays (demographic parameters, age-group definitions, BPU list, MtxDAP, the
// single-year population and deaths) and blanks the three level names; `alsoEmpty` names further arrays the
// caller holds (the YLD, YLL and DALY results).
void ResetStudyArrays(StudyContext &ctx, std::initializer_list<vb::Variant *> alsoEmpty = {});

// True when any of DatADW, DatASDR, DatCSM, DatDmgphyPrmtrs, DatPOP has a row of the BPU (id trimmed), in any
// study and year.
bool FnBPUHasData(db::Database &db, const QString &bpuId);
// (0) the epidemiological table (settings' cmbVORNADW) has rows for a BPU of VctrBPULst and a YLD age-sex
// group; (1) the same for DatCSM and the YLL groups; (2), (3) the row counts per group behind (0) and (1), as
// lists parallel to ArrAsgYld and ArrAsgYll. Throws vb::VbError (3011 for an unknown table name).
vb::VArray FnCanModifyAsg(db::Database &db, const StudyContext &ctx, const VornSettings &settings);

// ---- the initialiser's loading of the current study, in its order and with its stop rules

enum class StudyLoadStop {
    NoCurrentStudy, // InitBDS gave false
    NoCauses,       // FnChkBDMDct gave false
    Loaded,         // the study context is loaded
};

struct StudyLoadResult {
    StudyLoadStop stop = StudyLoadStop::NoCurrentStudy;
    // The population and death arrays are to be built (VctrBPULst is an array and CheckDatpop is true).
    bool buildPopulation = false;
};

// InitBDS; InitStudyYear, InitPAGSch, InitAgeGrps; FnChkBDMDct; InitCobcd, InitBPU("_DctBPU"),
// InitPAG1("_DctPAG1"), LoadDmgphyPrmtrs; then the population test. Stops where the initialiser stops.
StudyLoadResult LoadCurrentStudy(StudyDbState &state, const VornSettings &settings, StudyContext &ctx,
                                 const AsgBuilder &asg, StudyReport &report, vb::ErrorSink *errors);

} // namespace vorn
