// The Preferences dialog offscreen: edits reach Vorn.stp through Apply and OK, a refused Apply keeps everything.
#include "setup/frmVORNSetup.h"
#include "setup/SetupFile.h"
#include "GTestServices.h"
#include "TestDirs.h"
#include "platform/value/Runtime.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

struct DialogFixture {
    ui::GTestServices services;
    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    VornSettings s;
    QString stp;

    explicit DialogFixture(bool readFile = true)
    {
        s.sCurDir = dir->path();
        stp = setupFilePath(s);
        vorntest::copyShippedSetup(stp);
        if (readFile)
            openfile(s);
    }
    QString fileText() const { return QString::fromUtf8(vorntest::readFileBytes(stp)); }
};

void typeInto(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

} // namespace

TEST(frmVORNSetup, EditApplyAndFindItInTheFile)
{
    DialogFixture f;
    frmVORNSetup dlg(f.s);
    QSignalSpy opened(&dlg, &frmVORNSetup::databaseOpenRequested);
    QSignalSpy armed(&dlg, &frmVORNSetup::initialiserArmRequested);
    dlg.show();
    EXPECT_TRUE(dlg.frmVrnsetupLoaded());
    EXPECT_FALSE(dlg.anyChangeforApply());

    dlg.setDatabase(f.dir->path() + "/", QStringLiteral("Demo.MDB"));
    EXPECT_TRUE(dlg.txtVORNObj->isEnabled());
    typeInto(dlg.txtStatOut, f.dir->path() + QStringLiteral("/results/"));
    EXPECT_TRUE(dlg.anyChangeforApply());
    typeInto(dlg.txtNleadingCauses, QStringLiteral("15"));
    dlg.txtColWidth[21]->setValue(650); // sscc1
    dlg.txtMinMaxAge->setValue(0);      // written as 45
    dlg.optBltZEV->setChecked(true);
    dlg.cmbLtMethod->setCurrentIndex(3);
    typeInto(dlg.txtGreval, QStringLiteral("1.2"));
    typeInto(dlg.txtTblNm[9], QStringLiteral("MYLTS")); // USRLTSTBLNM

    f.services.prompter.answerMsg(ui::vbOK, QStringLiteral("The preferences are applied and kept in "));
    QTest::mouseClick(dlg.cmdApply, Qt::LeftButton);

    // The one box says where the applied settings are kept.
    ASSERT_EQ(f.services.prompter.texts().size(), 1);
    EXPECT_TRUE(f.services.prompter.texts().first().endsWith(QStringLiteral("Vorn.stp.")));
    const QString t = f.fileText();
    EXPECT_TRUE(t.startsWith("[VORN]\r\ntxtwklocation=" + f.dir->path() + "\r\ntxtVORNObj=Demo.MDB\r\n"));
    EXPECT_TRUE(t.contains("[Statistical Output Path]\r\nsStatOutPath=" + f.dir->path() + "/results\r\n"));
    EXPECT_TRUE(t.contains("NleadingCauses=15\r\n"));
    EXPECT_TRUE(t.contains("sscc1=650\r\n"));
    EXPECT_TRUE(t.contains("[LIFE TABLE]\r\niLTSType=3\r\n"));
    EXPECT_TRUE(t.contains("Method=3\r\nvGreval=1.2\r\n"));
    EXPECT_TRUE(t.contains("USRLTSTBLNM=MYLTS\r\n"));
    EXPECT_TRUE(t.contains("[IMINMAXAGE] =45\r\n"));

    // The live settings hold the applied values, and the dialog shows the substitution.
    EXPECT_EQ(f.s.sStatOutPath, f.dir->path() + "/results");
    EXPECT_EQ(f.s.iLTSType, 3);
    EXPECT_EQ(f.s.IMINMAXAGE, 45);
    EXPECT_EQ(dlg.txtMinMaxAge->value(), 45);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), f.dir->path() + "/Demo.MDB");
    EXPECT_EQ(armed.count(), 1);
    EXPECT_TRUE(dlg.anyChangeforApply()); // the initialiser reads and clears it

    // A fresh read of the file gives the same settings back.
    VornSettings back;
    back.sCurDir = f.s.sCurDir;
    openfile(back);
    EXPECT_EQ(back.sscc1, 650);
    EXPECT_EQ(back.USRLTSTBLNM, "MYLTS");

    // OK applies too, then hides the dialog.
    dlg.txtXMax->setValue(80);
    EXPECT_TRUE(dlg.Ok_Click());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(f.fileText().contains("XMax=80\r\n"));
    EXPECT_EQ(armed.count(), 2);

    // Hidden, it applies what a caller put into the settings (a new database), not stale controls.
    f.s.txtVORNObj = QStringLiteral("New.mdb");
    EXPECT_TRUE(dlg.Ok_Click());
    EXPECT_TRUE(f.fileText().contains("txtVORNObj=New.mdb\r\n"));
    EXPECT_EQ(opened.last().at(0).toString(), f.dir->path() + "/New.mdb");
}

TEST(frmVORNSetup, ApplyIsRefusedWhenTheFileWasNotReadCompletely)
{
    DialogFixture f(false);
    QString t = f.fileText();
    t.replace("[Standard Life Table-ZEV]\r\n[BAI]", "[Standard Life Table-ZEV]\r\n[BAX]");
    vorntest::writeTextFile(f.stp, t.toUtf8());
    const OpenFileResult r = openfile(f.s);
    ASSERT_FALSE(r.complete);
    const QByteArray before = vorntest::readFileBytes(f.stp);

    frmVORNSetup dlg(f.s);
    QSignalSpy armed(&dlg, &frmVORNSetup::initialiserArmRequested);
    dlg.show();
    typeInto(dlg.txtTempArea, QStringLiteral("/var/tmp"));
    f.services.prompter.answerMsg(ui::vbOK, QStringLiteral("not rewritten"));
    QTest::mouseClick(dlg.cmdApply, Qt::LeftButton);

    EXPECT_EQ(vorntest::readFileBytes(f.stp), before);
    EXPECT_EQ(f.s.txtTempArea, "/tmp");             // not applied
    EXPECT_EQ(dlg.txtTempArea->text(), "/var/tmp"); // the edit is still there
    EXPECT_EQ(armed.count(), 0);
    ASSERT_NE(f.services.prompter.last(), nullptr);
    EXPECT_EQ(f.services.prompter.last()->icon, ui::vbExclamation);
    f.services.prompter.answerMsg(ui::vbOK, QStringLiteral("not rewritten"));
    EXPECT_FALSE(dlg.Ok_Click()); // OK refuses the same way and stays open
    EXPECT_TRUE(dlg.isVisible());
}

// A number box refuses a key it cannot take as it is typed, naming the box; Apply takes only values the setup
// file's reader takes back: a refused one is named, and nothing is applied or written.
TEST(frmVORNSetup, ApplyRefusesValuesTheFileCouldNotBeReadWith)
{
    const struct {
        const char *box;
        const char *typed;
        char key; // a key of it the box refuses as it is typed, saying
        const char *refusal;
        const char *message; // said by Apply over the whole text
    } cases[] = {
        {"txtNleadingCauses", "-5", '-', "The box Number of leading causes takes a whole number: \"-\"",
         "Number of leading causes is \"-5\": the number of leading causes must be a whole "
         "number from 1 to 32767. Nothing is applied."},
        {"txtDecPlcs5", "1e9", 'e', "The box Decimal places, DALE takes a whole number: \"e\"",
         "Decimal places, DALE is \"1e9\": a number of decimal places must be a number from 0 "
         "to 99. Nothing is applied."},
        {"txtDecPlcs0", "abc", 'a', "The box Decimal places, Result grids takes a whole number: \"a\"",
         "Decimal places, Result grids is \"abc\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        DialogFixture f;
        const QByteArray before = vorntest::readFileBytes(f.stp);
        const VornSettings held = f.s;
        frmVORNSetup dlg(f.s);
        dlg.show();
        auto *box = dlg.findChild<QLineEdit *>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        dlg.SSTab1->setCurrentIndex(4);
        box->clear();
        f.services.prompter.answerMsg(ui::vbOK, QString::fromUtf8(c.refusal));
        QTest::keyClick(box, c.key);
        EXPECT_TRUE(f.services.prompter.unexpected().empty());
        EXPECT_EQ(box->text(), QString()) << "the refused key is not typed";
        // A text the box holds however it came there (the setup file's) meets Apply's check.
        box->setText(QString::fromLatin1(c.typed));
        f.services.prompter.answerMsg(ui::vbOK, QString::fromUtf8(c.message));
        QTest::mouseClick(dlg.cmdApply, Qt::LeftButton);
        EXPECT_TRUE(f.services.prompter.unexpected().empty());
        EXPECT_EQ(vorntest::readFileBytes(f.stp), before);
        EXPECT_EQ(vb::CStr(f.s.NleadingCauses), vb::CStr(held.NleadingCauses));
        EXPECT_EQ(vb::CStr(f.s.LDaleDecPlcs), vb::CStr(held.LDaleDecPlcs));
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed)) << "the edit stays to be mended";
    }
}

TEST(frmVORNSetup, ShowsTheSettingsAndDropsEditsWhenClosed)
{
    DialogFixture f;
    f.s.bAskShtNames = true;
    f.s.ArrGphShtNm[0] = QStringLiteral("First");
    frmVORNSetup dlg(f.s);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // Asked for by the chart-data export: the export page, and the flag is cleared.
    EXPECT_EQ(dlg.SSTab1->currentIndex(), 3);
    EXPECT_EQ(dlg.SSTab2->currentIndex(), 1);
    EXPECT_FALSE(f.s.bAskShtNames);
    EXPECT_EQ(dlg.txtShtName->text(), "First");
    // The sheet name is kept when its box loses the focus.
    dlg.CmbExportList->setCurrentIndex(4);
    typeInto(dlg.txtShtName, QStringLiteral("Rates"));
    dlg.txtstrowno->setFocus();
    EXPECT_EQ(f.s.ArrGphShtNm[4], "Rates");

    // The option buttons mirror iLTSType and the grid shows the chosen table.
    EXPECT_TRUE(dlg.OptBltStd->isChecked());
    EXPECT_EQ(dlg.FlexLftTable->rowCount(), 101);
    EXPECT_EQ(dlg.FlexLftTable->item(0, 1)->text(), "82.50"); // TAV female e(0)
    dlg.optBltZEV->setChecked(true);
    EXPECT_EQ(dlg.FlexLftTable->item(0, 2)->text(), "91.94");
    dlg.OptUsrdf->setChecked(true); // no user table loaded
    EXPECT_EQ(dlg.FlexLftTable->rowCount(), 0);
    EXPECT_EQ(dlg.chosenLifeTableType(), 2);

    typeInto(dlg.txtwklocation, QStringLiteral("/elsewhere"));
    dlg.reject();
    EXPECT_FALSE(dlg.anyChangeforApply());
    EXPECT_EQ(f.s.iLTSType, 1);
    dlg.show();
    EXPECT_EQ(dlg.txtwklocation->text(), f.s.txtwklocation);
    EXPECT_TRUE(dlg.OptBltStd->isChecked());
    EXPECT_TRUE(f.services.prompter.boxes().empty());
}
