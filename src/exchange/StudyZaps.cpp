// StudyZaps: each zap tests every table it empties and empties them all or none.
#include "exchange/StudyZaps.h"
#include "platform/db/Identifier.h"
#include "platform/db/Transaction.h"
#include "platform/value/VbError.h"
#include "study/StudyRecords.h"

namespace vorn {

namespace {

// Stops at the first table with a row. One row in one table is therefore enough for the user to be
// asked, and an empty list counts as no rows.
bool anyRows(db::Database &db, const QStringList &tables)
{
    for (const QString &t : tables)
        if (tableHasRows(db, t))
            return true;
    return false;
}

// The deletions share one transaction, committed after the last of them. If one throws, commit is
// not reached and the exception goes on to the caller, which reports it. The tables are emptied in
// list order.
void emptyAll(db::Database &db, const QStringList &tables)
{
    db::Transaction tx(db);
    for (const QString &t : tables)
        db.execute(QStringLiteral("DELETE FROM %1").arg(db::quoteTableName(t)));
    tx.commit();
}

} // namespace

// Both zaps use this list: a table added here is emptied by the setup zap as well. DatDwt is not
// in it, so the disability weights outlive a zap of the study data.
QStringList studyDataTablesZapped()
{
    return {QStringLiteral("DatADW"),   QStringLiteral("DatADWSqla"), QStringLiteral("DatCSM"),
            QStringLiteral("DatPOP"),   QStringLiteral("DatASDR"),    QStringLiteral("DatDmgphyPrmtrs"),
            QStringLiteral("RsltDALY"), QStringLiteral("RsltYLD"),    QStringLiteral("RsltYLL")};
}

// Six setup tables, the nine of studyDataTablesZapped and then _DctBDS, sixteen in all. The order
// counts, since emptyAll deletes in it: _DctBDS goes last, after the tables of inputs and results.
QStringList studySetupTablesZapped()
{
    // The inputs and results of units that no longer exist would be orphans: they go with the setup.
    return QStringList{QStringLiteral("_DctPAG1"),           QStringLiteral("_DctPAG2"), QStringLiteral("_DfnAgeGrps"),
                       QStringLiteral("_DfnBPUPAGDscrptrs"), QStringLiteral("DatDwt"),   QStringLiteral("_DctBPU")}
           + studyDataTablesZapped() + QStringList{QStringLiteral("_DctBDS")};
}

// Tests, asks, then deletes. ok is set on the last path alone; empty tables and an error each give
// a notice, a No gives none.
exchange::Outcome Mnu_Submnu_ExtStDt(db::Database &dbMain, ui::Questions &questions)
{
    exchange::Outcome out;
    try {
        const QStringList tables = studyDataTablesZapped();
        if (!anyRows(dbMain, tables)) {
            out.notices.emplace_back(
                QStringLiteral("Data Tables and Result tables are empty. There is no data to be purged."));
            return out;
        }
        if (!questions.yes(exchange::question(QStringLiteral("Are you sure you want to purge the already existing data "
                                                             "tables and Results ? "),
                                              ui::Choices::YesNo, 1)))
            return out;
        // The DELETE has no condition, so the rows of every study go, not just those of the
        // current one.
        emptyAll(dbMain, tables);
    } catch (const std::exception &e) {
        // Covers the test for rows and the question as well as the deletion. The notice of success
        // stands after the try block, so it cannot follow a failed commit.
        out.notices.emplace_back(QStringLiteral("An error occured. The Error could be ")
                                 + vb::errorDescription(vb::asVbError(e)));
        return out;
    }
    out.notices.emplace_back(QStringLiteral("Purging of Data Tables and Results is completed Successfully"),
                             ui::Severity::Information, QStringLiteral("Purging Of Data"));
    out.ok = true;
    return out;
}

// Takes the same steps as Mnu_Submnu_ExtStDt with the longer list.
exchange::Outcome mnu_exStdSetup(db::Database &dbMain, ui::Questions &questions)
{
    exchange::Outcome out;
    try {
        const QStringList tables = studySetupTablesZapped();
        // The test includes the input and result tables, so rows left there bring up the question
        // even when the setup tables themselves are empty.
        if (!anyRows(dbMain, tables)) {
            out.notices.emplace_back(QStringLiteral("Study Defined Tables  are empty. There is no data to be purged."));
            return out;
        }
        // The second sentence of the question must stay true to studySetupTablesZapped: the user
        // agrees here to losing the inputs and results too.
        if (!questions.yes(exchange::question(
                QStringLiteral("Are you sure you want to purge the already existing Study Define tables ?")
                    + QStringLiteral("\r")
                    + QStringLiteral("This will remove the Study data also: the stored inputs (population, death "
                                     "rates, proportions, estimates, disability weights) and the stored results of "
                                     "every study."),
                ui::Choices::YesNo, 1)))
            return out;
        emptyAll(dbMain, tables);
    } catch (const std::exception &e) {
        out.notices.emplace_back(QStringLiteral("The Error can be ") + vb::errorDescription(vb::asVbError(e)));
        return out;
    }
    // Reached after the commit alone: a No and an error have both returned before.
    out.notices.emplace_back(
        QStringLiteral("Purging of Study Defined tables and related data tables completed Successfully"),
        ui::Severity::Information, QStringLiteral("Purging Of data"));
    out.ok = true;
    return out;
}

} // namespace vorn
