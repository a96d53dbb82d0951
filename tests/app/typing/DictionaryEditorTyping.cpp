// The dictionary editor typed through as a person does on the demonstration study: File > Dictionaries, codes and
// descriptions typed into the grids, one taken back with Esc, F2's edit box, Delete, a double-click that maps a
// cause, Update Memory and OK; then what the study database holds. A cluster whose causes have short codes is
// among them.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "QtPrint.h"
#include "TypingWalk.h"
#include "app/ShellForms.h"
#include "dictionary/FRMBULDMAINCLDIC.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace vorn;

namespace {

QString text(db::Database &db, const QString &sql, const db::Params &p = {})
{
    db::Recordset rs = db.openRecordset(sql, p);
    return rs.eof() ? QStringLiteral("<none>") : rs.value(0).toString();
}

// The tab's caption clicked on the tab bar.
void clickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    typing::settle();
}

// The first cluster the Cause of Burden tab shows: first group as stored, its first subgroup and cluster by code.
QString firstCluster(db::Database &db)
{
    const QString group = text(db, QStringLiteral("SELECT GrpCd FROM _DctBDMGrps ORDER BY rowid"));
    const QString subgroup = text(db, QStringLiteral("SELECT SGrpCd FROM _DctBDMSGrps WHERE GrpCd = ? ORDER BY SGrpCd"),
                                  {vb::Variant(group)});
    return text(db, QStringLiteral("SELECT ClstrCd FROM _DctBDMClstr WHERE SGrpCd = ? ORDER BY ClstrCd"),
                {vb::Variant(subgroup)});
}

} // namespace

TYPED_WINDOW_TEST(DictionaryEditorTyping, TypesEveryLevelUndoesOneAndStoresWhatWasKept, "Dictionary Editor")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    db::Database &db = run.state.db.dbMain;
    ASSERT_TRUE(db.isOpen());
    // A cause with a code shorter than the field, as imported dictionaries have: its cluster is typed into below.
    const QString cluster = firstCluster(db);
    ASSERT_NE(cluster, "<none>");
    db.execute(
        QStringLiteral("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, Sqla) VALUES ('Q01', 'Short coded', ?, 0)"),
        {vb::Variant(cluster)});
    const QString firstGroup = text(db, QStringLiteral("SELECT GrpCd FROM _DctBDMGrps ORDER BY rowid"));
    const QString firstGroupName = text(db, QStringLiteral("SELECT \"Group\" FROM _DctBDMGrps ORDER BY rowid"));
    const QString sequela = text(db, QStringLiteral("SELECT SqlaCd FROM _DctBDMSqla ORDER BY rowid"));
    ASSERT_NE(sequela, "<none>");

    bool reached = false;
    run.ui.forms.setModalHook(QString::fromLatin1(formname::FRMBULDMAINCLDIC), [&](QWidget *form) {
        auto *ed = qobject_cast<FRMBULDMAINCLDIC *>(form);
        ASSERT_NE(ed, nullptr);
        typing::settle();

        // Groups: a new group typed in the empty last row, a slip mended with Backspace.
        grid::FlexGrid &groups = *ed->MsbdmGrps;
        const int newRow = groups.model().rows() - 1;
        typing::clickCell(groups, newRow, 1);
        // A group code has one character: the Y is refused, saying so; the cell keeps nothing cut short until
        // Backspace takes the Y off.
        run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("takes at most 1 character"));
        typing::typeText(QStringLiteral("ZY"));
        EXPECT_EQ(groups.model().textMatrix(newRow, 1), "");
        typing::press(Qt::Key_Backspace);
        typing::clickCell(groups, newRow, 2);
        typing::typeText(QStringLiteral("Zoonosex"));
        typing::press(Qt::Key_Backspace);
        typing::typeText(QStringLiteral("s"));
        EXPECT_EQ(groups.model().textMatrix(newRow, 1), "Z");
        EXPECT_EQ(groups.model().textMatrix(newRow, 2), "Zoonoses");
        // The first group's description typed over and taken back with Esc.
        typing::clickCell(groups, 1, 2);
        typing::typeText(QStringLiteral(" (typed by mistake)"));
        typing::press(Qt::Key_Escape);
        EXPECT_EQ(groups.model().textMatrix(1, 2), firstGroupName);
        EXPECT_TRUE(ed->isVisible()) << "Esc in a cell takes back the typing; it does not close the window";
        // The new group's description emptied with Delete and typed again through F2's box; a second F2 edit is
        // left with Esc and changes nothing.
        typing::clickCell(groups, newRow, 2);
        typing::press(Qt::Key_Delete);
        EXPECT_EQ(groups.model().textMatrix(newRow, 2), "");
        typing::press(Qt::Key_F2);
        ASSERT_TRUE(ed->txtGrid->isVisible());
        typing::typeText(QStringLiteral("Zoonotic diseases"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(groups.model().textMatrix(newRow, 2), "Zoonotic diseases");
        typing::press(Qt::Key_F2);
        typing::typeText(QStringLiteral(" and more"));
        typing::press(Qt::Key_Escape);
        EXPECT_FALSE(ed->txtGrid->isVisible());
        EXPECT_EQ(groups.model().textMatrix(newRow, 2), "Zoonotic diseases");
        // A code too long for its column is refused with a message and the box stays open; Esc then keeps the code.
        typing::clickCell(groups, newRow, 1);
        typing::press(Qt::Key_F2);
        ASSERT_TRUE(ed->txtGrid->isVisible());
        run.ui.prompter.reset(); // the boxes said so far
        run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The code can have at most 1 characters"));
        typing::typeText(QStringLiteral("Q"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(run.ui.prompter.texts().size(), 1);
        run.ui.prompter.reset();
        EXPECT_TRUE(ed->txtGrid->isVisible());
        EXPECT_EQ(ed->txtGrid->text(), "ZQ");
        typing::press(Qt::Key_Escape);
        EXPECT_FALSE(ed->txtGrid->isVisible());
        EXPECT_EQ(groups.model().textMatrix(newRow, 1), "Z");
        typing::click(ed->cmd_Commit);
        EXPECT_TRUE(ed->cmdApply->isEnabled());

        // Cause of Burden: the first cluster, which holds the short-coded Q01, gets a new short-coded cause.
        clickTab(ed->SSTab1, 3);
        ASSERT_EQ(ed->cmbclstrcode->currentData().toString(), cluster);
        grid::FlexGrid &causes = *ed->MSFlexsgrptab;
        const int last = causes.model().rows() - 1;
        EXPECT_EQ(causes.model().textMatrix(last, 2), cluster);
        typing::clickCell(causes, last, 3);
        typing::typeText(QStringLiteral("Q02"));
        typing::press(Qt::Key_Return);
        typing::clickCell(causes, last, 4);
        typing::typeText(QStringLiteral("Short new cause"));
        // Tab leaves the grid for the next control; the typed row stays.
        typing::press(Qt::Key_Tab);
        EXPECT_EQ(causes.model().textMatrix(last, 4), "Short new cause");
        typing::click(ed->cmd_Commit);
        run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The dictionary changes are appended to the database."));
        typing::click(ed->cmdApply);
        EXPECT_FALSE(ed->dict.bMemChanged);

        // Sequela: the first sequela chosen, then a cause it is not mapped to double-clicked.
        clickTab(ed->SSTab1, 4);
        typing::clickCell(*ed->MSFlxSequelaDct, 1, 1);
        ASSERT_EQ(ed->selectedSequela(), sequela);
        grid::FlexGrid &cobs = *ed->MsflxdtCobcd;
        int target = -1;
        for (int r = 1; r < cobs.model().rows() && target < 0; ++r)
            if (cobs.model().textMatrix(r, 1) == QLatin1String("Q01"))
                target = r;
        ASSERT_GT(target, 0);
        typing::doubleClickCell(cobs, target, 1);

        typing::click(ed->cmd_ok);
        reached = true;
    });
    ASSERT_TRUE(typing::trigger(*w, demotest::captionPath(*w, QStringLiteral("mnu_cgroups"))));
    ASSERT_TRUE(reached);
    EXPECT_FALSE(run.ui.forms.isVisible(QString::fromLatin1(formname::FRMBULDMAINCLDIC)));

    EXPECT_EQ(text(db, QStringLiteral("SELECT \"Group\" FROM _DctBDMGrps WHERE GrpCd = 'Z'")), "Zoonotic diseases");
    EXPECT_EQ(text(db, QStringLiteral("SELECT \"Group\" FROM _DctBDMGrps WHERE GrpCd = ?"), {vb::Variant(firstGroup)}),
              firstGroupName);
    EXPECT_EQ(text(db, QStringLiteral("SELECT ClstrCd FROM _DctBDM WHERE CobCd = 'Q02'")), cluster);
    EXPECT_EQ(text(db, QStringLiteral("SELECT Disease FROM _DctBDM WHERE CobCd = 'Q02'")), "Short new cause");
    EXPECT_EQ(text(db, QStringLiteral("SELECT COUNT(*) FROM _MapBDMSqla WHERE SqlaCd = ? AND cobcd = 'Q01'"),
                   {vb::Variant(sequela)}),
              "1");
}

// Typing in a cell taken back with Esc leaves the tab unchanged: going on to the next tab asks nothing.
TYPED_WINDOW_TEST(DictionaryEditorTyping, AKeyTakenBackWithEscLeavesNothingToDiscard, "Dictionary Editor")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    bool reached = false;
    run.ui.forms.setModalHook(QString::fromLatin1(formname::FRMBULDMAINCLDIC), [&](QWidget *form) {
        auto *ed = qobject_cast<FRMBULDMAINCLDIC *>(form);
        ASSERT_NE(ed, nullptr);
        typing::settle();
        reached = true;
        grid::FlexGrid &groups = *ed->MsbdmGrps;
        const QString before = groups.model().textMatrix(1, 2);
        typing::clickCell(groups, 1, 2);
        typing::typeText(QStringLiteral("x"));
        typing::press(Qt::Key_Escape);
        EXPECT_EQ(groups.model().textMatrix(1, 2), before);
        auto *tabs = ed->findChild<QTabWidget *>();
        ASSERT_NE(tabs, nullptr);
        clickTab(tabs, 1);
        EXPECT_EQ(tabs->currentIndex(), 1);
        EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
        ed->hide();
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("File"), QStringLiteral("Dictionaries")}));
    EXPECT_TRUE(reached);
}
