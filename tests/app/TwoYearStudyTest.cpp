// A study of two years as a person runs it: Study Setup with a range of years, each year's population typed into
// its sheet, DALYs and DALE computed for each year, the current year switched in Study Setup's year list with
// results in memory, and then every result window the Results menu opens: one current year everywhere, and
// figures only ever under the year they were computed or loaded for.
#include "CautiousPrompter.h"
#include "DemoProgram.h"
#include "InputsTyping.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "TypingDriver.h"
#include "app/Initialiser.h"
#include "app/MenuTree.h"
#include "charts/frmnew.h"
#include "app/ShellForms.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/YearHeading.h"
#include "results/ComputeRun.h"
#include "results/frmLoadStatus.h"
#include "results/frmShowRslt.h"
#include "study/DEFINESTUDY1.h"
#include "study/defpopunits.h"
#include "studydb/StudyLoaders.h"
#include "workbench/DemographicsPage.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <set>

using namespace vorn;

namespace {

const QString kSetup = QString::fromLatin1(formname::DEFINESTUDY1);

// What one menu leaf showed: the windows it opened (title, labels, every grid's cells) and the boxes it gave.
struct Shown {
    QStringList titles;  // with the labels and list entries of each window
    QStringList figures; // every grid's cells
    QStringList boxes;
    bool operator==(const Shown &o) const { return titles == o.titles && figures == o.figures; }
};

void collect(QWidget *form, Shown &out)
{
    out.titles << form->windowTitle();
    for (QLabel *l : form->findChildren<QLabel *>())
        if (l->isVisible())
            out.titles << l->text();
    for (QComboBox *c : form->findChildren<QComboBox *>())
        if (c->isVisible())
            out.titles << c->currentText();
    for (grid::FlexGrid *g : form->findChildren<grid::FlexGrid *>()) {
        if (!g->isVisible())
            continue;
        const grid::FlexGridModel &m = g->model();
        QStringList cells;
        for (int r = 0; r < m.rows(); ++r)
            for (int c = 0; c < m.cols(); ++c)
                cells << m.textMatrix(r, c);
        out.figures << cells.join(QLatin1Char('|'));
    }
}

// The leaves of a menu, with their caption paths.
void leavesOf(QMenu *menu, const QString &path, std::vector<std::pair<QString, QAction *>> &out)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QString here = path + QStringLiteral(" > ") + a->text().remove(QLatin1Char('&'));
        if (a->menu())
            leavesOf(a->menu(), here, out);
        else
            out.push_back({here, a});
    }
}

QMenu *menuOf(FRMMAINMENU &w, const QString &caption)
{
    for (QAction *a : w.menuBar()->actions())
        if (a->menu() && a->text().remove(QLatin1Char('&')) == caption)
            return a->menu();
    return nullptr;
}

struct TwoYearRun : inputstyping::InputsProgram {
    QStringList demoUnits;   // the demo's first two units, whose inputs the two Gminas take
    QString dapId;           // the DAP set computed
    QString completionTitle; // the title of the last computation's closing box

    std::vector<QStringList> query(const QString &sql, const db::Params &params)
    {
        std::vector<QStringList> out;
        for (db::Recordset rs = db().openRecordset(sql, params); !rs.eof(); rs.moveNext()) {
            QStringList row;
            for (int i = 0; i < rs.fieldCount(); ++i)
                row << rs.value(i).toString();
            out.push_back(row);
        }
        return out;
    }

    // Study > Setup through its menu item; steps run while the window is up, which is closed after them.
    void inStudySetup(const std::function<void(DEFINESTUDY1 &)> &steps)
    {
        bool ran = false;
        run.ui.forms.setModalHook(kSetup, [&](QWidget *form) {
            auto *s = qobject_cast<DEFINESTUDY1 *>(form);
            ASSERT_NE(s, nullptr);
            ran = true;
            typing::settle();
            steps(*s);
            s->close();
        });
        ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Setup")}));
        ASSERT_TRUE(ran);
        run.ui.forms.setModalHook(kSetup, {});
    }

    // Study > Setup, "Define new Study", the id, the years and the title typed with Tab between them, "Mark as
    // Current" ticked with Space, Apply clicked.
    void defineStudy(const QString &id, const QString &years)
    {
        inStudySetup([&](DEFINESTUDY1 &window) {
            DEFINESTUDY1 *s = &window;
            typing::click(s->OPTDEFNSTD);
            typing::click(s->txtstdid);
            typing::typeText(id);
            typing::press(Qt::Key_Tab);
            EXPECT_EQ(typing::focus(), s->txtryear);
            EXPECT_FALSE(s->txtryear->toolTip().isEmpty()) << "the year box says the forms a year is typed in";
            typing::typeText(years);
            typing::press(Qt::Key_Tab);
            EXPECT_EQ(typing::focus(), s->txtstdtitle) << "Tab goes down the fields before the grids";
            typing::typeText(QStringLiteral("Two years"));
            typing::press(Qt::Key_Tab);
            EXPECT_EQ(typing::focus(), s->chkcurstud);
            typing::press(Qt::Key_Space);
            EXPECT_TRUE(s->chkcurstud->isChecked());
            prompts().answerMsg(ui::vbOK, QStringLiteral("There are no records defined in Population Aggregate"));
            prompts().answerMsg(ui::vbOK, QStringLiteral("It is now the current study."));
            typing::click(s->cmdApply);
            typing::settle();
        });
    }

    // What the study's other tabs and the Population Units window store and load for it, done as their Applies
    // do: the demo's age groups, scheme, causes and levels, and two Gminas G01 and G02 holding the inputs of the
    // demo's first two units, but for G01's population, which is typed.
    void defineTheRestLikeTheDemo(const QString &id)
    {
        db::Database &d = db();
        for (const QStringList &r :
             query(QStringLiteral("SELECT BPUID FROM _DctBPU WHERE BDSId = 'DEMO' ORDER BY Prty"), {}))
            demoUnits << r[0];
        ASSERT_GE(demoUnits.size(), 2);
        const vb::Variant study(id);
        d.execute(QStringLiteral("UPDATE _DctBDS SET PAGSch = (SELECT PAGSch FROM _DctBDS WHERE BDSId = 'DEMO' "
                                 "LIMIT 1) WHERE BDSId = ?"),
                  {study});
        d.execute(QStringLiteral("INSERT INTO _DfnAgeGrps (BDSId, YLL, YLD, PND) SELECT ?, YLL, YLD, PND FROM "
                                 "_DfnAgeGrps WHERE BDSId = 'DEMO'"),
                  {study});
        d.execute(QStringLiteral("UPDATE _DctBDM SET \"%1\" = \"DEMO\"").arg(id));
        d.execute(QStringLiteral("INSERT INTO _DctPAG2 (BDSId, PAG2Id, PAG2Name) SELECT ?, PAG2Id, PAG2Name FROM "
                                 "_DctPAG2 WHERE BDSId = 'DEMO'"),
                  {study});
        d.execute(QStringLiteral("INSERT INTO _DctPAG1 (BDSId, PAG1Id, PAG1Name, PAG2Id) SELECT ?, PAG1Id, "
                                 "PAG1Name, PAG2Id FROM _DctPAG1 WHERE BDSId = 'DEMO'"),
                  {study});
        d.execute(QStringLiteral("INSERT INTO DatDwt (BDSId, YEAR, COBCd, ASG, Dwt) SELECT ?, YEAR, COBCd, ASG, Dwt "
                                 "FROM DatDwt WHERE BDSId = 'DEMO'"),
                  {study});
        const std::map<QString, QString> tables{
            {QStringLiteral("DatADW"), QStringLiteral("YEAR, COBCd, ASG, i, P, ago, DURN, agp, UpdDt")},
            {QStringLiteral("DatADWSqla"), QStringLiteral("YEAR, COBCd, SqlaCd, ASG, i, P, ago, DURN, agp, UpdDt")},
            {QStringLiteral("DatASDR"), QStringLiteral("YEAR, Bai, F, M, P, UpdDt")},
            {QStringLiteral("DatCSM"), QStringLiteral("YEAR, COBCd, ASG, CSMP, UpdDt")},
            {QStringLiteral("DatDmgphyPrmtrs"), QStringLiteral("YEAR, Cdmdl, PGR, IMR")},
            {QStringLiteral("DatPOP"), QStringLiteral("YEAR, Bai, M, F, UpdDt")}};
        for (int u = 0; u < 2; ++u) {
            const vb::Variant gmina(QStringLiteral("G0%1").arg(u + 1)), demo(demoUnits[u]);
            d.execute(QStringLiteral("INSERT INTO _DctBPU (BDSId, BPUID, BPUName, Prty, PAG1Id) SELECT ?, ?, ?, "
                                     "Prty, PAG1Id FROM _DctBPU WHERE BDSId = 'DEMO' AND BPUID = ?"),
                      {study, gmina, vb::Variant(QStringLiteral("Gmina %1").arg(u + 1)), demo});
            for (const auto &[table, fields] : tables)
                if (!(u == 0 && table == QLatin1String("DatPOP")))
                    d.execute(QStringLiteral("INSERT INTO %1 (BPUID, %2) SELECT ?, %2 FROM %1 WHERE BPUID = ?")
                                  .arg(table, fields),
                              {gmina, demo});
        }
        StudyContext &ctx = run.state.ctx;
        StudyReport report;
        InitPAGSch(d, ctx, report, nullptr);
        InitAgeGrps(d, id, ctx, asgBuilder(), report, nullptr);
        InitCobcd(d, ctx, nullptr);
        InitBPU(d, QStringLiteral("_DctBPU"), ctx, report, nullptr);
        InitPAG1(d, QStringLiteral("_DctPAG1"), ctx, report, nullptr);
        LoadDmgphyPrmtrs(d, id, ctx.ArrDmgphyPrmtrs, nullptr);
        if (run.state.hooks.InitPndAgeCode)
            run.state.hooks.InitPndAgeCode();
        presentReport(report, *w);
        w->setPagCaptions(SetPAGCaptions(ctx));
    }

    // Study > Inputs: the first Gmina's population typed into its sheet (the demo's first unit's figures of that
    // year), males down their column, then females, and confirmed.
    void typePopulation(int year, const QString &expectCaption)
    {
        const std::vector<QStringList> figures = query(
            QStringLiteral("SELECT M, F FROM DatPOP WHERE BPUID = ? AND YEAR = ? ORDER BY Bai"),
            {vb::Variant(demoUnits[0]), vb::Variant(int16_t(year))});
        ASSERT_GT(figures.size(), 5u);
        open([&](NewFrmInputs &window) {
            NewFrmInputs *in = &window;
            EXPECT_EQ(in->lblSTYr->text(), expectCaption);
            inputstyping::chooseFirstBpu(*in);
            inputstyping::clickTab(in->SSTabInputs, 1);
            grid::FlexGrid &pop = *in->demogPage->msflgPop;
            ASSERT_EQ(size_t(pop.model().rows() - 1), figures.size());
            for (int sex = 0; sex < 2; ++sex) {
                pop.model().ensureVisible(1, 2 + sex);
                typing::settle();
                typing::clickCell(pop, 1, 2 + sex);
                for (size_t r = 0; r < figures.size(); ++r) {
                    if (r > 0)
                        typing::press(Qt::Key_Return);
                    typing::typeText(figures[r][sex]);
                }
            }
            prompts().answerMsg(ui::vbOK, QStringLiteral("successfully stored in the DatPop Table"));
            typing::click(in->demogPage->cmdPopConfm);
            typing::settle();
        });
        EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM DatPOP WHERE BPUID = 'G01' AND YEAR = ?"),
                        {vb::Variant(int16_t(year))})[0][0],
                  QString::number(figures.size()))
            << "the sheet stores under the current year " << year;
    }

    // DALYs of the first DAP set through the computation window, then DALE through its menu item.
    void compute()
    {
        prompts().answerMsg(ui::vbOK, QStringLiteral("Calculation of DALY is complete."));
        dapId = demotest::computeDalysThroughTheWindow(*w);
        EXPECT_FALSE(dapId.isEmpty());
        prompts().answerMsg(ui::vbOK, QStringLiteral("DALE Computation is done successfully"));
        EXPECT_TRUE(typing::trigger(*w, {QStringLiteral("Compute"), QStringLiteral("DALE")}));
        prompts().expectNoUnexpected();
        for (const auto &b : prompts().boxes())
            if (b.text.contains(QStringLiteral("Calculation of DALY is complete")))
                completionTitle = b.title;
        prompts().reset();
    }

    enum class Open { Keys, DoubleClick };

    // Study > Setup ("Pick an existing Study"), the list of the current study's years opened on its Year cell
    // (from the Id cell by Right and F4, then the arrow keys and Enter; or by a double-click, then a click on the
    // year), the window closed; then the initialiser the choice armed.
    void chooseCurrentYear(const QString &id, int year, Open open, const QString &putAwayWord,
                           bool inputsMissing = false)
    {
        // The armed initialiser may run while the window is still open.
        if (!putAwayWord.isEmpty())
            prompts().answerMsg(ui::vbOK, putAwayWord);
        if (inputsMissing)
            prompts().answerMsg(ui::vbNo, QStringLiteral("An error occured during Initalization of Vorn Data"));
        inStudySetup([&](DEFINESTUDY1 &window) {
            DEFINESTUDY1 *s = &window;
            EXPECT_TRUE(s->OPTEXSTD->isChecked());
            grid::FlexGridModel &m = s->dbgrid2->model();
            int row = -1;
            for (int r = 1; r < m.rows(); ++r)
                if (m.textMatrix(r, 1) == id)
                    row = r;
            ASSERT_GT(row, 0);
            const QString before = m.textMatrix(row, 2);
            if (open == Open::Keys) {
                typing::clickCell(*s->dbgrid2, row, 1);
                typing::press(Qt::Key_Right);
                typing::press(Qt::Key_F4);
            } else {
                typing::doubleClickCell(*s->dbgrid2, row, 2);
            }
            typing::settle();
            ASSERT_TRUE(s->lstYear->isVisible()) << "the year list drops over the Year cell";
            ASSERT_EQ(typing::focus(), s->lstYear);
            ASSERT_EQ(s->lstYear->count(), 2) << "both years of the study";
            EXPECT_EQ(s->txtryear->text(), before) << "the Reference Year box shows the current year";
            // The list opens on the current year, marked; the other year is the next one up or down.
            ASSERT_NE(s->lstYear->currentItem(), nullptr);
            EXPECT_EQ(s->lstYear->currentItem()->text(), before);
            for (int i = 0; i < s->lstYear->count(); ++i)
                EXPECT_EQ(s->lstYear->item(i)->font().bold(), s->lstYear->item(i)->text() == before)
                    << "only the current year is marked";
            if (open == Open::Keys) {
                typing::press(year > before.toInt() ? Qt::Key_Down : Qt::Key_Up);
                EXPECT_EQ(s->lstYear->currentItem()->text(), QString::number(year));
                typing::press(Qt::Key_Return);
            } else {
                // The double-click's second press lands on the list just dropped under it: it chooses nothing.
                QListWidget *list = s->lstYear;
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
                EXPECT_TRUE(list->isVisible());
                EXPECT_EQ(m.textMatrix(row, 2), before);
                // The person's next click comes once the list takes clicks again.
                ASSERT_TRUE(QTest::qWaitFor([&] { return s->yearListTakesClicks(); }, 30000));
                const QList<QListWidgetItem *> wanted = list->findItems(QString::number(year), Qt::MatchExactly);
                ASSERT_EQ(wanted.size(), 1);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(wanted[0]).center());
            }
            typing::settle();
            EXPECT_EQ(m.textMatrix(row, 2), QString::number(year));
            EXPECT_EQ(s->txtryear->text(), QString::number(year)) << "the box and the list show one current year";
        });
        run.runArmedInitialiser(); // unless its timer ran while the window was open
        typing::settle();
        EXPECT_EQ(prompts().pendingAnswers(), 0) << "the results in memory were put away, saying so";
        EXPECT_EQ(run.state.ctx.iBDSYear, year);
        prompts().expectNoUnexpected();
        prompts().reset();
    }

    // Every leaf of the Results menu, and Compute > Show Content in Memory, triggered in turn: what each showed.
    std::map<QString, Shown> walkResults()
    {
        std::vector<std::pair<QString, QAction *>> leaves;
        if (QMenu *results = menuOf(*w, QStringLiteral("Results")))
            leavesOf(results, QStringLiteral("Results"), leaves);
        EXPECT_GT(leaves.size(), 40u);
        leaves.push_back({QStringLiteral("Compute > Show Content in Memory"),
                          demotest::menuPath(*w,
                                             {QStringLiteral("Compute"), QStringLiteral("Show Content in Memory")})});
        vorntest::CautiousPrompter walker;
        ui::Prompter *scripted = ui::setPrompter(&walker);
        std::map<QString, Shown> out;
        ui::FormRegistry &forms = ui::forms();
        auto shownForms = [&forms] {
            QStringList names;
            for (const QString &name : forms.loadedForms())
                if (QWidget *form = forms.loaded(name); form && form->isVisible())
                    names << name;
            names.sort();
            return names;
        };
        for (const QString &name : shownForms())
            forms.unload(name);
        for (const auto &[path, action] : leaves) {
            if (!action || !action->isEnabled())
                continue;
            walker.boxes.clear();
            action->trigger();
            typing::settle();
            Shown shown;
            for (const QString &name : shownForms())
                collect(forms.loaded(name), shown);
            for (const vorntest::CautiousPrompter::Box &b : walker.boxes)
                shown.boxes << b.text;
            out[path] = shown;
            for (const QString &name : shownForms())
                forms.unload(name);
            typing::settle();
        }
        ui::setPrompter(scripted);
        return out;
    }
};

// Every year a window names is the one expected.
void expectOnlyYear(const std::map<QString, Shown> &walk, int year, const char *when)
{
    static const QRegularExpression years(QStringLiteral("\\b(20[12][0-9])\\b"));
    for (const auto &[path, shown] : walk)
        for (const QString &t : shown.titles)
            for (const QRegularExpressionMatch &m : years.globalMatch(t))
                EXPECT_EQ(m.captured(1), QString::number(year))
                    << when << ": " << path.toStdString() << " shows \"" << t.toStdString() << "\"";
}

int withFigures(const std::map<QString, Shown> &walk)
{
    int n = 0;
    for (const auto &[path, shown] : walk)
        n += shown.figures.isEmpty() ? 0 : 1;
    return n;
}

} // namespace

TEST(TwoYearStudy, OneCurrentYearAndEveryFigureUnderItsOwnYear)
{
    TwoYearRun t;
    ASSERT_NE(t.w, nullptr);
    t.prompts().reset();

    // A range of years: the first is the current year everywhere.
    t.defineStudy(QStringLiteral("LODZ"), QStringLiteral("2020-2021"));
    EXPECT_EQ(t.query(QStringLiteral("SELECT Year FROM _DctBDS WHERE BDSId = 'LODZ' AND Slct <> 0"), {}),
              (std::vector<QStringList>{{"2020"}}));
    t.prompts().expectNoUnexpected();
    t.prompts().reset();
    t.defineTheRestLikeTheDemo(QStringLiteral("LODZ"));

    // 2020: its population typed, its DALYs and DALE computed.
    t.typePopulation(2020, QStringLiteral("LODZ / 2020"));
    t.compute();
    ASSERT_TRUE(t.run.state.results.ArrDaly.isAllocated()) << "2020 computes on what was typed for 2020";
    const std::map<QString, Shown> first2020 = t.walkResults();
    ASSERT_GT(withFigures(first2020), 30);
    expectOnlyYear(first2020, 2020, "2020 computed");

    // 2021 made current with 2020's results in memory: they are put away with a word, and no result window
    // shows them under 2021.
    // (the first Gmina's population of 2021 is not typed yet: the start-up's error list is offered)
    t.chooseCurrentYear(QStringLiteral("LODZ"), 2021, TwoYearRun::Open::Keys,
                        QStringLiteral("The results in memory are those of 2020"), true);
    EXPECT_FALSE(t.run.state.results.ArrDaly.isAllocated());
    const std::map<QString, Shown> switched = t.walkResults();
    expectOnlyYear(switched, 2021, "2021 made current");
    for (const auto &[path, shown] : switched)
        EXPECT_FALSE(!shown.figures.isEmpty() && shown.figures == first2020.at(path).figures) << path.toStdString();

    // 2021: its population typed, computed; every window names 2021 and shows other figures than 2020's.
    t.typePopulation(2021, QStringLiteral("LODZ / 2021"));
    t.compute();
    const std::map<QString, Shown> second2021 = t.walkResults();
    expectOnlyYear(second2021, 2021, "2021 computed");
    int differ = 0;
    for (const auto &[path, shown] : first2020)
        if (!shown.figures.isEmpty())
            differ += second2021.at(path).figures != shown.figures ? 1 : 0;
    EXPECT_GT(differ, 30) << "2021's figures are not 2020's";

    // The result window after the switch, as the user sees it.
    {
        vorntest::CautiousPrompter quiet;
        ui::Prompter *scripted = ui::setPrompter(&quiet);
        QAction *detail = demotest::menuPath(*t.w, demotest::captionPath(*t.w, QStringLiteral("mnu_iDalyAgSxCa")));
        ASSERT_NE(detail, nullptr);
        detail->trigger();
        typing::settle();
        QWidget *grid = ui::forms().loaded(QString::fromLatin1(frmShowRslt::kFormName));
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(grid->windowTitle().contains(QStringLiteral("LODZ - 2021"))) << grid->windowTitle().toStdString();
        auto dir = vorntest::makeTempDir();
        const QString path = qEnvironmentVariableIsSet("VORN_SCREENSHOT_YEARS")
                                 ? qEnvironmentVariable("VORN_SCREENSHOT_YEARS")
                                 : dir->filePath(QStringLiteral("years.png"));
        EXPECT_TRUE(t.w->grab().toImage().save(path, "PNG"));
        ui::forms().unload(QString::fromLatin1(frmShowRslt::kFormName));
        ui::setPrompter(scripted);
    }

    // Back to 2020 with 2021's in memory, then 2020's stored results loaded: the windows show what 2020's run
    // showed, under 2020.
    t.chooseCurrentYear(QStringLiteral("LODZ"), 2020, TwoYearRun::Open::DoubleClick,
                        QStringLiteral("The results in memory are those of 2021"));
    frmLoadStatus *load = demotest::markDapSetToLoad(t.run, *t.w, t.dapId);
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(load->windowTitle().startsWith(QStringLiteral("LODZ - 2020 : "))) << load->windowTitle().toStdString();
    t.prompts().reset(); // nothing in memory: no overwrite question
    t.prompts().answerMsg(ui::vbOK, QStringLiteral(" The Results have been loaded"));
    typing::click(load->cmdOK());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.prompts().texts().isEmpty(); }, 60000)) << "the loading ends";
    t.prompts().reset();
    ASSERT_TRUE(t.run.state.results.ArrDaly.isAllocated());
    t.prompts().answerMsg(ui::vbOK, QStringLiteral("DALE Computation is done successfully"));
    EXPECT_TRUE(typing::trigger(*t.w, {QStringLiteral("Compute"), QStringLiteral("DALE")}));
    const std::map<QString, Shown> loaded2020 = t.walkResults();
    expectOnlyYear(loaded2020, 2020, "2020 loaded");
    for (const auto &[path, shown] : first2020)
        EXPECT_TRUE(loaded2020.at(path) == shown) << path.toStdString() << ": 2020 loaded shows what 2020 computed";
}

// Results computed, then a unit added in Population Units: the results were made for other units and are put
// away with a word; no result window shows them.
TEST(TwoYearStudy, ResultsOfOtherUnitsArePutAway)
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = demotest::startWithDalys(run);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(run.state.results.ArrDaly.isAllocated());
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Population Units")}));
    auto *u = typing::openWindow<defpopunits>(QStringLiteral("defpopunits"));
    ASSERT_NE(u, nullptr);
    grid::FlexGrid &units = *u->MSFGBPU;
    const int last = units.model().rows() - 1;
    typing::clickCell(units, last, 2);
    typing::press(Qt::Key_Return); // a new row below the last
    const QStringList unit{QStringLiteral("B06"), QStringLiteral("District 6"), QStringLiteral("6")};
    for (int c = 0; c < 3; ++c) {
        typing::clickCell(units, last + 1, c);
        typing::typeText(unit[c]);
    }
    u->SSBPU->setCurrentIndex(2);
    typing::settle();
    for (auto [list, text] : {std::pair{u->lstbpu, QStringLiteral("B06")}, std::pair{u->List1, QStringLiteral("P2")}}) {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        const QPoint at = list->visualItemRect(items.first()).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (list == u->lstbpu)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        typing::settle();
    }
    typing::click(u->bpuset);
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Population Units updated successfully"));
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("were made for other population units"));
    typing::click(u->cmdApply);
    typing::settle();
    run.ui.prompter.expectNoUnexpected();
    EXPECT_EQ(run.ui.prompter.pendingAnswers(), 0);
    EXPECT_FALSE(run.state.results.ArrDaly.isAllocated());
    u->close();
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("This Result cannot be shown as ArrDaly is not Formed"));
    ASSERT_TRUE(typing::trigger(*w, demotest::captionPath(*w, QStringLiteral("mnu_iDalyAgSxCa"))));
    EXPECT_FALSE(ui::forms().isLoaded(QString::fromLatin1(frmShowRslt::kFormName)));
}

namespace {

// Windows that show or take no figures of a study year: tools over what is typed into them, the settings, the
// dictionaries, the study's definitions and the error list.
bool holdsNoYearFigures(const QString &form)
{
    static const QStringList none{
        QStringLiteral("frmVORNSetup"), QStringLiteral("frmAbout"),    QStringLiteral("FRMBULDMAINCLDIC"),
        QStringLiteral("frmCOB"),       QStringLiteral("defpopunits"), QStringLiteral("DEFINESTUDY1"),
        QStringLiteral("frmYLLCal"),    QStringLiteral("frmDALYCal"),  QStringLiteral("frmInterpolate"),
        QStringLiteral("frmoiagd"),     QStringLiteral("frmToolsPP"),  QStringLiteral("FrmLifeTableEntry"),
        QStringLiteral("frmLifeTable"), QStringLiteral("frmgridtest"), QStringLiteral("frmComments"),
        QStringLiteral("FiveYrAg"),     QStringLiteral("FrmAGFrctn"),  QStringLiteral("frmSplash")};
    return none.contains(form);
}

} // namespace

// A study of two years with 2021 current and computed: every menu leaf triggered, and every window it opens that
// shows or takes the figures of one year names 2021 (and no other year) in its title or its labels; the
// computation's closing box names it too.
TEST(TwoYearStudy, EveryWindowOfOneYearNamesTheYear)
{
    TwoYearRun t;
    ASSERT_NE(t.w, nullptr);
    t.prompts().reset();
    t.defineStudy(QStringLiteral("LODZ"), QStringLiteral("2020-2021"));
    t.prompts().reset();
    t.defineTheRestLikeTheDemo(QStringLiteral("LODZ"));
    t.chooseCurrentYear(QStringLiteral("LODZ"), 2021, TwoYearRun::Open::Keys, QString(), true);
    t.typePopulation(2021, QStringLiteral("LODZ / 2021"));
    t.compute();
    ASSERT_TRUE(t.run.state.results.ArrDaly.isAllocated());
    EXPECT_TRUE(t.completionTitle.contains(QStringLiteral("LODZ - 2021"))) << t.completionTitle.toStdString();

    vorntest::CautiousPrompter walker;
    ui::Prompter *scripted = ui::setPrompter(&walker);
    ui::FormRegistry &forms = ui::forms();
    std::map<std::pair<QString, QString>, QStringList> seen; // (form, leaf) -> the form's texts as the leaf showed it
    QString leafNow;
    auto record = [&](const QString &name, QWidget *form) {
        Shown shown;
        collect(form, shown);
        seen[{name, leafNow}] << shown.titles;
        // A chart's footnote goes with its pictures and printouts: it names the year drawn, never "First year".
        if (auto *chart = qobject_cast<charts::frmnew *>(form)) {
            const QString foot = chart->MSChart1().footnote.text;
            EXPECT_TRUE(foot.contains(QStringLiteral("Study LODZ, year 2021, by "))) << foot.toStdString();
            EXPECT_FALSE(foot.contains(QStringLiteral("First year"))) << foot.toStdString();
        }
    };
    for (const char *modal :
         {formname::frmVORNSetup, formname::DEFINESTUDY1, formname::FRMBULDMAINCLDIC, formname::NewFrmInputs}) {
        const QString n = QString::fromLatin1(modal);
        t.run.ui.forms.setModalHook(n, [&, n](QWidget *form) {
            typing::settle();
            record(n, form);
            form->hide();
        });
    }
    // A window of one year's figures prints them under a first line naming the study and year, as its title
    // does, and offers to save them under a name that says so.
    std::set<QString> printed, saved;
    auto printAndSave = [&](const QString &name, QWidget *form) {
        for (QPushButton *b : form->findChildren<QPushButton *>()) {
            if (!b->isVisible() || !b->isEnabled())
                continue;
            const QString caption = b->text().remove(QLatin1Char('&'));
            if (caption == QLatin1String("Print")) {
                const size_t docs = t.run.ui.printer.documents().size();
                typing::click(b);
                if (t.run.ui.printer.documents().size() == docs)
                    continue;
                const auto &doc = t.run.ui.printer.documents().back();
                const QString text = doc.pages.empty() ? QString() : doc.pages.front().text();
                if (text.isEmpty())
                    continue; // a picture: the chart's footnote and the pyramid name it
                printed.insert(name);
                EXPECT_TRUE(text.section(QLatin1Char('\n'), 0, 0).startsWith(QStringLiteral("LODZ - 2021 : ")))
                    << name.toStdString() << " (" << leafNow.toStdString()
                    << ") prints first: " << text.section(QLatin1Char('\n'), 0, 0).toStdString();
            } else if (caption.startsWith(QLatin1String("Save"))) {
                const size_t boxes = walker.boxes.size();
                typing::click(b);
                for (size_t i = boxes; i < walker.boxes.size(); ++i)
                    if (walker.boxes[i].text.startsWith(QLatin1String("[file dialog]"))) {
                        saved.insert(name);
                        EXPECT_TRUE(walker.boxes[i].offered.startsWith(QStringLiteral("LODZ 2021 ")))
                            << name.toStdString() << " (" << leafNow.toStdString() << ") offers \""
                            << walker.boxes[i].offered.toStdString() << "\"";
                    }
            }
        }
    };
    for (const QString &n : forms.loadedForms())
        forms.unload(n);
    for (const QString &leaf : menuLeafNames()) {
        if (leaf == QLatin1String("Cls") || leaf == QLatin1String("mnu_exit"))
            continue;
        QAction *action = t.w->item(leaf);
        if (!action || !action->isEnabled())
            continue;
        leafNow = leaf;
        action->trigger();
        typing::settle();
        for (const QString &n : forms.loadedForms())
            if (QWidget *form = forms.loaded(n); form && form->isVisible()) {
                record(n, form);
                if (ui::headsWithYear(form))
                    printAndSave(n, form);
            }
        for (const QString &n : forms.loadedForms())
            forms.unload(n);
        typing::settle();
        ASSERT_TRUE(t.run.state.results.ArrDaly.isAllocated()) << leaf.toStdString() << " put the results away";
    }
    ui::setPrompter(scripted);
    t.run.ui.forms.clearModalHooks();

    static const QRegularExpression years(QStringLiteral("\\b(20[12][0-9])\\b"));
    QStringList named;
    for (const auto &[key, texts] : seen) {
        const auto &[form, leaf] = key;
        const QString all = texts.join(QLatin1Char('\n'));
        for (const QRegularExpressionMatch &m : years.globalMatch(all))
            EXPECT_EQ(m.captured(1), QStringLiteral("2021")) << form.toStdString() << " names another year";
        if (holdsNoYearFigures(form))
            continue;
        if (!named.contains(form))
            named << form;
        EXPECT_TRUE(all.contains(QStringLiteral("2021")))
            << form.toStdString() << " (opened by " << leaf.toStdString() << ") names no year:\n"
            << all.left(300).toStdString();
    }
    std::printf("windows of one year: %s\n", qPrintable(named.join(QStringLiteral(", "))));
    auto list = [](const std::set<QString> &s) {
        QStringList l(s.begin(), s.end());
        return l.join(QStringLiteral(", ")).toStdString();
    };
    std::printf("printed: %s\nsaved: %s\n", list(printed).c_str(), list(saved).c_str());
    EXPECT_GE(printed.size(), 4u) << list(printed);
    EXPECT_GE(saved.size(), 4u) << list(saved);
    EXPECT_GE(named.size(), 8);
}

// Results computed, then dictionaries imported through File > Import: the sequela map brought back as it was
// leaves the causes and sequelae the results were computed for, and the results stay and are shown; a groups
// file, whose import empties the dictionaries below it, takes their causes away: the results are put away with a
// word saying why, as on a change of year.
TEST(TwoYearStudy, ADictionaryImportKeepsTheResultsItLeavesAndSaysWhyItTakesThem)
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = demotest::startWithDalys(run);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(run.state.results.ArrDaly.isAllocated());
    auto trigger = [&](const char *item) {
        QAction *a = w->item(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        typing::settle();
    };
    auto dir = vorntest::makeTempDir();
    const QString map = dir->filePath(QStringLiteral("map.txt"));
    ui::ScriptedPrompter &p = run.ui.prompter;
    p.answerFile(map).answerMsg(ui::vbOK, QStringLiteral("Cause-Sequela map exported successfully"));
    trigger("mnu_ExpMapDict");
    p.expectNoUnexpected();
    p.reset();
    p.answerFile(map)
        .answerMsg(ui::vbYes, QStringLiteral("Are you sure the Data in the Text File is in the Format"))
        .answerMsg(ui::vbYes, QStringLiteral("already has data"))
        .answerMsg(ui::vbOK, QStringLiteral("Data for Sequela-Cobcd Map imported Successfully"));
    trigger("mnu_Sql_Cobcd_map");
    run.runArmedInitialiser(); // unless its timer ran already
    typing::settle();
    p.expectNoUnexpected();
    EXPECT_EQ(p.pendingAnswers(), 0);
    EXPECT_TRUE(run.state.results.ArrDaly.isAllocated()) << "the map as it was leaves the results";
    p.reset();
    ASSERT_TRUE(typing::trigger(*w, demotest::captionPath(*w, QStringLiteral("mnu_iDalyAgSxCa"))));
    p.expectNoUnexpected();
    auto *grid = qobject_cast<frmShowRslt *>(ui::forms().loaded(QString::fromLatin1(frmShowRslt::kFormName)));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisible()) << "the results are shown after the import";
    EXPECT_GT(grid->msflgADW().rows(), 2);

    // Groups replaced: the causes below them go, and so do the results, saying why.
    ASSERT_TRUE(vorntest::writeTextFile(dir->filePath(QStringLiteral("groups.txt")), "1;Communicable\r\n"));
    p.reset();
    p.answerFile(dir->filePath(QStringLiteral("groups.txt")))
        .answerMsg(ui::vbYes, QStringLiteral("Are you sure the Data in the Text File is in the Format"))
        .answerMsg(ui::vbYes, QStringLiteral("Deleting the Data in this table effects all the other dictionaries."))
        .answerMsg(ui::vbOK, QStringLiteral("Data for Groups imported Successfully"))
        .answerMsg(ui::vbOK, QStringLiteral("There are no Records in the BDM Dictionary"))
        .answerMsg(ui::vbOK, QStringLiteral("were made for other causes of burden or sequelae than the study's "
                                            "dictionaries now hold. They are put away."));
    trigger("mnu_GrpDic");
    run.runArmedInitialiser(); // unless its timer ran already
    typing::settle();
    EXPECT_EQ(p.pendingAnswers(), 0);
    EXPECT_FALSE(run.state.results.ArrDaly.isAllocated());
    EXPECT_FALSE(ui::forms().isLoaded(QString::fromLatin1(frmShowRslt::kFormName)))
        << "the windows showing them go with them";
}

// A study added in Study Setup without "Mark as Current" is worked on in that window only: once it closes, the
// inputs, the chart and every window name the current study again, and show its figures.
TEST(TwoYearStudy, AStudyAddedWithoutMarkingItCurrentLeavesTheCurrentStudyEverywhere)
{
    TwoYearRun t;
    ASSERT_NE(t.w, nullptr);
    t.prompts().reset();
    const QString current = t.run.state.ctx.sBDSId;
    ASSERT_FALSE(current.isEmpty());
    t.compute();
    ASSERT_TRUE(t.run.state.results.ArrDaly.isAllocated());

    vorntest::CautiousPrompter quiet;
    ui::Prompter *scripted = ui::setPrompter(&quiet);
    t.inStudySetup([&](DEFINESTUDY1 &s) {
        typing::click(s.OPTDEFNSTD);
        typing::click(s.txtstdid);
        typing::typeText(QStringLiteral("ESC1"));
        typing::press(Qt::Key_Tab);
        typing::typeText(QStringLiteral("2022"));
        typing::press(Qt::Key_Tab);
        typing::typeText(QStringLiteral("Second"));
        EXPECT_FALSE(s.chkcurstud->isChecked());
        typing::click(s.cmdApply);
        typing::settle();
    });
    t.run.runArmedInitialiser(); // unless its timer ran already
    typing::settle();
    ui::setPrompter(scripted);
    ASSERT_EQ(t.query(QStringLiteral("SELECT COUNT(*) FROM _DctBDS WHERE BDSId = 'ESC1'"), {})[0][0],
              QStringLiteral("1"))
        << "the study was added";
    EXPECT_EQ(t.run.state.ctx.sBDSId, current);
    EXPECT_TRUE(t.run.state.results.ArrDaly.isAllocated()) << "the current study's results stay";

    t.prompts().reset();
    t.open([&](NewFrmInputs &in) {
        EXPECT_TRUE(in.windowTitle().contains(QStringLiteral("(") + current + QStringLiteral(")")))
            << in.windowTitle().toStdString();
        EXPECT_FALSE(in.windowTitle().contains(QStringLiteral("ESC1"))) << in.windowTitle().toStdString();
        EXPECT_FALSE(in.windowTitle().contains(QStringLiteral("Second"))) << in.windowTitle().toStdString();
        EXPECT_TRUE(in.lblSTYr->text().startsWith(current)) << in.lblSTYr->text().toStdString();
    });
    ui::setPrompter(&quiet);
    ASSERT_TRUE(typing::trigger(*t.w, demotest::captionPath(*t.w, QStringLiteral("mnu_bpuGraphs"))));
    typing::settle();
    auto *chart = qobject_cast<charts::frmnew *>(ui::forms().loaded(QString::fromLatin1(charts::frmnew::kForm)));
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->windowTitle().contains(QStringLiteral("Study ") + current))
        << chart->windowTitle().toStdString();
    EXPECT_FALSE(chart->windowTitle().contains(QStringLiteral("ESC1")));
    ui::setPrompter(scripted);
}
