// The main window as a frame: its caption, its MDI area as the home of child windows, and what it looks like.
#include "TestDirs.h"
#include "app/FRMMAINMENU.h"
#include "platform/ui/GTestServices.h"
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn::ui;

TEST(FRMMAINMENU, EmptyMdiFrameThatHoldsTheChildWindows)
{
    GTestServices ui;
    vorn::FRMMAINMENU w;
    EXPECT_EQ(w.windowTitle(), "VORN- Burden of Disease Estimator");
    EXPECT_EQ(forms().mdiArea(), w.mdiArea());
    EXPECT_EQ(mainWindow(), &w);
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());

    forms().registerForm("frmShowRslt", [] { return new QLabel("result grid"); }, {true});
    forms().load("frmShowRslt");
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);

    // Closing the main window unloads every window, without a question.
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(forms().isLoaded("frmShowRslt"));
    EXPECT_TRUE(ui.prompter.boxes().empty());
}

// Saves the window as the user sees it: to $VORN_SCREENSHOT when set (and, on a real X display such as Xvfb,
// the whole screen to $VORN_SCREENSHOT_SCREEN), else into a temporary folder.
TEST(FRMMAINMENU, Screenshot)
{
    GTestServices ui;
    vorn::FRMMAINMENU w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(100);
    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), w.size() * w.devicePixelRatio());

    auto dir = vorntest::makeTempDir();
    const QString path = qEnvironmentVariableIsSet("VORN_SCREENSHOT") ? qEnvironmentVariable("VORN_SCREENSHOT")
                                                                      : dir->filePath("vorn.png");
    EXPECT_TRUE(shot.save(path, "PNG"));
    if (QGuiApplication::platformName() == "xcb" && qEnvironmentVariableIsSet("VORN_SCREENSHOT_SCREEN")) {
        EXPECT_TRUE(w.screen()->grabWindow(0).save(qEnvironmentVariable("VORN_SCREENSHOT_SCREEN"), "PNG"));
    }
}
