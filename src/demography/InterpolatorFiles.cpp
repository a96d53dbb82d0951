/*
 * Moves the interpolator's figures between exchange files and string columns. Reading picks an
 * importer by the kind of file, takes the table it returns as a Variant and has columnsOf cut the
 * wanted columns out of it. A result without columns counts as failed, and its message says why
 * unless the exchange engine has already spoken. Writing exports to a staged path first and
 * commits that over the target only after the export succeeded. The two directions share no state.
 */
#include "demography/InterpolatorFiles.h"
#include "platform/formats/FileKinds.h"
#include "platform/value/Runtime.h"
#include "platform/files/SafeSave.h"
#include "util/ExportArr.h"
#include "util/ImportToArr.h"
#include <QFileInfo>
#include <QRegularExpression>

namespace vorn::demog {

using vb::Variant;
using vb::VArray;

namespace {

// A column past the table's last one reads as blank, so a line with too few fields needs no test
// by the caller. The row is not checked and must lie within the table.
QString cell(const VArray &a, int r, int c)
{
    if (c > a.ubound(2))
        return {};
    const Variant &v = a(r, c);
    return v.isNull() || v.isEmpty() ? QString() : vb::CStr(v).trimmed();
}

// The columns wanted of rows first .. last, rows blank in all of them left out.
std::vector<QStringList> columnsOf(const VArray &a, int first, const std::vector<int> &cols)
{
    // The lists grow in step, so entry i of each one comes from the same source row.
    std::vector<QStringList> out(cols.size());
    for (int r = first; r <= a.ubound(1); ++r) {
        bool any = false;
        for (int c : cols)
            any = any || !cell(a, r, c).isEmpty();
        // One figure is enough to keep a row: with columns 0 and 1, a row holding only 5 in the
        // second gives a blank and 5, while with column 0 alone the same row is dropped.
        if (!any)
            continue;
        for (size_t k = 0; k < cols.size(); ++k)
            out[k] << cell(a, r, cols[k]);
    }
    // All lists have the same length, so the first one tells for all. Clearing them is what makes
    // ok() false when no row held a figure.
    if (!out.empty() && out.front().isEmpty())
        out.clear();
    return out;
}

const QString kUnreadable = QStringLiteral("Unable to  read file");

} // namespace

// Worksheets, workbooks and databases only fill read and share the steps at the end. The dBase and
// text branches return on their own, since they must first find their columns by name or check a
// header line.
SourceFigures readInterpolatorSource(const QString &path, Series series, const SourceNames &names,
                                     ui::NoticeSink *notices)
{
    SourceFigures result;
    const std::optional<formats::Kind> kind = formats::kindOfPath(path, formats::Use::Read);
    Variant read;
    if (kind == formats::Kind::Wk1 || kind == formats::Kind::Xls) {
        read = ImportToArr(path,
                           series == Series::Population ? names.population
                           : series == Series::Deaths   ? names.deaths
                                                        : names.both,
                           notices);
    } else if (kind == formats::Kind::Database) {
        // Each query returns just the wanted columns, pop before Dths, so the shared steps at the
        // end can pick them by position.
        read = ImportToArr(path,
                           series == Series::Population ? QStringLiteral("select pop from Popdata")
                           : series == Series::Deaths   ? QStringLiteral("select Dths from Popdata")
                                                        : QStringLiteral("select pop, Dths from Popdata"),
                           notices);
    } else if (kind == formats::Kind::Dbf) {
        // The table's columns are found by their names, pop and Dths, as the database's query finds them.
        const QFileInfo fi(path.trimmed());
        // For dBase the folder plays the part of the database and the file name that of the table.
        read = ImportToArr(fi.absolutePath(), fi.fileName(), notices);
        if (!read.isArray()) {
            result.message = read.isString() && series == Series::Population ? QString() : kUnreadable;
            return result;
        }
        QStringList fields;
        // The table is opened a second time for its field names, because the columns are picked
        // from the array by position. A name's place in this list serves as its column index, so
        // both must keep the same order.
        try {
            for (const formats::FieldDef &f :
                 formats::makeDriver(formats::Kind::Dbf)->open(fi.absolutePath())->fields(fi.fileName()))
                fields << f.name.trimmed();
        } catch (const std::exception &) {
            result.message = kUnreadable;
            return result;
        }
        std::vector<int> cols;
        for (const char *name : series == Series::Population ? std::vector<const char *>{"pop"}
                                : series == Series::Deaths   ? std::vector<const char *>{"Dths"}
                                                             : std::vector<const char *>{"pop", "Dths"}) {
            // QStringList matches the pattern against a whole entry and case is ignored: POP is
            // found for pop, POPDATA is not.
            const qsizetype at = fields.indexOf(QRegularExpression(QStringLiteral("^%1$").arg(QLatin1String(name)),
                                                                   QRegularExpression::CaseInsensitiveOption));
            // One missing field ends the import, even if the other field of Both was found.
            if (at < 0) {
                result.message = QStringLiteral("The dBase file %1 has no field named %2 (its fields: %3).")
                                     .arg(fi.fileName(), QLatin1String(name), fields.join(QStringLiteral(", ")));
                return result;
            }
            // Indexes are collected in the order of the names, so for Both the population stays
            // the first column of the result.
            cols.push_back(int(at));
        }
        const VArray &a = read.array();
        // Reading starts at the lowest row, as the field names are not a row of this array.
        result.columns = columnsOf(a, a.lbound(1), cols);
        if (!result.ok())
            result.message = kUnreadable;
        return result;
    } else if (kind == formats::Kind::Text) {
        read = ImportToArr(path, QStringLiteral(";\r"), notices);
        if (!read.isArray()) {
            result.message = series == Series::Both ? QStringLiteral("Unable to  read your  file") : kUnreadable;
            return result;
        }
        const VArray &a = read.array();
        // The first line is a header and is never read as figures. For Both its content is not
        // checked, but it is skipped all the same.
        const int head = a.lbound(1);
        if (series == Series::Population
            && cell(a, head, 0).compare(QLatin1String("[pop]"), Qt::CaseInsensitive) != 0) {
            result.message = QStringLiteral("The first line of a population file should begin with [pop].");
            return result;
        }
        // Deaths sit in the second field even when they are read alone. A line with a single field
        // gives a blank here and is refused by the comparison.
        if (series == Series::Deaths && cell(a, head, 1).compare(QLatin1String("[Dths]"), Qt::CaseInsensitive) != 0) {
            result.message = QStringLiteral("The first line of a deaths file should hold [Dths] in its second field.");
            return result;
        }
        // The positions are the same for all three series, so one file headed [pop];[Dths] can
        // serve each of them.
        const std::vector<int> cols = series == Series::Population ? std::vector<int>{0}
                                      : series == Series::Deaths   ? std::vector<int>{1}
                                                                   : std::vector<int>{0, 1};
        result.columns = columnsOf(a, head + 1, cols);
        if (!result.ok())
            result.message = series == Series::Both ? QStringLiteral("Unable to  read your  file") : kUnreadable;
        return result;
    } else {
        result.message = formats::kindRefusal(path, formats::Use::Read);
        return result;
    }
    if (!read.isArray()) {
        // An empty text means the engine has already shown what was missing.
        result.message = read.isString() && series == Series::Population ? QString() : kUnreadable;
        return result;
    }
    const VArray &a = read.array();
    // A single series arrives here as the only column, so deaths are at 0, unlike in the text
    // branch, where they are at 1.
    result.columns = columnsOf(a, a.lbound(1), series == Series::Both ? std::vector<int>{0, 1} : std::vector<int>{0});
    if (!result.ok())
        result.message = kUnreadable;
    return result;
}

// The message is set for an unknown kind, a stage that is not ready and a failed commit. When the
// export itself fails, it stays untouched and notices is the only channel.
bool writeInterpolatorResult(const Variant &table, const QString &path, ui::NoticeSink *notices, QString *message)
{
    const std::optional<formats::Kind> kind = formats::kindOfPath(path, formats::Use::Write);
    const bool dbf = kind == formats::Kind::Dbf;
    if (!kind) {
        if (message)
            *message = formats::kindRefusal(path, formats::Use::Write);
        return false;
    }
    // Noted before staging begins, so both failure messages describe the target as it was before
    // this write.
    const bool existed = QFileInfo(path.trimmed()).isFile();
    vb::SafeReplace stage(path.trimmed());
    if (!stage.isReady()) {
        if (message)
            *message = stage.errorString() + QLatin1Char(' ') + saveAsFate(path, existed);
        return false;
    }
    bool ok = false;
    if (dbf) {
        const QFileInfo fi(path.trimmed());
        // The code page file shares the table's base name, result.dbf going with result.cpg. Both
        // spellings are listed because some file systems tell them apart.
        stage.addCompanion(fi.completeBaseName() + QStringLiteral(".cpg"));
        stage.addCompanion(fi.completeBaseName() + QStringLiteral(".CPG"));
        // The exporter takes a folder and a table name here: the folder is the staged one, the
        // name already the target's own.
        ok = ExportArr(table, QFileInfo(stage.writePath()).absolutePath(), fi.fileName(), true, notices);
    } else {
        ok = ExportArr(table, stage.writePath(), QStringLiteral("DstTable"), true, notices);
    }
    // The commit is tried only after a successful export, so a half-written file never replaces
    // the target.
    if (ok && !stage.commit()) {
        if (message)
            *message = stage.errorString() + QLatin1Char(' ') + saveAsFate(path, existed);
        return false;
    }
    return ok;
}

} // namespace vorn::demog
