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
        {"Please check Path", Severity::Exclamation, "VORN"}, {"Life table missing", Severity::Critical}, {"Plain"}};
    showNotices(notices);

    // A sink with no prompter of its own uses the program's at the time the box is shown.
    PrompterNotices sink;
    notify(&sink, {"From a builder", Severity::Plain, "Daly Computation"});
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
    sink.notify({"Two", Severity::Information});
    EXPECT_EQ(own.texts(), QStringList({"One", "Two"}));
    EXPECT_EQ(own.boxes()[1].icon, vbInformation);
    EXPECT_TRUE(ui.prompter.boxes().empty());
}

// A question is shown with its choices, default and icon; the box's answer comes back as Yes, No or Cancel, and a
// run without a user takes the default.
TEST(Question, AskedThroughThePrompterAndAnsweredByDefaultWithoutOne)
{
    struct Case {
        Question q;
        int buttons;
        int defaultButton;
        int boxAnswer;
        Answer answer;
        Answer byDefault;
    };
    const std::vector<Case> cases{
        {{"Replace?", Choices::YesNo, 1, Severity::Plain, "VORN"},
         vbYesNo,
         vbDefaultButton2,
         vbYes,
         Answer::Yes,
         Answer::No},
        {{"Redefine?", Choices::OkCancel, 1, Severity::Question, {}},
         vbOKCancel,
         vbDefaultButton2,
         vbCancel,
         Answer::No,
         Answer::No},
        {{"Store?", Choices::YesNoCancel, 0, Severity::Exclamation, {}},
         vbYesNoCancel,
         vbDefaultButton1,
         vbCancel,
         Answer::Cancel,
         Answer::Yes},
        {{"Go on?", Choices::OkCancel, 0, Severity::Plain, {}},
         vbOKCancel,
         vbDefaultButton1,
         vbOK,
         Answer::Yes,
         Answer::Yes},
    };
    for (const Case &c : cases) {
        GTestServices ui;
        ui.prompter.answerMsg(c.boxAnswer);
        PrompterQuestions asked;
        EXPECT_EQ(asked.ask(c.q), c.answer) << c.q.text.toStdString();
        ASSERT_EQ(ui.prompter.boxes().size(), 1u);
        const auto &b = ui.prompter.boxes()[0];
        EXPECT_EQ(b.text, c.q.text);
        EXPECT_EQ(b.buttons, c.buttons);
        EXPECT_EQ(b.defaultButton, c.defaultButton);
        EXPECT_EQ(b.icon, msgStyle(c.q) & 0x70);
        DefaultAnswers none;
        EXPECT_EQ(none.ask(c.q), c.byDefault) << c.q.text.toStdString();
    }
}
