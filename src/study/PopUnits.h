// PopUnits: the current study's population hierarchy (PAG2, PAG1s, BPUs and the BPU-PAG1 map) as the population
// units window reads, checks, writes and deletes it in _DctPAG2, _DctPAG1 and _DctBPU.
#pragma once
#include "studydb/StudyReport.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace vorn {

namespace db {
class Database;
}
struct StudyContext;

// The stored widths of the ids and names (the tables refuse longer text).
inline constexpr int kBpuIdWidth = 5;
inline constexpr int kPagIdWidth = 3;
inline constexpr int kUnitNameWidth = 75;

// The captions of the three levels (sBPUDscrptr, sPAG1Dscrptr, sPAG2Dscrptr); may be empty.
struct PopLevelCaptions {
    QString bpu, pag1, pag2;
};
PopLevelCaptions popLevelCaptions(const StudyContext &ctx);

struct BpuRow {
    QString id, name, priority;
    bool operator==(const BpuRow &) const = default;
};
struct Pag1Row {
    QString id, name;
    bool operator==(const Pag1Row &) const = default;
};
struct MapPair {
    QString bpu, pag1;
    bool operator==(const MapPair &) const = default;
};

// ---- reading (the study id is compared as the database compares text, without case)

// The study's _DctPAG1 rows in table order.
QList<Pag1Row> storedPag1s(db::Database &db, const QString &study);
// The study's first _DctPAG2 row; false when it has none.
bool storedPag2(db::Database &db, const QString &study, QString &id, QString &name);
// The study's _DctBPU rows in table order, the priority as text (empty when not stored).
QList<BpuRow> storedBpus(db::Database &db, const QString &study);
// The distinct (BPUID, PAG1Id) pairs of the study's BPUs whose PAG1 is one of the study's PAG1s.
QList<MapPair> storedMap(db::Database &db, const QString &study);
// The studies that have rows in a unit table (_DctBPU, _DctPAG1 or _DctPAG2), each once, in _DctBDS order.
QStringList studiesWithUnits(db::Database &db, const QString &unitTable);

// ---- checking and writing

// What Apply is given: the three tabs as the user left them (rows taken as typed; blank rows are skipped).
struct PopUnitsInput {
    QString pag2Id, pag2Name;
    QList<Pag1Row> pag1s;
    QList<BpuRow> bpus;
    QList<MapPair> map;
};

// The problems that keep Apply from writing anything, one line each; empty when there is none. The first line
// of a missing map or PAG2 id is the program's long-standing message for it.
QStringList checkPopUnits(const PopUnitsInput &in, const PopLevelCaptions &captions);

enum class ApplyStatus {
    Refused, // a check failed; nothing was written
    Failed,  // the database refused a statement; everything was taken back
    Applied, // the hierarchy is stored and the study's BPU and PAG1 lists reloaded
};

struct PopUnitsApplyResult {
    ApplyStatus status = ApplyStatus::Refused;
    QStringList unmapped; // BPUs of the grid that no map row takes (not written)
    StudyReport report;   // the boxes to show and the main-window menus to switch, in order
};

// Apply: checks the input (checkPopUnits) and then, in one transaction, stores the study's one PAG2 (a changed id
// renames the stored row and the PAG1s follow it), every PAG1 and every mapped BPU (inserted or updated; nothing
// is deleted). Afterwards the unmapped BPUs are named, the computation menus enabled, InitBPU and InitPAG1 reload
// the study context and the success message follows. A database error takes everything back and its box names
// the row that failed.
PopUnitsApplyResult applyPopUnits(db::Database &db, StudyContext &ctx, const PopUnitsInput &in,
                                  const PopLevelCaptions &captions);

// ---- deleting (each in one transaction)

// The input rows (DatADW, DatADWSqla, DatASDR, DatCSM, DatDmgphyPrmtrs, DatPOP) of a BPU that belong to this
// study: rows of the study's years, except years that another study holding the same BPU id also has.
int bpuInputRowsOfStudy(db::Database &db, const QString &study, const QString &bpu);
// Deletes the study's _DctBPU row of the id and its input rows counted above.
void deleteBpu(db::Database &db, const QString &study, const QString &bpu);
// The study's BPUs whose PAG1Id is the id.
QStringList bpusOfPag1(db::Database &db, const QString &study, const QString &pag1);
// Deletes the study's BPUs of the PAG1, then the PAG1.
void deletePag1(db::Database &db, const QString &study, const QString &pag1);

// ---- the map tab: the two lists, the two boxes and the map the Set button builds

class PopUnitsMap
{
public:
    QStringList lstbpu;   // BPU ids not yet mapped
    QStringList List1;    // PAG1 ids
    QString txtbpu, pag1; // the pair the Set button adds
    QList<MapPair> map;   // ArrBpuPag1Map

    // The map tab shown: the BPU ids of the grid that no map row holds, and every PAG1 id (blank ids skipped).
    void fillLists(const QList<BpuRow> &bpus, const QList<Pag1Row> &pag1s);
    // A BPU id dropped on (or double-clicked into) txtbpu: taken when lstbpu holds it, and removed from the list.
    bool takeBpu(const QString &id);
    // A PAG1 id dropped on pag1: taken when List1 holds it; the list keeps it (a PAG1 takes many BPUs).
    bool takePag1(const QString &id);
    // Set: adds the pair and empties both boxes. Refused (the message says what to choose or why, nothing
    // changes) when a box is empty or the BPU is mapped already; "" when added.
    QString set(const PopLevelCaptions &captions = {});
    // A map row deleted: the BPU goes back to the top of lstbpu when both cells were filled.
    void removeRow(int index);
    // Forgets the map rows of a BPU, or of a PAG1 (after their deletion); the BPUs of removed rows go back to
    // the list when pag1 rows are removed and the BPU still exists.
    void removeBpu(const QString &bpu);
    void removePag1(const QString &pag1);
    bool isMapped(const QString &bpu) const;
};

// ---- the age-interval presets

// The starting ages for the last age group L (a multiple of 5): choice 0 gives 0, 5, ..., L; 1 gives 0, 1, 5, ...;
// 2 gives 0, 1, 2, 5, ....
QStringList fiveYearStarts(int choice, int lastAge);
// The last ages the list offers: the multiples of 5 from the smallest to the largest accepted (45 and 85 when 0).
QStringList lastAgeChoices(int16_t minAge, int16_t maxAge);
// The message for a last age typed into the box, "" when it is accepted (a multiple of 5 within the limits).
QString lastAgeProblem(const QString &text, int16_t minAge, int16_t maxAge);

} // namespace vorn
