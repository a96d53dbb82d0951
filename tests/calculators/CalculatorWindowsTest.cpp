// The calculators as the user reaches them: Tools menu, DAP sets chosen in the grid, starting ages typed or taken
// from the age-group pop-up, Build Age Intervals, Input Data, figures typed cell by cell, Compute; the rows shown
// equal the burden integral computed here by quadrature against the standard life table of the Preferences.
#include "CalcTestSupport.h"
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingDriver.h"
#include "app/ShellForms.h"
#include "calculators/CalcNumbers.h"
#include "calculators/frmDALYCal.h"
#include "calculators/frmYLLCal.h"
#include "platform/ui/FormRegistry.h"
#include "platform/value/Runtime.h"
#include "setup/frmVORNSetup.h"
#include "util/mnupopup.h"
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include "platform/grid/FlexGrid.h"
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace calctest;

namespace {

// Keys as a person types them, into the widget that shows the grid (its editing contract takes them).
void type(grid::FlexGridModel &g, const QString &keys)
{
    // The model's parent is the widget that shows it, and the keys must go through that widget for
    // its editing contract to see them. The assertion ends this helper alone, so a test that calls
    // it runs on after the failure.
    auto *view = qobject_cast<grid::FlexGrid *>(g.parent());
    ASSERT_NE(view, nullptr);
    for (QChar ch : keys) {
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
            QTest::keyClick(view, Qt::Key_Return);
        else
            QTest::keyClicks(view, QString(ch));
    }
}

// Setting the row first takes the cursor through the old column of the new row before it reaches
// the target, so the grid's rules for leaving and entering a cell run on the way. A Return within
// the keys moves on down the column, which is how one call fills a list of ages.
void typeAt(grid::FlexGridModel &g, int row, int col, const QString &keys)
{
    g.setRow(row);
    g.setCol(col);
    type(g, keys);
}

// The point lies 30 units in from the cell's left and top edges, and the press and release share
// it, so the grid sees a click and not a drag over several cells.
void clickCell(grid::FlexGridModel &g, int row, int col)
{
    const double x = g.colPos(col) + 30, y = g.rowPos(row) + 30;
    g.userMouseDown(grid::flex::LeftButton, 0, x, y);
    g.userMouseUp(grid::flex::LeftButton, 0, x, y);
}

// The custom set typed into the DAP grid's last row and chosen with a click on its Select cell.
void chooseCustom(grid::FlexGridModel &dap, const QStringList &values)
{
    // The values go in the order r, K, Beta, C into columns 1 to 4 of row 5, so the list needs at
    // least four. The click on Select comes last because a set without r or K cannot be chosen.
    for (int c = 0; c < 4; ++c)
        typeAt(dap, 5, c + 1, values[c]);
    clickCell(dap, 5, 5);
}

// Life expectancy of a standard table (age, female, male) at a fractional age, read as a person reads the table.
double tableLE(const vb::Variant &table, double age, QChar sex)
{
    // Interpolates linearly between two whole-year rows: at age 30.25 the result is the row of 30
    // plus a quarter of the step to the row of 31.
    const vb::VArray &t = table.array();
    const int col = sex == QLatin1Char('F') ? 1 : 2;
    const int whole = int(std::floor(age));
    // Stops before the last row because the row after the match is read too. An age in the table's
    // last year therefore counts as not found: the test fails and 0 comes back.
    for (int r = t.lbound(1); r < t.ubound(1); ++r)
        if (vb::Val(t.at({r, 0}).toString()) == whole) {
            const double e0 = vb::Val(t.at({r, col}).toString()), e1 = vb::Val(t.at({r + 1, col}).toString());
            return e0 + (age - whole) * (e1 - e0);
        }
    ADD_FAILURE() << "age " << age << " not in the table";
    return 0;
}

// Holds the four figures in the order of the DAP grid's columns 1 to 4, so an initializer here
// reads like the list given to chooseCustom.
struct Dap {
    double r, K, beta, C;
};
// These repeat rows 2, 3 and 4 of the DAP grid. In the third set K is 0, which cancels the
// age-weight term of the integral, so its zeros for beta and C have no effect on the result.
const Dap kBuiltIn1{0.03, 1, 0.04, 0.1658};
const Dap kBuiltIn2{0, 1, 0.04, 0.1658};
const Dap kBuiltIn3{0.03, 0, 0, 0};

// A cell that does not read as a number is reported with its text, and the test goes on to the
// other cells.
double shown(const grid::FlexGridModel &g, int row, int col)
{
    double v = 0;
    EXPECT_TRUE(calcNumber(g.textMatrix(row, col), v)) << g.textMatrix(row, col);
    return v;
}

// Tolerance for comparing a shown figure with the double precision reference. A reference of 250
// allows 0.00001 + 0.0005 = 0.00051; the fixed part keeps room for references near zero and for
// the rounding to six decimals.
double singlePrecision(double ref)
{
    return 1e-5 + 2e-6 * std::fabs(ref);
}

// Starts the whole program on a demo folder anew for each test, so settings and open windows do
// not carry over from one test to the next.
class Calculators : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests use w
        // without checking it again.
        w = run.start();
        ASSERT_NE(w, nullptr);
    }

    QAction *tools(const char *caption) { return demotest::menuPath(*w, {"Tools", caption}); }

    // Opens a window through its menu item and then looks it up among the loaded forms. The result
    // is null when the item is absent, the form did not load or it is of another type, so callers
    // assert on it. The check here is not a fatal one because such an assertion cannot stand in a
    // function that returns a value.
    template <class T> T *open(const char *caption, const char *form)
    {
        QAction *a = tools(caption);
        EXPECT_NE(a, nullptr) << caption;
        if (!a)
            return nullptr;
        a->trigger();
        return qobject_cast<T *>(run.ui.forms.loaded(QString::fromLatin1(form)));
    }

    // The standard table the Preferences dialog chooses now.
    vb::Variant chooseTable(bool zev)
    {
        // The button is checked before the matrix is read, so the reference figures use the table
        // now in the settings. Rows already computed do not follow by themselves: the caller
        // computes again afterwards.
        frmVORNSetup *prefs = preferences();
        (zev ? prefs->optBltZEV : prefs->OptBltStd)->setChecked(true);
        return zev ? run.state.settings.MtxLTSZEV : run.state.settings.MtxLTSTAV;
    }

    // Must stay above run, whose initializer reads demo.path. Members are destroyed in reverse
    // order, so the program ends before its folder object does.
    demotest::DemoFolder demo;
    shelltest::ShellRun run{demo.path};
    FRMMAINMENU *w = nullptr;
};

} // namespace

// Four groups with figures, three sets and two life tables give 24 cells to compare with the
// quadrature.
TEST_F(Calculators, YllCalculatorShowsTheIntegralForBuiltInAndFractionalCustomSets)
{
    frmYLLCal *f = open<frmYLLCal>("YLL Calculator", formname::frmYLLCal);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "YLL Calculator");
    // One form serves the YLL, IYLD and PYLD menu items; the compute button on show tells which
    // mode it opened in.
    EXPECT_TRUE(f->ID_COMPUTE_YLL->isVisibleTo(f));
    EXPECT_FALSE(f->ID_COMPUTE_YLD->isVisibleTo(f));

    // Pictures are saved when this variable names a folder; an ordinary run skips the resizing and
    // the second trigger.
    const QString shots = qEnvironmentVariable("VORN_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        w->resize(1280, 900);
        tools("YLL Calculator")->trigger(); // placed as the menu places it in a window of that size
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QDir(shots).filePath("yll-opened.png")));
    }
    grid::FlexGridModel &ages = f->AgeDef->model();
    // This window's age grid has no header row, so typing starts at row 0. Each Return appends the
    // row for the next age, and the last one leaves an empty row at the end of the list.
    typeAt(ages, 0, 0, "0\r5\r15\r45\r60\r");
    f->ID_BUILD->click();
    grid::FlexGridModel &d = f->flexData->model();
    // Five starting ages for two sexes make ten groups, plus the column of row labels.
    ASSERT_EQ(d.cols(), 11);
    EXPECT_EQ(d.textMatrix(0, 1), "F0-4");
    EXPECT_EQ(d.textMatrix(1, 0), "Age at Death");
    EXPECT_EQ(d.textMatrix(2, 0), "Deaths");
    f->CmdInputData->click();
    EXPECT_FALSE(f->ID_BUILD->isEnabled());

    // The figures are kept as text so that the same characters are typed and later parsed for the
    // reference. The first letter of the label gives the sex.
    struct Typed {
        const char *label, *age, *deaths;
    };
    // The ages cover fractions of a year, the open last group and 59, the last year of its group.
    const Typed typed[] = {
        {"M0-4", "2.5", "10"}, {"F15-44", "30.25", "7"}, {"M60-w", "72.5", "3"}, {"F45-59", "59", "1.5"}};
    for (const Typed &t : typed) {
        const int c = columnOf(d, t.label);
        // columnOf gives -1 for a label the grid lacks, and typing there would hide the real
        // failure.
        ASSERT_GT(c, 0) << t.label;
        typeAt(d, 1, c, t.age);
        typeAt(d, 2, c, t.deaths);
    }
    grid::FlexGridModel &dap = f->flexBuiltInDAP->model();
    // Row 3 is left unchosen, so the result rows have to skip a set in the middle.
    clickCell(dap, 2, 5);
    clickCell(dap, 4, 5);
    chooseCustom(dap, {"0.025", "0.35", "0.045", "0.17"});
    f->ID_DecPlcs->setText("6");

    // The second pass computes over the rows of the first. The row count must stay at 6, a header,
    // two inputs and three results, so new results replace old ones.
    for (const bool zev : {false, true}) {
        const vb::Variant table = chooseTable(zev);
        f->ID_COMPUTE_YLL->click();
        ASSERT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ");
        ASSERT_EQ(d.rows(), 6);
        EXPECT_EQ(d.textMatrix(3, 0), "YLL[0.03,1]");
        EXPECT_EQ(d.textMatrix(4, 0), "YLL[0.03,0]");
        EXPECT_EQ(d.textMatrix(5, 0), "YLL[0.025,0.35]");
        // Listed in the order of the chosen DAP rows 2, 4 and 5, because index k also picks the
        // result row 3 + k.
        const Dap sets[] = {kBuiltIn1, kBuiltIn3, {0.025, 0.35, 0.045, 0.17}};
        for (int k = 0; k < 3; ++k)
            for (const Typed &t : typed) {
                const double a = QString::fromLatin1(t.age).toDouble();
                // The years lost run from the age at death over the life expectancy at that age,
                // read for the sex in the label.
                const double L = tableLE(table, a, QLatin1Char(t.label[0]));
                const Dap &s = sets[k];
                const double ref = QString::fromLatin1(t.deaths).toDouble()
                                   * burdenIntegral(a, L, s.r, s.K, s.beta, s.C);
                EXPECT_NEAR(shown(d, 3 + k, columnOf(d, t.label)), ref, singlePrecision(ref))
                    << t.label << " set " << k << (zev ? " ZEV" : " TAV");
            }
        EXPECT_EQ(d.textMatrix(3, columnOf(d, "F05-14")), "0") << "no figures typed, nothing lost";
    }
    // K = 0 sets carry no Beta or C: nothing went into the error list.
    EXPECT_TRUE(run.state.errors.isEmpty());
    // A cause typed as code;name labels the deaths row with the name; Enter confirms it.
    f->cbCOBLst->setEditText("A01;Malaria");
    QTest::keyClick(f->cbCOBLst->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(d.textMatrix(2, 0), "Deaths for Malaria");
    EXPECT_EQ(f->cbCOBLst->currentText(), "A01;Malaria");
    if (!shots.isEmpty()) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QDir(shots).filePath("yll-calculator.png")));
    }
}

TEST_F(Calculators, IncidenceAndPrevalenceCalculatorsTakeAgesFromThePopupAndAFractionalK)
{
    mnupopup *menus = popupMenus();
    ASSERT_NE(menus, nullptr);
    // Takes the place of the user's pick in the pop-up menu, finding the item by object name so
    // that its caption may change. It returns null when the menu lacks the item.
    menus->setMenuChooser([](QMenu &m) -> QAction * {
        for (QAction *a : m.actions())
            if (a->objectName() == "mnu_seven_age")
                return a;
        return nullptr;
    });
    const Dap custom{0.04, 0.5, 0.035, 0.2};
    struct Mode {
        const char *menu, *caption;
        int firstResult;
    };
    // The first result row comes after the header and the inputs: four input rows for incidence
    // give 5, three for prevalence give 4.
    for (const Mode m :
         {Mode{"IYLD Calculator", "IYLD Calculator", 5}, Mode{"PYLD Calculator", "PYLD Calculator", 4}}) {
        const bool incidence = m.firstResult == 5;
        frmYLLCal *f = open<frmYLLCal>(m.menu, formname::frmYLLCal);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), m.caption);
        grid::FlexGridModel &ages = f->AgeDef->model();
        ages.userMouseDown(grid::flex::RightButton, 0, 30, 30);
        // Seven starting ages without a header row put the last one, 70, at index 6. For two sexes
        // they make the 15 columns checked below, labels included.
        EXPECT_EQ(ages.rows(), 7);
        EXPECT_EQ(ages.textMatrix(6, 0), "70");
        f->ID_BUILD->click();
        grid::FlexGridModel &d = f->flexData->model();
        ASSERT_EQ(d.cols(), 15);
        f->CmdInputData->click();
        const int c1 = columnOf(d, "F05-14"), c2 = columnOf(d, "M70-w");
        ASSERT_GT(c1, 0);
        ASSERT_GT(c2, 0);
        // The figures stand in the order of the input rows. Incidence has the duration as its
        // second figure; prevalence has no such row, so its later figures move up by one.
        const QStringList f1 = incidence ? QStringList{"7.5", "12.25", "0.3", "140"}
                                         : QStringList{"9.5", "0.3", "1400"};
        const QStringList f2 = incidence ? QStringList{"71", "20", "0.125", "33"} : QStringList{"75", "0.6", "210"};
        for (int r = 0; r < f1.size(); ++r) {
            typeAt(d, r + 1, c1, f1[r]);
            typeAt(d, r + 1, c2, f2[r]);
        }
        // F2 opens the floating editor over a cell; Enter types its text in through the grid's own rules.
        const int spare = columnOf(d, "F0-4");
        // The editor is tried in a group that takes no figures for the comparison, so it cannot
        // disturb the two columns checked later.
        d.setRow(2);
        d.setCol(spare);
        d.userKeyDown(ui::key::F2, 0);
        QLineEdit *box = f->findChild<QLineEdit *>("txtGrid");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisibleTo(f));
        box->setText("0.7");
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(d.textMatrix(2, spare), "0.7");
        EXPECT_FALSE(box->isVisibleTo(f));
        // Emptied again so that the computation does not meet a group with one figure filled in
        // and the others blank.
        d.setTextMatrix(2, spare, QString());
        grid::FlexGridModel &dap = f->flexBuiltInDAP->model();
        clickCell(dap, 3, 5);
        chooseCustom(dap, {"0.04", "0.5", "0.035", "0.2"});
        f->ID_DecPlcs->setText("6");
        f->computeButton()->click();
        ASSERT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ");
        ASSERT_EQ(d.rows(), m.firstResult + 2);
        EXPECT_EQ(d.textMatrix(m.firstResult + 1, 0), incidence ? "IYLD[0.04,0.5]" : "PYLD[0.04,0.5]");
        const Dap sets[] = {kBuiltIn2, custom};
        for (int k = 0; k < 2; ++k) {
            const Dap &s = sets[k];
            for (const auto &[col, fig] : {std::pair{c1, f1}, std::pair{c2, f2}}) {
                // Incidence runs from onset over the duration, discounted at r. Prevalence covers
                // one year at a rate of 0 whatever the set's r is, though the row label still
                // shows that r. For the first column that is 0.3 * 1400 = 420 times the integral
                // from 9.5 to 10.5.
                const double ref = incidence ? fig[2].toDouble() * fig[3].toDouble()
                                                   * burdenIntegral(fig[0].toDouble(), fig[1].toDouble(), s.r, s.K,
                                                                    s.beta, s.C)
                                             : fig[1].toDouble() * fig[2].toDouble()
                                                   * burdenIntegral(fig[0].toDouble(), 1, 0, s.K, s.beta, s.C);
                EXPECT_NEAR(shown(d, m.firstResult + k, col), ref, singlePrecision(ref)) << m.menu << " set " << k;
            }
        }
        // The form has to be unloaded before the next mode, which opens the same form under
        // another caption.
        f->close();
        EXPECT_FALSE(run.ui.forms.isLoaded(QString::fromLatin1(formname::frmYLLCal)));
    }
}

TEST_F(Calculators, DalyCalculatorAddsUnroundedIyldAndYllOnTheCoarserGroups)
{
    mnupopup *menus = popupMenus();
    ASSERT_NE(menus, nullptr);
    menus->setMenuChooser([](QMenu &m) -> QAction * {
        for (QAction *a : m.actions())
            if (a->objectName() == "mnu_five_age")
                return a;
        return nullptr;
    });
    frmDALYCal *f = open<frmDALYCal>("DALY Calculator", formname::frmDALYCal);
    ASSERT_NE(f, nullptr);
    // The age grids of this window have a header row, so the first age goes into row 1.
    typeAt(f->AgeDefYldCal->model(), 1, 0, "0\r15\r60\r");
    f->AgeDefYllCal->model().userMouseDown(grid::flex::RightButton, 0, 30, 400);
    EXPECT_EQ(f->AgeDefYllCal->model().textMatrix(5, 0), "60");
    f->ID_BUILD->click();
    ASSERT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ");
    grid::FlexGridModel &yld = f->flexData->model();
    grid::FlexGridModel &yll = f->flexYLLData->model();
    grid::FlexGridModel &out = f->flexDALYData->model();
    // Three YLD starting ages for two sexes, plus the label column, make 7; the finer YLL list of
    // five ages would have made 11.
    ASSERT_EQ(out.cols(), 7) << "the DALY rows follow the coarser YLD groups";
    EXPECT_EQ(out.textMatrix(0, 1), "F0-14");
    f->CmdInputData->click();

    // Another window in front and back again: data entry stays open.
    tools("YLL Calculator")->trigger();
    run.ui.forms.activate(QString::fromLatin1(formname::frmDALYCal));
    EXPECT_TRUE(f->flexData->isEnabled());
    EXPECT_TRUE(f->flexYLLData->isEnabled());

    const vb::Variant table = chooseTable(false);
    struct Yld {
        const char *label;
        double onset, duration, weight, cases;
    };
    const Yld yldTyped[] = {{"F0-14", 3.5, 2.25, 0.2, 150}, {"M15-59", 40, 10.5, 0.35, 12}};
    for (const Yld &t : yldTyped) {
        const int c = columnOf(yld, t.label);
        ASSERT_GT(c, 0) << t.label;
        // In the order of the grid's input rows. QString::number writes six significant digits by
        // default, enough for these figures to be typed without loss.
        const double v[] = {t.onset, t.duration, t.weight, t.cases};
        for (int r = 0; r < 4; ++r)
            typeAt(yld, r + 1, c, QString::number(v[r]));
    }
    struct Yll {
        const char *label;
        double age, deaths;
    };
    // Chosen for the ways groups can combine: two YLL groups fall into F0-14, one into M15-59, and
    // M60-w has deaths but no YLD figures.
    const Yll yllTyped[] = {{"F0-4", 1.5, 4}, {"F05-14", 9, 2}, {"M45-59", 50.5, 6}, {"M60-w", 80, 3}};
    for (const Yll &t : yllTyped) {
        const int c = columnOf(yll, t.label);
        ASSERT_GT(c, 0) << t.label;
        typeAt(yll, 1, c, QString::number(t.age));
        typeAt(yll, 2, c, QString::number(t.deaths));
    }
    grid::FlexGridModel &dap = f->flexBuiltInDAP->model();
    EXPECT_EQ(dap.textMatrix(3, 0), "Built In-2");
    clickCell(dap, 3, 5);
    const Dap custom{0.02, 0.6, 0.05, 0.15};
    chooseCustom(dap, {"0.02", "0.6", "0.05", "0.15"});
    const Dap sets[] = {kBuiltIn2, custom};

    // A group without typed YLD figures counts as 0, so its DALY reference consists of the YLL
    // part alone.
    auto iyldRef = [&](const char *label, const Dap &s) {
        for (const Yld &t : yldTyped)
            if (QLatin1String(t.label) == QLatin1String(label))
                return t.weight * t.cases * burdenIntegral(t.onset, t.duration, s.r, s.K, s.beta, s.C);
        return 0.0;
    };
    auto yllRef = [&](const Yll &t, const Dap &s) {
        return t.deaths * burdenIntegral(t.age, tableLE(table, t.age, QLatin1Char(t.label[0])), s.r, s.K, s.beta, s.C);
    };
    // Adds the YLL of the same sex whose age at death lies in the target group, going by the age
    // and not by the YLL label. For F0-14 that is 0.2 * 150 = 30 times the IYLD integral, plus 4
    // times the YLL integral from age 1.5 and 2 times the one from age 9.
    auto dalyRef = [&](const QString &target, const Dap &s) {
        double sum = iyldRef(target.toLatin1().constData(), s);
        for (const Yll &t : yllTyped)
            if (target[0] == QLatin1Char(t.label[0]) && ageInGroup(t.age, target))
                sum += yllRef(t, s);
        return sum;
    };

    // Zero decimals come second because the setting checked after the loop must hold the last
    // value used.
    for (const char *decimals : {"6", "0"}) {
        f->ID_DecPlcs->setText(QString::fromLatin1(decimals));
        f->ID_COMPUTE->click();
        ASSERT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ");
        // Two chosen sets add two rows to each grid: 5 + 2 for YLD, 3 + 2 for YLL and 1 + 2 for
        // DALY.
        ASSERT_EQ(yld.rows(), 7);
        ASSERT_EQ(yll.rows(), 5);
        ASSERT_EQ(out.rows(), 3);
        EXPECT_TRUE(f->flexDALYData->isVisibleTo(f));
        EXPECT_EQ(out.textMatrix(2, 0), "DALY[0.02,0.6]");
        EXPECT_EQ(yld.textMatrix(6, 0), "IYLD[0.02,0.6]");
        EXPECT_EQ(yll.textMatrix(4, 0), "YLL[0.02,0.6]");
        for (int k = 0; k < 2; ++k)
            for (int c = 1; c < out.cols(); ++c) {
                const QString target = out.textMatrix(0, c);
                const double ref = dalyRef(target, sets[k]);
                // With six decimals the figures are compared within the tolerance. With none they
                // must be equal, which tells a rounded sum from a sum of rounded parts: 2.4 + 3.4
                // shows 6, not 2 + 3 = 5. References within 0.001 of a half are passed over, since
                // a tiny difference could round them either way.
                if (QLatin1String(decimals) == QLatin1String("6")) {
                    EXPECT_NEAR(shown(out, 1 + k, c), ref, singlePrecision(ref)) << target << " set " << k;
                    for (const Yll &t : yllTyped)
                        EXPECT_NEAR(shown(yll, 3 + k, columnOf(yll, t.label)), yllRef(t, sets[k]),
                                    singlePrecision(yllRef(t, sets[k])));
                } else if (std::fabs(ref - std::floor(ref) - 0.5) > 1e-3) {
                    // Rounded once, from the unrounded parts.
                    EXPECT_EQ(shown(out, 1 + k, c), vb::roundHalfEven(ref)) << target << " set " << k << " " << ref;
                }
            }
    }
    EXPECT_EQ(run.state.settings.ToolDecPlcs.toDouble(), 0.0);
    // A picture of the window with a computed result, for a person to read (VORN_SCREENSHOT_DIR names its folder).
    const QString shots = qEnvironmentVariable("VORN_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        f->ID_DecPlcs->setText("2");
        f->ID_COMPUTE->click();
        w->resize(1280, 900);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QDir(shots).filePath("daly-calculator.png")));
    }

    // Deaths without an age: refused naming the cell, and no DALY row is left on show.
    const int m04 = columnOf(yll, "M0-4");
    typeAt(yll, 2, m04, "5");
    // The answer is queued before the click because the message box opens during it.
    run.ui.prompter.answerMsg(ui::vbOK, "M0-4, Age at Death: enter a figure");
    f->ID_COMPUTE->click();
    // The result rows of the earlier computation are gone from the three grids, leaving headers
    // and inputs, and the cursor stands on the age cell that lacks its figure.
    EXPECT_EQ(out.rows(), 1);
    EXPECT_EQ(yld.rows(), 5);
    EXPECT_EQ(yll.rows(), 3);
    EXPECT_EQ(yll.row(), 1);
    EXPECT_EQ(yll.col(), m04);
}

TEST_F(Calculators, DalyCalculatorBuildsFinerYldGroupsThanYllGroups)
{
    frmDALYCal *f = open<frmDALYCal>("DALY Calculator", formname::frmDALYCal);
    ASSERT_NE(f, nullptr);
    typeAt(f->AgeDefYldCal->model(), 1, 0, "0\r5\r15\r45\r60\r");
    typeAt(f->AgeDefYllCal->model(), 1, 0, "0\r15\r");
    f->ID_BUILD->click();
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ");
    const grid::FlexGridModel &out = f->flexDALYData->model();
    // Two YLL starting ages give four groups and the label column, while the YLD grid keeps its
    // own ten groups.
    ASSERT_EQ(out.cols(), 5) << "the DALY rows follow the coarser YLL groups";
    EXPECT_EQ(out.textMatrix(0, 1), "F0-14");
    EXPECT_EQ(out.textMatrix(0, 2), "F15-w");
    EXPECT_EQ(f->flexData->model().cols(), 11);
    EXPECT_TRUE(f->ID_COMPUTE->isEnabled());
}

TEST_F(Calculators, EscapeClosesACalculatorAskingOnceItsFiguresWereTyped)
{
    // Nothing typed yet: Esc on the compute button closes at once.
    frmDALYCal *f = open<frmDALYCal>("DALY Calculator", formname::frmDALYCal);
    ASSERT_NE(f, nullptr);
    QTest::keyClick(f->ID_COMPUTE, Qt::Key_Escape);
    // Lets work still waiting in the event queue finish before the test asks whether the form is
    // loaded.
    QCoreApplication::processEvents();
    EXPECT_FALSE(run.ui.forms.isLoaded(QString::fromLatin1(formname::frmDALYCal)));
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();

    // A figure typed (and entered) into an age cell: Esc asks first, No keeps the window and the figure.
    f = open<frmDALYCal>("DALY Calculator", formname::frmDALYCal);
    ASSERT_NE(f, nullptr);
    typing::typeCell(*f->AgeDefYldCal, 1, 0, "5");
    run.ui.prompter.answerMsg(ui::vbNo, "lose them?");
    QTest::keyClick(f->ID_COMPUTE, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Fatal, because the lines below use f, which would point to a closed window if No had not
    // kept it.
    ASSERT_TRUE(run.ui.forms.isLoaded(QString::fromLatin1(formname::frmDALYCal)));
    EXPECT_EQ(f->AgeDefYldCal->model().textMatrix(1, 0), "5");
    run.ui.prompter.answerMsg(ui::vbYes, "lose them?");
    // Sent to the age grid this time, so Esc is tried from a cell as well as from the button.
    QTest::keyClick(f->AgeDefYldCal, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(run.ui.forms.isLoaded(QString::fromLatin1(formname::frmDALYCal)));
}

TEST_F(Calculators, EveryItemOfACalculatorsMenuAnswers)
{
    struct Case {
        const char *caption, *form, *message;
    } const cases[] = {{"YLL Calculator", formname::frmYLLCal, "Yet to be developed"},
                       {"DALY Calculator", formname::frmDALYCal, "Option not available"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        tools(c.caption)->trigger();
        QWidget *f = run.ui.forms.loaded(QString::fromLatin1(c.form));
        ASSERT_NE(f, nullptr);
        for (const char *item : {"mnu_File_Print", "mnu_File_Save", "mnu_Help"}) {
            // The items are found by object name within the window itself, then triggered as a
            // click on the menu would.
            auto *a = f->findChild<QAction *>(QString::fromLatin1(item));
            ASSERT_NE(a, nullptr) << item;
            run.ui.prompter.answerMsg(ui::vbOK, QString::fromLatin1(c.message));
            a->trigger();
            // The queued answer is used up when a message box opens, so one still pending means
            // the item did nothing visible.
            EXPECT_EQ(run.ui.prompter.pendingAnswers(), 0) << item << " showed nothing";
        }
        EXPECT_TRUE(run.ui.prompter.unexpected().empty());
    }
}
