// A refusal takes only the figures that depend on what it refuses, on the roads a person takes: the demo study's
// data changed as a database tool stores them, the DALYs computed through the computation window, DALE through
// Compute > DALE. A unit without deaths in its open age group is computed (its deaths checked against the
// stored rates, people and cause shares worked out here); a unit whose population of one age group is refused
// in both sexes, or one bad population cell, loses only its own figures, named; "Type mismatch" reaches no one.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingDriver.h"
#include "app/ShellForms.h"
#include "app/frmgridtest.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "lifetable/DaleComputation.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/value/Runtime.h"
#include <QAction>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <cmath>
#include <map>

using namespace vorn;

namespace {

// Values written with SQLite itself and its checks off, as another program or a database tool may write them.
void storeRaw(const QString &path, const QStringList &sql)
{
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const QString &s : sql)
        EXPECT_EQ(sqlite3_exec(raw, s.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << s.toStdString();
    sqlite3_close(raw);
}

// The error descriptions the error window shows (the list offered after a run, taken with Yes).
QStringList shownErrors()
{
    QStringList out;
    auto *window = qobject_cast<frmgridtest *>(ui::forms().loaded(QString::fromLatin1(formname::frmgridtest)));
    auto *grid = window ? window->findChild<grid::FlexGrid *>() : nullptr;
    if (!grid)
        return out;
    for (int r = 1; r < grid->model().rows(); ++r)
        out << grid->model().textMatrix(r, 2);
    return out;
}

int indexOf(const vb::VArray &list, const QString &value)
{
    for (int i = list.lbound(1); i <= list.ubound(1); ++i)
        if (vb::CStr(list(i)).compare(value, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// "F80-w" as its sex, first age and end (-1: open).
struct Group {
    QChar sex;
    double from, to;
};
Group groupOf(const QString &label)
{
    const QString ages = label.mid(1);
    const int dash = ages.indexOf(QLatin1Char('-'));
    const QString end = ages.mid(dash + 1);
    return {label.at(0).toUpper(), ages.left(dash).toDouble(),
            end.compare(QLatin1String("w"), Qt::CaseInsensitive) == 0 ? -1 : end.toDouble() + 1};
}

// The stored rows of one table, each row's fields as texts.
std::vector<QStringList> rows(db::Database &db, const QString &sql, const db::Params &params = {})
{
    std::vector<QStringList> out;
    for (db::Recordset rs = db.openRecordset(sql, params); !rs.eof(); rs.moveNext()) {
        QStringList r;
        for (int i = 0; i < rs.fieldCount(); ++i)
            r << vb::CStr(rs.value(i));
        out.push_back(r);
    }
    return out;
}

bool namesTypeMismatch(const QStringList &texts)
{
    for (const QString &t : texts)
        if (t.contains(QLatin1String("Type mismatch"), Qt::CaseInsensitive))
            return true;
    return false;
}

// The program started on the changed study (the start names what it cannot read, and is asked not to show the
// list), then the DALYs of the first DAP set through the window, their error list not shown either. The run's
// boxes are kept in `boxes`.
FRMMAINMENU *computeOn(shelltest::ShellRun &run, QStringList &boxes, QStringList &errors, bool startNames = true)
{
    if (startNames)
        run.ui.prompter.answerMsg(ui::vbNo, QStringLiteral("errors occured during Initalization"));
    FRMMAINMENU *w = run.start();
    if (!w)
        return nullptr;
    run.ui.prompter.answerMsg(ui::vbYes, QStringLiteral("errors occured during DALY calculation"));
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Calculation of DALY is complete."));
    const bool computed = !demotest::computeDalysThroughTheWindow(*w).isEmpty();
    typing::settle();
    boxes = run.ui.prompter.texts();
    errors = shownErrors();
    run.ui.prompter.reset();
    return computed ? w : nullptr;
}

} // namespace

TEST(SmallRefusals, AUnitWithoutDeathsInItsOpenGroupIsComputedAndTheOtherUnitsStored)
{
    demotest::DemoFolder demo;
    // B01: nobody died in the open group, in either sex. B02: the population of 5 to 9 refused in both sexes.
    storeRaw(demo.database(),
             {QStringLiteral("UPDATE DatASDR SET F = 0, M = 0, P = 0 WHERE BPUID = 'B01' AND Bai = 85"),
              QStringLiteral("UPDATE DatPOP SET F = 'abc', M = 'abc' WHERE BPUID = 'B02' AND Bai = 5")});
    shelltest::ShellRun run(demo.path);
    QStringList boxes, errors;
    FRMMAINMENU *w = computeOn(run, boxes, errors);
    ASSERT_NE(w, nullptr) << boxes.join('\n').toStdString();
    EXPECT_FALSE(namesTypeMismatch(boxes)) << boxes.join('\n').toStdString();
    EXPECT_FALSE(namesTypeMismatch(errors)) << errors.join('\n').toStdString();
    EXPECT_FALSE(errors.join('\n').contains(QLatin1String("open age group"))) << errors.join('\n').toStdString();
    // B02's refused values are named, with the unit, year, sex and group.
    const QString year = vb::CStr(run.state.ctx.VctrYrLst.array()(0));
    for (const char *sex : {"F", "M"})
        EXPECT_TRUE(errors.join('\n').contains(QStringLiteral("The value \"abc\" of %1 at age 5 is not a number (BPU "
                                                              "B02, year %2, table DatPOP)")
                                                   .arg(QLatin1String(sex), year)))
            << errors.join('\n').toStdString();

    db::Database &db = run.state.db.dbMain;
    // Every unit's YLL rows are stored; B01's and the untouched units' all with a value.
    const auto stored = rows(db, QStringLiteral("SELECT BPUID, COUNT(*), COUNT(IYLL) FROM RsltYLL GROUP BY BPUID"));
    std::map<QString, std::pair<int, int>> perUnit;
    for (const QStringList &r : stored)
        perUnit[r[0].toUpper()] = {r[1].toInt(), r[2].toInt()};
    ASSERT_EQ(perUnit.size(), 5u) << "every unit is stored";
    for (const char *unit : {"B01", "B03", "B04", "B05"}) {
        EXPECT_EQ(perUnit[unit].first, perUnit["B03"].first) << unit;
        EXPECT_EQ(perUnit[unit].second, perUnit[unit].first) << unit << ": every YLL has a value";
    }

    // B01's deaths by cause and YLL group, worked out here: the stored rate times the stored people of each
    // population group in the YLL group, times the cause's share. The open group 80-w holds the deaths of 80-84
    // only; its YLL is that of those deaths.
    const StudyContext &ctx = run.state.ctx;
    const int b = indexOf(ctx.VctrBPULst.array(), QStringLiteral("B01"));
    ASSERT_GE(b, 0);
    const vb::VArray &dbc = run.state.inputs.ArrDBC.array();
    const vb::VArray &yll = run.state.results.ArrYll;
    const vb::VArray &causes = ctx.MtxCobCd.array();
    const auto byAge = rows(db,
                            QStringLiteral("SELECT r.Bai, r.F * p.F, r.M * p.M FROM DatASDR r JOIN DatPOP p ON "
                                           "p.BPUID = r.BPUID AND p.YEAR = r.YEAR AND p.Bai = r.Bai WHERE r.BPUID = "
                                           "'B01' AND r.YEAR = ? ORDER BY r.Bai"),
                            {vb::Variant(year)});
    ASSERT_GT(byAge.size(), 10u);
    int compared = 0;
    for (int c = causes.lbound(1); c <= causes.ubound(1); ++c) {
        const QString cause = vb::CStr(causes(c, 0));
        for (int g = 0; g <= dbc.ubound(5); ++g) {
            const QString label = vb::CStr(dbc(0, b, 0, c, g, 1));
            if (label.isEmpty())
                continue;
            const Group grp = groupOf(label);
            double deaths = 0;
            for (const QStringList &r : byAge) {
                const double x = r[0].toDouble();
                if (x >= grp.from && (grp.to < 0 || x < grp.to))
                    deaths += (grp.sex == QLatin1Char('F') ? r[1] : r[2]).toDouble();
            }
            const auto share = rows(db,
                                    QStringLiteral("SELECT CSMP FROM DatCSM WHERE BPUID = 'B01' AND YEAR = ? AND "
                                                   "COBCd = ? AND ASG = ?"),
                                    {vb::Variant(year), vb::Variant(cause), vb::Variant(label)});
            if (share.empty())
                continue;
            const double expected = deaths * share[0][0].toDouble();
            const vb::Variant &got = dbc(0, b, 0, c, g, 2);
            ASSERT_TRUE(got.isNumberType()) << cause.toStdString() << " " << label.toStdString();
            EXPECT_NEAR(got.toDouble(), expected, 1e-9 * std::max(1.0, expected))
                << cause.toStdString() << " " << label.toStdString();
            // Its YLL: a number, none where there are no deaths.
            for (int k = 0; k <= yll.ubound(3); ++k) {
                const vb::Variant v = yll.value(0, b, k, c, g, int(MeasureFirst));
                ASSERT_TRUE(v.isNumberType()) << cause.toStdString() << " " << label.toStdString();
                EXPECT_EQ(v.toDouble() > 0, expected > 0) << cause.toStdString() << " " << label.toStdString();
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 16);

    // DALE: B01's life tables cannot close without deaths in the open group, which is named with what to do;
    // every other unit has its DALE.
    run.ui.prompter.answerMsg(ui::vbYes, QStringLiteral("occured during DALE calculation"));
    QAction *dale = demotest::menuPath(*w, {QStringLiteral("Compute"), QStringLiteral("DALE")});
    ASSERT_NE(dale, nullptr);
    dale->trigger();
    typing::settle();
    EXPECT_FALSE(namesTypeMismatch(run.ui.prompter.texts())) << run.ui.prompter.texts().join('\n').toStdString();
    const QStringList daleErrors = shownErrors();
    EXPECT_FALSE(namesTypeMismatch(daleErrors)) << daleErrors.join('\n').toStdString();
    EXPECT_TRUE(daleErrors.join('\n').contains(
        QStringLiteral("is 0 in the open age group, whose life expectancy would have no end: close the life table at "
                       "a lower age, or pool years or areas so that the group has deaths (BPU B01")))
        << daleErrors.join('\n').toStdString();
    ASSERT_TRUE(run.state.arrays.ArrDale.isArray());
    const vb::VArray &d = run.state.arrays.ArrDale.array();
    for (int k = 0; k <= d.ubound(3); ++k) {
        const QString unit = vb::CStr(ctx.VctrBPULst.array()(k)).toUpper();
        for (int col = 1; col <= 6; ++col) {
            const vb::Variant &v = d(0, 0, k, col);
            if (unit == QLatin1String("B01") || unit == QLatin1String("B02"))
                EXPECT_TRUE(v.isEmpty()) << unit.toStdString() << " column " << col;
            else
                EXPECT_TRUE(v.isNumberType() && std::isfinite(v.toDouble())) << unit.toStdString() << " " << col;
        }
    }
}

// One bad population cell of B01 (males, age 5), stored as another program may store it: the DALY run and then
// Compute > DALE leave only B01's DALE without value, named with what it costs; every other unit has its DALE.
TEST(SmallRefusals, OneBadPopulationCellTakesOnlyItsUnitsDale)
{
    for (const char *bad : {"'abc'", "-500", "1e308", "NULL"}) {
        SCOPED_TRACE(bad);
        demotest::DemoFolder demo;
        storeRaw(demo.database(),
                 {QStringLiteral("UPDATE DatPOP SET M = %1 WHERE BPUID = 'B01' AND Bai = 5").arg(QLatin1String(bad))});
        shelltest::ShellRun run(demo.path);
        QStringList boxes, runErrors;
        FRMMAINMENU *w = computeOn(run, boxes, runErrors);
        ASSERT_NE(w, nullptr) << boxes.join('\n').toStdString();
        run.ui.prompter.answerMsg(ui::vbYes, QStringLiteral("occured during DALE calculation"));
        QAction *dale = demotest::menuPath(*w, {QStringLiteral("Compute"), QStringLiteral("DALE")});
        ASSERT_NE(dale, nullptr);
        dale->trigger();
        typing::settle();
        const QStringList said = run.ui.prompter.texts();
        EXPECT_FALSE(namesTypeMismatch(said)) << said.join('\n').toStdString();
        EXPECT_FALSE(said.join('\n').contains(QLatin1String("are not in memory"))) << said.join('\n').toStdString();
        const QStringList errors = shownErrors();
        EXPECT_FALSE(namesTypeMismatch(errors)) << errors.join('\n').toStdString();
        ASSERT_TRUE(run.state.arrays.ArrDale.isArray());
        const vb::VArray &d = run.state.arrays.ArrDale.array();
        const vb::VArray &units = run.state.ctx.VctrBPULst.array();
        int withDale = 0;
        for (int k = 0; k <= d.ubound(3); ++k) {
            const bool b01 = vb::CStr(units(k)).compare(QLatin1String("B01"), Qt::CaseInsensitive) == 0;
            // B01's males lose their DALE (NULL leaves the cell without value, which the unit's other values carry).
            const vb::Variant &male = d(0, 0, k, 4);
            if (b01) {
                EXPECT_FALSE(male.isNumberType()) << "B01's male DALE";
                continue;
            }
            for (int col = 1; col <= 6; ++col)
                EXPECT_TRUE(d(0, 0, k, col).isNumberType()) << vb::CStr(units(k)).toStdString() << " " << col;
            ++withDale;
        }
        EXPECT_EQ(withDale, d.ubound(3));
        if (QLatin1String(bad) != QLatin1String("NULL")) {
            EXPECT_TRUE(errors.join('\n').contains(QLatin1String("of M at age 5"))
                        && errors.join('\n').contains(QLatin1String("BPU B01")))
                << errors.join('\n').toStdString();
        }
    }
}
