// AgeGroupSets: age-group grids, stored sets and the age-group tab's Apply.
#include "study/AgeGroupSets.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/PopDeathArrays.h"
#include "compinputs/SingleYears.h"
#include "kernel/AgeGroupAlign.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Notice.h"
#include "platform/value/Runtime.h"
#include "util/GridArray.h"

namespace vorn {

namespace {

using vb::Variant;

// Keeps the non-blank cells in their order and closes the gaps, so a position in the result no
// longer says which table row the entry came from.
QStringList nonBlank(const QList<Variant> &cells)
{
    QStringList out;
    for (const Variant &v : cells)
        if (!vb::isBlank(v))
            out << vb::CStr(v);
    return out;
}

// The combined table: one row per PND entry, YLL and YLD beside it ("" past their ends); all-empty rows dropped.
vb::Variant combinedTable(const AgeSets &s)
{
    // The loop runs over the PND set alone, so a YLL or YLD entry past its end would not be
    // carried over; applyAgeTab refuses such sets before it calls here. The columns stay in the
    // order YLL, YLD, PND, on which both feasible (columns 0 and 1) and the INSERT of applyAgeTab
    // rely.
    QList<QStringList> rows;
    for (qsizetype i = 0; i < s.pnd.size(); ++i) {
        // YLL {0, 15}, YLD {0} and PND {0, 5, 15} give the rows (0, 0, 0), (15, "", 5) and ("",
        // "", 15).
        QStringList r{i < s.yll.size() ? s.yll[i] : QString(), i < s.yld.size() ? s.yld[i] : QString(), s.pnd[i]};
        if (!(r[0].isEmpty() && r[1].isEmpty() && r[2].isEmpty()))
            rows << r;
    }
    // With no row left the result is an empty Variant, not an array of no rows; the caller tells
    // the two apart with isArray().
    if (rows.isEmpty())
        return {};
    vb::VArray a = vb::VArray::make2D(int(rows.size()), 3);
    for (qsizetype i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 3; ++c)
            a(int(i), c) = Variant(rows[i][c]);
    return Variant(a);
}

// Each entry must convert to an int as a whole once its outer spaces are off: " 15 " passes,
// "15.5", "85+" and an empty text fail. An empty set passes, so emptiness has to be checked apart
// from this.
bool wholeNumbers(const QStringList &set)
{
    for (const QString &e : set) {
        bool ok = false;
        e.trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

// Each age must be greater than the one before it: 0, 5, 15 passes, while 0, 5, 5 fails at the
// third entry. A set of one entry passes. It counts on wholeNumbers having passed first, since
// toInt() gives 0 for a text that is no number and the comparison would then mean nothing.
bool rising(const QStringList &set)
{
    for (qsizetype i = 1; i < set.size(); ++i)
        if (set[i].trimmed().toInt() <= set[i - 1].trimmed().toInt())
            return false;
    return true;
}

// The builders tell their errors to messages; an error leaves no list or mapping, so a set that passes has told
// nothing.
bool feasible(const Variant &combined, ui::NoticeSink &messages, Variant *yll = nullptr, Variant *yld = nullptr)
{
    // Both lists are built before either is tested, so the messages of both builders reach the
    // user in one go.
    Variant asgYll, asgYld;
    ASGDfn(combined, 0, asgYll, Variant(), &messages);
    ASGDfn(combined, 1, asgYld, Variant(), &messages);
    bool ok = false;
    if (asgYll.isArray() && asgYld.isArray()) {
        // Lists with the same upper bound go to FnMapAgeGrps and lists of different length to
        // FnMatchAgeGrps; both take the YLD list first and the YLL list second.
        const bool sameLength = asgYll.array().ubound(1) == asgYld.array().ubound(1);
        const Variant result = sameLength ? FnMapAgeGrps(asgYld, asgYll, &messages)
                                          : FnMatchAgeGrps(asgYld, asgYll, &messages);
        // Element 0 of the result holds the verdict. A result that is no array, or whose verdict
        // is blank, counts as not feasible; the blank test comes first so that toBool() is not
        // asked of a blank value.
        ok = result.isArray() && !vb::isBlank(result.array()(0)) && result.array()(0).toBool();
    }
    // The lists are handed out whatever the verdict, so a caller that asks for them must still
    // test isArray().
    if (yll)
        *yll = asgYll;
    if (yld)
        *yld = asgYld;
    return ok;
}

// Puts the refusal behind whatever the builders have already told and moves the whole list into
// the outcome. The caller's list is given away by this, so each caller returns at once.
ApplyOutcome refuseAgeSets(ui::NoticeList &told, const QString &text)
{
    told.notify({text, ui::Severity::Critical, QStringLiteral("Feesability Check")});
    return {false, std::move(told.items)};
}

} // namespace

// The column read is the one numbered fixedCols(), the first that is not fixed; a grid without
// such a column gives an empty list. Cells holding nothing but spaces are dropped, while kept
// entries retain their outer spaces, which the later checks trim for themselves.
QStringList ageGridEntries(const grid::FlexGridModel &grid)
{
    QStringList out;
    if (grid.cols() <= grid.fixedCols())
        return out;
    for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
        const QString t = grid.textMatrix(r, grid.fixedCols());
        if (!t.trimmed().isEmpty())
            out << t;
    }
    return out;
}

// The counts of rows and columns are set before the fixed ones, so the fixed header row has an
// entry row below it from the start. With no fixed column, ageGridEntries reads column 0.
void layoutAgeGrid(grid::FlexGridModel &grid)
{
    grid.setRows(2);
    grid.setCols(1);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    grid.setColAlignment(0, grid::flex::AlignCenterCenter);
}

// The header is written last because clear() empties the header row along with the entries.
void resetAgeGrid(grid::FlexGridModel &grid, const QString &header)
{
    grid.clear();
    grid.setRows(2);
    grid.setTextMatrix(0, 0, header);
}

void fillAgeGrid(grid::FlexGridModel &grid, const QStringList &entries, const QString &header)
{
    if (!entries.isEmpty()) {
        // The list becomes a two-dimensional array of one column, one row per entry: {"0", "5"}
        // gives a(0, 0) = "0" and a(1, 0) = "5".
        vb::VArray a = vb::VArray::make2D(int(entries.size()), 1);
        for (qsizetype i = 0; i < entries.size(); ++i)
            a(int(i), 0) = Variant(entries[i]);
        FnFillGrid(Variant(a), grid);
    }
    grid.setTextMatrix(0, 0, header);
}

AgeSets storedAgeSets(db::Database &db, const QString &studyId, bool orderByPnd)
{
    QString sql = QStringLiteral("SELECT YLL, YLD, PND FROM _DfnAgeGrps WHERE BDSId = ?");
    // The sort moves whole rows, so the YLL and YLD entries come out in the order of the PND ages
    // beside them. Without it the order is whatever the database returns.
    if (orderByPnd)
        sql += QStringLiteral(" ORDER BY PND");
    db::Recordset rs = db.openRecordset(sql, {Variant(studyId)});
    // The columns are gathered apart because each set ends at its own row: the nulls that fill up
    // a shorter YLL or YLD set are dropped from that set without touching the others.
    QList<Variant> yll, yld, pnd;
    for (; !rs.eof(); rs.moveNext()) {
        yll << rs.value(0);
        yld << rs.value(1);
        pnd << rs.value(2);
    }
    return {nonBlank(yll), nonBlank(yld), nonBlank(pnd)};
}

QStringList studiesWithAgeGroups(db::Database &db)
{
    QStringList ids;
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT DISTINCT BDSId FROM _DfnAgeGrps WHERE BDSId IS NOT NULL"));
    for (; !rs.eof(); rs.moveNext())
        ids << vb::CStr(rs.value(0));
    return ids;
}

void deleteAgeGridRow(grid::FlexGridModel &grid, const QString &header)
{
    // Three rows are the header and two entry rows, so one can go and an entry row remains. With
    // two rows the removal would leave the header alone, so the cell is emptied and its row stays
    // for typing.
    if (grid.rows() >= 3)
        grid.removeItem(grid.row());
    else
        grid.setText(QString());
    const Variant cells = FnGridToArr(grid);
    FnFillGrid(cells, grid);
    grid.setTextMatrix(0, 0, header);
}

bool ChkRedefineAgeGrps(StudySetupEnv &env, ui::Questions &questions, bool &BRemoveRow)
{
    // A true flag says that inputs depending on the sets are stored, not that the sets may be
    // changed; with both flags false the user is not asked at all.
    const vb::VArray flags = FnCanModifyAsg(env.db.dbMain, env.ctx, env.settings);
    const bool stored = flags(0).toBool() || flags(1).toBool();
    if (!stored)
        return true;
    if (!questions.yes({QStringLiteral("For ") + env.ctx.sBDSId.toUpper()
                            + QStringLiteral(" age definitions already exists do you want to redefine "),
                        ui::Choices::YesNo, 0, ui::Severity::Plain, QStringLiteral("vorn")}))
        return false;
    if (!questions.yes({QStringLiteral(" Are sure you want to redefine it"), ui::Choices::OkCancel, 1,
                        ui::Severity::Plain, QStringLiteral("vorn")})) {
        // Only the Cancel of this second question clears the flag; a No to the first one leaves it
        // as it was.
        BRemoveRow = false;
        return false;
    }
    return true;
}

// The checks run in an order in which later ones rely on earlier ones, and nothing is written
// until they and the questions are through. A refusal or a cancelled question therefore leaves the
// stored sets and the study context as they were.
ApplyOutcome applyAgeTab(StudySetupEnv &env, const AgeTabInput &in, ui::Questions &questions, bool &BRemoveRow,
                         StudyReport &report)
{
    ui::NoticeList told;
    const AgeSets &s = in.sets;
    if (s.yll.isEmpty() || s.yld.isEmpty() || s.pnd.isEmpty())
        return {false,
                {{QStringLiteral("Please enter Age sex group definitions for  YLL,YLD,PND in Age Groups Tab ")}}};
    // Stored sets sit side by side, one row per PND entry: longer YLL or YLD sets would lose groups.
    if (s.yll.size() > s.pnd.size() || s.yld.size() > s.pnd.size()) {
        return refuseAgeSets(told, QStringLiteral("The YLL and YLD Age Groups cannot have more groups than the PND "
                                                  "Age Groups, Please enter again"));
    }
    // This must come before the rising check and the table: both take the entries as numbers.
    if (!wholeNumbers(s.yll) || !wholeNumbers(s.yld) || !wholeNumbers(s.pnd)) {
        return refuseAgeSets(told, QStringLiteral("The Age Groups must be entered as whole numbers of years, "
                                                  "Please enter again"));
    }
    if (!rising(s.yll) || !rising(s.yld) || !rising(s.pnd)) {
        return refuseAgeSets(told, QStringLiteral("The ages of each Age Group set must rise from row to row, "
                                                  "Please enter again"));
    }
    // Every PND entry has passed the number check and so is not empty; the table therefore has
    // exactly one row for each of them.
    const Variant combined = combinedTable(s);
    if (!combined.isArray())
        return {};
    if (!feasible(combined, told))
        return refuseAgeSets(told,
                             QStringLiteral("The Age Groups Entered are not Feesable for maping, Please enter again"));
    // The population and death rates are turned into single years of age from the PND groups, the groups below
    // age 5 merged into one.
    {
        // The choice is made from the first three PND ages, so a set with fewer entries has
        // nothing to choose from and takes 0.
        const int16_t choice = s.pnd.size() < 3
                                   ? int16_t(0)
                                   : firstIntervalChoice(vb::Val(s.pnd[0]), vb::Val(s.pnd[1]), vb::Val(s.pnd[2]));
        // The choice is added to the minimum because merging uses groups up: a choice of 1 asks
        // for one PND group more than kMinSingleYearGroups.
        const int least = kMinSingleYearGroups + choice;
        if (s.pnd.size() < least)
            return refuseAgeSets(told,
                                 QStringLiteral("The PND Age Groups must hold at least %1 groups. The groups below "
                                                "age 5 are merged into one, and the population and death rates are "
                                                "turned into single years of age only from %2 groups or more after "
                                                "that. Please enter again")
                                     .arg(least)
                                     .arg(kMinSingleYearGroups));
    }

    db::Database &db = env.db.dbMain;
    // The warning is for sets that are already loaded in the context and were marked for
    // redefinition. The mark is read from the copy in the input; the reference parameter is only
    // written, to hand a Cancel back to the window.
    if (env.ctx.ArrAgeDfn.isArray() && in.BRemoveRow) {
        // The flag that covers the table the warning names: cause-of-death inputs for the YLL grid,
        // epidemiological inputs for the YLD grid, either for the others.
        const vb::VArray flags = FnCanModifyAsg(db, env.ctx, env.settings);
        QString table;
        bool stored = false;
        // Whole names are compared, so "Rptgrid2" does not match here although it begins alike.
        // This test ignores case; the one for the YLD grid does not.
        if (in.gridname.toUpper() == QStringLiteral("RPTGRID")) {
            table = QStringLiteral("Datcsm");
            stored = flags(1).toBool();
        } else if (in.gridname == QLatin1String(kYldGridName)) {
            table = QStringLiteral("Datadw");
            stored = flags(0).toBool();
        } else {
            table = QStringLiteral("Datpop & DatAsdr");
            stored = flags(0).toBool() || flags(1).toBool();
        }
        if (stored) {
            const QString text = QStringLiteral("For ") + env.ctx.sBDSId
                                 + QStringLiteral(" There exist data for these Asg in the ") + table
                                 + QStringLiteral("\r") + QStringLiteral(" please refer to the ") + table
                                 + QStringLiteral(" Table in ") + db.path() + QStringLiteral(".");
            // Yes means that the user will look at the named table first, so it ends the Apply
            // with nothing stored. No leads on to the second question, where OK lets the
            // replacement go ahead.
            if (questions.yes({text, ui::Choices::YesNo, 0, ui::Severity::Plain, QStringLiteral("vorn")}))
                return {};
            if (!questions.yes({QStringLiteral("Are you sure you want to Redefine the Age Defination "),
                                ui::Choices::OkCancel, 1, ui::Severity::Plain, QStringLiteral("vorn")})) {
                BRemoveRow = false;
                return {};
            }
        }
    }

    // The old sets go only when the new ones are in.
    {
        db::Transaction tx(db);
        db.execute(QStringLiteral("DELETE FROM _DfnAgeGrps WHERE BDSId = ?"), {Variant(env.ctx.sBDSId)});
        const vb::VArray &a = combined.array();
        // ubound() is the last index, not the count, hence the <=.
        for (int r = 0; r <= a.ubound(1); ++r) {
            db::Params p{Variant(env.ctx.sBDSId)};
            for (int c = 0; c < 3; ++c) {
                const QString cell = a(r, c).toString();
                // An empty cell is stored as null, which storedAgeSets drops again on reading: the
                // row (15, "", 5) goes in as 15, NULL, 5.
                p.push_back(cell.isEmpty() ? Variant::null() : Variant(int16_t(vb::Val(cell))));
            }
            db.execute(QStringLiteral("INSERT INTO _DfnAgeGrps (BDSId, YLL, YLD, PND) VALUES (?, ?, ?, ?)"), p);
        }
        tx.commit();
    }
    // The context is loaded after the commit, from the rows now in the table, so it cannot hold
    // sets whose storing failed. Messages of this reload join the same list as those of the check.
    InitAgeGrps(db, env.ctx.sBDSId, env.ctx, studyAsgBuilder(&told), report, nullptr);
    // The first-interval choice follows the groups just stored, for the conversions of this session.
    InitPndAgeCode(db, env.ctx, env.settings, &told);
    return {true, std::move(told.items)};
}

} // namespace vorn
