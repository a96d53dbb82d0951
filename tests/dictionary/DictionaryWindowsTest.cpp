// The dictionary editor and the outline window reached through their menu items in the program as main starts it.
#include "ShellFixture.h"
#include "dictionary/FRMBULDMAINCLDIC.h"
#include "dictionary/frmCOB.h"
#include "app/ShellForms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "platform/ui/UiServices.h"
#include <QComboBox>
#include <QScreen>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;

namespace {

// Key clicks go to the grid's current cell, not to an address, so the row and column are made
// current before the text is sent. A row past the end is created first: typing into row 2 of a
// grid with rows 0 and 1 makes it three rows long. Columns are not grown, so col must already
// exist.
void type(grid::FlexGrid *g, int row, int col, const QString &text)
{
    auto &m = g->model();
    if (m.rows() <= row)
        m.setRows(row + 1);
    m.setRow(row);
    m.setCol(col);
    QTest::keyClicks(g, text); // through the grid's editing contract, as a person types
}

// One run of the program over a folder of its own. The setup file and the study are written before
// start(), which reads them from that folder. Members are destroyed in reverse order, so the run
// ends before its folder goes. A test that cannot go on without the main window asserts w first.
struct Program {
    ProgramFolder folder;
    std::unique_ptr<ShellRun> run;
    FRMMAINMENU *w = nullptr;
    Program()
    {
        folder.writeSetup();
        ProgramFolder::buildStudy(folder.dbPath());
        run = std::make_unique<ShellRun>(folder.path);
        w = run->start();
    }
    // Runs steps on the editor while the menu item shows it modally, then closes it. The hook
    // holds steps by reference, so it may run only while this call is on the stack. An ASSERT that
    // fails inside steps leaves steps alone: the editor is still closed afterwards and the test
    // goes on.
    void openEditor(const std::function<void(FRMBULDMAINCLDIC &)> &steps)
    {
        run->ui.forms.setModalHook(QString::fromLatin1(formname::FRMBULDMAINCLDIC), [&](QWidget *form) {
            auto *ed = qobject_cast<FRMBULDMAINCLDIC *>(form);
            ASSERT_NE(ed, nullptr);
            steps(*ed);
            // This goes through the editor's own closing, so steps that leave typed changes behind
            // must queue an answer for the question it asks.
            ed->close();
        });
        w->item(QStringLiteral("mnu_cgroups"))->trigger();
    }
};

} // namespace

// Each level depends on the commit before it: group X has to be committed before the Sub Groups
// tab can offer it, then X1 for the clusters and X101 for the causes. The codes therefore run X,
// X1, X101, X0101.
TEST(DictionaryEditor, AHierarchyTypedInTheTabsIsAppendedAndSeenOnReopening)
{
    Program p;
    ASSERT_NE(p.w, nullptr);
    p.openEditor([&](FRMBULDMAINCLDIC &ed) {
        EXPECT_EQ(ed.windowTitle(), "Build dictionary of Cause of Burden and their Hierarchy");
        // Groups: the stored one and a new one typed below it; a second character in the code cell is refused,
        // saying so.
        p.run->ui.prompter.answerMsg(ui::vbOK, "The cell Group Code, row 2 takes at most 1 character.");
        // After the two keys the model holds nothing, and a single Backspace makes it X. The text
        // that is too long thus stays open for correction and is not stored as X behind the user's
        // back.
        type(ed.MsbdmGrps, 2, 1, "XY");
        EXPECT_EQ(ed.MsbdmGrps->model().textMatrix(2, 1), "") << "no text cut short that was never typed";
        QTest::keyClick(ed.MsbdmGrps, Qt::Key_Backspace);
        EXPECT_EQ(ed.MsbdmGrps->model().textMatrix(2, 1), "X");
        type(ed.MsbdmGrps, 2, 2, "Injuries");
        ed.cmd_Commit_Click();
        EXPECT_TRUE(ed.dict.bMemChanged);
        // Sub Groups of X.
        ed.SSTab1->setCurrentIndex(1);
        ed.CombGrpCod->setCurrentIndex(1);
        // Qt emits activated() when a person picks an entry, not on setCurrentIndex(), so the test
        // sends it to make the editor load the chosen group's rows.
        emit ed.CombGrpCod->activated(1);
        ASSERT_TRUE(ed.CombGrpCod->currentText().startsWith("X"));
        type(ed.MSFlexsubgrps, 1, 1, "X1");
        type(ed.MSFlexsubgrps, 1, 2, "Unintentional");
        ed.cmd_Commit_Click();
        // Clusters of X1.
        ed.SSTab1->setCurrentIndex(2);
        emit ed.cmbGrpcod->activated(1);
        ed.cmbGrpcod->setCurrentIndex(1);
        emit ed.cmbGrpcod->activated(1);
        ASSERT_TRUE(ed.CmbSubGrpCod->currentText().startsWith("X1"));
        type(ed.MSFlexbdmclstr, 1, 1, "X101");
        type(ed.MSFlexbdmclstr, 1, 2, "Transport");
        ed.cmd_Commit_Click();
        // Causes of X101: the new row carries the pickers' codes.
        ed.SSTab1->setCurrentIndex(3);
        ed.cmbgrpcode->setCurrentIndex(1);
        emit ed.cmbgrpcode->activated(1);
        ASSERT_TRUE(ed.cmbclstrcode->currentText().startsWith("X101"));
        auto &m = ed.MSFlexsgrptab->model();
        const int last = m.rows() - 1;
        // The first three cells of the blank last row are filled from the pickers: X, X1 and X101
        // read together as XX1X101. Typing therefore starts at column 3 with the cause's own code.
        EXPECT_EQ(m.textMatrix(last, 0) + m.textMatrix(last, 1) + m.textMatrix(last, 2), "XX1X101");
        type(ed.MSFlexsgrptab, last, 3, "X0101");
        type(ed.MSFlexsgrptab, last, 4, "Road injuries");
        ed.cmd_Commit_Click();
        EXPECT_TRUE(ed.cmdApply->isEnabled());
        p.run->ui.prompter.answerMsg(ui::vbOK, "The Sequela has been updated ");
        p.run->ui.prompter.answerMsg(ui::vbOK, "The dictionary changes are appended to the database.");
        // Append from the Sequela tab writes the hierarchy too, with the new sequela.
        ed.SSTab1->setCurrentIndex(4);
        // Both cells are addressed as the last row, which holds as long as typing the code does
        // not itself add a row below.
        type(ed.MSFlxSequelaDct, ed.MSFlxSequelaDct->model().rows() - 1, 1, "X01");
        type(ed.MSFlxSequelaDct, ed.MSFlxSequelaDct->model().rows() - 1, 2, "Fracture");
        ed.cmdApply_Click();
        EXPECT_FALSE(ed.dict.bMemChanged);
    });
    db::Database &db = p.run->state.db.dbMain;
    // Asks the study database itself, so the checks see what was stored and not what the editor
    // keeps in memory.
    auto count = [&](const char *sql) { return db.openRecordset(QString::fromLatin1(sql)).value(0).toLong(); };
    EXPECT_EQ(count("SELECT COUNT(*) FROM _DctBDM WHERE CobCd = 'X0101' AND ClstrCd = 'X101'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM _DctBDMSqla WHERE SqlaCd = 'X01'"), 1);

    // Reopened: a fresh window loads what was appended; mapping the sequela sets the cause's flag.
    p.openEditor([&](FRMBULDMAINCLDIC &ed) {
        EXPECT_NE(dict::findRow(ed.dict.ArrClstrs, "X101"), nullptr);
        EXPECT_EQ(ed.MsbdmGrps->model().textMatrix(2, 2), "Injuries");
        ed.SSTab1->setCurrentIndex(4);
        auto &sq = ed.MSFlxSequelaDct->model();
        // The row is searched for from 1, below the headings, since its place depends on the order
        // of loading. A code that is not found leaves the current row alone, which the assertion
        // on selectedSequela() then catches.
        for (int r = 1; r < sq.rows(); ++r)
            if (sq.textMatrix(r, 1) == "X01")
                sq.setRow(r);
        ASSERT_EQ(ed.selectedSequela(), "X01");
        auto &cob = ed.MsflxdtCobcd->model();
        for (int r = 1; r < cob.rows(); ++r)
            if (cob.textMatrix(r, 1) == "X0101")
                cob.setRow(r);
        cob.setCol(1);
        ed.MsflxdtCobcd_DblClick();
        EXPECT_EQ(ed.MSFlxAntdCob->model().textMatrix(1, 1), "X0101");
        if (qEnvironmentVariableIsSet("VORN_SHOT_DIR")) {
            ed.grab().save(QDir(qEnvironmentVariable("VORN_SHOT_DIR")).filePath("editor-sequela.png"));
            ed.SSTab1->setCurrentIndex(3);
            ed.grab().save(QDir(qEnvironmentVariable("VORN_SHOT_DIR")).filePath("editor-causes.png"));
        }
    });
    // A set Yes/No field reads as -1. Apply is not clicked in this second window, so the mapping
    // reaches the table without it.
    EXPECT_EQ(count("SELECT Sqla FROM _DctBDM WHERE CobCd = 'X0101'"), -1);
}

TEST(DictionaryEditor, OpensWhollyOnTheScreenWhereverAndHoweverLargeItWasLeft)
{
    Program p;
    // Left too large and low on the screen (a small screen, or a larger font): it still opens wholly on it.
    auto *ed = p.run->ui.forms.form<FRMBULDMAINCLDIC>(QString::fromLatin1(formname::FRMBULDMAINCLDIC));
    ASSERT_NE(ed, nullptr);
    ASSERT_NE(ed->screen(), nullptr);
    const QRect room = ed->screen()->availableGeometry();
    ed->resize(room.width() + 200, room.height() / 2);
    // The top edge is put 100 pixels above the bottom of the screen, so a window half the screen
    // high hangs over it, while the width is 200 pixels too large. Both have to be put right when
    // the menu item shows the form.
    ed->move(room.left(), room.bottom() - 100);
    p.openEditor([&](FRMBULDMAINCLDIC &shown) {
        EXPECT_TRUE(room.contains(shown.frameGeometry()))
            << shown.frameGeometry().x() << "," << shown.frameGeometry().y() << " " << shown.frameGeometry().width()
            << "x" << shown.frameGeometry().height();
        EXPECT_LT(shown.frameGeometry().width(), room.width() + 1);
    });
}

// The editor is closed twice. The first close() is answered No, returns false and leaves the
// window visible; the second is the one openEditor makes after the steps, and the Yes queued last
// lets it through.
TEST(DictionaryEditor, EscWithTypedChangesAsksAndNoKeepsTheWindow)
{
    Program p;
    p.openEditor([&](FRMBULDMAINCLDIC &ed) {
        type(ed.MsbdmGrps, 2, 1, "Z");
        p.run->ui.prompter.answerMsg(ui::vbNo, "lose them?");
        EXPECT_FALSE(ed.close());
        EXPECT_TRUE(ed.isVisible());
        p.run->ui.prompter.answerMsg(ui::vbYes, "lose them?");
    });
    EXPECT_FALSE(p.run->ui.forms.isLoaded(QString::fromLatin1(formname::FRMBULDMAINCLDIC)));
}

TEST(OutlineWindow, ShowsTheHierarchyAndTheSchemaAndPrintsEveryNodeAcrossPages)
{
    Program p;
    db::Database &db = p.run->state.db.dbMain;
    // 120 further causes under cluster 1101, coded Z0000 to Z0119, make the outline too long for
    // one page.
    for (int i = 0; i < 120; ++i)
        db.execute(QStringLiteral("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, S1) VALUES (?, ?, '1101', -1)"),
                   {vb::Variant(QStringLiteral("Z%1").arg(i, 4, 10, QLatin1Char('0'))),
                    vb::Variant(QStringLiteral("Cause %1").arg(i))});
    p.w->item(QStringLiteral("mnu_CauseGrps"))->trigger();
    auto *cob = qobject_cast<frmCOB *>(p.run->ui.forms.loaded(QString::fromLatin1(formname::frmCOB)));
    ASSERT_NE(cob, nullptr);
    EXPECT_TRUE(cob->windowTitle().endsWith(":"
                                            " Causes of Burden Outline"));
    QTreeWidgetItem *root = cob->COB->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "Cause of Burden");
    EXPECT_EQ(root->child(0)->text(0), "Communicable;(1)");
    EXPECT_EQ(root->child(0)->child(0)->child(0)->text(0), "Vector borne;(1101)");
    const int causes = root->child(0)->child(0)->child(0)->childCount();
    // The study's own causes in this cluster are counted too, so the number is at least 120, and
    // the printout is later compared with the real count.
    EXPECT_GE(causes, 120);
    if (qEnvironmentVariableIsSet("VORN_SHOT_DIR")) {
        cob->cmbExpand1Lvl_Click();
        cob->resize(700, 450);
        cob->grab().save(QDir(qEnvironmentVariable("VORN_SHOT_DIR")).filePath("outline.png"));
    }
    p.run->ui.prompter.answerMsg(ui::vbOK, "printed Sucessfully");
    cob->CmbPrint_Click();
    const auto docs = p.run->ui.printer.endedDocuments();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_GT(docs[0].pages.size(), 1u);
    QString all;
    for (const auto &page : docs[0].pages)
        all += page.text() + "\n";
    // Each node below the root shows its code in brackets, so opening brackets count nodes: one
    // group, one subgroup, one cluster and the causes. The root "Cause of Burden" has none.
    EXPECT_EQ(all.count("("), 1 + 1 + 1 + causes) << "every node once";
    // Text placed below the page's end would still be counted above, though nobody could read it
    // on paper.
    for (const auto &page : docs[0].pages)
        for (const auto &item : page.items)
            EXPECT_LT(item.y, p.run->ui.printer.scaleHeight());
    // The same printout as a PDF file: several pages.
    {
        QTemporaryDir pdfDir;
        const QString pdf = pdfDir.filePath("outline.pdf");
        ui::PaperPrinter paper(pdf);
        // setPrinter() hands back the printer it replaces. That one is put back before paper goes
        // out of scope, so the program is not left pointing at a destroyed printer.
        ui::Printer *was = ui::setPrinter(&paper);
        p.run->ui.prompter.answerMsg(ui::vbOK, "printed Sucessfully");
        cob->CmbPrint_Click();
        ui::setPrinter(was);
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The [^s] keeps the PDF's /Pages tree node from being counted as a page.
        EXPECT_GT(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]")), 1);
    }
    // Both menu items show the same form, frmCOB, so it is unloaded before the second one, and cob
    // and root have to be fetched again.
    p.run->ui.forms.unload(QString::fromLatin1(formname::frmCOB));

    p.w->item(QStringLiteral("mnu_popunits_outline"))->trigger();
    cob = qobject_cast<frmCOB *>(p.run->ui.forms.loaded(QString::fromLatin1(formname::frmCOB)));
    ASSERT_NE(cob, nullptr);
    root = cob->COB->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Population Schema");
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), "Country;(P2)");
    EXPECT_EQ(root->child(0)->child(0)->text(0), "Province;(A1)");
    EXPECT_EQ(root->child(0)->child(0)->childCount(), 2);
}
