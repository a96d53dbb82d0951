// StudyDataExport: File > Export > Study Data: the current study's population, death rates, cause-specific
// mortality proportions, epidemiological estimates and disability weights, per BPU or in one text file.
#pragma once
#include "exchange/ExchangeRows.h"
#include "platform/db/Database.h"
#include "platform/value/Variant.h"
#include "studydb/StudyContext.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn {

enum class StudyDataKind { Population, DeathRates, Proportions, Estimates, DisabilityWeights };

// The caption a kind is shown with ("(Population)", "(Age Specific Death Rates)", ...).
QString studyDataCaption(StudyDataKind kind);

// The rows of one selection with the names of their columns. The proportions and the weights are crosstabs: one
// column per age-sex group found in the rows, named by that group, in ascending order.
struct StudyDataTable {
    QString name;        // BPU id, "DWT", or the study id for the whole study
    vb::Variant rows;    // two-dimensional, or not an array when there are none
    QStringList columns; // names of the columns
};

// The tables of a kind for the current study and year (iBDSYear, for every kind and target): per BPU of
// VctrBPULst, in list order, or one table for the whole study (wholeStudy: the text target); the weights are
// always one table "DWT".
std::vector<StudyDataTable> studyDataTables(db::Database &dbMain, const StudyContext &ctx, StudyDataKind kind,
                                            bool wholeStudy);

// ExportStudyData: the tables are read and every BPU checked first ("Study data for <caption> is not avaiable"
// naming the BPUs without rows, and nothing is written), ids that would become file or table names are checked
// (no separators, no ".."); then the chosen file is written: a dBase name gives one file per BPU in the kind's
// sub-folder beside it ("Population", "ASDR", "CSMP", "EpiEst", "DWT"), a text file one file for the study
// (replaced after a Yes when it exists), any other a table per BPU. A summary ends it. ok when all was written.
exchange::Outcome ExportStudyData(StudyDataKind kind, const QString &file, db::Database &dbMain,
                                  const StudyContext &ctx, ui::Questions &questions);

} // namespace vorn
