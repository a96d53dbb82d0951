// DemographicSheets: the population, death-rate (ASDR) and demographic-parameter sheets of the inputs window as
// plain code: their layout from the study's age groups, the stored rows of a BPU and year, the checks of what was
// typed or imported, and Confirm, each in one transaction with rows matched by key (BPU, year, beginning age).
#pragma once
#include "platform/db/Database.h"
#include "platform/grid/GridColumns.h"
#include "studydb/StudyContext.h"
#include "workbench/SheetValues.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace vorn {

// One row of the population or ASDR sheet: beginning age, width ("w" for an open last group), the two values
// as the cells show them.
struct AgeRow {
    QString bai;
    QString size;
    QString male;
    QString female;
};

// The population and death-rate sheets' columns, each with its key: the age group and its width, the male and
// female figures (what they take follows the multiplier or the denominator) and the persons the sheet derives.
namespace agekey {
inline constexpr char bai[] = "bai", size[] = "size", male[] = "male", female[] = "female", persons[] = "persons";
}
grid::GridColumns ageSheetColumns(const grid::ColumnRule &figures = {});
// The sheets' column of the key (a fault names its cell's column by it).
int ageSheetColumn(const char *key);
// A sheet's row as its cells read it (row from 1), by the columns' keys.
AgeRow ageRowOf(const grid::FlexGridModel &grid, int row);
void setAgeRow(grid::FlexGridModel &grid, int row, const AgeRow &cells);

// The sheet's rows for the study's population-and-deaths groups (VctrPndAge), values empty. The last group's
// size is "w" when openLast, else the width of the group before it.
std::vector<AgeRow> ageRowsLayout(const StudyContext &ctx, bool openLast);

// What is stored for a BPU and year, laid over the study's groups. mismatch: rows are stored but their beginning
// ages are not exactly the study's (then no value is shown); stored lists the ages found.
struct StoredRows {
    std::vector<AgeRow> rows;
    bool mismatch = false;
    QStringList stored;
};
StoredRows loadPopulation(db::Database &db, const StudyContext &ctx, const QString &bpu, int16_t year, bool openLast);
StoredRows loadAsdr(db::Database &db, const StudyContext &ctx, const QString &bpu, int16_t year, bool openLast);
// Deletes the BPU's rows of the year in DatPOP or DatASDR; returns how many went.
int deleteStoredRows(db::Database &db, const QString &table, const QString &bpu, int16_t year);
// The stored-input question: it says that Yes deletes; the caller asks it with No as the default.
QString storedMismatchQuestion(const QString &table, const QStringList &stored, const StudyContext &ctx);

// The persons rate of two rates weighted by the population of the same group; one rate alone is itself; none
// or no population gives 0. Unrounded.
double personsRate(const QString &male, const QString &female, double popMale, double popFemale);

// The sheet's rows begin at the study's population-and-deaths ages, one row each (a row removed with Delete, or
// rows appended with Enter, can leave them otherwise); the fault lists both.
std::optional<CellFault> checkAgeGroups(const std::vector<AgeRow> &rows, const StudyContext &ctx,
                                        const QString &bpuLevel);

// What the population and death-rate checks say of one cell (col: the Male or the Female column), naming it; a population (the
// typed count times the multiplier) is bounded by what its group holds, the group ending where the next (nextBai;
// none: open) begins.
// populationCountFault: the same, of a count typed as a number, said only when the people it stands for are past
// what the group holds (as Enter and a paste finish it, before Confirm).
std::optional<QString> populationCountFault(const QString &bai, int col, const QString &text, const QString &multiplier,
                                            const QString &nextBai);
QString populationFault(const QString &bai, int col, const QString &text, const QString &multiplier,
                        const QString &nextBai = QString());
QString asdrRateFault(const QString &bai, int col, const QString &text, const QString &denominator);

// Population: every Male and Female cell a positive whole number once multiplied; the multiplier is applied here
// and only here (the cells show what was typed or imported).
std::optional<CellFault> checkPopulation(const std::vector<AgeRow> &rows, const QString &multiplier);
ConfirmResult confirmPopulation(db::Database &db, const QString &bpu, int16_t year, const std::vector<AgeRow> &rows,
                                const QString &multiplier, const AskOverwrite &askOverwrite);

// ASDR: an empty denominator counts 1; every rate a number from 0 to the denominator; both rates given on every
// row, the open last one included. P is computed unrounded from the rates and the
// population of the same beginning age on the population sheet.
std::optional<CellFault> checkAsdr(const std::vector<AgeRow> &rows, const QString &denominator);
ConfirmResult confirmAsdr(db::Database &db, const QString &bpu, int16_t year, const std::vector<AgeRow> &rows,
                          const std::vector<AgeRow> &population, const QString &denominator,
                          const AskOverwrite &askOverwrite);

// Demographic parameters of one BPU and year.
struct DemogParams {
    QString model; // "West", "South", "North" or "East"
    QString pgr;   // growth rate, a decimal fraction, may be negative
    QString imr;   // infant deaths per 1000 live births
};
std::optional<DemogParams> loadDemogParams(db::Database &db, const QString &bpu, int16_t year);
std::optional<CellFault> checkDemogParams(const DemogParams &p);
// Writes the row (the update question only when one is stored) and puts it into ctx.ArrDmgphyPrmtrs at once.
ConfirmResult confirmDemogParams(db::Database &db, StudyContext &ctx, const QString &bpu, int16_t year,
                                 const DemogParams &p, const AskOverwrite &askUpdate);

} // namespace vorn
