// ImpAllDct: the six sources are appended into a scratch database with the study database's own table
// definitions, and only a complete set is moved into the study database, in one transaction.
#include "exchange/ImpAllDct.h"
#include "exchange/DictionaryImport.h"
#include "exchange/ExchangeRows.h"
#include "platform/db/Identifier.h"
#include "platform/db/Transaction.h"
#include "platform/value/VbError.h"
#include "study/StudyRecords.h"
#include "util/ImportToArr.h"
#include "util/UtilErrors.h"
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace vorn {

namespace {

const QString kNothingChanged = QStringLiteral("The dictionaries of the study database have not been changed.");

QString orDefault(const QString &value, const char *fallback)
{
    const QString v = value.trimmed();
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

// A scratch database holding only the six tables, exactly as the study database defines them (fields,
// widths, keys, rules and the relations among them, _DctBDM's per-study columns included), so that the rows
// meet there the refusals they would meet in the study database.
void createScratch(const QString &path, db::Database &dbMain, const std::vector<DictionaryImportStep> &steps)
{
    QSet<QString> names;
    std::vector<db::TableDef> defs;
    for (const DictionaryImportStep &s : steps) {
        defs.push_back(dbMain.tableDef(s.target));
        names.insert(s.target.toCaseFolded());
    }
    std::vector<db::RelationDef> relations;
    for (const db::RelationDef &r : dbMain.relations())
        if (names.contains(r.parentTable.toCaseFolded()) && names.contains(r.childTable.toCaseFolded()))
            relations.push_back(r);
    db::Database scratch;
    scratch.create(path);
    scratch.createSchema(defs, relations);
}

// Every row of table in from, added to the same table of to by field name.
void copyRows(db::Database &from, db::Database &to, const QString &table)
{
    db::Recordset rs = from.openRecordset(table);
    const QStringList fields = rs.fieldNames();
    QStringList quoted, marks;
    for (const QString &f : fields) {
        quoted << db::quoteTableName(f);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(db::quoteTableName(table), quoted.join(QLatin1Char(',')),
                                 marks.join(QLatin1Char(',')));
    for (; !rs.eof(); rs.moveNext()) {
        db::Params values;
        for (int i = 0; i < int(fields.size()); ++i)
            values.push_back(rs.value(i));
        to.execute(sql, values);
    }
}

// The causes' columns after the fourth are the study choices of the database the file came from; this
// database's studies keep their own.
vb::Variant firstFourColumns(const vb::Variant &rows)
{
    if (exchange::columnCount(rows) <= 4)
        return rows;
    const vb::VArray &a = rows.array();
    vb::VArray cut = vb::VArray::make2D(exchange::rowCount(rows), 4);
    for (int r = 0; r < exchange::rowCount(rows); ++r)
        for (int c = 0; c < 4; ++c)
            cut(r, c) = a(a.lbound(1) + r, a.lbound(2) + c);
    return vb::Variant(cut);
}

} // namespace

std::vector<DictionaryImportStep> dictionaryImportSteps(const VornSettings &s)
{
    return {
        {QStringLiteral("GRPDCTTBLNM"), orDefault(s.GRPDCTTBLNM, "_DctBDMGrps"), QStringLiteral("_DctBDMGrps"), 2},
        {QStringLiteral("SGRPDCTTBLNM"), orDefault(s.SGRPDCTTBLNM, "_DctBDMSGrps"), QStringLiteral("_DctBDMSGrps"), 4},
        {QStringLiteral("CLSTRDCTTBLNM"), orDefault(s.CLSTRDCTTBLNM, "_DctBDMClstr"), QStringLiteral("_DctBDMClstr"),
         6},
        {QStringLiteral("COBDCTTBLNM"), orDefault(s.COBDCTTBLNM, "_DctBDM"), QStringLiteral("_DctBDM"), 8},
        {QStringLiteral("SQLADCTTBLNM"), orDefault(s.SQLADCTTBLNM, "_DctBDMSqla"), QStringLiteral("_DctBDMSqla"), 10},
        {QStringLiteral("MAPDCTTBLNM"), orDefault(s.MAPDCTTBLNM, "_MapBDMSqla"), QStringLiteral("_MapBDMSqla"), 12},
    };
}

ImpAllDctResult ImpAllDct(const QString &FlImptNm, db::Database &dbMain, const VornSettings &settings,
                          ui::Questions &questions, ui::Progress *progress, const QString &sBDSId)
{
    ImpAllDctResult result;
    const std::vector<DictionaryImportStep> steps = dictionaryImportSteps(settings);
    auto fail = [&](const QString &table, const QString &text, ui::Severity severity, const QString &title = {}) {
        result.notices.emplace_back(text, severity, title);
        result.outcome = ImpAllDctResult::Outcome::Failed;
        result.failedTable = table;
        return result;
    };
    auto setValue = [&](int v) {
        if (progress)
            progress->setValue(v);
    };

    try {
        if (!dbMain.isOpen())
            throw vb::VbError(91, QStringLiteral("No study database is open."));

        // A source name goes into the readers' statements; only plain names are let through.
        for (const DictionaryImportStep &s : steps)
            if (!db::isValidTableName(s.source))
                return fail(s.target,
                            QStringLiteral("The name \"%1\" set for %2 in the Preferences is not a valid table or "
                                           "range name: use letters, digits and \"_\" only.\r\n%3")
                                .arg(s.source, s.setting, kNothingChanged),
                            ui::Severity::Exclamation);

        // Any filled table is the user's dictionary: the question is asked for all six, not only the groups,
        // so that no new rows are mixed into old children.
        bool filled = false;
        for (const DictionaryImportStep &s : steps)
            filled = filled || tableHasRows(dbMain, s.target);
        if (filled
            && !questions.yes(
                exchange::question(QStringLiteral("The Data exists for these tables. Deleting data in this "
                                                  "table deletes the data in the related tables. Do You want "
                                                  "to overwrite the Data? "),
                                   ui::Choices::YesNo, 1))) {
            result.outcome = ImpAllDctResult::Outcome::Declined;
            return result;
        }

        if (progress)
            progress->setMaximum(12);

        QTemporaryDir scratchDir;
        if (!scratchDir.isValid())
            throw vb::VbError(
                75,
                QStringLiteral("No temporary folder can be made for the import: %1.").arg(scratchDir.errorString()));
        const QString scratchPath = QDir(scratchDir.path()).filePath(QStringLiteral("dictionaries.mdb"));
        createScratch(scratchPath, dbMain, steps);
        db::Database scratch;
        scratch.open(scratchPath);

        ui::NoticeList engine;
        // The readers' messages come first, before what this import says of the same source.
        auto engineSays = [&] {
            for (ui::Notice &n : engine.items)
                result.notices.push_back(std::move(n));
            engine.items.clear();
        };
        for (size_t i = 0; i < steps.size(); ++i) {
            const DictionaryImportStep &s = steps[i];
            vb::Variant rows = ImportToArr(FlImptNm, s.source, &engine);
            const bool readerSaidWhy = exchange::readerRefused(engine.items);
            engineSays();
            if (s.target == QLatin1String("_DctBDM"))
                rows = firstFourColumns(rows);
            // A key given twice is refused here as the text import refuses it, never left out quietly.
            if (exchange::rowCount(rows) > 0) {
                const QString repeated = exchange::repeatedKeyRefusal(FlImptNm, dbMain.tableDef(s.target),
                                                                      rows.array());
                if (!repeated.isEmpty())
                    return fail(s.target,
                                QStringLiteral("Unable to update the table %1\r\n%2\r\n%3")
                                    .arg(s.target, repeated, kNothingChanged),
                                ui::Severity::Information);
            }
            // A reader that refused the file said why, in one box: nothing is added to it.
            if (exchange::rowCount(rows) == 0 && readerSaidWhy) {
                result.outcome = ImpAllDctResult::Outcome::Failed;
                result.failedTable = s.target;
                return result;
            }
            if (exchange::rowCount(rows) == 0)
                return fail(s.target,
                            QStringLiteral("Unable to update the table %1\r\nNo rows could be read from %2 of "
                                           "'%3'.\r\n%4")
                                .arg(s.target, s.source, QFileInfo(FlImptNm).fileName(), kNothingChanged),
                            ui::Severity::Information);
            // The causes' per-study columns stay unset; every other table takes exactly its fields.
            const int fields = int(dbMain.tableDef(s.target).fields.size());
            const int cols = exchange::columnCount(rows);
            if (s.target != QLatin1String("_DctBDM") && cols != fields)
                return fail(s.target,
                            QStringLiteral("Unable to update the table %1\r\n%2 of '%3' has %4 column(s); the table "
                                           "takes %5.\r\n%6")
                                .arg(s.target, s.source, QFileInfo(FlImptNm).fileName())
                                .arg(cols)
                                .arg(fields)
                                .arg(kNothingChanged),
                            ui::Severity::Information);
            const exchange::RowSource source{FlImptNm, {}};
            // Rows go in as the study database would take them, so a value it refuses, or a row pointing at a
            // parent the earlier sources did not give, is named by its record and field here, before anything of
            // the study is touched.
            try {
                db::Transaction tx(scratch);
                exchange::insertRows(scratch, s.target, rows.array(), {}, &source);
                tx.commit();
            } catch (const std::exception &e) {
                return fail(s.target,
                            QStringLiteral("Unable to update the table %1\r\n%2\r\n%3")
                                .arg(s.target, exchange::failureText(e), kNothingChanged),
                            ui::Severity::Information);
            }
            result.tables.push_back({s.target, exchange::rowCount(rows)});
            if (i + 1 < steps.size())
                setValue(s.progress);
        }

        // What the study's inputs would lose is known only now, from the codes the file holds.
        const DictionaryCodes after{
            exchange::storedCodes(scratch, QStringLiteral("_DctBDM"), QStringLiteral("CobCd")),
            exchange::storedCodes(scratch, QStringLiteral("_DctBDMSqla"), QStringLiteral("SqlaCd"))};
        if (filled && !acceptLinkedDataLoss(dbMain, sBDSId, questions, after)) {
            result.outcome = ImpAllDctResult::Outcome::Declined;
            return result;
        }

        QString current;
        try {
            db::Transaction tx(dbMain);
            // The inputs the question said would be lost go with the dictionary, in the same step.
            if (filled)
                result.inputsRemoved = exchange::removeInputsLosingCodes(dbMain, after.causes, after.sequelae);
            const exchange::CauseSelections saved = exchange::saveCauseSelections(dbMain);
            for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
                current = it->target;
                dbMain.execute(QStringLiteral("DELETE FROM %1").arg(db::quoteTableName(it->target)));
            }
            for (const DictionaryImportStep &s : steps) {
                current = s.target;
                copyRows(scratch, dbMain, s.target);
            }
            current = QStringLiteral("_DctBDM");
            result.causeSelectionsKept = exchange::restoreCauseSelections(dbMain, saved);
            result.studyColumns = int(saved.columns.size());
            tx.commit();
        } catch (const std::exception &e) {
            const vb::VbError err = vb::asVbError(e);
            return fail(current,
                        QStringLiteral("Unable to update the table %1\r\n%2\r\n%3")
                            .arg(current, vb::errorDescription(err), kNothingChanged),
                        ui::Severity::Information);
        }
    } catch (const std::exception &e) {
        const vb::VbError err = vb::asVbError(e);
        return fail(
            QString(),
            QStringLiteral("Import Dictionaries Failed\r\n%1\r\n%2").arg(vb::errorDescription(err), kNothingChanged),
            ui::Severity::Critical, QStringLiteral("VORN"));
    }

    QString done = QStringLiteral("Updated all the Tables sucessfully ");
    if (result.inputsRemoved > 0)
        done += QStringLiteral("\r\n%1 stored input row(s) naming a cause or sequela no longer in the dictionary "
                               "were removed with it.")
                    .arg(result.inputsRemoved);
    if (result.studyColumns > 0)
        done += QStringLiteral("\r\nThe studies' cause selections were kept for the %1 selected cause code(s) still in "
                               "the dictionary.")
                    .arg(result.causeSelectionsKept);
    result.notices.emplace_back(done, ui::Severity::Information);
    setValue(12);
    result.outcome = ImpAllDctResult::Outcome::Imported;
    return result;
}

} // namespace vorn
