// StudyDataExport: every table is read and checked before the first is written, the crosstabs are built here
// from grouped rows and named by the groups they hold, and the user learns at the end what was written.
#include "exchange/StudyDataExport.h"
#include "exchange/DataExport.h"
#include "exchange/ExchangeRows.h"
#include "platform/db/Identifier.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "util/ExportArr.h"
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <map>

namespace vorn {

namespace fmt = vorn::formats;

namespace {

// One row per kind. The caption goes into the messages; the folder is used when the target is a
// dBase file.
struct KindDef {
    StudyDataKind kind;
    const char *caption;
    const char *folder; // dBase sub-folder
};

const KindDef kKinds[] = {
    {StudyDataKind::Population, "(Population)", "Population"},
    {StudyDataKind::DeathRates, "(Age Specific Death Rates)", "ASDR"},
    {StudyDataKind::Proportions, "(Cause Specific Mortality Proportions)", "CSMP"},
    {StudyDataKind::Estimates, "(Epidemiological Estimates)", "EpiEst"},
    {StudyDataKind::DisabilityWeights, "(Disability Weights)", "DWT"},
};

// Falls back to the first entry, since a reference must be returned. A new StudyDataKind needs its
// own row in kKinds, or it would be shown and filed as the population.
const KindDef &defOf(StudyDataKind k)
{
    for (const KindDef &d : kKinds)
        if (d.kind == k)
            return d;
    return kKinds[0];
}

using Rows = std::vector<std::vector<vb::Variant>>;

// Reads the whole result into memory, cells in the order of the SELECT list. The values of p fill
// the question marks by position, so their order must follow the SQL.
Rows query(db::Database &db, const QString &sql, const db::Params &p)
{
    Rows out;
    for (db::Recordset rs = db.openRecordset(sql, p); !rs.eof(); rs.moveNext()) {
        std::vector<vb::Variant> r;
        for (int i = 0; i < rs.fieldCount(); ++i)
            r.push_back(rs.value(i));
        out.push_back(std::move(r));
    }
    return out;
}

// No rows gives a Variant that is not an array, and the callers use isArray() as the test for
// missing data. Otherwise the array counts from 0 in both dimensions. Each row must have at least
// cols cells, because the copy does not check its length.
vb::Variant toArray(const Rows &rows, int cols)
{
    if (rows.empty())
        return vb::Variant();
    vb::VArray a = vb::VArray::make2D(int(rows.size()), cols);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < cols; ++c)
            a(int(r), c) = rows[r][size_t(c)];
    return vb::Variant(a);
}

// A crosstab of grouped rows: the first `heads` cells of a row head it, then the group and the value. One
// column per group found, in ascending order, named by the group; a cell without a value is Null.
StudyDataTable crosstab(const QString &name, const Rows &grouped, int heads, const QStringList &headNames)
{
    // A first pass over the rows collects the groups, because the width of every output row must
    // be known before the first one is made.
    QStringList groups;
    for (const auto &r : grouped) {
        const QString g = vb::CStr(r[size_t(heads)]);
        if (!groups.contains(g))
            groups << g;
    }
    // The order is that of text, not of numbers: a group "10" would stand before "2".
    std::sort(groups.begin(), groups.end());
    std::vector<std::vector<vb::Variant>> out;
    QHash<QString, int> rowOf;
    // The second pass folds the rows that share their head cells into one output row. Output rows
    // keep the order in which their heads first appear, so the ORDER BY of the query decides it.
    for (const auto &r : grouped) {
        QStringList key;
        for (int h = 0; h < heads; ++h)
            key << vb::CStr(r[size_t(h)]);
        // The control character keeps the head cells apart: without it, the heads "1","23" and
        // "12","3" would give the same key and their rows would be merged.
        const QString k = key.join(QChar(0x1F));
        auto it = rowOf.find(k);
        if (it == rowOf.end()) {
            std::vector<vb::Variant> row(r.begin(), r.begin() + heads);
            // The row gets its full width at once, filled with Null, so a group that never turns
            // up for these heads stays Null and does not shift the others.
            row.resize(size_t(heads + groups.size()), vb::Variant::null());
            out.push_back(std::move(row));
            it = rowOf.insert(k, int(out.size()) - 1);
        }
        // With three heads and the groups F1, M1, a row of group M1 goes to column 3 + 1 = 4. A
        // second row with the same heads and group would overwrite the first; the GROUP BY of both
        // callers' queries leaves one row for each such pair.
        out[size_t(*it)][size_t(heads + groups.indexOf(vb::CStr(r[size_t(heads)])))] = r[size_t(heads + 1)];
    }
    StudyDataTable t;
    t.name = name;
    t.columns = headNames + groups;
    t.rows = toArray(out, int(t.columns.size()));
    return t;
}

// Reads one BPU's rows for one year. Population, death rates and estimates are copied column by
// column, the proportions are turned into a crosstab. The disability weights do not belong to a
// BPU: that case leaves the table without rows, and studyDataTables sends the kind to weightsTable
// before it gets here.
StudyDataTable bpuTable(db::Database &db, StudyDataKind kind, const QString &bpu, int year)
{
    // Every query below asks for BPUID first and YEAR second, which is the order of these two
    // values.
    const db::Params p{vb::Variant(bpu), vb::Variant(year)};
    StudyDataTable t;
    t.name = bpu;
    switch (kind) {
    case StudyDataKind::Population:
    case StudyDataKind::DeathRates: {
        // The death rates are laid out as the population: M before F, and no P.
        const QString table = kind == StudyDataKind::Population ? QStringLiteral("DatPOP") : QStringLiteral("DatASDR");
        // The names are matched to the cells by position alone. A column added here must be added
        // at the same place in the SELECT, and the count given to toArray raised with it.
        t.columns = QStringList{QStringLiteral("BPUID"), QStringLiteral("YEAR"), QStringLiteral("Bai"),
                                QStringLiteral("M"),     QStringLiteral("F"),    QStringLiteral("UpdDt")};
        t.rows = toArray(query(db,
                               QStringLiteral("SELECT BPUID, YEAR, Bai, M, F, UpdDt FROM ") + table
                                   + QStringLiteral(" WHERE BPUID = ? AND YEAR = ? ORDER BY Bai"),
                               p),
                         6);
        break;
    }
    case StudyDataKind::Estimates:
        // Ten names for the ten selected fields, in the same order; the 10 given to toArray below
        // must agree with both.
        t.columns = QStringList{QStringLiteral("BPUID"), QStringLiteral("YEAR"), QStringLiteral("COBCd"),
                                QStringLiteral("ASG"),   QStringLiteral("i"),    QStringLiteral("P"),
                                QStringLiteral("ago"),   QStringLiteral("DURN"), QStringLiteral("agp"),
                                QStringLiteral("UpdDt")};
        t.rows = toArray(query(db,
                               QStringLiteral("SELECT BPUID, YEAR, COBCd, ASG, i, P, ago, DURN, agp, UpdDt FROM DatADW "
                                              "WHERE BPUID = ? AND YEAR = ? ORDER BY COBCd, ASG"),
                               p),
                         10);
        break;
    case StudyDataKind::Proportions:
        // crosstab expects the heads first, then the group, then the value: BPUID, COBCd and YEAR
        // are cells 0 to 2, ASG is cell 3 and the average is cell 4. AVG makes one value where
        // several rows share a cause and group. The 3 must also agree with crosstabHeads, which
        // joined relies on.
        t = crosstab(bpu,
                     query(db,
                           QStringLiteral("SELECT BPUID, COBCd, YEAR, ASG, AVG(CSMP) FROM DatCSM WHERE BPUID = ? AND "
                                          "YEAR = ? GROUP BY BPUID, COBCd, YEAR, ASG ORDER BY COBCd, ASG"),
                           p),
                     3, {QStringLiteral("BPUID"), QStringLiteral("COBCD"), QStringLiteral("YEAR")});
        break;
    case StudyDataKind::DisabilityWeights: break;
    }
    return t;
}

// The weights are looked up by study and year, not by BPU. The inner join supplies the sequela's
// name and leaves out weights whose code has no entry in _DctBDMSqla. Code and name are the two
// heads, ASG the group, and MAX picks one weight where several rows share all three.
StudyDataTable weightsTable(db::Database &db, const QString &study, int year)
{
    return crosstab(QStringLiteral("DWT"),
                    query(db,
                          QStringLiteral("SELECT d.COBCd, s.Sequela, d.ASG, MAX(d.Dwt) FROM DatDwt d INNER JOIN "
                                         "_DctBDMSqla s ON d.COBCd = s.SqlaCd WHERE d.BDSId = ? AND d.YEAR = ? "
                                         "GROUP BY d.COBCd, s.Sequela, d.ASG ORDER BY d.COBCd, s.Sequela, d.ASG"),
                          {vb::Variant(study), vb::Variant(year)}),
                    2, {QStringLiteral("SQLACD"), QStringLiteral("SEQUELA")});
}

// Follows the bounds of the array, wherever they start. Without an array the list is empty. The
// trimmed ids serve as query values and as the names of the tables.
QStringList bpuList(const StudyContext &ctx)
{
    QStringList out;
    if (!ctx.VctrBPULst.isArray())
        return out;
    const vb::VArray &a = ctx.VctrBPULst.array();
    for (int i = a.lbound(1); i <= a.ubound(1); ++i)
        out << vb::CStr(a(i)).trimmed();
    return out;
}

// Puts the column names into the one-dimensional array form in which the export functions take
// them.
vb::Variant namesOf(const QStringList &list)
{
    vb::VArray a = vb::VArray::make1D(int(list.size()));
    for (int i = 0; i < int(list.size()); ++i)
        a(i) = vb::Variant(list[i]);
    return vb::Variant(a);
}

// Rows of several tables one after the other, under the columns of all of them (a crosstab's groups may
// differ from BPU to BPU).
StudyDataTable joined(const QString &name, const std::vector<StudyDataTable> &parts, int heads)
{
    StudyDataTable t;
    t.name = name;
    // Collects each column name once, in order of first appearance. A part without rows still adds
    // its columns.
    for (const StudyDataTable &p : parts)
        for (const QString &c : p.columns)
            if (!t.columns.contains(c))
                t.columns << c;
    // The heads stay in front and the groups behind them are sorted again. If one BPU has F1, M1
    // and the next F1, F2, the union reads F1, M1, F2 and becomes F1, F2, M1. With heads 0 the
    // columns are plain fields and keep their own order.
    if (heads > 0) {
        QStringList groups = t.columns.mid(heads);
        std::sort(groups.begin(), groups.end());
        t.columns = t.columns.mid(0, heads) + groups;
    }
    Rows rows;
    for (const StudyDataTable &p : parts) {
        if (!p.rows.isArray())
            continue;
        const vb::VArray &a = p.rows.array();
        for (int r = a.lbound(1); r <= a.ubound(1); ++r) {
            // Cells are placed by column name, not by position, because a part's third group may
            // be the joined table's fifth. Groups that a BPU does not have remain Null in its
            // rows.
            std::vector<vb::Variant> row(size_t(t.columns.size()), vb::Variant::null());
            for (int c = 0; c < int(p.columns.size()); ++c)
                row[size_t(t.columns.indexOf(p.columns[c]))] = a(r, a.lbound(2) + c);
            rows.push_back(std::move(row));
        }
    }
    t.rows = toArray(rows, int(t.columns.size()));
    return t;
}

// The number of leading columns that joined must not sort. It is 0 for tables that are no
// crosstab; the weights are a crosstab too, but a single table that is never joined.
int crosstabHeads(StudyDataKind kind)
{
    return kind == StudyDataKind::Proportions ? 3 : 0;
}

} // namespace

QString studyDataCaption(StudyDataKind kind)
{
    return QString::fromLatin1(defOf(kind).caption);
}

std::vector<StudyDataTable> studyDataTables(db::Database &dbMain, const StudyContext &ctx, StudyDataKind kind,
                                            bool wholeStudy)
{
    const int year = ctx.iBDSYear;
    // Returns before the BPU list is read: the weights are one table for the study, whatever
    // wholeStudy says.
    if (kind == StudyDataKind::DisabilityWeights)
        return {weightsTable(dbMain, ctx.sBDSId, year)};
    std::vector<StudyDataTable> out;
    for (const QString &b : bpuList(ctx))
        out.push_back(bpuTable(dbMain, kind, b, year));
    if (wholeStudy)
        return {joined(ctx.sBDSId, out, crosstabHeads(kind))};
    return out;
}

// Works in a fixed order: refuse the target, refuse unusable ids, read all tables, refuse if one
// has no rows, ask about replacing, then write. Keep the writing last, so that a refusal or a No
// leaves the user's files as they were. ok is set at the very end; every earlier return leaves it
// alone.
exchange::Outcome ExportStudyData(StudyDataKind kind, const QString &file, db::Database &dbMain,
                                  const StudyContext &ctx, ui::Questions &questions)
{
    exchange::Outcome out;
    ui::NoticeList shown; // the engine's messages, before the summary
    // Adds the notice to out and returns a copy of out, so that a refusal can be reported and the
    // export left in one statement.
    auto said = [&](const QString &text, ui::Severity severity) {
        out.notices.emplace_back(text, severity);
        return out;
    };
    const KindDef &def = defOf(kind);
    const QString caption = QString::fromLatin1(def.caption);
    const QStringList bpus = bpuList(ctx);
    const std::optional<fmt::Kind> target = exchange::fileKindOf(file);
    try {
        if (const QString why = exchange::exportRefusal(file); !why.isEmpty()) {
            return said(why + QStringLiteral("\rExport of %1 is not possible").arg(caption), ui::Severity::Information);
        }
        // Ids become file and table names: one that could reach another folder is refused before anything.
        QStringList unsafe;
        for (const QString &b : bpus)
            if (!exchange::isSafeFileName(b))
                unsafe << b;
        if (!unsafe.isEmpty()) {
            return said(QStringLiteral("These BPU ids cannot be used as file or table names: %1\rExport of %2 is not "
                                       "possible")
                            .arg(unsafe.join(QStringLiteral(", ")), caption),
                        ui::Severity::Critical);
        }
        // Read per BPU even for a text file, so that the check below can name the BPUs without
        // rows; a joined table would hide which ones they are.
        std::vector<StudyDataTable> tables = studyDataTables(dbMain, ctx, kind, false);
        QStringList missing;
        // One table without rows is enough to stop the export of all.
        for (const StudyDataTable &t : tables)
            if (!t.rows.isArray())
                missing << t.name;
        if (!missing.isEmpty()) {
            return said(QStringLiteral("Study data for ") + caption + QStringLiteral(" is not avaiable")
                            + QStringLiteral("\rNo rows for the year %1: %2\rNothing was exported.")
                                  .arg(ctx.iBDSYear)
                                  .arg(missing.join(QStringLiteral(", "))),
                        ui::Severity::Critical);
        }
        // The question comes before anything is joined or written. The weights are skipped here
        // because they are a single table already and keep the name DWT.
        if (target == fmt::Kind::Text) {
            if (!confirmReplace(file, questions))
                return out;
            if (kind != StudyDataKind::DisabilityWeights)
                tables = {joined(ctx.sBDSId, tables, crosstabHeads(kind))};
        }

        // Tables of these names from an earlier export: a database replaces just those after a Yes; a worksheet
        // cannot have one range replaced.
        std::vector<ExportTable> named;
        // Built after the joining above, so the names looked for in the target are those that will
        // be written.
        for (const StudyDataTable &t : tables)
            named.push_back({t.name, t.rows, namesOf(t.columns)});
        const QStringList there = tablesAlreadyThere(file, named);
        // With no name found, neither question is asked. A No to either returns without a notice.
        if (!there.isEmpty()
            && !(exchange::isWorksheet(target) ? confirmReplaceRanges(file, there, questions)
                                               : confirmReplaceTables(file, there, questions)))
            return out;

        QStringList written, failed;
        QString folder;
        if (target == fmt::Kind::Dbf) {
            folder = QDir(QFileInfo(file).absolutePath()).filePath(QString::fromLatin1(def.folder));
            // mkpath also succeeds when the folder already exists, so a repeated export passes
            // here.
            if (!QDir().mkpath(folder))
                throw vb::VbError(
                    vb::err::PathNotFound,
                    QStringLiteral("the folder '%1' cannot be made.").arg(QDir::toNativeSeparators(folder)));
            // What refuses one BPU's file refuses the next: the first refusal ends the export.
            for (const StudyDataTable &t : tables)
                (failed.isEmpty()
                         && exchange::writeDbfFile(t.rows,
                                                   QDir(folder).filePath(fmt::withEnding(t.name, fmt::Kind::Dbf)),
                                                   namesOf(t.columns), &shown)
                     ? written
                     : failed)
                    << t.name;
        } else if (target == fmt::Kind::Text) {
            // tables holds one entry here, the joined study or the weights, so the file is written
            // once.
            for (const StudyDataTable &t : tables)
                (ExportArr(t.rows, file, t.name, true, &shown) ? written : failed) << t.name;
        } else {
            // Every BPU's table goes into one copy of the file, all or none: a refusal is said once.
            written = writeReplacing(file, named, there, &shown);
            // writeReplacing returns the names it wrote; whatever is not among them is listed as
            // failed.
            for (const StudyDataTable &t : tables)
                if (!written.contains(t.name))
                    failed << t.name;
        }
        const QString where = target == fmt::Kind::Dbf ? folder : file;
        // The path is filled in last, so a percent sign with a digit in a folder name is not taken
        // for one of the markers.
        QString summary = QStringLiteral("Export of %1: %2 of %3 table(s) written to %4.")
                              .arg(caption)
                              .arg(written.size())
                              .arg(tables.size())
                              .arg(QDir::toNativeSeparators(where));
        if (!failed.isEmpty())
            summary += QStringLiteral("\rNot written: %1").arg(failed.join(QStringLiteral(", ")));
        // The messages of the writers go first and the summary after them. The list is cleared
        // after the move because the handler below appends shown.items too, and a later exception
        // must not repeat them.
        out.notices = std::move(shown.items);
        shown.items.clear();
        out.notices.emplace_back(summary, failed.isEmpty() ? ui::Severity::Information : ui::Severity::Exclamation);
        out.ok = failed.isEmpty();
        return out;
    } catch (const std::exception &e) {
        // An exception from reading, asking or writing ends here as a notice, after the messages
        // gathered so far. dBase files finished before it stay on disk, as they are written one by
        // one.
        const vb::VbError err = vb::asVbError(e);
        out.notices.insert(out.notices.end(), shown.items.begin(), shown.items.end());
        out.notices.emplace_back(QStringLiteral("An Error occured while exporting") + QStringLiteral("\r")
                                 + QString::number(err.number()) + QStringLiteral(" ") + vb::errorDescription(err));
        return out;
    }
}

} // namespace vorn
