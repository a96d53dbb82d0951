// The inputs window reached through Study > Inputs in the program as main starts it: a BPU's sheets typed and
// confirmed land in the input tables exactly as typed (scaled once), and the stored-input checks ask before they
// delete.
#include "ShellFixture.h"
#include "EpiTestBed.h"
#include "GridTyping.h"
#include "ImportFixtures.h"
#include "TestDirs.h"
#include "app/ShellForms.h"
#include "platform/formats/BiffFormat.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "workbench/FrmAGFrctn.h"
#include "workbench/NewFrmInputs.h"
#include "workbench/SheetValues.h"
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;
using epitest::Table;
using epitest::type;

namespace {

struct Program {
    ProgramFolder folder;
    std::unique_ptr<ShellRun> run;
    FRMMAINMENU *w = nullptr;
    explicit Program(bool withPopulation = false, const char *alter = nullptr, const char *startupBox = nullptr)
    {
        folder.writeSetup();
        ProgramFolder::buildStudy(folder.dbPath(), withPopulation);
        // Six groups (0, 5, 15, 30, 45, 60 and over), enough for the single-year arrays of the computation; then
        // what the test changes.
        db::Database db;
        db.open(folder.dbPath());
        for (int age : {30, 45, 60})
            db.execute(QStringLiteral("INSERT INTO _DfnAgeGrps (BDSId, YLL, YLD, PND) VALUES ('S1', ?, ?, ?)"),
                       {vb::Variant(int16_t(age)), vb::Variant(int16_t(age)), vb::Variant(int16_t(age))});
        if (alter)
            db.execute(QString::fromLatin1(alter));
        db.close();
        run = std::make_unique<ShellRun>(folder.path);
        // One stored age group where the study has three: the start-up check lists it.
        if (withPopulation)
            run->ui.prompter.answerMsg(ui::vbNo, "Few errors occured");
        if (startupBox)
            run->ui.prompter.answerMsg(ui::vbOK, QString::fromLatin1(startupBox));
        w = run->start();
    }
    // Study > Inputs with steps run while the window is up; the window is closed after them.
    void openInputs(const std::function<void(NewFrmInputs &)> &steps)
    {
        run->ui.forms.setModalHook(QString::fromLatin1(formname::NewFrmInputs), [&](QWidget *form) {
            // The window deletes itself once closed: a step that closes it leaves the pointer null.
            QPointer<NewFrmInputs> in = qobject_cast<NewFrmInputs *>(form);
            ASSERT_NE(in, nullptr);
            steps(*in);
            if (in && in->isVisible())
                in->close();
        });
        w->item(QStringLiteral("mnu_studyInp"))->trigger();
        QCoreApplication::processEvents();
    }
    Table rows(const QString &sql) { return epitest::storedRows(run->state.db.dbMain, sql); }
};

void chooseBpu(NewFrmInputs &in, int row)
{
    in.msflgBPU->model().setRow(row);
    in.msflgBPU_DblClick();
}

// A sheet of B1's population in 2000 under its field names, one row per group of the study (0 to 60), no names.
formats::Workbook populationBook()
{
    formats::Workbook book;
    book.sheets.resize(1);
    book.sheets[0].name = "Sheet1";
    const QStringList head = {"BPUID", "YEAR", "BAI", "M", "F"};
    for (int c = 0; c < 5; ++c)
        book.sheets[0].set(0, c, vb::Variant(head[c]));
    const int ages[] = {0, 5, 15, 30, 45, 60};
    for (int r = 0; r < 6; ++r) {
        const vb::Variant row[] = {vb::Variant("B1"), vb::Variant(2000.0), vb::Variant(double(ages[r])),
                                   vb::Variant(100.0 + r), vb::Variant(200.0 + r)};
        for (int c = 0; c < 5; ++c)
            book.sheets[0].set(r + 1, c, row[c]);
    }
    return book;
}

} // namespace

TEST(InputsWindow, TypedSheetsAreConfirmedIntoTheInputTablesExactlyAsTyped)
{
    Program p;
    ASSERT_NE(p.w, nullptr);
    auto &prompts = p.run->ui.prompter;
    p.openInputs([&](NewFrmInputs &in) {
        ASSERT_TRUE(in.opened());
        EXPECT_EQ(in.windowTitle(), "S1 - 2000 : Inputs: Study one (S1)");
        EXPECT_EQ(in.SSTabInputs->tabText(0), "Select Region");
        auto &bpu = in.msflgBPU->model();
        ASSERT_EQ(bpu.rows(), 4); // heading, B1, B2, an empty row
        EXPECT_EQ(bpu.textMatrix(1, 0), "B1");
        EXPECT_EQ(bpu.textMatrix(2, 2), "0");
        for (int t = 1; t <= 4; ++t)
            EXPECT_FALSE(in.SSTabInputs->isTabEnabled(t)) << t;

        chooseBpu(in, 3); // the empty last row is no BPU: nothing happens
        EXPECT_TRUE(in.context().bpuId.isEmpty());
        EXPECT_FALSE(in.SSTabInputs->isTabEnabled(1));
        chooseBpu(in, 1);
        EXPECT_EQ(bpu.textMatrix(1, 2), "-1");
        EXPECT_EQ(in.context().bpuId, "B1");
        for (int t = 1; t <= 4; ++t)
            EXPECT_TRUE(in.SSTabInputs->isTabEnabled(t)) << t;

        // Population: typed as counts in tens; the multiplier scales them once, at Confirm.
        in.SSTabInputs->setCurrentIndex(1);
        auto *pop = in.demogPage->msflgPop;
        ASSERT_EQ(pop->model().rows(), 7);
        EXPECT_EQ(pop->model().textMatrix(3, 0), "15");
        EXPECT_EQ(pop->model().textMatrix(3, 1), "15");
        // A zero multiplier is refused at Enter, saying so; an empty one becomes 1, and Enter goes on to the first
        // count.
        pop->model().setRow(4);
        in.demogPage->txtMul->setText(QStringLiteral("0"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        prompts.answerMsg(ui::vbOK, QStringLiteral("The box Multiplier takes a whole number from 1"));
        QCoreApplication::sendEvent(in.demogPage->txtMul, &enter);
        EXPECT_EQ(in.demogPage->txtMul->text(), "0");
        EXPECT_EQ(pop->model().row(), 4);
        in.demogPage->txtMul->clear();
        QCoreApplication::sendEvent(in.demogPage->txtMul, &enter);
        EXPECT_EQ(in.demogPage->txtMul->text(), "1");
        EXPECT_EQ(pop->model().row(), 1);
        EXPECT_EQ(pop->model().col(), 2);
        const char *counts[6][2] = {{"10", "11"}, {"20", "21"}, {"30", "31"}, {"40", "41"}, {"50", "51"}, {"60", "61"}};
        for (int r = 0; r < 6; ++r) {
            type(pop, r + 1, 2, QString::fromLatin1(counts[r][0]));
            type(pop, r + 1, 3, QString::fromLatin1(counts[r][1]));
        }
        EXPECT_EQ(pop->model().textMatrix(1, 2), "10"); // shown as typed, not scaled at Enter
        EXPECT_EQ(pop->model().textMatrix(1, 4), "21");
        in.demogPage->txtMul->setText(QStringLiteral("10"));
        EXPECT_FALSE(p.run->state.ctx.ArrPop4D.isArray());
        // The hold-in-memory switch belongs to the epidemiological sheets: these rows are stored all the same.
        in.setHoldInMem(true);
        prompts.answerMsg(ui::vbOK, "successfully stored in the DatPop Table");
        in.demogPage->cmdPopConfm_Click();
        EXPECT_TRUE(in.demogPage->lblMsg->isHidden()); // the status line stood only while Confirm worked
        EXPECT_EQ(p.rows("SELECT Bai, M, F FROM DatPOP WHERE BPUID = 'B1' AND YEAR = 2000 ORDER BY Bai"),
                  (Table{{"0", "100", "110"},
                         {"5", "200", "210"},
                         {"15", "300", "310"},
                         {"30", "400", "410"},
                         {"45", "500", "510"},
                         {"60", "600", "610"}}));
        EXPECT_TRUE(p.run->state.ctx.ArrPop4D.isArray());

        // Death rates per 1000; the persons rate weighs them by the population shown.
        in.demogPage->DemogphSubtab->setCurrentIndex(1);
        in.demogPage->txtDmntr->setText(QStringLiteral("1000"));
        auto *asdr = in.demogPage->msflgASDR;
        const char *rates[6][2] = {{"20", "10"}, {"2", "1.5"}, {"5", "4"}, {"6", "5"}, {"10", "8"}, {"80", "70"}};
        for (int r = 0; r < 6; ++r) {
            type(asdr, r + 1, 2, QString::fromLatin1(rates[r][0]));
            type(asdr, r + 1, 3, QString::fromLatin1(rates[r][1]));
        }
        prompts.answerMsg(ui::vbOK, "successfully stored in the DatASDR Table");
        in.demogPage->cmdASDRConfm_Click();
        const Table t = p.rows("SELECT Bai, M, F FROM DatASDR WHERE BPUID = 'B1' AND YEAR = 2000 ORDER BY Bai");
        ASSERT_EQ(t.size(), 6u);
        EXPECT_EQ(t[0], (std::vector<QString>{"0", "0.02", "0.01"}));
        EXPECT_EQ(t[1], (std::vector<QString>{"5", "0.002", "0.0015"}));
        EXPECT_EQ(t[5], (std::vector<QString>{"60", "0.08", "0.07"}));
        // Persons: (0.02 * 100 + 0.01 * 110) / 210 per person, shown per 1000 rounded to five decimals.
        EXPECT_EQ(asdr->model().textMatrix(1, 4), "14.7619");
        EXPECT_TRUE(p.run->state.ctx.ArrDth4D.isArray());

        // Demographic parameters: the region chosen by its first letter, a negative growth rate typed.
        in.demogPage->DemogphSubtab->setCurrentIndex(2);
        type(in.demogPage->msflgDP, 1, 0, QStringLiteral("s"));
        type(in.demogPage->msflgDP, 1, 1, QStringLiteral("-0.008"));
        type(in.demogPage->msflgDP, 1, 2, QStringLiteral("45.5"));
        prompts.answerMsg(ui::vbOK, "updated successfully");
        in.demogPage->cmdDPConfm_Click();
        EXPECT_EQ(p.rows("SELECT BPUID, YEAR, Cdmdl, PGR, IMR FROM DatDmgphyPrmtrs"),
                  (Table{{"B1", "2000", "South", "-0.008", "45.5"}}));
        // The computation reads the study's copy, which has the row at once.
        const vb::Variant &dp = p.run->state.ctx.ArrDmgphyPrmtrs;
        ASSERT_TRUE(dp.isArray());
        bool found = false;
        for (int i = dp.array().lbound(1); i <= dp.array().ubound(1); ++i)
            found = found || (dp.array()(i, 0).toString() == "B1" && dp.array()(i, 3).toDouble() == -0.008);
        EXPECT_TRUE(found);

        // Cause-of-death proportions: two causes over the twelve YLL groups.
        in.SSTabInputs->setCurrentIndex(2);
        auto *cod = in.codPage->msflgCOD;
        auto &cm = cod->model();
        ASSERT_EQ(cm.cols(), 16);
        EXPECT_EQ(cm.textMatrix(0, 2), "F0-4");
        EXPECT_EQ(cm.textMatrix(0, 3), "F05-14");
        EXPECT_EQ(cm.textMatrix(0, 14), "F0-w");
        EXPECT_EQ(cm.textMatrix(3, 0), "Total");
        for (int c = 2; c < 14; ++c) {
            type(cod, 1, c, QStringLiteral("0.25"));
            type(cod, 2, c, QStringLiteral("0.75"));
        }
        type(cod, 2, 2, QStringLiteral("0.75")); // typed again: the total is recomputed, not added to
        EXPECT_EQ(cm.textMatrix(3, 2), "1");
        EXPECT_EQ(cm.textMatrix(1, 14), "1.5");
        prompts.answerMsg(ui::vbOK, "successfully stored in the DatCSM Table");
        in.codPage->cmdConfmCOD_Click();
        EXPECT_EQ(p.rows("SELECT COUNT(*), SUM(CSMP) FROM DatCSM WHERE BPUID = 'B1' AND YEAR = 2000"),
                  (Table{{"24", "12"}}));
        EXPECT_EQ(p.rows("SELECT CSMP FROM DatCSM WHERE COBCd = 'A02' AND ASG = 'M05-14'"), (Table{{"0.75"}}));
        prompts.answerMsg(ui::vbOK, "All the subtotals");
        in.codPage->cmdChckTot_Click();
        // Everything is confirmed: Esc on the tab strip closes the window without a question.
        QPointer<NewFrmInputs> window(&in);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(in.SSTabInputs, &esc);
        QCoreApplication::processEvents();
        EXPECT_TRUE(!window || !window->isVisible());
    });
    EXPECT_TRUE(prompts.unexpected().empty());
}

TEST(InputsWindow, StoredRowsForOtherAgeGroupsAreDeletedOnlyAfterYes)
{
    // One population and one ASDR row for B1 while the study has three groups.
    Program p(true);
    auto &prompts = p.run->ui.prompter;
    p.openInputs([&](NewFrmInputs &in) {
        chooseBpu(in, 1);
        // No (the default) keeps the rows and sends the user to Study Setup.
        prompts.answerMsg(ui::vbNo, "Yes deletes these stored rows");
        prompts.answerMsg(ui::vbOK, "Please change PND values");
        QPointer<NewFrmInputs> window(&in);
        in.SSTabInputs->setCurrentIndex(1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(!window || !window->isVisible());
        ASSERT_FALSE(prompts.boxes().empty());
        EXPECT_EQ(prompts.boxes()[prompts.boxes().size() - 2].defaultButton, ui::vbDefaultButton2);
    });
    EXPECT_EQ(p.rows("SELECT COUNT(*) FROM DatPOP"), (Table{{"1"}}));
    EXPECT_EQ(p.rows("SELECT COUNT(*) FROM DatASDR"), (Table{{"1"}}));
    p.run->ui.forms.unload(QString::fromLatin1(formname::DEFINESTUDY1));

    p.openInputs([&](NewFrmInputs &in) {
        chooseBpu(in, 1);
        prompts.answerMsg(ui::vbYes, "DatPOP");
        prompts.answerMsg(ui::vbYes, "DatASDR");
        in.SSTabInputs->setCurrentIndex(1);
        EXPECT_TRUE(in.demogPage->msflgPop->model().textMatrix(1, 2).isEmpty());
        EXPECT_EQ(in.demogPage->msflgPop->model().rows(), 7);
    });
    EXPECT_EQ(p.rows("SELECT COUNT(*) FROM DatPOP"), (Table{{"0"}}));
    EXPECT_EQ(p.rows("SELECT COUNT(*) FROM DatASDR"), (Table{{"0"}}));
}

TEST(InputsWindow, AMismatchOfOneCauseDeletesThatCauseOnly)
{
    Program p;
    auto &prompts = p.run->ui.prompter;
    db::Database &db = p.run->state.db.dbMain;
    // A01 fits the twelve YLL groups; A02 was stored for an older age scheme.
    for (const char *asg : {"F0-4", "F05-14", "F15-29", "F30-44", "F45-59", "F60-w", "M0-4", "M05-14", "M15-29",
                            "M30-44", "M45-59", "M60-w"})
        db.execute(QStringLiteral("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B1', 2000, 'A01', ?, "
                                  "0.5)"),
                   {vb::Variant(QString::fromLatin1(asg))});
    db.execute(QStringLiteral("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B1', 2000, 'A02', "
                              "'F0-w', 0.5)"));
    p.openInputs([&](NewFrmInputs &in) {
        chooseBpu(in, 1);
        prompts.answerMsg(ui::vbYes, "A02");
        in.SSTabInputs->setCurrentIndex(2);
        EXPECT_EQ(in.codPage->msflgCOD->model().textMatrix(1, 2), "0.5");
        EXPECT_EQ(in.codPage->msflgCOD->model().textMatrix(3, 2), "0.5");
        // The main window's bar counted the causes read, and went away once they were.
        const int causes = in.codPage->msflgCOD->model().rows() - 2;
        EXPECT_EQ(p.w->ProgressBar1()->maximum(), causes);
        EXPECT_EQ(p.w->ProgressBar1()->value(), causes);
        EXPECT_FALSE(p.w->isProgressShown());
    });
    EXPECT_EQ(p.rows("SELECT COBCd, COUNT(*) FROM DatCSM GROUP BY COBCd"), (Table{{"A01", "12"}}));
}

TEST(InputsWindow, UnconfirmedEditsAreNotLostWithoutAQuestion)
{
    Program p;
    auto &prompts = p.run->ui.prompter;
    p.openInputs([&](NewFrmInputs &in) {
        chooseBpu(in, 1);
        in.SSTabInputs->setCurrentIndex(1);
        // F2 edits the cell in the floating box; Enter types the box's text back into the cell.
        auto &pm = in.demogPage->msflgPop->model();
        pm.setRow(1);
        pm.setCol(2);
        pm.userKeyDown(113, 0);
        EXPECT_TRUE(in.txtGrid->isVisible());
        in.txtGrid->setText(QStringLiteral("5"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(in.txtGrid, &enter);
        EXPECT_FALSE(in.txtGrid->isVisible());
        EXPECT_EQ(pm.textMatrix(1, 2), "5");
        // Another BPU, then Close: each asks, and No keeps the typing.
        prompts.answerMsg(ui::vbNo, "have not been confirmed");
        chooseBpu(in, 2);
        EXPECT_EQ(in.context().bpuId, "B1");
        in.SSTabInputs->setCurrentIndex(0);
        in.SSTabInputs->setCurrentIndex(1);
        EXPECT_EQ(in.demogPage->msflgPop->model().textMatrix(1, 2), "5");
        prompts.answerMsg(ui::vbNo, "have not been confirmed");
        in.cmdCancel_Click();
        EXPECT_TRUE(in.isVisible());
        prompts.answerMsg(ui::vbYes, "have not been confirmed");
        in.cmdCancel_Click();
        EXPECT_FALSE(in.isVisible());
    });
    EXPECT_EQ(p.rows("SELECT COUNT(*) FROM DatPOP"), (Table{{"0"}}));
}

TEST(InputsWindow, EachSheetImportsFromEveryKindAndConfirmsTheSameRows)
{
    Program p;
    auto &prompts = p.run->ui.prompter;
    const int ages[] = {0, 5, 15, 30, 45, 60};
    p.openInputs([&](NewFrmInputs &in) {
        chooseBpu(in, 1);
        in.SSTabInputs->setCurrentIndex(1);
        const QStringList labels = {"F0-4", "F05-14", "F15-29", "F30-44", "F45-59", "F60-w",
                                    "M0-4", "M05-14", "M15-29", "M30-44", "M45-59", "M60-w"};
        int round = 0;
        for (wbtest::fmt::Kind kind : wbtest::allKinds()) {
            const char *ext = wbtest::extensionOf(kind);
            const bool mdb = kind == wbtest::fmt::Kind::Database, text = kind == wbtest::fmt::Kind::Text;
            // The value the file holds: a dBase field keeps nine decimals, every other kind the whole double.
            auto held = [kind](double v) {
                return kind == wbtest::fmt::Kind::Dbf ? QString::number(v, 'f', 9).toDouble() : v;
            };
            auto dir = vorntest::makeTempDir();
            QDir(dir->path()).mkdir("pop");
            QDir(dir->path()).mkdir("asdr");
            QDir(dir->path()).mkdir("cod");
            const QString folder = dir->path();
            // Population and death rates: BPU; year; age; male; female.
            std::vector<wbtest::Row> pop, asdr;
            for (int i = 0; i < 6; ++i) {
                pop.push_back({vb::Variant("B1"), vb::Variant(2000.0), vb::Variant(double(ages[i])),
                               vb::Variant(double(100 * (round + 1) + i)), vb::Variant(double(200 + i))});
                // Rates that need all 17 digits to come back as themselves; the open group's keep its survivors'
                // lives within 130 years.
                const double open = i == 5 ? 0.02 : 0.0;
                asdr.push_back({vb::Variant("B1"), vb::Variant(2000.0), vb::Variant(double(ages[i])),
                                vb::Variant((round + 1) / 3000.0 + i / 7000.0 + open),
                                vb::Variant(0.0005 + i / 7000.0 + open)});
            }
            const QStringList ageFields = {"BPUID", "YEAR", "BAI", "M", "F"};
            const QString popFile = wbtest::writeTable(kind, folder + "/pop", "pop", "B1", ageFields, pop);
            const QString asdrFile = wbtest::writeTable(kind, folder + "/asdr", "asdr", mdb ? "ASDR" : "B1", ageFields,
                                                        asdr);
            std::vector<wbtest::Row> cod;
            for (const char *cause : {"A01", "A02"}) {
                wbtest::Row r = {vb::Variant("B1"), vb::Variant(2000.0), vb::Variant(cause)};
                if (text)
                    std::swap(r[1], r[2]);
                for (int k = 0; k < labels.size(); ++k)
                    r.push_back(vb::Variant(QLatin1String(cause) == "A01" ? 1 / 3.0 - 0.01 * round
                                                                          : 2 / 3.0 + 0.01 * round));
                cod.push_back(r);
            }
            QStringList codFields = QStringList{"BPUID", "Year", "COBCd"} + labels;
            if (text)
                codFields.swapItemsAt(1, 2);
            const QString codFile = wbtest::writeTable(kind, folder + "/cod", "cod", mdb ? "CSM" : "B1", codFields,
                                                       cod);

            prompts.answerFile(popFile);
            prompts.answerMsg(ui::vbYes, "Male Population(M)");
            in.demogPage->cmdPopImprt_Click();
            if (round > 0)
                prompts.answerMsg(ui::vbYes, "Do you wish to change the existing data?");
            prompts.answerMsg(ui::vbOK, "DatPop Table");
            in.demogPage->cmdPopConfm_Click();
            EXPECT_EQ(p.rows("SELECT M, F FROM DatPOP WHERE Bai = 45"),
                      (Table{{QString::number(100 * (round + 1) + 4), "204"}}))
                << ext;
            EXPECT_EQ(p.rows("SELECT COUNT(*) FROM DatPOP"), (Table{{"6"}})) << ext;

            in.demogPage->DemogphSubtab->setCurrentIndex(1);
            prompts.answerFile(asdrFile);
            prompts.answerMsg(ui::vbYes, "Male ASDR(M)");
            if (mdb)
                prompts.answerInput("ASDR", "Enter the table name");
            in.demogPage->cmdASDRImprt_Click();
            if (round > 0)
                prompts.answerMsg(ui::vbYes, "Do you wish to change the existing data?");
            prompts.answerMsg(ui::vbOK, "DatASDR Table");
            in.demogPage->cmdASDRConfm_Click();
            // Every imported value is stored as the file holds it, to the last digit.
            db::Recordset r = p.run->state.db.dbMain.openRecordset("SELECT M, F FROM DatASDR WHERE Bai = 60");
            ASSERT_FALSE(r.eof()) << ext;
            EXPECT_EQ(r.value(0).toDouble(), held((round + 1) / 3000.0 + 5 / 7000.0 + 0.02)) << ext;
            EXPECT_EQ(r.value(1).toDouble(), held(0.0005 + 5 / 7000.0 + 0.02)) << ext;

            in.SSTabInputs->setCurrentIndex(2);
            prompts.answerFile(codFile);
            prompts.answerMsg(ui::vbYes, "COB Code");
            if (mdb)
                prompts.answerInput("CSM", "Enter the table name");
            prompts.answerMsg(ui::vbOK, "Import successfully completed");
            in.codPage->cmdCODImprt_Click();
            if (round > 0)
                prompts.answerMsg(ui::vbYes, "Do you wish to modify it?");
            prompts.answerMsg(ui::vbOK, "DatCSM Table");
            in.codPage->cmdConfmCOD_Click();
            db::Recordset c = p.run->state.db.dbMain.openRecordset("SELECT COUNT(*), MIN(CSMP), MAX(CSMP) FROM DatCSM");
            ASSERT_FALSE(c.eof());
            EXPECT_EQ(c.value(0).toLong(), 24) << ext;
            EXPECT_EQ(c.value(1).toDouble(), held(1 / 3.0 - 0.01 * round)) << ext;
            EXPECT_EQ(c.value(2).toDouble(), held(2 / 3.0 + 0.01 * round)) << ext;
            in.SSTabInputs->setCurrentIndex(1);
            in.demogPage->DemogphSubtab->setCurrentIndex(0);
            ++round;
        }
        // A cancelled file dialog ends the import with the sheet as it was.
        prompts.cancelFile();
        in.demogPage->cmdPopImprt_Click();
    });
    EXPECT_TRUE(prompts.unexpected().empty());
}

// A worksheet's range named after the BPU with its last age group typed one row below it: the import's button
// says the row, a record of the BPU, was left and imports nothing; with the range widened to hold it the sheet
// takes every group, also with a total typed below it, which is left and said to be.
TEST(InputsWindow, ARowTypedBelowTheNamedRangeIsSaidToBeLeft)
{
    Program p;
    auto &prompts = p.run->ui.prompter;
    auto dir = vorntest::makeTempDir();
    const QString file = QDir(dir->path()).filePath("pop.xls");
    formats::Workbook book = populationBook();
    book.names.push_back({"B1", 0, {0, 0, 5, 4}}); // the header and five groups; 60 and over lies below
    ASSERT_TRUE(vorntest::writeTextFile(file, formats::writeXls(book)));
    p.openInputs([&](NewFrmInputs &in) {
        chooseBpu(in, 1);
        in.SSTabInputs->setCurrentIndex(1);
        prompts.answerFile(file)
            .answerMsg(ui::vbYes, "Male Population(M)")
            .answerMsg(ui::vbOK, "1 row(s) just below the range B1 of");
        QTest::mouseClick(in.demogPage->cmdPopImprt, Qt::LeftButton);
        EXPECT_EQ(in.demogPage->msflgPop->model().textMatrix(6, 2), "") << prompts.texts().join('\n').toStdString();

        book.names[0].rect.row2 = 6;
        ASSERT_TRUE(vorntest::writeTextFile(file, formats::writeXls(book)));
        prompts.answerFile(file).answerMsg(ui::vbYes, "Male Population(M)");
        QTest::mouseClick(in.demogPage->cmdPopImprt, Qt::LeftButton);
        EXPECT_EQ(in.demogPage->msflgPop->model().textMatrix(6, 2), "105");

        // A total typed under the range is no record of the BPU: the range is imported and the row said left.
        book.sheets[0].set(7, 0, vb::Variant("Total"));
        book.sheets[0].set(7, 3, vb::Variant(615.0));
        book.sheets[0].set(7, 4, vb::Variant(1215.0));
        ASSERT_TRUE(vorntest::writeTextFile(file, formats::writeXls(book)));
        in.demogPage->msflgPop->model().setTextMatrix(6, 2, QString());
        prompts.answerFile(file)
            .answerMsg(ui::vbYes, "Male Population(M)")
            .answerMsg(ui::vbOK, "1 row(s) just below the range B1 of");
        QTest::mouseClick(in.demogPage->cmdPopImprt, Qt::LeftButton);
        EXPECT_EQ(in.demogPage->msflgPop->model().textMatrix(6, 2), "105") << prompts.texts().join('\n').toStdString();
        prompts.answerMsg(ui::vbYes, "have not been confirmed");
    });
    EXPECT_TRUE(prompts.unexpected().empty()) << prompts.texts().join('\n').toStdString();
}

// Text saved under a German or French desktop writes its decimals with a comma: where a value shows the comma can
// only be the decimal sign, the ASDR sheet reads every comma so and says it once; where every comma could also
// group thousands, the population sheet asks with a value of the file (No: thousands), and Cancel imports nothing.
TEST(InputsWindow, DecimalCommasOfATextFileAreReadAsTheFileShowsOrAsked)
{
    Program p;
    auto &prompts = p.run->ui.prompter;
    auto dir = vorntest::makeTempDir();
    const int ages[] = {0, 5, 15, 30, 45, 60};
    QByteArray asdr, pop;
    for (int i = 0; i < 6; ++i) {
        // The open group's rates keep its survivors' lives within 130 years.
        asdr += "B1;2000;" + QByteArray::number(ages[i]) + ";0,0" + QByteArray::number(i) + "331906859256667;"
                + (i == 5 ? "0,02" : "0,0005") + "\r\n";
        pop += "B1;2000;" + QByteArray::number(ages[i]) + ";1," + QByteArray::number(i + 1) + "00;2,345\r\n";
    }
    const QString asdrFile = QDir(dir->path()).filePath("asdr.txt"), popFile = QDir(dir->path()).filePath("pop.txt");
    ASSERT_TRUE(vorntest::writeTextFile(asdrFile, asdr));
    ASSERT_TRUE(vorntest::writeTextFile(popFile, pop));
    p.openInputs([&](NewFrmInputs &in) {
        chooseBpu(in, 1);
        in.SSTabInputs->setCurrentIndex(1);
        prompts.answerFile(popFile)
            .answerMsg(ui::vbYes, "Male Population(M)")
            .answerMsg(ui::vbCancel, "hold commas, as in \"1,100\". Is the comma the decimal sign")
            .answerMsg(ui::vbOK, "the meaning of its commas was not chosen. Nothing was imported.");
        QTest::mouseClick(in.demogPage->cmdPopImprt, Qt::LeftButton);
        EXPECT_EQ(in.demogPage->msflgPop->model().textMatrix(1, 2), "") << prompts.texts().join('\n').toStdString();
        prompts.answerFile(popFile)
            .answerMsg(ui::vbYes, "Male Population(M)")
            .answerMsg(ui::vbNo, "hold commas, as in \"1,100\"")
            .answerMsg(ui::vbOK, "were read as grouping thousands (\"1,100\" as 1100)");
        QTest::mouseClick(in.demogPage->cmdPopImprt, Qt::LeftButton);
        EXPECT_EQ(in.demogPage->msflgPop->model().textMatrix(1, 2), "1100") << prompts.texts().join('\n').toStdString();
        EXPECT_EQ(in.demogPage->msflgPop->model().textMatrix(6, 3), "2345");
        prompts.answerMsg(ui::vbOK, "DatPop Table");
        QTest::mouseClick(in.demogPage->cmdPopConfm, Qt::LeftButton);

        in.demogPage->DemogphSubtab->setCurrentIndex(1);
        prompts.answerFile(asdrFile)
            .answerMsg(ui::vbYes, "Male ASDR(M)")
            .answerMsg(ui::vbOK, "were read as the decimal sign (\"0,00331906859256667\" as 0.00331906859256667)");
        QTest::mouseClick(in.demogPage->cmdASDRImprt, Qt::LeftButton);
        prompts.answerMsg(ui::vbOK, "DatASDR Table");
        QTest::mouseClick(in.demogPage->cmdASDRConfm, Qt::LeftButton);
    });
    EXPECT_TRUE(prompts.unexpected().empty()) << prompts.texts().join('\n').toStdString();
    db::Recordset r = p.run->state.db.dbMain.openRecordset("SELECT M, F FROM DatASDR WHERE Bai = 15");
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r.value(0).toDouble(), 0.02331906859256667);
    EXPECT_EQ(r.value(1).toDouble(), 0.0005);
    EXPECT_EQ(p.rows("SELECT M, F FROM DatPOP WHERE Bai = 60"), (Table{{"1600", "2345"}}));
}

// A ".csv" a desktop spreadsheet saves as tab-separated text, with decimal commas, is read by its separator; a file
// mixing tabs and ";" is refused naming the line, and the sheet keeps what it showed.
TEST(InputsWindow, ATabSeparatedCsvWithDecimalCommasIsReadAndAMixedOneRefusedNamingTheLine)
{
    Program p;
    auto &prompts = p.run->ui.prompter;
    auto dir = vorntest::makeTempDir();
    const int ages[] = {0, 5, 15, 30, 45, 60};
    QByteArray asdr, mixed;
    for (int i = 0; i < 6; ++i) {
        const QByteArray age = QByteArray::number(ages[i]);
        asdr += "B1\t2000\t" + age + "\t0,0" + QByteArray::number(i) + "331906859256667\t"
                + (i == 5 ? "0,125" : "\"0,0005\"") + "\r\n";
        mixed += (i == 2 ? "B1;2000;" + age + ";0,5;0,5" : "B1\t2000\t" + age + "\t0,5\t0,5") + "\r\n";
    }
    const QString asdrFile = QDir(dir->path()).filePath("asdr.csv"), mixedFile = QDir(dir->path()).filePath("mix.csv");
    ASSERT_TRUE(vorntest::writeTextFile(asdrFile, asdr));
    ASSERT_TRUE(vorntest::writeTextFile(mixedFile, mixed));
    for (int a : ages) // the population the death rates are for
        p.run->state.db.dbMain.execute("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES ('B1', 2000, ?, 1000, 1100)",
                                       {vb::Variant(uint8_t(a))});
    p.openInputs([&](NewFrmInputs &in) {
        chooseBpu(in, 1);
        in.SSTabInputs->setCurrentIndex(1);
        in.demogPage->DemogphSubtab->setCurrentIndex(1);
        auto &grid = in.demogPage->msflgASDR->model();
        const QString before = grid.textMatrix(3, 2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return in.demogPage->cmdASDRImprt->isVisible(); }));
        prompts.answerFile(mixedFile)
            .answerMsg(ui::vbYes, "Male ASDR(M)")
            .answerMsg(ui::vbOK, "mix.csv' are separated by tabs and by \";\" (line 3)");
        QTest::mouseClick(in.demogPage->cmdASDRImprt, Qt::LeftButton);
        EXPECT_EQ(grid.textMatrix(3, 2), before);
        prompts.answerFile(asdrFile)
            .answerMsg(ui::vbYes, "Male ASDR(M)")
            .answerMsg(ui::vbOK, "were read as the decimal sign (\"0,00331906859256667\" as 0.00331906859256667)");
        QTest::mouseClick(in.demogPage->cmdASDRImprt, Qt::LeftButton);
        prompts.answerMsg(ui::vbOK, "DatASDR Table");
        QTest::mouseClick(in.demogPage->cmdASDRConfm, Qt::LeftButton);
    });
    EXPECT_TRUE(prompts.unexpected().empty()) << prompts.texts().join('\n').toStdString();
    db::Recordset r = p.run->state.db.dbMain.openRecordset(
        "SELECT M, F FROM DatASDR WHERE BPUID = 'B1' AND Bai IN (15, 60) ORDER BY Bai");
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r.value(0).toDouble(), 0.02331906859256667);
    EXPECT_EQ(r.value(1).toDouble(), 0.0005);
    r.moveNext();
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r.value(0).toDouble(), 0.05331906859256667);
    EXPECT_EQ(r.value(1).toDouble(), 0.125);
}

// Stored values of every digit shown on a sheet and confirmed without an import (one cell typed again as it
// shows) are stored back as they were, not cut to 15 digits.
TEST(InputsWindow, ConfirmingStoredValuesKeepsEveryDigit)
{
    Program p;
    auto &prompts = p.run->ui.prompter;
    auto &db = p.run->state.db.dbMain;
    const int ages[] = {0, 5, 15, 30, 45, 60};
    for (int i = 0; i < 6; ++i)
        db.execute("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES ('B1', 2000, ?, 1000, 1100)",
                   {vb::Variant(uint8_t(ages[i]))});
    for (int i = 0; i < 6; ++i)
        db.execute("INSERT INTO DatASDR (BPUID, YEAR, Bai, M, F, P) VALUES ('B1', 2000, ?, ?, ?, ?)",
                   {vb::Variant(uint8_t(ages[i])), vb::Variant((i + 1) / 300.0), vb::Variant((i + 2) / 350.0),
                    vb::Variant(0.0)});
    auto asdr = [&] {
        std::vector<double> out;
        for (db::Recordset rs = db.openRecordset("SELECT M, F FROM DatASDR WHERE BPUID = 'B1' ORDER BY Bai"); !rs.eof();
             rs.moveNext())
            out.insert(out.end(), {rs.value(0).toDouble(), rs.value(1).toDouble()});
        return out;
    };
    auto csmp = [&] {
        std::vector<double> out;
        for (db::Recordset rs = db.openRecordset("SELECT CSMP FROM DatCSM WHERE BPUID = 'B1' ORDER BY COBCd, ASG");
             !rs.eof(); rs.moveNext())
            out.push_back(rs.value(0).toDouble());
        return out;
    };
    p.openInputs([&](NewFrmInputs &in) {
        chooseBpu(in, 1);
        in.SSTabInputs->setCurrentIndex(2);
        auto *cod = in.codPage->msflgCOD;
        for (int c = 2; c < 14; ++c) {
            type(cod, 1, c, QStringLiteral("0.25"));
            type(cod, 2, c, QStringLiteral("0.75"));
        }
        prompts.answerMsg(ui::vbOK, "successfully stored in the DatCSM Table");
        in.codPage->cmdConfmCOD_Click();
    });
    db.execute("UPDATE DatCSM SET CSMP = CASE WHEN COBCd = 'A01' THEN 1.0 / 3 ELSE 2.0 / 3 END");
    const std::vector<double> rates = asdr(), proportions = csmp();
    ASSERT_EQ(rates.size(), 12u);
    ASSERT_EQ(proportions.size(), 24u);
    p.openInputs([&](NewFrmInputs &in) {
        chooseBpu(in, 1);
        in.SSTabInputs->setCurrentIndex(1);
        in.demogPage->DemogphSubtab->setCurrentIndex(1);
        prompts.answerMsg(ui::vbYes, "Do you wish to change the existing data?");
        prompts.answerMsg(ui::vbOK, "DatASDR Table");
        // One cell typed again as it shows, so the sheet has something to confirm.
        auto *rateGrid = in.demogPage->msflgASDR;
        const QString shown = rateGrid->model().textMatrix(1, 2);
        type(rateGrid, 1, 2, QStringLiteral("0.5"));
        type(rateGrid, 1, 2, shown);
        QTest::mouseClick(in.demogPage->cmdASDRConfm, Qt::LeftButton);
        in.SSTabInputs->setCurrentIndex(2);
        type(in.codPage->msflgCOD, 1, 2, in.codPage->msflgCOD->model().textMatrix(1, 2));
        prompts.answerMsg(ui::vbYes, "Do you wish to modify it?");
        prompts.answerMsg(ui::vbOK, "DatCSM Table");
        QTest::mouseClick(in.codPage->cmdConfmCOD, Qt::LeftButton);
    });
    EXPECT_TRUE(prompts.unexpected().empty()) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(asdr(), rates);
    EXPECT_EQ(csmp(), proportions);
}

TEST(AgeFractionDialog, OkWritesTheAgesOfTheFractionsGivenAndCloseWritesNothing)
{
    Program p;
    auto &prompts = p.run->ui.prompter;
    // A calling grid as the by-cause sheet lays it out: labels in column 0, the age in column 5.
    grid::FlexGrid caller;
    auto &c = caller.model();
    c.setCols(6);
    c.setRows(4);
    const char *labels[] = {"M15-29", "F80-w", "M0-4"};
    for (int i = 0; i < 3; ++i) {
        c.setTextMatrix(i + 1, 0, QString::fromLatin1(labels[i]));
        c.setTextMatrix(i + 1, 5, "old");
    }
    const QString name = "FrmAGFrctn";
    auto run = [&](const std::function<void(FrmAGFrctn &)> &steps) {
        p.run->ui.forms.setModalHook(name, [&](QWidget *w) {
            auto *d = qobject_cast<FrmAGFrctn *>(w);
            ASSERT_NE(d, nullptr);
            steps(*d);
        });
        showAgeFractionDialog(caller);
        QCoreApplication::processEvents();
    };
    auto typeKeys = [](FrmAGFrctn &d, int row, const char *keys) {
        auto &g = d.grdFrction->model();
        g.setRow(row);
        g.setCol(1);
        for (const char *k = keys; *k; ++k) {
            if (*k == '\n')
                QTest::keyClick(d.grdFrction, Qt::Key_Return);
            else if (*k == 27)
                QTest::keyClick(d.grdFrction, Qt::Key_Escape);
            else if (*k == '\b')
                QTest::keyClick(d.grdFrction, Qt::Key_Backspace);
            else
                QTest::keyClicks(d.grdFrction, QString(QChar::fromLatin1(*k)));
        }
    };
    run([&](FrmAGFrctn &d) {
        EXPECT_EQ(d.windowTitle(), "Fraction Of AgeInterval.");
        EXPECT_EQ(d.grdFrction->model().textMatrix(1, 0), "M15-29");
        // Out of range: refused as it is typed, saying so; Esc takes the edit back and the cursor stays.
        p.run->ui.prompter.answerMsg(ui::vbOK, QStringLiteral("1.5 is outside"));
        typeKeys(d, 1, "1.5\x1b");
        EXPECT_EQ(d.grdFrction->model().textMatrix(1, 1), "");
        EXPECT_EQ(d.grdFrction->model().row(), 1);
        typeKeys(d, 1, "0.5\n");
        EXPECT_EQ(d.grdFrction->model().textMatrix(1, 1), "0.5");
        EXPECT_EQ(d.grdFrction->model().row(), 2);
        typeKeys(d, 2, "0.3");
        p.run->ui.prompter.answerMsg(ui::vbYes, QStringLiteral("lose them"));
        d.cmdCancel_Click();
    });
    EXPECT_EQ(c.textMatrix(1, 5), "old");

    // A refused key is never cut off into another number: "1.5" is refused as typed and at Enter, the cell keeps
    // its text; mended to "1." Enter shows it whole (1). Esc with a fraction typed asks first, and No keeps the
    // window and the fraction.
    run([&](FrmAGFrctn &d) {
        p.run->ui.prompter.answerMsg(ui::vbOK, QStringLiteral("1.5 is outside"));
        p.run->ui.prompter.answerMsg(ui::vbOK, QStringLiteral("1.5 is outside"));
        typeKeys(d, 1, "1.5\n");
        EXPECT_EQ(d.grdFrction->model().textMatrix(1, 1), "");
        EXPECT_EQ(d.grdFrction->model().row(), 1) << "Enter refused it";
        typeKeys(d, 1, "\b\n");
        EXPECT_EQ(d.grdFrction->model().textMatrix(1, 1), "1");
        p.run->ui.prompter.answerMsg(ui::vbNo, QStringLiteral("lose them"));
        typeKeys(d, 2, "\x1b");
        EXPECT_TRUE(d.isVisible()) << "Esc closed the window over a typed fraction without asking";
        EXPECT_EQ(d.grdFrction->model().textMatrix(1, 1), "1");
        p.run->ui.prompter.answerMsg(ui::vbYes, QStringLiteral("lose them"));
        typeKeys(d, 2, "\x1b");
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(c.textMatrix(1, 5), "old");

    run([&](FrmAGFrctn &d) {
        typeKeys(d, 1, "0.25\n");
        typeKeys(d, 2, "0.9");
        d.cmdOK_Click();
    });
    EXPECT_EQ(c.textMatrix(1, 5), "18.75");
    EXPECT_EQ(c.textMatrix(2, 5), "80");
    EXPECT_EQ(c.textMatrix(3, 5), "old"); // no fraction given

    // A fraction typed without Enter is checked at OK all the same.
    run([&](FrmAGFrctn &d) {
        d.grdFrction->model().setTextMatrix(3, 1, "2");
        prompts.answerMsg(ui::vbOK, "must be a number from 0 to 1");
        d.cmdOK_Click();
        EXPECT_TRUE(d.isVisible());
        d.cmdCancel_Click();
    });
    EXPECT_EQ(c.textMatrix(3, 5), "old");
}

TEST(InputsWindow, AStudyWithoutAgeGroupsIsRefusedAndTheWindowCloses)
{
    Program p(false, "DELETE FROM _DfnAgeGrps", "Please define Age definitions");
    auto &prompts = p.run->ui.prompter;
    prompts.answerMsg(ui::vbOK, "There are No Age Definitions Defined for the study S1");
    bool shownAfter = true;
    p.openInputs([&](NewFrmInputs &in) {
        EXPECT_FALSE(in.opened());
        QPointer<NewFrmInputs> window(&in);
        QCoreApplication::processEvents();
        shownAfter = window && window->isVisible();
    });
    EXPECT_FALSE(shownAfter);
}
