// EpiTables: the epidemiological rows of the By-Cause and Sequelae sheets (incidence, prevalence, age at onset,
// duration, average age of prevalent cases per age-sex group) as held tables with one normalised key, their cells
// in the units of the rate boxes, and their loading and storing (DatADW for causes, DatADWSqla for sequelae) with
// rows matched by key and age-sex label, an emptied cell stored as Null.
#pragma once
#include "compinputs/InputRun.h"
#include "platform/db/Database.h"
#include "platform/grid/GridContract.h"
#include "studydb/StudyContext.h"
#include "workbench/SheetValues.h"
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace vorn {

// The five value columns, in the grids' order (grid column = measure + 1).
enum EpiMeasure { EpiI, EpiP, EpiAgo, EpiDurn, EpiAgp, EpiMeasureCount };

// One cause (sequela empty) or one sequela of one BPU and year: BPU and codes trimmed and upper-cased, so a key
// read from the table, typed on the sheet or imported is the same key.
struct EpiKey {
    QString bpu;
    int16_t year = 0;
    QString cause;
    QString sequela;
    bool isSequela() const { return !sequela.isEmpty(); }
    bool operator==(const EpiKey &) const = default;
    bool operator<(const EpiKey &o) const
    {
        return std::tie(bpu, year, cause, sequela) < std::tie(o.bpu, o.year, o.cause, o.sequela);
    }
};
EpiKey epiKey(const QString &bpu, int year, const QString &cause, const QString &sequela = QString());

// The values of one age-sex group in stored units (incidence per person-year, prevalence per person); nothing
// for an empty cell.
using EpiValues = std::array<std::optional<double>, EpiMeasureCount>;

// Per cell of a row: true where the cell holds what the table stores, so a store leaves the stored cell alone.
using EpiKept = std::array<bool, EpiMeasureCount>;

// A held table: one row per age-sex label of the sheet, rows[k] belonging to label k. kept has one entry per row
// for a table read from the database and then edited; without it (an import) every cell is written.
struct EpiTable {
    EpiKey key;
    std::vector<EpiValues> rows;
    std::vector<EpiKept> kept = {};
    bool isKept(int row, int measure) const { return row < int(kept.size()) && kept[size_t(row)][size_t(measure)]; }
};

// The held tables of a window (or kept in memory between windows), at most one per key.
class EpiHeld
{
public:
    void store(const EpiTable &table); // replaces the table of the same key
    const EpiTable *find(const EpiKey &key) const;
    void remove(const EpiKey &key);
    // The tables of one BPU and year, causes and sequelae, in key order.
    std::vector<EpiTable> tablesOf(const QString &bpu, int year) const;
    void removeAllOf(const QString &bpu, int year);
    std::vector<EpiTable> all() const;
    bool empty() const { return m_tables.empty(); }
    bool hasAnyOf(const QString &bpu, int year) const { return !tablesOf(bpu, year).empty(); }

private:
    std::map<EpiKey, EpiTable> m_tables;
};

// The labels of the epidemiological sheets: the study's YLD age-sex labels, blanks removed, sorted as text.
QStringList epiLabels(const StudyContext &ctx);

// Where a label (or heading) stands in a list, compared trimmed and without case; -1 when absent.
int labelIndex(const QStringList &labels, const QString &label);

// A number as the grids write it: at most 15 significant digits in plain decimals, never an exponent, since
// the grids take digits and one point only.
QString epiNumberText(double value);

// A rate box's factor: an empty box counts 1; otherwise a whole number from 1. Nothing for other text.
std::optional<double> rateFactor(const QString &text);

// The sheet's cells: one row per label, the five measures as text (incidence and prevalence multiplied by the
// factors of the rate boxes).
using EpiCells = std::vector<QStringList>;
EpiCells epiCells(const EpiTable &table, int labelCount, double incRate, double prvRate);
// Cells of a shown grid when a rate box changes from oldRate to newRate: the column keeps its stored meaning.
void rescaleCells(EpiCells &cells, int measure, double oldRate, double newRate);

// What a sheet shows: the table it was filled from and its cells as they were then.
struct EpiShown {
    EpiTable table;
    EpiCells cells;
};

// The typed cells as a held table, each cell checked: a number, incidence from 0 to kMaxIncidence per person and
// year, prevalence from 0 to 1 per person, ages and duration from 0 to 130 years, and on a cause's sheet an age
// at onset within its own age-sex group (epiOnsetFault). The fault names the age-sex group and the column. With
// shown, a cell whose text is still the one shown keeps the value shown, unrounded and unchecked: the grids
// show single-precision fields to 7 digits, and reading those digits back would change a stored value no one
// typed.
struct EpiParsed {
    std::optional<EpiTable> table;
    std::optional<CellFault> fault;
};
EpiParsed epiTableFromCells(const EpiKey &key, const QStringList &labels, const EpiCells &cells, double incRate,
                            double prvRate, const EpiShown *shown = nullptr);
// Incidence, the ages and the duration are bounded by the bounds table (setup/Bounds.h), so what the sheets and
// imports take the run takes too.
// The check of one value in stored units; the message names what is wrong, empty when the value is good.
QString epiValueFault(int measure, double value);
// An age at onset lies in its own age-sex group: from the group's first age to below the first age of the next
// (M15-29: 15 to below 30), an open group (F80-w) from its first age on. The message says which ages the group
// holds; empty when the age is one of them or the label is no age-sex group. The imports of the By-Cause and
// Sequelae sheets and the typed By-Cause sheet apply it.
QString epiOnsetFault(const QString &label, double age);
// The headings of the grid columns, "ASG" first.
QStringList epiHeadings();
// One column of the epidemiological grids: its heading on the by-cause and on the by-sequela grid, its width and
// what it takes. The age-sex group first, then one a measure: incidence per incidencePer person-years,
// prevalence per prevalencePer persons, the ages and the duration in years. The grids are laid out and declared
// from it.
struct EpiColumn {
    QString heading, sequelaHeading;
    int width; // twips
    grid::ColumnRule rule;
};
std::vector<EpiColumn> epiColumns(double incidencePer = 1, double prevalencePer = 1);
// The value columns' rules by column.
std::map<int, grid::ColumnRule> epiColumnRules(double incidencePer, double prevalencePer);

// The table a key's rows live in: the epidemiological table for a cause, DatADWSqla for a sequela.
QString epiTableFor(const EpiKey &key, const QString &epiTable);

// A cause's or sequela's stored rows laid over the labels. foreign: stored labels that the sheet does not carry
// (the study's age groups changed since they were stored); then nothing is shown.
struct EpiLoaded {
    EpiTable table;
    bool found = false;
    QStringList foreign;
};
EpiLoaded loadEpiTable(db::Database &db, const QString &epiTable, const EpiKey &key, const QStringList &labels);
// Deletes the stored rows of this cause (or sequela) of its BPU and year only; returns how many went.
int deleteEpiRows(db::Database &db, const QString &epiTable, const EpiKey &key);
// Writes the tables in one transaction, each row matched by its key and label: missing rows are added, stored
// ones updated in the cells that are not kept (a row with every cell kept is left as it is), an empty cell
// stored as Null. Returns the rows written.
int storeEpiTables(db::Database &db, const QString &epiTable, const std::vector<EpiTable> &tables,
                   const QStringList &labels);

// The study's causes in code order, with their names and sequelae (code order), as the sheets walk them.
struct EpiSequela {
    QString code;
    QString name;
};
struct EpiCause {
    QString code;
    QString name;
    std::vector<EpiSequela> sequelae;
};
std::vector<EpiCause> epiCauses(db::Database &db, const StudyContext &ctx);

// A position in a list walked by Move First, Previous, Next and Last; a move at either end stays there.
class SheetCursor
{
public:
    enum Move { First, Previous, Next, Last };
    explicit SheetCursor(int count = 0) : m_count(count) {}
    void reset(int count)
    {
        m_count = count;
        m_index = 0;
    }
    bool move(Move m); // true when the position changed or a First/Last was asked
    int index() const { return m_index; }
    int count() const { return m_count; }
    bool canPrevious() const { return m_index > 0; }
    bool canNext() const { return m_index + 1 < m_count; }

private:
    int m_count = 0;
    int m_index = 0;
};

} // namespace vorn
