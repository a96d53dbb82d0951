// PopUnitImport: each level read and checked whole, then replaced for the current study in one transaction.
#include "exchange/PopUnitImport.h"
#include "exchange/ExchangeRows.h"
#include "platform/db/Identifier.h"
#include "platform/db/Transaction.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "util/ImportToArr.h"
#include <QDir>
#include <QFileInfo>

namespace vorn {

namespace fmt = vorn::formats;

namespace {

struct Level {
    PopUnitKind kind;
    QString VornSettings::*setting;
    const char *fallback;
    const char *table;
    int fields; // without the study column
    const char *caption;
};

const Level kLevels[] = {
    {PopUnitKind::BPU, &VornSettings::BPUTBLNM, "_DctBPU", "_DctBPU", 4, "BPU"},
    {PopUnitKind::PAG1, &VornSettings::PAG1TBLNM, "_DctPAG1", "_DctPAG1", 3, "Population Aggregate Level 1"},
    {PopUnitKind::PAG2, &VornSettings::PAG2TBLNM, "_DctPAG2", "_DctPAG2", 2, "Population Aggregate Level 2"},
};

QString nameOf(const VornSettings &s, const Level &l)
{
    const QString v = (s.*l.setting).trimmed();
    return v.isEmpty() ? QString::fromLatin1(l.fallback) : v;
}

// The error every failure of this import ends with.
struct Failure {
    QString reason;
};

// A level's rows with the study column dropped: a source with the table's full width carries it first.
vb::VArray withoutStudyColumn(const vb::Variant &rows, const Level &l, const QString &source)
{
    const int cols = exchange::columnCount(rows);
    if (cols != l.fields && cols != l.fields + 1)
        throw Failure{QStringLiteral("%1 holds %2 column(s); %3 or %4 are expected for %5.")
                          .arg(source)
                          .arg(cols)
                          .arg(l.fields)
                          .arg(l.fields + 1)
                          .arg(QString::fromLatin1(l.table))};
    const vb::VArray &a = rows.array();
    const int skip = cols - l.fields;
    vb::VArray out = vb::VArray::make2D(exchange::rowCount(rows), l.fields);
    for (int r = 0; r < exchange::rowCount(rows); ++r)
        for (int c = 0; c < l.fields; ++c)
            out(r, c) = a(a.lbound(1) + r, a.lbound(2) + c + skip);
    return out;
}

// A level's rows and where each came from.
struct LevelRows {
    vb::VArray rows;
    exchange::RowSource source;
};

LevelRows readLevel(const Level &l, const QString &file, bool single, const VornSettings &settings,
                    ui::NoticeSink *notices)
{
    const QString name = nameOf(settings, l);
    const QFileInfo fi(file);
    vb::Variant rows;
    QString source;
    LevelRows out;
    out.source.file = file;
    switch (exchange::fileKindOf(file).value_or(fmt::Kind::Database)) {
    case fmt::Kind::Text:
        rows = FnImpBPU(file, name, l.fields, &out.source.lines);
        source = QStringLiteral("The section [%1] of %2").arg(name, fi.fileName());
        if (exchange::rowCount(rows) == 0)
            throw Failure{QStringLiteral("%1 is missing or empty.").arg(source)};
        break;
    case fmt::Kind::Dbf: {
        // One level comes from the file the user chose; all three from the files the settings name beside it.
        const QString table = single ? fi.fileName() : fmt::withEnding(name, fmt::Kind::Dbf);
        if (!exchange::isSafeFileName(table))
            throw Failure{QStringLiteral("\"%1\" is not a usable file name.").arg(table)};
        rows = ImportToArr(fi.absolutePath(), table, notices);
        source = table;
        out.source.file = QDir(fi.absolutePath()).filePath(table);
        break;
    }
    default:
        if (!db::isValidTableName(name))
            throw Failure{
                QStringLiteral("The name \"%1\" set in the Preferences is not a valid table or range name.").arg(name)};
        rows = ImportToArr(file, name, notices);
        source = QStringLiteral("%1 of %2").arg(name, fi.fileName());
    }
    if (exchange::rowCount(rows) == 0)
        throw Failure{QStringLiteral("No rows could be read from %1.").arg(source)};
    out.rows = withoutStudyColumn(rows, l, source);
    const QStringList dups = exchange::duplicateKeys(out.rows, {0});
    if (!dups.isEmpty())
        throw Failure{
            QStringLiteral("%1 gives these ids more than once: %2.").arg(source, dups.join(QStringLiteral(", ")))};
    return out;
}

int studyRows(db::Database &db, const Level &l, const QString &id)
{
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BDSId = ?").arg(db::quoteTableName(QString::fromLatin1(l.table))),
        {vb::Variant(id)});
    return rs.value(0).toLong();
}

} // namespace

QStringList popUnitTables()
{
    QStringList out;
    for (const Level &l : kLevels)
        out << QString::fromLatin1(l.table);
    return out;
}

vb::Variant FnImpBPU(const QString &file, const QString &marker, int fields, std::vector<int> *lineNumbers)
{
    const QStringList lines = exchange::readTextLines(file);
    const QString header = QLatin1Char('[') + marker + QLatin1Char(']');
    int at = -1;
    for (int i = 0; i < int(lines.size()) && at < 0; ++i)
        if (exchange::bareLine(lines[i].trimmed()).compare(header, Qt::CaseInsensitive) == 0)
            at = i;
    if (at < 0)
        return vb::Variant();
    std::vector<QStringList> rows;
    for (int i = at + 1; i < int(lines.size()); ++i) {
        const QString &line = lines[i];
        if (exchange::bareLine(line).startsWith(QLatin1Char('[')))
            break;
        if (line.trimmed().isEmpty())
            continue;
        // A spreadsheet ends a narrower section's lines with the empty cells of the widest one.
        const QStringList parts = exchange::splitTextLine(line, fields);
        if (int(parts.size()) < fields)
            exchange::refuseOtherSeparator(file, i + 1, line);
        if (int(parts.size()) != fields)
            throw vb::VbError(62, QStringLiteral("line %1 of '%2' has %3 field(s) separated by \";\"; %4 are expected.")
                                      .arg(i + 1)
                                      .arg(QFileInfo(file).fileName())
                                      .arg(parts.size())
                                      .arg(fields));
        rows.push_back(parts);
        if (lineNumbers)
            lineNumbers->push_back(i + 1);
    }
    if (rows.empty())
        return vb::Variant();
    vb::VArray a = vb::VArray::make2D(int(rows.size()), fields);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < fields; ++c)
            a(int(r), c) = vb::Variant(rows[r][c]);
    return vb::Variant(a);
}

exchange::Outcome FnImpPopUntsAll(PopUnitKind kind, const QString &file, db::Database &dbMain,
                                  const VornSettings &settings, const QString &sBDSId, ui::Questions &questions)
{
    const QString errorText = QStringLiteral("Error while importing Population Data and the error could be : ");
    const QString unchanged = QStringLiteral("\r\nThe population units have not been changed.");
    exchange::Outcome out;
    if (!exchange::fileKindOf(file)) {
        out.notices.emplace_back(errorText + exchange::unreadableKindText(file) + unchanged, ui::Severity::Information);
        return out;
    }
    ui::NoticeList engine;
    // The readers' messages come before what the import says of them.
    auto said = [&](ui::Notice last) {
        out.notices = std::move(engine.items);
        out.notices.push_back(std::move(last));
        return out;
    };
    try {
        if (!dbMain.isOpen())
            throw Failure{QStringLiteral("No study database is open.")};
        if (sBDSId.isEmpty())
            throw Failure{QStringLiteral("There is no current study: choose or define a study first.")};
        std::vector<const Level *> levels;
        for (const Level &l : kLevels)
            if (kind == PopUnitKind::ALL || kind == l.kind)
                levels.push_back(&l);
        std::vector<LevelRows> rows;
        for (const Level *l : levels) {
            try {
                rows.push_back(readLevel(*l, file, kind != PopUnitKind::ALL, settings, &engine));
            } catch (const Failure &f) {
                // The old message for a missing second level is kept.
                if (l->kind == PopUnitKind::PAG2 && exchange::fileKindOf(file) == fmt::Kind::Text)
                    return said(ui::Notice(QStringLiteral("PAG2 not found") + QStringLiteral("\r\n") + f.reason
                                               + unchanged,
                                           kind == PopUnitKind::ALL ? ui::Severity::Plain : ui::Severity::Critical,
                                           kind == PopUnitKind::ALL ? QString() : QStringLiteral("VORN")));
                throw;
            }
        }
        out.notices = std::move(engine.items);
        engine.items.clear();

        // Only the levels imported are replaced: a BPU import keeps the study's aggregates.
        std::vector<const Level *> replaced;
        for (const Level *l : levels)
            if (studyRows(dbMain, *l, sBDSId) > 0)
                replaced.push_back(l);
        if (!replaced.empty()) {
            const QString question
                = kind == PopUnitKind::ALL || kind == PopUnitKind::BPU
                      ? QStringLiteral("A Population schema already existe for the study %1. Do you want to purge this "
                                       "schema")
                            .arg(sBDSId)
                      : QStringLiteral("%1 units already exist for the study %2. Do you want to replace them?")
                            .arg(QString::fromLatin1(levels.front()->caption), sBDSId);
            if (!questions.yes(exchange::question(question, ui::Choices::YesNo, 1, ui::Severity::Plain,
                                                  QStringLiteral("VORN")))) {
                out.notices.emplace_back(QStringLiteral("Aborting import of Population Schema"),
                                         ui::Severity::Information);
                return out;
            }
        }
        try {
            db::Transaction tx(dbMain);
            for (const Level *l : replaced)
                dbMain.execute(QStringLiteral("DELETE FROM %1 WHERE BDSId = ?")
                                   .arg(db::quoteTableName(QString::fromLatin1(l->table))),
                               {vb::Variant(sBDSId)});
            // Parents first, so each level's rows meet the units they name (a BPU its PAG1, a PAG1 its PAG2).
            for (size_t i = levels.size(); i-- > 0;)
                exchange::insertRows(dbMain, QString::fromLatin1(levels[i]->table), rows[i].rows, {vb::Variant(sBDSId)},
                                     &rows[i].source);
            tx.commit();
        } catch (const std::exception &e) {
            throw Failure{exchange::failureText(e)};
        }
        out.ok = true;
        return out;
    } catch (const Failure &f) {
        for (ui::Notice &n : engine.items)
            out.notices.push_back(std::move(n));
        out.notices.emplace_back(errorText + f.reason + unchanged, ui::Severity::Information);
    } catch (const std::exception &e) {
        for (ui::Notice &n : engine.items)
            out.notices.push_back(std::move(n));
        out.notices.emplace_back(errorText + vb::errorDescription(vb::asVbError(e)) + unchanged,
                                 ui::Severity::Information);
    }
    return out;
}

} // namespace vorn
