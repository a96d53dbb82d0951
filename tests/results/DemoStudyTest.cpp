// The whole road on the demonstration study: Compute > DALYs, the result grid, then Load Stored Results in a fresh
// session and the same grid again.
#include "GridRows.h"
#include "ResultsTestSupport.h"
#include "StudyGenerator.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/PopDeathArrays.h"
#include "GTestServices.h"
#include "results/ResultsMenu.h"
#include "results/ComputeHost.h"
#include "results/frmCompDALY.h"
#include "results/frmLoadStatus.h"
#include "results/frmShowRslt.h"
#include "setup/SetupFile.h"
#include "studydb/StudyLoaders.h"
#include <QFile>
#include <QPushButton>

using namespace vorn;
using vorntest::gridRows;
using namespace resultstest;
using ui::vbOK;

namespace {

// One run of the program over a program folder: settings from its Vorn.stp, the study database it names, the
// current study loaded as the initialiser loads it.
struct Program {
    VornSettings settings;
    StudyDbState db;
    StudyContext ctx;
    ResultArrays results;
    ErrList errors;
    ComputeFlags flags;
    CompInputs inputs;
    std::unique_ptr<ComputeHost> host;
    ComputeSession &session() { return host->session; }

    explicit Program(const QString &folder)
    {
        settings.sCurDir = folder;
        const OpenFileResult read = openfile(settings);
        for (const ui::Notice &n : read.notices)
            ADD_FAILURE() << "setup file: " << n.text.toStdString();
        settings.sStatOutPath = folder;
        errors.setStatOutPath(folder);
        StudyReport report;
        const AsgBuilder asg = [](const Variant &def, int code, Variant &out) { return ASGDfn(def, code, out); };
        const StudyLoadResult loaded = LoadCurrentStudy(db, settings, ctx, asg, report, &errors);
        EXPECT_EQ(loaded.stop, StudyLoadStop::Loaded) << report.texts().join('\n').toStdString();
        InitPndAgeCode(db.dbMain, ctx, settings);
        host = std::make_unique<ComputeHost>(ComputeHost::Program{settings, db, ctx, results, errors, flags.CalChos,
                                                                  flags.SqlaDblClk, flags.iRsltKind, inputs});
    }
};

struct ProgramFolder {
    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    QString path = dir->path();
    explicit ProgramFolder(const demo::StudyShape &shape = demo::demoShape())
    {
        // The shipped setup file names demo.mdb in the program folder.
        QFile::copy(vorntest::shippedSetupFile(), QDir(path).filePath("Vorn.stp"));
        QByteArray stp = vorntest::readFileBytes(QDir(path).filePath("Vorn.stp"));
        stp.replace("txtwklocation=.", "txtwklocation=" + path.toUtf8());
        vorntest::writeTextFile(QDir(path).filePath("Vorn.stp"), stp);
        demo::generateStudy(QDir(path).filePath("demo.mdb"), shape);
    }
};

frmShowRslt *resultGrid(ui::GTestServices &ui)
{
    return ui.forms.form<frmShowRslt>(frmShowRslt::kFormName);
}

// A double-click on the first column of a grid row, as the mouse gives it.
void doubleClickCode(grid::FlexGridModel &g, int row)
{
    const double y = g.rowPos(row) + 10;
    g.userMouseDown(grid::flex::LeftButton, 0, 10, y);
    g.userMouseUp(grid::flex::LeftButton, 0, 10, y);
    g.userDblClick(grid::flex::LeftButton, 0, 10, y);
}

int rowOf(const grid::FlexGridModel &g, const QString &code)
{
    for (int r = 1; r < g.rows(); ++r)
        if (g.textMatrix(r, 0) == code)
            return r;
    return -1;
}

// What the grid shows for the study's result views.
struct Views {
    QStringList iyld, iyldNextBpu, pyld, yll, idaly, pag2Idaly, sequelae;
};

Views readViews(ui::GTestServices &ui, Program &p)
{
    Views v;
    showBpuDetail(p.session(), rsltkind::IYLD);
    frmShowRslt *w = resultGrid(ui);
    v.iyld = gridRows(w->msflgADW());
    // The sequela rows of the ischaemic heart disease row.
    grid::FlexGridModel &g = w->msflgADW();
    const int ihd = rowOf(g, "B0101");
    doubleClickCode(g, ihd);
    v.sequelae = gridRows(g).mid(ihd, 4);
    w->cmdNext_Click();
    v.iyldNextBpu = gridRows(w->msflgADW());
    showBpuDetail(p.session(), rsltkind::PYLD);
    v.pyld = gridRows(resultGrid(ui)->msflgADW());
    showBpuDetail(p.session(), rsltkind::YLL);
    v.yll = gridRows(resultGrid(ui)->msflgADW());
    showBpuDetail(p.session(), rsltkind::IDALY);
    v.idaly = gridRows(resultGrid(ui)->msflgADW());
    showPag2Detail(p.session(), 3);
    v.pag2Idaly = gridRows(resultGrid(ui)->msflgADW());
    ui.forms.unloadAll();
    return v;
}

} // namespace

namespace {

// The demo study (on shape's groups) computed through its window, then loaded in a fresh session: the result grid
// shows the same figures and labels.
void computeThenLoadShowsTheSameResultGrid(const demo::StudyShape &shape)
{
    ui::GTestServices ui;
    ProgramFolder folder(shape);

    Views computed;
    {
        Program p(folder.path);
        ASSERT_TRUE(p.ctx.VctrBPULst.isArray());
        EXPECT_EQ(p.ctx.VctrBPULst.array().ubound(1), 4);
        EXPECT_EQ(p.ctx.iBDSYear, 2021);
        p.host->registerForms(ui.forms);

        // Compute > DALYs - Quick with DAP set 1 marked.
        mnu_Daly_Click(p.session());
        frmCompDALY *w = ui.forms.form<frmCompDALY>(frmCompDALY::kFormName);
        ASSERT_NE(w, nullptr);
        grid::FlexGridModel &g = w->dapGrid();
        g.setRow(2);
        g.setCol(5);
        emit g.dblClick();
        EXPECT_EQ(g.textMatrix(2, 5), "True");
        ui.prompter.answerMsg(vbOK, "Calculation of DALY is complete.");
        w->ID_COMPUTE()->click();
        ASSERT_EQ(ui.prompter.texts(), QStringList{runmsg::Complete}) << p.errors.count();
        EXPECT_FALSE(ui.forms.isLoaded(frmCompDALY::kFormName));
        EXPECT_GT(p.results.ArrDaly.size(), 0u);
        // Computed and stored, the results are still in their compact typed form: storing read them by value.
        for (const VArray *a : {&p.results.ArrYld, &p.results.ArrYll, &p.results.ArrDaly})
            EXPECT_TRUE(a->isTyped());
        ui.prompter.reset();

        computed = readViews(ui, p);
        // Showing them read them by value too.
        for (const VArray *a : {&p.results.ArrYld, &p.results.ArrYll, &p.results.ArrDaly})
            EXPECT_TRUE(a->isTyped());
        EXPECT_TRUE(ui.prompter.boxes().empty()) << ui.prompter.texts().join('\n').toStdString();
        ui.forms.clearModalHooks();
    }

    // A fresh session over the same program folder: nothing in memory until the stored results are loaded.
    ui::GTestServices ui2;
    Program p(folder.path);
    EXPECT_FALSE(p.results.ArrYld.isAllocated());
    p.host->registerForms(ui2.forms);
    mns_lsr_Click(p.session());
    frmLoadStatus *load = ui2.forms.form<frmLoadStatus>(frmLoadStatus::kFormName);
    ASSERT_NE(load, nullptr);
    ASSERT_TRUE(load->choiceFaceShown());
    grid::FlexGridModel &g = load->dapGrid();
    g.setRow(2);
    g.setCol(5);
    emit g.click();
    ui2.prompter.answerMsg(vbOK, " The Results have been loaded");
    load->cmdOK()->click();
    load->Timer1().fireNow();
    ASSERT_EQ(ui2.prompter.texts().size(), 1);
    ASSERT_TRUE(ui2.prompter.texts().first().startsWith(" The Results have been loaded\r\n"));
    ui2.prompter.reset();
    for (const VArray *a : {&p.results.ArrYld, &p.results.ArrYll, &p.results.ArrDaly})
        EXPECT_TRUE(a->isTyped());

    const Views loaded = readViews(ui2, p);
    for (const VArray *a : {&p.results.ArrYld, &p.results.ArrYll, &p.results.ArrDaly})
        EXPECT_TRUE(a->isTyped());
    EXPECT_TRUE(ui2.prompter.boxes().empty()) << ui2.prompter.texts().join('\n').toStdString();

    ASSERT_GT(computed.iyld.size(), 6);
    EXPECT_TRUE(computed.iyld.first().startsWith("Causes|Description|F0-4|F05-14|"));
    EXPECT_TRUE(computed.iyld[1].startsWith("A0101|Tuberculosis|"));
    EXPECT_EQ(loaded.iyld, computed.iyld);
    EXPECT_EQ(loaded.iyldNextBpu, computed.iyldNextBpu);
    EXPECT_NE(computed.iyldNextBpu, computed.iyld);
    EXPECT_EQ(loaded.pyld, computed.pyld);
    EXPECT_EQ(loaded.yll, computed.yll);
    EXPECT_EQ(loaded.idaly, computed.idaly);
    EXPECT_EQ(loaded.pag2Idaly, computed.pag2Idaly);
    EXPECT_EQ(loaded.sequelae, computed.sequelae);
    ASSERT_EQ(computed.sequelae.size(), 4);
    EXPECT_TRUE(computed.sequelae[1].startsWith("|B0101S1(Acute myocardial infarction)|"));
}

} // namespace

TEST(DemoStudy, ComputeThenLoadInAFreshSessionShowsTheSameResultGrid)
{
    computeThenLoadShowsTheSameResultGrid(demo::demoShape());
}

// The same where the YLD groups are finer than the YLL groups: the DALY is on the YLL groups, loaded or computed.
TEST(DemoStudy, ComputeThenLoadShowsTheSameGridWhereYldGroupsAreFiner)
{
    demo::StudyShape shape = demo::demoShape();
    shape.yllStarts = {0, 15, 45, 70};
    computeThenLoadShowsTheSameResultGrid(shape);
}
