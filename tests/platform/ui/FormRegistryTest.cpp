// The form registry: single instances, load/show/hide/unload, modal loops driven by hooks, MDI children.
#include "TestErrors.h"
#include "GTestServices.h"
#include "platform/value/VbError.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

using namespace vorn::ui;

namespace {

// A form that logs its close and can refuse it, as a Form_Unload with Cancel did.
class LoggingForm : public QWidget
{
public:
    LoggingForm(QStringList *log, QString name) : m_log(log), m_name(std::move(name)) {}
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (m_log)
            *m_log << m_name;
        if (refuse)
            e->ignore();
        else
            e->accept();
    }

private:
    QStringList *m_log;
    QString m_name;
};

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(FormRegistry, OneInstanceUntilUnloadedThenAFreshOne)
{
    GTestServices ui;
    int made = 0;
    forms().registerForm("frmAbout", [&] {
        ++made;
        return new QWidget;
    });

    EXPECT_FALSE(forms().isLoaded("frmAbout"));
    QWidget *a = forms().load("frmAbout");
    EXPECT_EQ(forms().load("frmAbout"), a);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(forms().isVisible("frmAbout")); // loading alone shows a top-level form not

    forms().show("frmAbout");
    EXPECT_TRUE(a->isVisible());
    forms().hide("frmAbout"); // hidden, still loaded with its state
    EXPECT_TRUE(forms().isLoaded("frmAbout"));
    EXPECT_EQ(forms().load("frmAbout"), a);

    QPointer<QWidget> gone(a);
    EXPECT_TRUE(forms().unload("frmAbout"));
    EXPECT_FALSE(forms().isLoaded("frmAbout"));
    flushDeletes();
    EXPECT_TRUE(gone.isNull());
    EXPECT_NE(forms().load("frmAbout"), nullptr);
    EXPECT_EQ(made, 2);

    EXPECT_EQ(vorntest::errorOf([] { forms().load("frmNoSuch"); }), 5);
}

TEST(FormRegistry, CloseButtonUnloadsAndARefusedCloseKeepsTheForm)
{
    GTestServices ui;
    QStringList log;
    LoggingForm *keep = nullptr;
    forms().registerForm("frmgridtest", [&] { return new LoggingForm(&log, "frmgridtest"); });
    forms().registerForm("DEFINESTUDY1", [&] { return keep = new LoggingForm(&log, "DEFINESTUDY1"); });

    forms().show("frmgridtest");
    forms().loaded("frmgridtest")->close(); // what the window's close button does
    EXPECT_FALSE(forms().isLoaded("frmgridtest"));

    forms().show("DEFINESTUDY1");
    keep->refuse = true;
    EXPECT_FALSE(forms().unload("DEFINESTUDY1"));
    EXPECT_TRUE(forms().isLoaded("DEFINESTUDY1"));
    keep->close();
    EXPECT_TRUE(forms().isLoaded("DEFINESTUDY1"));
    // A hidden form refusing nothing is unloaded as well.
    keep->refuse = false;
    forms().hide("DEFINESTUDY1");
    EXPECT_TRUE(forms().unload("DEFINESTUDY1"));
    EXPECT_FALSE(forms().isLoaded("DEFINESTUDY1"));
    EXPECT_EQ(log, QStringList({"frmgridtest", "DEFINESTUDY1", "DEFINESTUDY1", "DEFINESTUDY1"}));
}

TEST(FormRegistry, ModalHookRunsInsideTheLoopAndHideKeepsTheDialog)
{
    GTestServices ui;
    forms().registerForm("frmVORNSetup", [] {
        auto *d = new QDialog;
        new QLineEdit(d);
        return d;
    });
    int depthInHook = -1;
    bool visibleInHook = false;
    forms().setModalHook("frmVORNSetup", [&](QWidget *w) {
        depthInHook = forms().modalDepth();
        visibleInHook = w->isVisible() && w->isModal();
        w->findChild<QLineEdit *>()->setText("C:/studies");
        static_cast<QDialog *>(w)->accept();
    });

    EXPECT_EQ(forms().showModal("frmVORNSetup"), QDialog::Accepted);
    EXPECT_EQ(depthInHook, 1);
    EXPECT_TRUE(visibleInHook);
    EXPECT_EQ(forms().modalDepth(), 0);
    // accept() hides: the dialog stays loaded with what was typed, and is modeless again.
    ASSERT_TRUE(forms().isLoaded("frmVORNSetup"));
    QWidget *w = forms().loaded("frmVORNSetup");
    EXPECT_EQ(w->findChild<QLineEdit *>()->text(), "C:/studies");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->windowModality(), Qt::NonModal);
}

TEST(FormRegistry, ModalWidgetClosedByItsHookIsUnloaded)
{
    GTestServices ui;
    forms().registerForm("NewFrmInputs", [] { return new QWidget; });
    forms().setModalHook("NewFrmInputs", [](QWidget *w) { w->close(); });
    EXPECT_EQ(forms().showModal("NewFrmInputs"), 0);
    EXPECT_FALSE(forms().isLoaded("NewFrmInputs"));
}

TEST(FormRegistry, ModalRulesAndTestFailures)
{
    QStringList failures;
    TestServices ui([&](const QString &m) { failures << m; });
    QMdiArea area;
    forms().setMdiArea(&area);
    forms().registerForm("frmAbout", [] { return new QWidget; });
    forms().registerForm("frmShowRslt", [] { return new QWidget; }, {true});
    forms().registerForm("FiveYrAg", [] { return new QDialog; });
    forms().registerForm("frmCOB", [] { return new QWidget; });

    forms().show("frmAbout");
    EXPECT_EQ(vorntest::errorOf([] { forms().showModal("frmAbout"); }), 400);
    EXPECT_EQ(vorntest::errorOf([] { forms().showModal("frmShowRslt"); }), 404);

    // A modeless show while a modal form is up is refused (401), as before.
    int inHook = 0;
    forms().setModalHook("FiveYrAg", [&](QWidget *w) {
        inHook = vorntest::errorOf([] { forms().show("frmCOB"); });
        w->hide();
    });
    forms().showModal("FiveYrAg");
    EXPECT_EQ(inHook, 401);
    EXPECT_TRUE(failures.isEmpty());

    // A hook that leaves the form up, and a modal form with no hook, fail the test instead of hanging it.
    forms().setModalHook("FiveYrAg", [](QWidget *) {});
    forms().showModal("FiveYrAg");
    forms().clearModalHooks();
    EXPECT_EQ(forms().showModal("FiveYrAg"), 0);
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].contains("still shown modally"));
    EXPECT_TRUE(failures[1].contains("no hook"));
    EXPECT_FALSE(forms().isVisible("FiveYrAg"));
}

TEST(FormRegistry, MdiChildrenLiveInTheAreaAndUnloadAllKeepsLoadOrder)
{
    GTestServices ui;
    QMdiArea area;
    area.show();
    forms().setMdiArea(&area);
    QStringList log;
    for (const QString name : {"frmShowRslt", "frmDetails", "frmAbout"})
        forms().registerForm(name, [&log, name] { return new LoggingForm(&log, name); }, {name != "frmAbout"});

    // Loading an MDI child shows it inside the main window.
    QWidget *rslt = forms().load("frmShowRslt");
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(area.subWindowList()[0]->widget(), rslt);
    EXPECT_TRUE(forms().isVisible("frmShowRslt"));
    forms().load("frmAbout");
    forms().load("frmDetails");
    EXPECT_EQ(area.subWindowList().size(), 2);
    forms().activate("frmShowRslt");
    EXPECT_EQ(area.activeSubWindow(), forms().subWindow("frmShowRslt"));

    // The user closes a child through its sub-window: unloaded.
    forms().subWindow("frmDetails")->close();
    EXPECT_FALSE(forms().isLoaded("frmDetails"));
    flushDeletes();
    EXPECT_EQ(area.subWindowList().size(), 1);

    forms().load("frmDetails");
    log.clear();
    EXPECT_EQ(forms().loadedForms(), QStringList({"frmShowRslt", "frmAbout", "frmDetails"}));
    forms().unloadAll();
    EXPECT_EQ(log, QStringList({"frmShowRslt", "frmAbout", "frmDetails"}));
    EXPECT_TRUE(forms().loadedForms().isEmpty());
    flushDeletes();
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

// A child that sizes and places itself keeps that size inside its frame, and its frame stands where it asked.
TEST(FormRegistry, MdiChildKeepsTheSizeAndPlaceItAskedFor)
{
    GTestServices ui;
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    forms().setMdiArea(&area);
    forms().registerForm("frmSized",
                         [] {
                             auto *w = new QWidget;
                             w->resize(441, 228);
                             w->move(0, 1);
                             return w;
                         },
                         {true});

    QWidget *sized = forms().load("frmSized");
    EXPECT_EQ(sized->size(), QSize(441, 228));
    EXPECT_EQ(forms().subWindow("frmSized")->pos(), QPoint(0, 1));
    forms().unloadAll();
    flushDeletes();
}
