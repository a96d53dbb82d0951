// InterpolatorFiles: reading the interpolator's source figures from an exchange file and writing its regrouped
// results to one.
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn::demog {

enum class Series { Population, Deaths, Both };

// The range names of the worksheet and workbook sources (the Preferences' settings).
struct SourceNames {
    QString population = QStringLiteral("POPDATA");
    QString deaths = QStringLiteral("DTHSDATA");
    QString both = QStringLiteral("TOTDATA");
};

// What an import read: one column of figures per series (two for Both), one entry per age group, youngest first.
// When nothing usable was read, columns is empty and message says why (empty when the exchange engine has
// already said it).
struct SourceFigures {
    std::vector<QStringList> columns;
    QString message;
    bool ok() const { return !columns.empty(); }
};

// Reads the file chosen by its ending (any case): .wk1 and .xls the named range, .mdb the table Popdata
// (columns pop and Dths), .txt lines of ";"-separated fields under a header ("[pop]" first for the population,
// "[Dths]" second for the deaths, any header for both), .dbf the whole table. Nothing is changed anywhere. What the
// exchange engine has to say goes to notices.
SourceFigures readInterpolatorSource(const QString &path, Series series, const SourceNames &names,
                                     ui::NoticeSink *notices);

// Writes the result table (row 0 the headers) as the new table "DstTable" of a .mdb, .wk1, .xls or .txt file, or
// as the dBase table named after a .dbf file. The file is written beside the target and put in its place once
// complete, so a failure leaves an existing file as it was. False after the failure was sent to notices; a name
// of no known kind gives false with message set.
bool writeInterpolatorResult(const vb::Variant &table, const QString &path, ui::NoticeSink *notices,
                             QString *message = nullptr);

} // namespace vorn::demog
