// Preferences typed through, opened modally from File > Preferences: a value typed and the dialog left with Esc
// (the question before the edit is lost answered Yes) changes nothing; typed again with Backspace and Tab and confirmed with OK, it is in Vorn.stp.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "TypingWalk.h"
#include "app/ShellForms.h"
#include "setup/SetupFile.h"
#include "setup/frmVORNSetup.h"
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace vorn;

namespace {

void retype(QWidget *box, const QString &text)
{
    typing::click(box);
    typing::press(Qt::Key_A, Qt::ControlModifier);
    typing::press(Qt::Key_Delete);
    typing::typeText(text);
}

} // namespace

TYPED_WINDOW_TEST(PreferencesTyping, EscDropsTheEditsOkWritesThemToTheSetupFile, "Preferences")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    const QString stp = QDir(folder.path).filePath(QStringLiteral("Vorn.stp"));
    const QByteArray before = vorntest::readFileBytes(stp);
    const QString name = QString::fromLatin1(formname::frmVORNSetup);

    // First: typed, then Esc.
    run.ui.forms.setModalHook(name, [&](QWidget *win) {
        auto *p = qobject_cast<frmVORNSetup *>(win);
        ASSERT_NE(p, nullptr);
        p->SSTab1->setCurrentIndex(4);
        typing::settle();
        retype(p->txtNleadingCauses, QStringLiteral("12"));
        const QPointer<QWidget> dialog(p);                                 // it deletes itself as it closes
        run.ui.prompter.answerMsg(ui::vbYes, QStringLiteral("lose them")); // Esc asks before the edit goes
        typing::press(Qt::Key_Escape);
        EXPECT_TRUE(!dialog || !dialog->isVisible()) << "Esc leaves the dialog";
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("File"), QStringLiteral("Preferences")}));
    EXPECT_EQ(vorntest::readFileBytes(stp), before) << "Esc wrote nothing";
    EXPECT_EQ(run.state.settings.NleadingCauses.toDouble(), 10);

    // Then: typed with Backspace and Tab, OK.
    run.ui.forms.setModalHook(name, [&](QWidget *win) {
        auto *p = qobject_cast<frmVORNSetup *>(win);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->txtNleadingCauses->text(), "10") << "the dropped edit is not shown again";
        p->SSTab1->setCurrentIndex(4);
        typing::settle();
        retype(p->txtDecPlcs[0], QStringLiteral("34"));
        typing::press(Qt::Key_Backspace);
        typing::press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), p->txtDecPlcs[1]) << "Tab moves to the next box";
        retype(p->txtNleadingCauses, QStringLiteral("15"));
        p->SSTab1->setCurrentIndex(0);
        typing::settle();
        retype(p->txtSampPct, QStringLiteral("40"));
        EXPECT_EQ(p->txtSampPct->value(), 40);
        typing::click(p->cmdOk);
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("File"), QStringLiteral("Preferences")}));
    run.ui.prompter.expectNoUnexpected();

    VornSettings reread;
    reread.sCurDir = run.state.settings.sCurDir;
    ASSERT_EQ(setupFilePath(reread), setupFilePath(run.state.settings));
    openfile(reread);
    EXPECT_EQ(reread.NleadingCauses.toDouble(), 15);
    EXPECT_EQ(reread.RsltDecPlcs.toDouble(), 3);
}
