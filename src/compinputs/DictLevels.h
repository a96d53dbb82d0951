// Burden by dictionary level: LoadDictionary (the codes of one level and the map of the study's causes to their
// cluster, subgroup and group), FnGetCobLvlCd, and the sums of a burden measure per level code by BPU
// (FnGrpBDNPnl) and by PAG1 (FnGrpBDNPnlpag1).
#pragma once
#include "compinputs/InputRun.h"
#include "platform/db/Database.h"
#include "studydb/StudyContext.h"

namespace vorn {

// Levels: 1 cluster, 2 subgroup, 3 group.
// MtxLvlDct (row, 0..1): the level's codes and descriptions, as the database returns them.
// MtxCobLvlMap (row, 0..3): cause code, group code, subgroup code, cluster code, for every cause of the current
// study that has a cluster; Null where the hierarchy is incomplete.
struct DictLevels {
    vb::Variant MtxLvlDct;
    vb::Variant MtxCobLvlMap;
};

// Replaces both tables for the level and the study. Without causes "Please fill up the Required Level
// dictionary" is shown and the map is emptied (so is a level table without rows). Any error shows
// "Error from LoadDictionary of DALYDist module : " and its description.
void LoadDictionary(db::Database &db, const QString &studyId, int level, DictLevels &levels,
                    ui::NoticeSink *messages = nullptr);

// The trimmed code of the level for a cause (column 3, 2 or 1 of the map for levels 1, 2, 3); "" for a cause not
// in the map, an unknown level or a code the hierarchy lacks.
QString FnGetCobLvlCd(const DictLevels &levels, const QString &causeCode, int level);

// Totals of one measure of a burden array (year, BPU, DAP, cause, age-sex group, measure) for the year index
// given, per DAP, level code and BPU: (DAP, level row, 0 .. number of BPUs), column 0 the level code, column b + 1
// the total of BPU b (a Double; Empty when no cause of the study belongs to the code; a Null cell adds nothing but
// makes the total a number). Loads the level first. After an error "Error from FnGrpBDNPnl procedure : <number>
// <five blanks><description>" and Empty.
vb::Variant FnGrpBDNPnl(db::Database &db, const StudyContext &ctx, const vb::VArray &burden, int level, int measure,
                        int yearIndex, DictLevels &levels, ui::NoticeSink *messages = nullptr);

// The same per PAG1: memberLists has one entry per PAG1, an array of BPU indexes (second dimension of the burden
// array) or a non-array for a PAG1 without BPU, whose column stays Empty. Result (DAP, level row, 0 .. number of
// PAG1s). Errors as above with "Error from FnGrpBDNPnlpag1 procedure : ".
vb::Variant FnGrpBDNPnlpag1(db::Database &db, const StudyContext &ctx, const vb::VArray &burden, int level, int measure,
                            const vb::Variant &memberLists, int yearIndex, DictLevels &levels,
                            ui::NoticeSink *messages = nullptr);

} // namespace vorn
