// ReportExport: what the Save As of the report windows writes: the table shown in a report grid (the writing and
// its questions are in ReportSaveAs).
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include <QString>

namespace vorn::grid {
class FlexGridModel;
}

namespace vorn::reports {

// What a Save As writes: the grid's texts as shown (rows from 0) and one field name per column.
struct ReportTable {
    vb::Variant rows; // no array when there is nothing to write
    vb::Variant fieldNames;
};
// The detail window: every row below the heading row, all columns, empty rows kept; names from the heading row.
ReportTable detailExportTable(const grid::FlexGridModel &grid);
// The summary windows: the cells below the fixed rows and right of the fixed columns, all-empty rows dropped (an
// error doing so goes to notices).
ReportTable summaryExportTable(const grid::FlexGridModel &grid, ui::NoticeSink *notices);

} // namespace vorn::reports
