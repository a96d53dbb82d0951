// The inputs window's sheets driven with real keys and mouse on the demo study, from Study > Inputs: the age
// sheets grow by Enter, lose a row to Delete and switch their last group by a double-click; the parameter
// headings explain themselves; an Esc undo leaves nothing to store and a store writes only what was typed; a
// paste is checked as typing is and the derived cells follow every block edit; a cut is an edit the window asks
// about; an age at onset outside its group is refused.
#include "InputsTyping.h"
#include "util/mnupopup.h"
#include "workbench/DwtPage.h"
#include "workbench/EpiPage.h"
#include <QScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace vorn;
using inputstyping::InputsProgram;

namespace {

const QString kVorn008 = QStringLiteral("Please enter atleast one value before inserting a new row");
const QString kNoSwitch = QStringLiteral("Enter values in the cells before switching to the open age interval");
const QString kLoseThem = QStringLiteral("have not been confirmed. Close the window and lose them?");

// The grid scrolled, as a person scrolls it, until the cell is in view.
void scrollTo(grid::FlexGrid &g, int row, int col)
{
    if (!g.viewport()->rect().contains(g.cellRect(row, col))) {
        g.model().ensureVisible(row, col);
        typing::settle();
    }
}

void clickCell(grid::FlexGrid &g, int row, int col)
{
    scrollTo(g, row, col);
    typing::clickCell(g, row, col);
}

void doubleClickCell(grid::FlexGrid &g, int row, int col)
{
    scrollTo(g, row, col);
    typing::doubleClickCell(g, row, col);
}

void typeCell(grid::FlexGrid &g, int row, int col, const QString &text)
{
    clickCell(g, row, col);
    typing::typeText(text);
    typing::press(Qt::Key_Return);
}

// The cell clicked, then Shift+Right as often as asked: a selection from its column to the right.
void selectRight(grid::FlexGrid &g, int row, int col, int columns)
{
    clickCell(g, row, col);
    for (int i = 0; i < columns; ++i)
        typing::press(Qt::Key_Right, Qt::ShiftModifier);
}

// The mouse resting at a point of the grid's viewport, as a person moves it there (no button held).
void hoverAt(grid::FlexGrid &g, const QPoint &at)
{
    QWidget *vp = g.viewport();
    // On a screen smaller than the window its content scrolls: the point is brought into view first.
    for (QWidget *p = g.parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p)) {
            const QPoint inside = vp->mapTo(area->widget(), at);
            area->ensureVisible(inside.x(), inside.y());
            typing::settle();
        }
    QTest::mouseMove(vp->window()->windowHandle(), vp->mapTo(vp->window(), at));
    typing::settle();
}

// Ctrl and a letter to the widget that has the focus.
void ctrl(Qt::Key key)
{
    typing::press(key, Qt::ControlModifier);
}

// On to the first cause of the By Cause sheet that has stored figures.
EpiPage *byCauseWithFigures(NewFrmInputs &in)
{
    inputstyping::clickTab(in.SSTabInputs, 3);
    auto *epi = dynamic_cast<EpiPage *>(in.epiPage);
    if (!epi)
        return nullptr;
    const grid::FlexGridModel &g = epi->flex1->model();
    for (int n = 0; n < 50 && g.textMatrix(1, 3).isEmpty() && epi->cmdNext->isEnabled(); ++n)
        typing::click(epi->cmdNext);
    return g.textMatrix(1, 3).isEmpty() ? nullptr : epi;
}

// Every figure of B01's by-cause rows in 2021 to 16 digits (SQLite's printf), with the day each row was stored.
QString epiFigures(InputsProgram &p, const QString &cause, const QString &asg)
{
    const auto r = p.rows(QStringLiteral("SELECT printf('%.17g|%.17g|%.17g|%.17g|%.17g', i, P, ago, DURN, agp) || '|' "
                                         "|| IFNULL(UpdDt, 'none') FROM DatADW WHERE BPUID = 'B01' AND YEAR = 2021 "
                                         "AND COBCd = '%1' AND ASG = '%2'")
                              .arg(cause, asg));
    return r.empty() ? QStringLiteral("<none>") : r[0][0];
}

std::vector<QStringList> allEpiFigures(InputsProgram &p)
{
    return p.rows(QStringLiteral("SELECT COBCd, ASG, printf('%.17g|%.17g|%.17g|%.17g|%.17g', i, P, ago, DURN, agp), "
                                 "IFNULL(UpdDt, 'none') FROM DatADW WHERE BPUID = 'B01' AND YEAR = 2021 ORDER BY "
                                 "COBCd, ASG"));
}

std::vector<QStringList> allWeights(InputsProgram &p)
{
    return p.rows(QStringLiteral("SELECT COBCd, ASG, printf('%.17g', Dwt) FROM DatDwt WHERE BDSId = 'DEMO' AND "
                                 "YEAR = 2021 ORDER BY COBCd, ASG"));
}

} // namespace

TEST(InputsSheetsTyping, ThePopulationSheetGrowsByEnterLosesARowToDeleteAndSwitchesItsLastGroup)
{
    InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    p.db().execute(QStringLiteral("DELETE FROM DatPOP WHERE BPUID = 'B01' AND YEAR = 2021"));
    auto &prompts = p.prompts();
    p.open([&](NewFrmInputs &in) {
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 1);
        DemographicsPage &d = *in.demogPage;
        grid::FlexGrid &pop = *d.msflgPop;
        const grid::FlexGridModel &g = pop.model();
        const int groups = g.rows() - 1;
        ASSERT_EQ(groups, 19);
        EXPECT_EQ(g.textMatrix(groups, 0), "85");
        EXPECT_EQ(g.textMatrix(groups, 1), "w") << "the setup opens the last group from the start";
        ASSERT_NE(d.lblPopNote, nullptr);
        EXPECT_TRUE(d.lblPopNote->isVisible());
        EXPECT_EQ(d.lblPopNote->text(), "Note : Double Click the Last Row to Switch between Open ended age interval "
                                        "and Closed interval of 5 years.");

        // A double-click while the last row holds no count: the message, nothing switched, its Male cell current.
        prompts.answerMsg(ui::vbOK, kNoSwitch);
        doubleClickCell(pop, 3, 3);
        EXPECT_EQ(g.textMatrix(groups, 1), "w");
        EXPECT_EQ(g.row(), groups);
        EXPECT_EQ(g.col(), 2);

        // Enter on the Female cell of a row with nothing in it: VORN-008, back on its Male cell.
        prompts.answerMsg(ui::vbOK, kVorn008);
        clickCell(pop, 4, 3);
        typing::press(Qt::Key_Return);
        ASSERT_NE(prompts.last(), nullptr);
        EXPECT_EQ(prompts.last()->title, "VORN-008");
        EXPECT_EQ(g.row(), 4);
        EXPECT_EQ(g.col(), 2);
        EXPECT_EQ(QApplication::focusWidget(), &pop);

        // Counts in the last row; Enter there adds nothing, it is the study's last group.
        typeCell(pop, groups, 2, QStringLiteral("300"));
        EXPECT_EQ(g.row(), groups);
        typeCell(pop, groups, 3, QStringLiteral("400"));
        EXPECT_EQ(g.rows(), groups + 1);
        EXPECT_EQ(g.textMatrix(groups, 4), "700");
        // A double-click anywhere switches the last group to five years, and back to the open one.
        doubleClickCell(pop, 2, 2);
        EXPECT_EQ(g.textMatrix(groups, 1), "5");
        EXPECT_EQ(g.row(), groups);
        EXPECT_EQ(g.col(), 2);
        doubleClickCell(pop, 5, 4);
        EXPECT_EQ(g.textMatrix(groups, 1), "w");
        EXPECT_EQ(g.textMatrix(groups, 4), "700");

        // Delete on a selection from Male to Female removes the row; Enter on a count of the new last row adds the
        // next group back, five years wide, and goes down the column to it.
        selectRight(pop, groups, 2, 1);
        typing::press(Qt::Key_Delete);
        ASSERT_EQ(g.rows(), groups);
        EXPECT_EQ(g.textMatrix(groups - 1, 0), "80");
        typeCell(pop, groups - 1, 2, QStringLiteral("10"));
        ASSERT_EQ(g.rows(), groups + 1);
        EXPECT_EQ(g.textMatrix(groups, 0), "85");
        EXPECT_EQ(g.textMatrix(groups, 1), "5");
        EXPECT_EQ(g.textMatrix(groups, 2), "");
        EXPECT_EQ(g.row(), groups);
        EXPECT_EQ(g.col(), 2);

        // Rows removed down to an empty last row: Enter there says VORN-008 and adds nothing.
        selectRight(pop, groups, 2, 1);
        typing::press(Qt::Key_Delete);
        selectRight(pop, groups - 1, 2, 1);
        typing::press(Qt::Key_Delete);
        ASSERT_EQ(g.rows(), groups - 1);
        prompts.answerMsg(ui::vbOK, kVorn008);
        clickCell(pop, groups - 2, 3);
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.rows(), groups - 1);
        EXPECT_EQ(g.col(), 2);

        // A selection from Male to Persons changes nothing; a single cell is emptied.
        typeCell(pop, 6, 2, QStringLiteral("55"));
        selectRight(pop, 6, 2, 2);
        typing::press(Qt::Key_Delete);
        EXPECT_EQ(g.rows(), groups - 1);
        EXPECT_EQ(g.textMatrix(6, 2), "55");
        clickCell(pop, 6, 2);
        typing::press(Qt::Key_Delete);
        EXPECT_EQ(g.textMatrix(6, 2), "");

        // Confirm refuses rows that are not the study's groups, saying which they are.
        prompts.answerMsg(ui::vbOK, QStringLiteral("The rows of the sheet begin at the ages 0, 1, 5,"));
        typing::click(d.cmdPopConfm);
        ASSERT_NE(prompts.last(), nullptr);
        EXPECT_TRUE(prompts.last()->text.contains("while the study's population and death age groups begin at 0, 1, "
                                                  "5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85"))
            << prompts.last()->text.toStdString();
        prompts.answerMsg(ui::vbYes, kLoseThem);
    });
    p.expectNoUnexpectedBoxes();
    EXPECT_TRUE(p.rows(QStringLiteral("SELECT * FROM DatPOP WHERE BPUID = 'B01' AND YEAR = 2021")).empty());
}

TEST(InputsSheetsTyping, TheDeathRateSheetGrowsByEnterLosesARowToDeleteAndSwitchesItsLastGroup)
{
    InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    auto &prompts = p.prompts();
    const auto stored = p.rows(
        QStringLiteral("SELECT * FROM DatASDR WHERE BPUID = 'B01' AND YEAR = 2021 ORDER BY Bai"));
    p.open([&](NewFrmInputs &in) {
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 1);
        DemographicsPage &d = *in.demogPage;
        inputstyping::clickTab(d.DemogphSubtab, 1);
        grid::FlexGrid &asdr = *d.msflgASDR;
        const grid::FlexGridModel &g = asdr.model();
        const int groups = g.rows() - 1;
        ASSERT_EQ(groups, 19);
        ASSERT_NE(d.Label32, nullptr);
        EXPECT_EQ(d.Label32->objectName(), "Label32");
        EXPECT_TRUE(d.Label32->isVisible());
        EXPECT_TRUE(d.Label32->text().startsWith("Note : Double Click the Last Row to Switch between Open ended"));
        EXPECT_EQ(g.textMatrix(groups, 1), "w");
        ASSERT_FALSE(g.textMatrix(groups, 2).isEmpty());

        doubleClickCell(asdr, 4, 2);
        EXPECT_EQ(g.textMatrix(groups, 1), "5");
        EXPECT_EQ(g.row(), groups);
        doubleClickCell(asdr, 4, 2);
        EXPECT_EQ(g.textMatrix(groups, 1), "w");

        // A row emptied of its rates: Enter on its Female cell says VORN-008.
        clickCell(asdr, 5, 2);
        typing::press(Qt::Key_Delete);
        clickCell(asdr, 5, 3);
        typing::press(Qt::Key_Delete);
        EXPECT_EQ(g.textMatrix(5, 4), "");
        prompts.answerMsg(ui::vbOK, kVorn008);
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.row(), 5);
        EXPECT_EQ(g.col(), 2);

        // The last row removed; Enter on the Female cell of the row before adds the group back.
        selectRight(asdr, groups, 2, 1);
        typing::press(Qt::Key_Delete);
        ASSERT_EQ(g.rows(), groups);
        clickCell(asdr, groups - 1, 3);
        typing::press(Qt::Key_Return);
        ASSERT_EQ(g.rows(), groups + 1);
        EXPECT_EQ(g.textMatrix(groups, 0), "85");
        EXPECT_EQ(g.textMatrix(groups, 1), "5");
        EXPECT_EQ(g.row(), groups);
        EXPECT_EQ(g.col(), 3) << "Enter stays in its column";

        // A middle row removed: Confirm says the groups are not the study's and writes nothing.
        selectRight(asdr, 3, 2, 1);
        typing::press(Qt::Key_Delete);
        EXPECT_EQ(g.textMatrix(3, 0), "10");
        prompts.answerMsg(ui::vbOK, QStringLiteral("The rows of the sheet begin at the ages 0, 1, 10, 15,"));
        typing::click(d.cmdASDRConfm);
        prompts.answerMsg(ui::vbYes, kLoseThem);
    });
    p.expectNoUnexpectedBoxes();
    EXPECT_EQ(p.rows(QStringLiteral("SELECT * FROM DatASDR WHERE BPUID = 'B01' AND YEAR = 2021 ORDER BY Bai")), stored);
}

TEST(InputsSheetsTyping, TheParameterHeadingsSayWhatTheyHoldAndTheRegionHelpComesOverTheModelHeading)
{
    InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    p.open([&](NewFrmInputs &in) {
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 1);
        DemographicsPage &d = *in.demogPage;
        inputstyping::clickTab(d.DemogphSubtab, 2);
        grid::FlexGrid &dp = *d.msflgDP;
        ASSERT_TRUE(dp.isVisible());
        ASSERT_NE(d.bubbdemo, nullptr);
        EXPECT_FALSE(d.bubbdemo->isVisible());
        // The help is the label over the heading, not a standing text under the grid.
        for (const QLabel *l : d.DemogphSubtab->widget(2)->findChildren<QLabel *>())
            EXPECT_FALSE(l != d.bubbdemo && l->isVisible() && l->text().contains("model life-table region"))
                << l->text().toStdString();

        hoverAt(dp, dp.cellRect(0, 1).center());
        EXPECT_EQ(dp.toolTip(), "Population Grouth Rate (In Decimals)");
        EXPECT_FALSE(d.bubbdemo->isVisible());
        hoverAt(dp, dp.cellRect(0, 2).center());
        EXPECT_EQ(dp.toolTip(), "Infant Mortality Rate per 1000 live births");
        hoverAt(dp, dp.cellRect(0, 0).center());
        EXPECT_EQ(dp.toolTip(), "");
        EXPECT_TRUE(d.bubbdemo->isVisible());
        EXPECT_TRUE(d.bubbdemo->text().startsWith("Coale and Demeny Life Table Model Available options:  "
                                                  "West(Low Mortality), South(High Mortality), North and East."))
            << d.bubbdemo->text().toStdString();
        // Down into the data row the help stays and the tool tip goes; over the growth-rate heading it goes.
        const QRect data = dp.cellRect(1, 0);
        hoverAt(dp, QPoint(data.left() + 2, data.center().y()));
        EXPECT_EQ(dp.toolTip(), "");
        EXPECT_TRUE(d.bubbdemo->isVisible());
        hoverAt(dp, dp.cellRect(0, 1).center());
        EXPECT_FALSE(d.bubbdemo->isVisible());
    });
    p.expectNoUnexpectedBoxes();
}

TEST(InputsSheetsTyping, AnEscUndoLeavesNothingToStoreAndAStoreWritesOnlyTheCellsTyped)
{
    InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    const std::vector<QStringList> figures = allEpiFigures(p);
    ASSERT_GT(figures.size(), 20u);
    QString cause, asg2, code, asgW;
    // By Cause: a Duration typed over and taken back with Esc; then Esc closes the window without a question.
    p.open([&](NewFrmInputs &in) {
        inputstyping::chooseFirstBpu(in);
        EpiPage *epi = byCauseWithFigures(in);
        ASSERT_NE(epi, nullptr);
        cause = epi->shownCause();
        grid::FlexGrid &grid = *epi->flex1;
        const grid::FlexGridModel &g = grid.model();
        asg2 = g.textMatrix(2, 0);
        const QString duration = g.textMatrix(1, 4);
        clickCell(grid, 1, 4);
        typing::typeText(QStringLiteral("7"));
        typing::press(Qt::Key_Escape);
        ASSERT_TRUE(in.isVisible());
        EXPECT_EQ(g.textMatrix(1, 4), duration);
        EXPECT_FALSE(epi->cmdcommit->isEnabled()) << "nothing is left to store";
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();
    EXPECT_EQ(allEpiFigures(p), figures);

    // One incidence typed and stored with Add Records: that cell alone changes, the rest keep every digit.
    p.open([&](NewFrmInputs &in) {
        inputstyping::chooseFirstBpu(in);
        EpiPage *epi = byCauseWithFigures(in);
        ASSERT_NE(epi, nullptr);
        ASSERT_EQ(epi->shownCause(), cause);
        typeCell(*epi->flex1, 2, 1, QStringLiteral("0.5"));
        typing::click(epi->cmdAdd);
        epi->flex1->setFocus();
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();
    const std::vector<QStringList> after = allEpiFigures(p);
    ASSERT_EQ(after.size(), figures.size());
    for (size_t r = 0; r < after.size(); ++r) {
        if (after[r][0] == cause && after[r][1] == asg2) {
            EXPECT_TRUE(after[r][2].startsWith("0.5|")) << after[r][2].toStdString();
            EXPECT_EQ(after[r][2].section('|', 1), figures[r][2].section('|', 1));
            continue;
        }
        EXPECT_EQ(after[r], figures[r]) << "typed nowhere: " << after[r].join(' ').toStdString();
    }
    // The figure the demo's first row holds to 16 digits is still there.
    EXPECT_TRUE(epiFigures(p, cause, "F0-4").contains("|0.023484593257308|"))
        << epiFigures(p, cause, "F0-4").toStdString();

    // Disability Weights: the same for a weight of many digits.
    p.open([&](NewFrmInputs &in) {
        DwtPage *dwt = inputstyping::showWeights(in);
        ASSERT_NE(dwt, nullptr);
        grid::FlexGrid &grid = *dwt->MSFlgDWT;
        const grid::FlexGridModel &g = grid.model();
        code = g.textMatrix(1, 0);
        asgW = g.textMatrix(0, 3);
        const QString weight = g.textMatrix(1, 2);
        clickCell(grid, 1, 2);
        typing::typeText(QStringLiteral("0.9"));
        typing::press(Qt::Key_Escape);
        EXPECT_EQ(g.textMatrix(1, 2), weight);
        EXPECT_FALSE(dwt->CmdUpdateDwt->isEnabled());
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();
    p.db().execute(QStringLiteral("UPDATE DatDwt SET Dwt = 0.123456789012345 WHERE BDSId = 'DEMO' AND YEAR = 2021 AND "
                                  "COBCd = ? AND ASG = ?"),
                   {vb::Variant(code), vb::Variant(asgW)});
    const std::vector<QStringList> weights = allWeights(p);
    p.open([&](NewFrmInputs &in) {
        DwtPage *dwt = inputstyping::showWeights(in);
        ASSERT_NE(dwt, nullptr);
        EXPECT_EQ(dwt->MSFlgDWT->model().textMatrix(1, 3), "0.1234568");
        typeCell(*dwt->MSFlgDWT, 1, 2, QStringLiteral("0.4"));
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("successfully updated in the datdwt"));
        typing::click(dwt->CmdUpdateDwt);
        dwt->MSFlgDWT->setFocus();
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();
    const std::vector<QStringList> weightsAfter = allWeights(p);
    ASSERT_EQ(weightsAfter.size(), weights.size());
    int changed = 0;
    for (size_t r = 0; r < weights.size(); ++r)
        if (weightsAfter[r] != weights[r]) {
            ++changed;
            EXPECT_EQ(weightsAfter[r][0], code);
            EXPECT_NEAR(weightsAfter[r][2].toDouble(), 0.4, 1e-7);
        }
    EXPECT_EQ(changed, 1);
}

TEST(InputsSheetsTyping, APasteIsCheckedAsTypingIsAndPersonsFollowsPasteCutAndDelete)
{
    InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    auto &prompts = p.prompts();
    p.open([&](NewFrmInputs &in) {
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 1);
        grid::FlexGrid &pop = *in.demogPage->msflgPop;
        const grid::FlexGridModel &g = pop.model();
        const QString m2 = g.textMatrix(2, 2), f2 = g.textMatrix(2, 3);
        ASSERT_FALSE(m2.isEmpty());

        // Letters and a sign are refused with Confirm's message naming the cell; the block is not pasted.
        struct Case {
            const char *clip;
            const char *named;
        };
        for (const Case &c :
             {Case{"abc\t-5\r\n", "Age-x 1, Male: \"abc\""}, Case{"12\t-5\r\n", "Age-x 1, Female: \"-5\""}}) {
            p.run.ui.clipboard.setText(QString::fromLatin1(c.clip));
            prompts.answerMsg(ui::vbOK, QStringLiteral("Invalid Data. Population must be a positive integer"));
            clickCell(pop, 2, 2);
            ctrl(Qt::Key_V);
            ASSERT_NE(prompts.last(), nullptr);
            EXPECT_TRUE(prompts.last()->text.contains(QString::fromLatin1(c.named)))
                << prompts.last()->text.toStdString();
            EXPECT_EQ(g.textMatrix(2, 2), m2) << c.clip;
            EXPECT_EQ(g.textMatrix(2, 3), f2) << c.clip;
        }
        // The same through the grid's pop-up menu.
        mnupopup *menus = popupMenus();
        ASSERT_NE(menus, nullptr);
        menus->setMenuChooser([](QMenu &menu) { return menu.findChild<QAction *>(QStringLiteral("mnu_PclipBoard")); });
        p.run.ui.clipboard.setText(QStringLiteral("abc\r\n"));
        prompts.answerMsg(ui::vbOK, QStringLiteral("Age-x 1, Male: \"abc\""));
        clickCell(pop, 2, 2);
        QTest::mouseClick(pop.viewport(), Qt::RightButton, {}, pop.cellRect(2, 2).center());
        typing::settle();
        EXPECT_EQ(g.textMatrix(2, 2), m2);

        // Good counts go in and Persons follows the paste, a cut and Delete.
        p.run.ui.clipboard.setText(QStringLiteral("700\t800\r\n"));
        clickCell(pop, 2, 2);
        ctrl(Qt::Key_V);
        EXPECT_EQ(g.textMatrix(2, 2), "700");
        EXPECT_EQ(g.textMatrix(2, 3), "800");
        EXPECT_EQ(g.textMatrix(2, 4), "1500");
        const QString m3 = g.textMatrix(3, 2), f3 = g.textMatrix(3, 3);
        clickCell(pop, 3, 2);
        ctrl(Qt::Key_X);
        EXPECT_EQ(g.textMatrix(3, 2), "");
        EXPECT_EQ(g.textMatrix(3, 4), f3);
        EXPECT_TRUE(p.run.ui.clipboard.text().startsWith(m3));
        const QString m4 = g.textMatrix(4, 2);
        clickCell(pop, 4, 3);
        typing::press(Qt::Key_Delete);
        EXPECT_EQ(g.textMatrix(4, 4), m4);
        menus->setMenuChooser({});
        prompts.answerMsg(ui::vbYes, kLoseThem);
    });
    p.expectNoUnexpectedBoxes();
}

TEST(InputsSheetsTyping, AfterACutInThePopulationGridClosingAsksAsForOtherEdits)
{
    InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    auto &prompts = p.prompts();
    const auto stored = p.rows(QStringLiteral("SELECT * FROM DatPOP WHERE BPUID = 'B01' AND YEAR = 2021 ORDER BY Bai"));
    p.open([&](NewFrmInputs &in) {
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 1);
        grid::FlexGrid &pop = *in.demogPage->msflgPop;
        clickCell(pop, 2, 2);
        ctrl(Qt::Key_X);
        EXPECT_EQ(pop.model().textMatrix(2, 2), "");
        // Esc closes only after the question; No keeps the window and the cut.
        prompts.answerMsg(ui::vbNo, kLoseThem);
        EXPECT_FALSE(inputstyping::escapeCloses(in));
        ASSERT_TRUE(in.isVisible());
        EXPECT_EQ(pop.model().textMatrix(2, 2), "");
        prompts.answerMsg(ui::vbYes, kLoseThem);
        typing::click(in.cmdCancel);
    });
    p.expectNoUnexpectedBoxes();
    EXPECT_EQ(p.rows(QStringLiteral("SELECT * FROM DatPOP WHERE BPUID = 'B01' AND YEAR = 2021 ORDER BY Bai")), stored);
}

TEST(InputsSheetsTyping, TheByCauseSheetRefusesAnAgeAtOnsetOutsideItsGroup)
{
    InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    auto &prompts = p.prompts();
    QString cause, asg;
    const std::vector<QStringList> figures = allEpiFigures(p);
    p.open([&](NewFrmInputs &in) {
        inputstyping::chooseFirstBpu(in);
        EpiPage *epi = byCauseWithFigures(in);
        ASSERT_NE(epi, nullptr);
        cause = epi->shownCause();
        grid::FlexGrid &grid = *epi->flex1;
        const grid::FlexGridModel &g = grid.model();
        asg = g.textMatrix(1, 0);
        ASSERT_EQ(asg, "F0-4");
        typeCell(grid, 1, 3, QStringLiteral("45"));
        const QString refusal = QStringLiteral(
            "Age at Onset for F0-4: \"45\" is not an age of the group: onset in F0-4 "
            "is from 0 to below 5 years");
        prompts.answerMsg(ui::vbOK, refusal);
        typing::click(epi->cmdAdd);
        EXPECT_EQ(g.row(), 1);
        EXPECT_EQ(g.col(), 3);
        // Moving on to another cause keeps the sheet where the fault is.
        prompts.answerMsg(ui::vbOK, refusal);
        typing::click(epi->cmdNext);
        EXPECT_EQ(epi->shownCause(), cause);
        // An age of the group is taken.
        typeCell(grid, 1, 3, QStringLiteral("3"));
        typing::click(epi->cmdAdd);
        grid.setFocus();
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();
    EXPECT_TRUE(epiFigures(p, cause, asg).section('|', 2, 2) == "3") << epiFigures(p, cause, asg).toStdString();
    EXPECT_EQ(allEpiFigures(p).size(), figures.size());
}
