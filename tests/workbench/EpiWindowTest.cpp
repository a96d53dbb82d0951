// The Epidemiological and Disability Weights tabs reached through Study > Inputs in the program as main starts it:
// two causes and a cause's sequelae typed across moves and confirmed land as exactly those rows; an import holds
// its rows until Confirm; weights are stored for a second year next to the first, whatever other studies hold.
#include "ShellFixture.h"
#include "EpiTestBed.h"
#include "GridTyping.h"
#include "app/ShellForms.h"
#include "platform/formats/BiffFormat.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/formats/FieldInference.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "GTestServices.h"
#include "workbench/DwtPage.h"
#include "setup/EntryRule.h"
#include "workbench/EpiGridKeys.h"
#include "workbench/EpiPage.h"
#include "workbench/FrmAGFrctn.h"
#include "workbench/NewFrmInputs.h"
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;
using epitest::Table;
using epitest::type;

namespace {

// Starts the whole program on a freshly built study. The constructor seeds the database over its
// own connection before the shell starts, and openInputs then drives one visit to the inputs
// window. A test may call it more than once against the same running program. Members are
// destroyed in reverse order, so run goes before folder, whose files the program uses. w is a
// plain pointer that Program never deletes.
struct Program {
    ProgramFolder folder;
    std::unique_ptr<ShellRun> run;
    FRMMAINMENU *w = nullptr;
    Program()
    {
        folder.writeSetup();
        ProgramFolder::buildStudy(folder.dbPath(), false);
        db::Database db;
        db.open(folder.dbPath());
        // Cause A02 has two sequelae; another study already holds weights.
        for (const char *sql :
             {"UPDATE _DctBDM SET Sqla = -1 WHERE CobCd = 'A02'",
              "INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES ('A02S1', 'Acute')",
              "INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES ('A02S2', 'Chronic')",
              "INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES ('A02S1', 'A02')",
              "INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES ('A02S2', 'A02')",
              "INSERT INTO DatDwt (BDSId, YEAR, COBCd, ASG, Dwt) VALUES ('S9', 2000, 'A01', 'U0-4', 0.9)"})
            db.execute(QString::fromLatin1(sql));
        // The seeding connection is closed before the shell starts, so the program finds A02's
        // sequelae and the weights of study S9 already in place.
        db.close();
        run = std::make_unique<ShellRun>(folder.path);
        w = run->start();
    }
    // Study > Inputs, BPU B1 chosen, with steps run while the window is up; the window is closed after them.
    void openInputs(const std::function<void(NewFrmInputs &)> &steps)
    {
        // The hook must be set before the menu item is triggered below. It captures steps and this
        // by reference, so it may only run while openInputs is still on the stack.
        run->ui.forms.setModalHook(QString::fromLatin1(formname::NewFrmInputs), [&](QWidget *form) {
            auto *in = qobject_cast<NewFrmInputs *>(form);
            // An ASSERT inside a lambda returns from that lambda only. The test body goes on after
            // openInputs, so the checks behind it still run and may fail as a consequence.
            ASSERT_NE(in, nullptr);
            in->msflgBPU->model().setRow(1);
            in->msflgBPU_DblClick();
            steps(*in);
            // Steps may close the window themselves, as the tests calling cmdOK_Click or
            // cmdCancel_Click do. An answer to a question asked on closing has to be queued before
            // steps return, because close is called right after them.
            if (in->isVisible())
                in->close();
        });
        w->item(QStringLiteral("mnu_studyInp"))->trigger();
        // Events still pending are handled here, so that the caller's checks after openInputs see
        // the finished state.
        QCoreApplication::processEvents();
    }
    // Reads through the program's own connection. Singles come out as the program shows them,
    // which lets a test compare against a short text such as 0.002 instead of the stored digits.
    Table rows(const QString &sql) { return epitest::queryRows(run->state.db.dbMain, sql); }
};

} // namespace

TEST(EpiWindow, TwoCausesAndTheirSequelaeTypedAcrossMovesAreConfirmedAsExactlyThoseRows)
{
    Program p;
    ASSERT_NE(p.w, nullptr);
    // Each answer is queued before the action that raises its box and names a piece of the
    // expected message. The check of unexpected() at the end of the test then catches a box nobody
    // foresaw.
    auto &prompts = p.run->ui.prompter;
    p.openInputs([&](NewFrmInputs &in) {
        in.SSTabInputs->setCurrentIndex(3);
        auto *epi = dynamic_cast<EpiPage *>(in.epiPage);
        ASSERT_NE(epi, nullptr);
        auto &g = epi->flex1->model();
        // One header row and six groups. Rows 1 to 6 are F0-4, F05-14, F15-w, M0-4, M05-14 and
        // M15-w; columns 1 to 5 are incidence, prevalence, age at onset, duration and average age
        // of prevalent cases.
        ASSERT_EQ(g.rows(), 7);
        EXPECT_EQ(g.textMatrix(0, 5), "Av.Age of Prev Cases");
        EXPECT_EQ(g.textMatrix(2, 0), "F05-14");
        EXPECT_EQ(epi->shownCause(), "A01");
        // A01 has no sequelae, so the box is unchecked and the sequelae tab cannot be opened.
        // Confirm stays off until something is typed.
        EXPECT_FALSE(epi->ChkSqleOvrd->isChecked());
        EXPECT_FALSE(epi->EpiTab->isTabEnabled(1));
        EXPECT_FALSE(epi->cmdcommit->isEnabled());

        // A01 per 1000 person-years; the average age of prevalent cases is an age, not a weight; the age at onset
        // lies in its group (F0-4).
        epi->txtIncRate->setText("1000");
        // With the rate box at 1000 the typed incidence is divided on storing: 2 becomes 0.002 and
        // the .5 in row 4 becomes 0.0005. Onset, duration and average age go in as typed.
        type(epi->flex1, 1, 1, "2");
        type(epi->flex1, 1, 3, "2");
        type(epi->flex1, 1, 4, "3");
        type(epi->flex1, 1, 5, "12");
        type(epi->flex1, 4, 1, ".5");
        EXPECT_EQ(g.textMatrix(4, 1), "0.5");
        EXPECT_TRUE(epi->cmdcommit->isEnabled());

        // Next cause: the typing of A01 is held, not dropped.
        epi->cmdNext->click();
        EXPECT_EQ(epi->shownCause(), "A02");
        EXPECT_EQ(epi->EpiTab->tabText(0), "[A02] Disease");
        // A02 is the last cause, so there is no next one. The override box follows the cause and
        // is now checked, as the constructor gave A02 two sequelae.
        EXPECT_FALSE(epi->cmdNext->isEnabled());
        EXPECT_TRUE(epi->ChkSqleOvrd->isChecked());
        EXPECT_EQ(g.textMatrix(1, 1), "");
        // The incidence box keeps its 1000 across the move, so this 4 is stored as 0.004, while
        // the prevalence beside it is stored as the 0.01 typed.
        type(epi->flex1, 6, 1, "4");
        type(epi->flex1, 6, 2, "0.01");

        // Its sequelae, one after the other.
        epi->EpiTab->setCurrentIndex(1);
        EXPECT_EQ(epi->lblSqleCD->text(), "A02S1");
        // The 1000 of the disease sheet does not apply to the sequelae grid: 0.1 typed here is
        // stored as 0.1.
        type(epi->grdSqle, 1, 1, "0.1");
        type(epi->grdSqle, 1, 5, "40");
        epi->cmdSqNxt->click();
        EXPECT_EQ(epi->lblSqleCD->text(), "A02S2");
        // The same grid serves both sequelae. An empty cell here and 0.1 again after stepping back
        // show that the typing is kept per sequela and does not leak into the next one.
        EXPECT_EQ(epi->grdSqle->model().textMatrix(1, 1), "");
        type(epi->grdSqle, 3, 2, "0.2");
        epi->cmdSqPrev->click();
        EXPECT_EQ(epi->grdSqle->model().textMatrix(1, 1), "0.1");
        epi->EpiTab->setCurrentIndex(0);

        epi->cmdPrev->click();
        // The 2 can only come from the held edits, since the table is still empty, as the next
        // check shows. Confirm is the first step that writes.
        EXPECT_EQ(g.textMatrix(1, 1), "2");
        EXPECT_TRUE(p.rows("SELECT * FROM DatADW").empty());
        prompts.answerMsg(ui::vbOK, "Data stored into table successfully:");
        epi->cmdcommit->click();
        EXPECT_FALSE(epi->cmdcommit->isEnabled());
        EXPECT_EQ(g.textMatrix(1, 1), "2"); // read back from the table
        epi->cmdGoto->click();
        EXPECT_EQ(in.SSTabInputs->currentIndex(), 0);
    });
    EXPECT_TRUE(prompts.unexpected().empty()) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(p.rows("SELECT BPUID, YEAR, COBCd, ASG, i, P, ago, DURN, agp FROM DatADW WHERE i IS NOT NULL OR P "
                     "IS NOT NULL OR ago IS NOT NULL ORDER BY COBCd, ASG"),
              (Table{{"B1", "2000", "A01", "F0-4", "0.002", "NULL", "2", "3", "12"},
                     {"B1", "2000", "A01", "M0-4", "0.0005", "NULL", "NULL", "NULL", "NULL"},
                     {"B1", "2000", "A02", "M15-w", "0.004", "0.01", "NULL", "NULL", "NULL"}}));
    // Confirm writes a row for every group of a held table, empty ones included: 2 causes times 6
    // groups give 12. The query above hides the empty rows with its IS NOT NULL conditions.
    EXPECT_EQ(p.rows("SELECT COUNT(*) FROM DatADW"), (Table{{"12"}}));
    EXPECT_EQ(p.rows("SELECT COBCd, SqlaCd, ASG, i, P, agp FROM DatADWSqla WHERE i IS NOT NULL OR P IS NOT NULL "
                     "ORDER BY SqlaCd"),
              (Table{{"A02", "A02S1", "F0-4", "0.1", "NULL", "40"}, {"A02", "A02S2", "F15-w", "NULL", "0.2", "NULL"}}));
}

TEST(EpiWindow, AnImportIsHeldUntilConfirmAndABadFileLeavesConfirmOff)
{
    Program p;
    auto &prompts = p.run->ui.prompter;
    const QString good = QDir(p.folder.path).filePath("epi.txt");
    // The age at onset is picked from the label's characters. F0-4 has a '-' at index 2 and gets
    // 2, F05-14 has a '0' at index 1 and gets 8, F15-w has neither and gets 20. The '-' has to be
    // tested first, because F0-4 has a '0' at index 1 as well.
    QByteArray text;
    // Each age at onset within its own group.
    for (const char *asg : {"F0-4", "F05-14", "F15-w", "M0-4", "M05-14", "M15-w"})
        text += QByteArray("B1;2000;A01;") + asg + ";0.003;0.02;"
                + (asg[2] == '-'   ? "2"
                   : asg[1] == '0' ? "8"
                                   : "20")
                + ";2;6;\r\n";
    ASSERT_TRUE(vorntest::writeTextFile(good, text));
    const QString bad = QDir(p.folder.path).filePath("bad.txt");
    // QByteArray::replace changes text in place, so the good file must be written before this
    // line. Only the second record, F05-14, becomes faulty, which is why the message below speaks
    // of record 2.
    ASSERT_TRUE(vorntest::writeTextFile(bad, text.replace("A01;F05-14;0.003", "A01;F05-14;abc")));
    p.openInputs([&](NewFrmInputs &in) {
        in.SSTabInputs->setCurrentIndex(3);
        auto *epi = dynamic_cast<EpiPage *>(in.epiPage);
        ASSERT_NE(epi, nullptr);
        prompts.answerFile(bad).answerMsg(ui::vbYes, "Text File").answerMsg(ui::vbOK, "Record 2: i \"abc\"");
        epi->cmdImport->click();
        EXPECT_FALSE(epi->cmdcommit->isEnabled());
        // Answering No to the question about the file type drops the import without a further box,
        // and nothing is held even though the file is a good one.
        prompts.answerFile(good).answerMsg(ui::vbNo, "Text File");
        epi->cmdImport->click();
        EXPECT_FALSE(epi->cmdcommit->isEnabled());

        prompts.answerFile(good).answerMsg(ui::vbYes, "Text File").answerMsg(ui::vbOK, "Data Imported successfully:");
        epi->cmdImport->click();
        EXPECT_TRUE(epi->cmdcommit->isEnabled());
        EXPECT_EQ(epi->flex1->model().textMatrix(2, 1), "0.003");
        EXPECT_TRUE(p.rows("SELECT * FROM DatADW").empty());
        prompts.answerMsg(ui::vbOK, "Data stored into table successfully:");
        epi->cmdcommit->click();
    });
    EXPECT_TRUE(prompts.unexpected().empty()) << prompts.texts().join('\n').toStdString();
    // Six rows of 0.003 add up to 0.018, so the sum shows that each group got its incidence and
    // that the refused and declined imports left nothing behind.
    EXPECT_EQ(p.rows("SELECT COUNT(*), SUM(i) FROM DatADW WHERE COBCd = 'A01' AND P = 0.02"), (Table{{"6", "0.018"}}));
}

// A worksheet's range named after the BPU with one group typed below it: the import's button says the row was
// left (and then that the group is missing); with the range widened to hold it the import takes every group.
TEST(EpiWindow, ARowTypedBelowTheNamedRangeIsSaidToBeLeft)
{
    Program p;
    auto &prompts = p.run->ui.prompter;
    const QString file = QDir(p.folder.path).filePath("epi.xls");
    formats::Workbook book;
    book.sheets.resize(1);
    book.sheets[0].name = "Sheet1";
    const QStringList head = {"BPUID", "Year", "COBCd", "ASG", "i", "P", "ago", "DURN", "agp"};
    for (int c = 0; c < head.size(); ++c)
        book.sheets[0].set(0, c, vb::Variant(head[c]));
    const char *groups[] = {"F0-4", "F05-14", "F15-w", "M0-4", "M05-14", "M15-w"};
    // Kept in step with groups by index, each onset lying within its own group, so that the range
    // is the only thing the import can object to.
    const double onset[] = {2, 8, 20, 2, 8, 20};
    for (int r = 0; r < 6; ++r) {
        const vb::Variant row[] = {vb::Variant("B1"),      vb::Variant(2000.0), vb::Variant("A01"),
                                   vb::Variant(groups[r]), vb::Variant(0.003),  vb::Variant(0.02),
                                   vb::Variant(onset[r]),  vb::Variant(2.0),    vb::Variant(6.0)};
        for (int c = 0; c < head.size(); ++c)
            book.sheets[0].set(r + 1, c, row[c]);
    }
    // The rectangle is first row, first column, last row, last column, counted from 0 with both
    // ends included. Rows 0 to 5 are the header and five groups; columns 0 to 8 are the nine
    // headings.
    book.names.push_back({"B1", 0, {0, 0, 5, 8}}); // the header and five groups; M15-w lies below
    ASSERT_TRUE(vorntest::writeTextFile(file, formats::writeXls(book)));
    p.openInputs([&](NewFrmInputs &in) {
        in.SSTabInputs->setCurrentIndex(3);
        auto *epi = dynamic_cast<EpiPage *>(in.epiPage);
        ASSERT_NE(epi, nullptr);
        // The boxes are answered in the order they appear: first the type of file, then the row
        // left below the range, then the group missing because of it.
        prompts.answerFile(file)
            .answerMsg(ui::vbYes, "Lotus/Excel Worksheet")
            .answerMsg(ui::vbOK, "1 row(s) just below the range B1 of")
            .answerMsg(ui::vbOK, "A01 lacks M15-w");
        QTest::mouseClick(epi->cmdImport, Qt::LeftButton);
        EXPECT_FALSE(epi->cmdcommit->isEnabled());

        // Only the named range grows by one row, to take in M15-w. The cells stay the same, so the
        // different outcome is due to the range alone.
        book.names[0].rect.row2 = 6;
        ASSERT_TRUE(vorntest::writeTextFile(file, formats::writeXls(book)));
        prompts.answerFile(file)
            .answerMsg(ui::vbYes, "Lotus/Excel Worksheet")
            .answerMsg(ui::vbOK, "Data Imported successfully:");
        QTest::mouseClick(epi->cmdImport, Qt::LeftButton);
        EXPECT_TRUE(epi->cmdcommit->isEnabled());
        // The imported rows are still held when openInputs closes the window after these steps,
        // and closing then asks about them. The answer has to be waiting by then.
        prompts.answerMsg(ui::vbNo, "have not been confirmed");
    });
    EXPECT_TRUE(prompts.unexpected().empty()) << prompts.texts().join('\n').toStdString();
}

TEST(EpiWindow, WeightsOfASecondYearAreStoredNextToTheFirstWhateverOtherStudiesHold)
{
    Program p;
    auto &prompts = p.run->ui.prompter;
    // One complete visit to the weights tab, run once per year. It types one weight for a cause
    // and one for a sequela, then confirms both together.
    auto enterWeights = [&](const char *a01, const char *acute) {
        p.openInputs([&](NewFrmInputs &in) {
            in.SSTabInputs->setCurrentIndex(4);
            auto *dwt = dynamic_cast<DwtPage *>(in.dwtPage);
            ASSERT_NE(dwt, nullptr);
            auto &g = dwt->MSFlgDWT->model();
            // Code, name and the three weight groups, so the weights start at column 2.
            ASSERT_EQ(g.cols(), 5);
            EXPECT_EQ(g.textMatrix(0, 0), "Cob Code");
            EXPECT_EQ(g.textMatrix(0, 2), "U0-4");
            EXPECT_EQ(g.textMatrix(0, 4), "U15-w");
            EXPECT_EQ(g.textMatrix(1, 0), "A01");
            type(dwt->MSFlgDWT, 1, 2, a01);
            EXPECT_TRUE(dwt->cmdConfrm->isEnabled());
            // Command2 turns the grid to the sequelae and Command6 back to the causes. Both use
            // the same model, so g stays valid while its rows and headings change.
            dwt->Command2->click();
            EXPECT_EQ(g.textMatrix(0, 0), "Sequela Code");
            ASSERT_EQ(g.rows(), 3);
            EXPECT_EQ(g.textMatrix(2, 1), "Chronic");
            type(dwt->MSFlgDWT, 1, 4, acute);
            prompts.answerMsg(ui::vbOK, "Data is stored in the table");
            // Confirm is pressed while the sequelae are shown, yet the weight typed for A01 must
            // be stored too: the typing of the other view is kept when the grid is turned.
            dwt->cmdConfrm->click();
            EXPECT_FALSE(dwt->cmdConfrm->isEnabled());
            dwt->Command6->click();
            EXPECT_EQ(g.textMatrix(1, 2), QString::fromLatin1(a01)); // read back from the table
        });
    };
    enterWeights("0.25", "0.5");
    // The year is changed in the running program between two visits, so the second window opens
    // for 2001 on the same database.
    p.run->state.ctx.iBDSYear = 2001;
    enterWeights("0.3", "0.6");
    EXPECT_TRUE(prompts.unexpected().empty()) << prompts.texts().join('\n').toStdString();
    // The rows of 2000 must survive the storing of 2001, and the S9 row with the same year, cause
    // and group as one of S1 must keep its 0.9.
    EXPECT_EQ(p.rows("SELECT BDSId, YEAR, COBCd, ASG, Dwt FROM DatDwt WHERE Dwt IS NOT NULL ORDER BY BDSId, YEAR, "
                     "COBCd"),
              (Table{{"S1", "2000", "A01", "U0-4", "0.25"},
                     {"S1", "2000", "A02S1", "U15-w", "0.5"},
                     {"S1", "2001", "A01", "U0-4", "0.3"},
                     {"S1", "2001", "A02S1", "U15-w", "0.6"},
                     {"S9", "2000", "A01", "U0-4", "0.9"}}));
}

TEST(EpiGridKeys, TheFirstKeyReplacesEscapeRestoresAndLeavingRewritesTheNumber)
{
    ui::GTestServices ui;
    QWidget frame;
    auto *layout = new QVBoxLayout(&frame);
    // Allocated without a matching delete because the layout hands the grid to frame, which
    // deletes it. keys is declared after frame and is therefore destroyed first, while the grid it
    // refers to still exists.
    auto &view = *new grid::FlexGrid;
    layout->addWidget(&view);
    frame.resize(400, 300);
    frame.show();
    auto &g = view.model();
    g.setRows(3);
    g.setCols(3);
    // Captured by reference in the callback, so it has to be declared before keys and outlive it.
    int edits = 0;
    EpiGridKeys keys(view, 1, entryRule(Quantity::Population), [&] { ++edits; });
    g.setTextMatrix(1, 1, "12");
    g.setTextMatrix(2, 1, "0.00001");
    g.setRow(1);
    g.setCol(1);
    // Called once the cell is filled and made current. The 12 in it is the text that Esc and every
    // refused key in the steps below must bring back.
    keys.reset();
    // Real keys through the grid's contract: the first key replaces, Esc gives the text back, a key the cell does
    // not take is refused, saying so.
    struct Step {
        Qt::Key key;
        const char *cell;
        // True where the key has to raise the refusal box; cell is then the text from before the
        // edit, not what was typed so far.
        bool refused;
    };
    // While what is typed holds a refused key, the cell keeps its text from before the edit (12); Backspace mends.
    for (const Step &s :
         {Step{Qt::Key_5, "5", false}, Step{Qt::Key_5, "55", false}, Step{Qt::Key_Escape, "12", false},
          Step{Qt::Key_3, "3", false}, Step{Qt::Key_Minus, "12", true}, Step{Qt::Key_Backspace, "3", false},
          Step{Qt::Key_A, "12", true}, Step{Qt::Key_Backspace, "3", false}, Step{Qt::Key_Period, "3.", false},
          Step{Qt::Key_Period, "12", true}, Step{Qt::Key_Backspace, "3.", false}, Step{Qt::Key_2, "3.2", false},
          Step{Qt::Key_Backspace, "3.", false}}) {
        // The answer is queued before the key is sent, because the box comes up while the key is
        // being handled.
        if (s.refused)
            ui.prompter.answerMsg(ui::vbOK, "cannot be typed into it");
        QTest::keyClick(&view, s.key);
        EXPECT_EQ(g.text(), s.cell) << s.key;
    }
    EXPECT_TRUE(ui.prompter.unexpected().empty()) << ui.prompter.texts().join('\n').toStdString();
    // The steps end with 3. in the cell. Moving to another column finishes the edit and drops the
    // trailing point, leaving 3.
    g.setCol(2); // leaving rewrites the number
    EXPECT_EQ(g.textMatrix(1, 1), "3");
    // A small value shown in plain decimals survives entering and leaving its cell.
    g.setRow(2);
    g.setCol(1);
    g.setCol(2);
    // General number formatting would turn this value into 1e-05, which the grid's own rule of
    // digits and a point would not accept back.
    EXPECT_EQ(g.textMatrix(2, 1), "0.00001");
    EXPECT_GT(edits, 0);
    // F2: the box's text typed into the cell by Enter.
    g.setCol(1);
    // 113 is the key code of F2. The box opens with the cell's present text, and only Enter
    // carries the changed text into the cell and hides the box.
    g.userKeyDown(113, 0);
    ASSERT_NE(keys.editBox(), nullptr);
    EXPECT_TRUE(keys.editBox()->isVisible());
    EXPECT_EQ(keys.editBox()->text(), "0.00001");
    keys.editBox()->setText("0.25");
    QTest::keyClick(keys.editBox(), Qt::Key_Return);
    EXPECT_FALSE(keys.editBox()->isVisible());
    EXPECT_EQ(g.textMatrix(2, 1), "0.25");
    // Delete empties the selected value cells and leaves the labels and the rows.
    g.setTextMatrix(1, 0, "F0-4");
    // The current cell and RowSel and ColSel span rows 1 to 2 and columns 0 to 2, so the selection
    // takes in the label column on purpose. Delete (key code 46) must clear the values there but
    // leave F0-4 standing.
    g.setRow(1);
    g.setCol(0);
    g.setRowSel(2);
    g.setColSel(2);
    g.userKeyDown(46, 0);
    EXPECT_EQ(g.rows(), 3);
    EXPECT_EQ(g.textMatrix(1, 0), "F0-4");
    EXPECT_EQ(g.textMatrix(1, 1), "");
    EXPECT_EQ(g.textMatrix(2, 1), "");
}

TEST(EpiWindow, HeldRowsWaitForConfirmAndOutliveOkWhileHoldInMemoryIsOn)
{
    Program p;
    auto &prompts = p.run->ui.prompter;
    p.openInputs([&](NewFrmInputs &in) {
        in.setHoldInMem(true);
        in.SSTabInputs->setCurrentIndex(3);
        auto *epi = dynamic_cast<EpiPage *>(in.epiPage);
        ASSERT_NE(epi, nullptr);
        type(epi->flex1, 2, 1, "0.7");
        // With hold in memory on, Add Records only reports success and holds the rows; the table
        // stays empty.
        epi->cmdAdd->click();
        EXPECT_EQ(epi->lblhelp->text(), "Records Added:");
        EXPECT_TRUE(p.rows("SELECT * FROM DatADW").empty());
        // OK closes the window without asking about the held rows. A question here would show up
        // among the unexpected prompts at the end.
        in.cmdOK_Click();
    });
    // The rows outlive the window in the program's state, not in the window's code.
    EXPECT_TRUE(p.run->state.epiMemory.hasAnyOf(QStringLiteral("B1"), 2000));
    p.openInputs([&](NewFrmInputs &in) {
        // The setting is made again for the newly opened window, before the tab is shown. The 0.7
        // then appears from memory, and Confirm is on at once although nothing was typed in this
        // window.
        in.setHoldInMem(true);
        in.SSTabInputs->setCurrentIndex(3);
        auto *epi = dynamic_cast<EpiPage *>(in.epiPage);
        ASSERT_NE(epi, nullptr);
        EXPECT_EQ(epi->flex1->model().textMatrix(2, 1), "0.7");
        EXPECT_TRUE(epi->cmdcommit->isEnabled());
        prompts.answerMsg(ui::vbOK, "Data stored into table successfully:");
        epi->cmdcommit->click();
    });
    // Confirm empties the memory for this BPU and year after writing, so the rows are not offered
    // a second time.
    EXPECT_FALSE(p.run->state.epiMemory.hasAnyOf(QStringLiteral("B1"), 2000));
    EXPECT_TRUE(prompts.unexpected().empty()) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(p.rows("SELECT BPUID, COBCd, ASG, i FROM DatADW WHERE i IS NOT NULL"),
              (Table{{"B1", "A01", "F05-14", "0.7"}}));
}

TEST(EpiWindow, WeightsImportedFromAWorkbookAreShownByCodeAndStoredByConfirm)
{
    Program p;
    auto &prompts = p.run->ui.prompter;
    const QString xls = QDir(p.folder.path).filePath("weights.xls");
    {
        // The rows stand in another order than the grid's, A02S1 is missing and A01 has one blank
        // weight. Weights are passed as doubles and the blank as an empty Variant, so that the
        // columns are inferred from numbers and not from texts.
        vb::VArray rows = vb::VArray::make2D(3, 5);
        const char *cells[3][5] = {{"SqlaCd", "SqlaName", "U0_4", "U05_14", "U15_w"},
                                   {"A02S2", "Chronic", "0.1", "0.2", "0.3"},
                                   {"A01", "Disease", "0.4", "", "0.6"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                rows(r, c) = r == 0 || c < 2 ? vb::Variant(QString::fromLatin1(cells[r][c]))
                             : *cells[r][c]  ? vb::Variant(QString::fromLatin1(cells[r][c]).toDouble())
                                             : vb::Variant();
        auto db = formats::makeDriver(formats::Kind::Xls)->open(xls, formats::OpenMode::Create);
        db->createTable("DWT", formats::inferFields(rows, true));
        formats::AppendOptions opt;
        // Row 0 holds the headings, which already went into the field names through inferFields,
        // so appending starts at row 1.
        opt.firstRow = 1;
        db->appendRows("DWT", rows, opt);
    }
    p.openInputs([&](NewFrmInputs &in) {
        in.SSTabInputs->setCurrentIndex(4);
        auto *dwt = dynamic_cast<DwtPage *>(in.dwtPage);
        ASSERT_NE(dwt, nullptr);
        auto &g = dwt->MSFlgDWT->model();
        prompts.answerFile(xls).answerMsg(ui::vbYes, "Excel Worksheet");
        dwt->cmdImportdwt->click();
        // A01 is the last row of the file but the first of the grid: weights are placed by code,
        // not by position. The blank weight stays blank and does not turn into 0.
        EXPECT_EQ(g.textMatrix(1, 2), "0.4");
        EXPECT_EQ(g.textMatrix(1, 3), "");
        EXPECT_TRUE(dwt->cmdConfrm->isEnabled());
        // The file lacks A02S1: its row stays empty and the row after it still gets its weights.
        dwt->Command2->click();
        EXPECT_EQ(g.textMatrix(1, 0), "A02S1");
        EXPECT_EQ(g.textMatrix(1, 2), "");
        EXPECT_EQ(g.textMatrix(2, 4), "0.3");
        EXPECT_TRUE(p.rows("SELECT * FROM DatDwt WHERE BDSId = 'S1'").empty());
        prompts.answerMsg(ui::vbOK, "successfully stored in the datdwt Table");
        dwt->cmdConfrm->click();
        EXPECT_FALSE(dwt->cmdConfrm->isEnabled());
    });
    // Imported again over stored weights: Confirm asks first, No (the default) keeps the stored ones.
    p.run->state.db.dbMain.execute(
        QStringLiteral("UPDATE DatDwt SET Dwt = 0.9 WHERE BDSId = 'S1' AND COBCd = 'A01' AND ASG = 'U0-4'"));
    p.openInputs([&](NewFrmInputs &in) {
        in.SSTabInputs->setCurrentIndex(4);
        auto *dwt = dynamic_cast<DwtPage *>(in.dwtPage);
        ASSERT_NE(dwt, nullptr);
        // Stored weights are shown on opening, but with nothing typed or imported there is nothing
        // to confirm.
        EXPECT_FALSE(dwt->cmdConfrm->isEnabled());
        prompts.answerFile(xls).answerMsg(ui::vbYes, "Excel Worksheet");
        dwt->cmdImportdwt->click();
        ASSERT_TRUE(dwt->cmdConfrm->isEnabled());
        prompts.answerMsg(ui::vbNo, "The table datdwt has data already. Do You want to overwrite");
        dwt->cmdConfrm->click();
        // The second button is the default, so pressing Enter without reading does not overwrite.
        // The 0.9 set by hand above differs from the file's 0.4, which makes it visible that No
        // wrote nothing.
        EXPECT_EQ(prompts.boxes().back().defaultButton, ui::vbDefaultButton2);
        EXPECT_EQ(p.rows("SELECT Dwt FROM DatDwt WHERE BDSId = 'S1' AND COBCd = 'A01' AND ASG = 'U0-4'"),
                  (Table{{"0.9"}}));
        prompts.answerMsg(ui::vbYes, "Do You want to overwrite").answerMsg(ui::vbOK, "successfully stored");
        // No leaves the imported weights in place, so Confirm can be pressed again without another
        // import.
        dwt->cmdConfrm->click();
        EXPECT_FALSE(dwt->cmdConfrm->isEnabled());
    });
    EXPECT_TRUE(prompts.unexpected().empty()) << prompts.texts().join('\n').toStdString();
    // The blank weight of A01 is stored as a row with Null, whereas A02S1, which the file lacks
    // altogether, gets no row.
    EXPECT_EQ(p.rows("SELECT COBCd, ASG, Dwt FROM DatDwt WHERE BDSId = 'S1' ORDER BY COBCd, ASG"),
              (Table{{"A01", "U0-4", "0.4"},
                     {"A01", "U05-14", "NULL"},
                     {"A01", "U15-w", "0.6"},
                     {"A02S2", "U0-4", "0.1"},
                     {"A02S2", "U05-14", "0.2"},
                     {"A02S2", "U15-w", "0.3"}}));
}

TEST(EpiWindow, StoredGroupsTheStudyNoLongerHasAreDeletedForTheShownCauseOnlyAfterOk)
{
    Program p;
    auto &prompts = p.run->ui.prompter;
    {
        db::Database db;
        db.open(p.folder.dbPath());
        for (const char *sql :
             {"INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i) VALUES ('B1', 2000, 'A01', 'F0-14', 0.1)",
              "INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i) VALUES ('B1', 2000, 'A02', 'F0-4', 0.2)",
              "INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i) VALUES ('B2', 2000, 'A01', 'F0-14', 0.3)"})
            db.execute(QString::fromLatin1(sql));
    }
    p.openInputs([&](NewFrmInputs &in) {
        // Queued before the tab is opened, since showing A01 is what raises the warning. F0-14 is
        // not a group of this study, so the grid has no row to show it in.
        prompts.answerMsg(ui::vbOK, "OK deletes the rows of cause A01 for B1, 2000; stored groups F0-14");
        in.SSTabInputs->setCurrentIndex(3);
        auto *epi = dynamic_cast<EpiPage *>(in.epiPage);
        ASSERT_NE(epi, nullptr);
        EXPECT_EQ(prompts.last()->title, "vorn :warning");
        EXPECT_EQ(epi->flex1->model().textMatrix(1, 1), "");
        epi->cmdNext->click();
        EXPECT_EQ(epi->flex1->model().textMatrix(1, 1), "0.2");
    });
    EXPECT_TRUE(prompts.unexpected().empty()) << prompts.texts().join('\n').toStdString();
    // Of the three rows only that of B1 and A01 is gone. A02 of the same BPU, and the same cause
    // and group under B2, are untouched.
    EXPECT_EQ(p.rows("SELECT BPUID, COBCd, ASG FROM DatADW ORDER BY BPUID, COBCd"),
              (Table{{"B1", "A02", "F0-4"}, {"B2", "A01", "F0-14"}}));
}

TEST(EpiWindow, ARightPressOnTheAgeColumnOpensTheAgeFractionDialogAndItsAgesCountAsEdits)
{
    Program p;
    p.openInputs([&](NewFrmInputs &in) {
        in.SSTabInputs->setCurrentIndex(3);
        auto *epi = dynamic_cast<EpiPage *>(in.epiPage);
        ASSERT_NE(epi, nullptr);
        auto &g = epi->flex1->model();
        ASSERT_EQ(g.textMatrix(2, 0), "F05-14");
        ASSERT_FALSE(epi->cmdcommit->isEnabled());
        // Set inside the hook and checked afterwards. Without it the test could not tell a dialog
        // that never opened from one whose checks passed.
        bool shown = false;
        p.run->ui.forms.setModalHook(QStringLiteral("FrmAGFrctn"), [&](QWidget *w) {
            auto *d = qobject_cast<FrmAGFrctn *>(w);
            ASSERT_NE(d, nullptr);
            shown = true;
            EXPECT_EQ(d->grdFrction->model().textMatrix(2, 0), "F05-14");
            d->grdFrction->model().setTextMatrix(2, 1, QStringLiteral("0.5"));
            d->cmdOK_Click();
        });
        // A point in the middle of column 5 and a little below the top of row 2, in the model's
        // own coordinates. The row pressed matters, because the age worked out depends on its
        // group.
        const double x = g.colPos(5) + g.colWidth(5) / 2.0, y = g.rowPos(2) + 10;
        g.userMouseDown(grid::flex::RightButton, 0, x, y);
        g.userMouseUp(grid::flex::RightButton, 0, x, y);
        // Lets anything the press has queued run before shown is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown);
        EXPECT_EQ(g.textMatrix(2, 5), "10"); // 5 + 0.5 of the ten years 5 to 14
        EXPECT_TRUE(epi->cmdcommit->isEnabled());
        p.run->ui.prompter.answerMsg(ui::vbNo, "have not been confirmed");
        in.cmdCancel_Click();
    });
}
