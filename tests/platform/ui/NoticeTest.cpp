// Notices: the boxes code without a window asks for, shown in order with their style and title.
#include "GTestServices.h"
#include "platform/ui/Notice.h"
#include <gtest/gtest.h>

using namespace vorn::ui;

TEST(Notice, ShownInOrderWithStyleAndTitle)
{
    GTestServices ui;
    ui.prompter.answerMsg(vbOK).answerMsg(vbOK).answerMsg(vbOK).answerMsg(vbOK);
    const std::vector<Notice> notices{
        {"Please check Path", vbExclamation, "VORN"}, {"Life table missing", vbCritical}, {"Plain"}};
    showNotices(notices);

    // A sink with no prompter of its own uses the program's at the time the box is shown.
    PrompterNotices sink;
    notify(&sink, {"From a builder", vbOKOnly, "Daly Computation"});
    notify(nullptr, {"Nobody listens"});

    const auto &b = ui.prompter.boxes();
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(ui.prompter.texts(), QStringList({"Please check Path", "Life table missing", "Plain", "From a builder"}));
    EXPECT_EQ(b[0].icon, vbExclamation);
    EXPECT_EQ(b[0].title, "VORN");
    EXPECT_EQ(b[1].icon, vbCritical);
    EXPECT_EQ(b[1].title, "VORN"); // no title: the application's
    EXPECT_EQ(b[2].icon, 0);
    EXPECT_EQ(b[2].buttons, vbOKOnly);
    EXPECT_EQ(b[3].title, "Daly Computation");
}

TEST(Notice, GivenPrompterGetsTheBoxes)
{
    GTestServices ui;
    ScriptedPrompter own;
    own.answerMsg(vbOK).answerMsg(vbOK);
    showNotices({{"One"}}, own);
    PrompterNotices sink(own);
    sink.notify({"Two", vbInformation});
    EXPECT_EQ(own.texts(), QStringList({"One", "Two"}));
    EXPECT_EQ(own.boxes()[1].icon, vbInformation);
    EXPECT_TRUE(ui.prompter.boxes().empty());
}
