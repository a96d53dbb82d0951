// End to end on the demonstration study: one BPU's epidemiological and sequela rows and the study year's
// disability weights are taken out of the database and typed back through the Epidemiological and Disability
// Weights tabs of Study > Inputs; the DALY computation then stores the same YLD, YLL and DALY as on the untouched
// study.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "EpiTestBed.h"
#include "GridTyping.h"
#include "app/ShellForms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "workbench/DwtPage.h"
#include "workbench/EpiPage.h"
#include "workbench/EpiTables.h"
#include "workbench/NewFrmInputs.h"
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <map>

using namespace vorn;
using namespace demotest;
using epitest::Table;
using epitest::type;

namespace {

// Compares two runs of the computation, each in a demo folder of its own. The first run leaves its
// study alone and gives the expected result rows. For the second, the stored values are read into
// maps keyed by cause, sequela and age-sex group, deleted by SQL, and typed back from those maps
// by a hook that drives the open inputs form. The maps are the only source of what is typed, so
// they must be filled before the deletes. Stored rows are then compared with the maps, and the new
// results with the first run's.
const char *const kBpu = "B01";

// A stored value as the user types it: the shortest text that gives the stored number back.
QString typed(const vb::Variant &v)
{
    // Null and Empty both become an empty text, which the typing loops skip, so a value the demo
    // lacks is not entered as zero.
    return v.isNull() || v.isEmpty() ? QString() : epiNumberText(v.toDouble());
}

Table rows(const QString &path, const QString &sql)
{
    db::Database db;
    db.open(path);
    return epitest::storedRows(db, sql);
}

// The results the computation stored, every field but the dates.
Table results(const QString &path)
{
    Table all;
    // The three result tables are joined in a fixed order and each is sorted by its leading
    // columns, so two runs can be compared with a plain ==, whatever order the rows were stored
    // in.
    for (const char *sql :
         {"SELECT BPUID, YEAR, DAPID, COBCd, SqlaCd, ASG, IYLD, PYLD FROM RsltYLD ORDER BY 1, 2, "
          "3, 4, 5, 6",
          "SELECT * FROM RsltYLL ORDER BY 1, 2, 3, 4, 5", "SELECT * FROM RsltDALY ORDER BY 1, 2, 3, 4, 5"})
        for (auto &r : rows(path, QString::fromLatin1(sql)))
            all.push_back(r);
    return all;
}

void computeAndExpectComplete(shelltest::ShellRun &run, FRMMAINMENU &w)
{
    // The answer is queued before the computation starts because the message comes up while it
    // runs. The reset at the end clears the prompter, so the next phase is judged on its own
    // messages only.
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Calculation of DALY is complete."));
    ASSERT_FALSE(computeDalysThroughTheWindow(w).isEmpty());
    EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    run.ui.prompter.reset();
}

using Values = std::map<std::tuple<QString, QString, QString>, std::vector<vb::Variant>>;

// The BPU's by-cause and sequela rows of 2021: i, P, ago, DURN and agp by cause, sequela and age-sex group.
Values epiRows(db::Database &db)
{
    // By-cause rows get an empty sequela code, so both kinds of row fit one map without their keys
    // colliding. The BPU is passed twice because each half of the UNION has its own placeholder.
    // The five values keep the order i, P, ago, DURN, agp, which typeSheet relies on when it turns
    // an index into a sheet column.
    Values out;
    db::Recordset rs = db.openRecordset(
        QStringLiteral(
            "SELECT COBCd, '' AS SqlaCd, ASG, i, P, ago, DURN, agp FROM DatADW WHERE BPUID = ? AND YEAR = 2021 UNION "
            "ALL SELECT COBCd, SqlaCd, ASG, i, P, ago, DURN, agp FROM DatADWSqla WHERE BPUID = ? AND YEAR = 2021"),
        {vb::Variant(kBpu), vb::Variant(kBpu)});
    for (; !rs.eof(); rs.moveNext())
        out[{rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString()}] = {
            rs.value(3), rs.value(4), rs.value(5), rs.value(6), rs.value(7)};
    return out;
}

} // namespace

TEST(EpiDemo, OneBpuReenteredThroughTheSheetsComputesTheSameBurden)
{
    Table expected;
    {
        // The inner block ends the first shell before the second one starts; only the result rows
        // outlive it.
        DemoFolder demo;
        shelltest::ShellRun run(demo.path);
        FRMMAINMENU *w = run.start();
        ASSERT_NE(w, nullptr);
        computeAndExpectComplete(run, *w);
        expected = results(demo.database());
    }
    // Two empty tables would also compare equal, so the reference must hold a real number of rows.
    ASSERT_GT(expected.size(), 100u);

    DemoFolder demo;
    const QString path = demo.database();
    // What the demo holds for the BPU and the study year, then taken out.
    Values epi, weights;
    {
        // This connection is limited to the block, so the reading and deleting are over before the
        // shell starts on the same folder.
        db::Database db;
        db.open(path);
        epi = epiRows(db);
        db::Recordset w = db.openRecordset(
            QStringLiteral("SELECT COBCd, ASG, Dwt FROM DatDwt WHERE BDSId = 'DEMO' AND YEAR = 2021"));
        // Weights use the same map type with an empty sequela and a single value, hence the index
        // 0 wherever they are looked up.
        for (; !w.eof(); w.moveNext())
            weights[{w.value(0).toString(), QString(), w.value(1).toString()}] = {w.value(2)};
        db.execute(QStringLiteral("DELETE FROM DatADW WHERE BPUID = ? AND YEAR = 2021"), {vb::Variant(kBpu)});
        db.execute(QStringLiteral("DELETE FROM DatADWSqla WHERE BPUID = ? AND YEAR = 2021"), {vb::Variant(kBpu)});
        db.execute(QStringLiteral("DELETE FROM DatDwt WHERE BDSId = 'DEMO' AND YEAR = 2021"));
    }
    ASSERT_GT(epi.size(), 100u);
    ASSERT_GT(weights.size(), 50u);

    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    auto &prompts = run.ui.prompter;
    int typedCells = 0;
    // The hook has to be set before the menu item is triggered, since it does its work while the
    // form is open. An ASSERT that fails in here leaves only the hook; the typedCells check
    // further down then shows that too little was entered.
    run.ui.forms.setModalHook(QString::fromLatin1(formname::NewFrmInputs), [&](QWidget *form) {
        auto *in = qobject_cast<NewFrmInputs *>(form);
        ASSERT_NE(in, nullptr);
        auto &bpus = in->msflgBPU->model();
        // Row 0 holds the headings. The double click acts on the current row, so the BPU's row is
        // made current first.
        for (int r = 1; r < bpus.rows(); ++r)
            if (bpus.textMatrix(r, 0) == QLatin1String(kBpu))
                bpus.setRow(r);
        in->msflgBPU_DblClick();
        ASSERT_EQ(in->context().bpuId, kBpu);

        in->SSTabInputs->setCurrentIndex(3);
        auto *page = dynamic_cast<EpiPage *>(in->epiPage);
        ASSERT_NE(page, nullptr);
        auto typeSheet = [&](grid::FlexGrid *g, const QString &cause, const QString &sequela) {
            for (int r = 1; r < g->model().rows(); ++r) {
                // Rows are found by the label in column 0, not by position, so the sheet may list
                // its groups in another order than the query.
                const auto it = epi.find({cause, sequela, g->model().textMatrix(r, 0)});
                if (it == epi.end())
                    continue;
                for (int m = 0; m < EpiMeasureCount; ++m)
                    if (const QString t = typed(it->second[size_t(m)]); !t.isEmpty()) {
                        // Column 0 is the label, so measure m goes to column m + 1: i (0) into
                        // column 1, agp (4) into column 5.
                        type(g, r, m + 1, t);
                        ++typedCells;
                    }
            }
        };
        page->moveCause(SheetCursor::First);
        // The shown cause is typed before the Next button is tested, so the last cause, where the
        // button is disabled, is still filled in.
        for (;;) {
            const QString cause = page->shownCause();
            typeSheet(page->flex1, cause, QString());
            // Sequela sheets are visited only for causes with the override checked. The first tab
            // is selected again before moving on to the next cause.
            if (page->ChkSqleOvrd->isChecked()) {
                page->EpiTab->setCurrentIndex(1);
                for (;;) {
                    typeSheet(page->grdSqle, cause, page->shownSequela());
                    if (!page->cmdSqNxt->isEnabled())
                        break;
                    page->cmdSqNxt->click();
                }
                page->EpiTab->setCurrentIndex(0);
            }
            if (!page->cmdNext->isEnabled())
                break;
            page->cmdNext->click();
        }
        prompts.answerMsg(ui::vbOK, "Data stored into table successfully:");
        page->cmdcommit->click();

        in->SSTabInputs->setCurrentIndex(4);
        auto *dwt = dynamic_cast<DwtPage *>(in->dwtPage);
        ASSERT_NE(dwt, nullptr);
        auto &g = dwt->MSFlgDWT->model();
        for (;;) {
            // Column 0 holds the code and row 0 the group headings. Weights start at column 2, so
            // column 1 is passed over.
            for (int r = 1; r < g.rows(); ++r)
                for (int c = 2; c < g.cols(); ++c) {
                    const auto it = weights.find({g.textMatrix(r, 0), QString(), g.textMatrix(0, c)});
                    if (it != weights.end() && !typed(it->second[0]).isEmpty()) {
                        type(dwt->MSFlgDWT, r, c, typed(it->second[0]));
                        ++typedCells;
                    }
                }
            if (!dwt->Command2->isEnabled())
                break;
            dwt->Command2->click();
        }
        prompts.answerMsg(ui::vbOK, "Data is stored in the table");
        dwt->cmdConfrm->click();
        in->close();
    });
    w->item(QStringLiteral("mnu_studyInp"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts.unexpected().empty()) << prompts.texts().join(" | ").toStdString();
    prompts.reset();
    // If labels, headings or codes did not match the maps, nothing would be typed and no message
    // would appear; this count catches that.
    EXPECT_GT(typedCells, 500);

    // The typed rows are the demo's rows.
    Values back;
    {
        db::Database db;
        db.open(path);
        back = epiRows(db);
    }
    // The loop below visits only the keys that were there before, so an extra stored row shows up
    // only in this count.
    ASSERT_EQ(back.size(), epi.size());
    for (const auto &[key, v] : epi)
        for (size_t m = 0; m < v.size(); ++m)
            EXPECT_EQ(typed(back[key][m]), typed(v[m]))
                << std::get<0>(key).toStdString() << "/" << std::get<1>(key).toStdString() << " "
                << std::get<2>(key).toStdString() << " " << m;

    computeAndExpectComplete(run, *w);
    EXPECT_EQ(results(path), expected);
}
