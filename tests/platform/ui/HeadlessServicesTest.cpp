// The ui services in a program without the gui library: boxes get their default answer, sounds stay silent.
#include "platform/ui/Prompter.h"
#include "ScriptedPrompter.h"
#include "platform/ui/Sounds.h"
#include "platform/ui/UiServices.h"
#include <gtest/gtest.h>

using namespace vorn::ui;

// Checks the services first with nothing installed, where a box returns its default button and
// input and file dialogs report a cancel, then with replacements. A default maker supplies the
// prompter on first use, a prompter set with setPrompter takes precedence over it, and both are
// global state that the second test resets at its end.
TEST(HeadlessServices, BoxesGetTheAnswerEnterWouldGiveAndNothingPlays)
{
    struct Case {
        int style;
        int expect;
    };
    // vbRetryCancel has two buttons, so vbDefaultButton3 points at none and the answer falls back
    // to the first, vbRetry.
    for (const Case &c :
         {Case{vbOKOnly, vbOK}, Case{vbYesNo, vbYes}, Case{vbYesNo + vbDefaultButton2, vbNo},
          Case{vbYesNoCancel + vbDefaultButton3, vbCancel}, Case{vbRetryCancel + vbDefaultButton3, vbRetry}})
        EXPECT_EQ(prompter().msgBox(QStringLiteral("Replace it?"), c.style), c.expect) << c.style;

    // Starts false, so the true below must come from the call.
    bool cancelled = false;
    EXPECT_EQ(prompter().inputBox(QStringLiteral("Name"), {}, QStringLiteral("typed"), &cancelled), QString());
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(prompter().getOpenFileName({}).cancelled);
    EXPECT_TRUE(prompter().getSaveFileName({}).cancelled);

    EXPECT_FALSE(sounds().play(QStringLiteral("busy.wav")));
    EXPECT_EQ(clipboardText(), QString());
}

TEST(HeadlessServices, InstalledMakersReplaceTheDefaultsAndAnInstalledDoubleWins)
{
    static ScriptedPrompter *made = nullptr;
    setDefaultMakers([]() -> Prompter * { return made = new ScriptedPrompter; }, nullptr);
    EXPECT_EQ(made, nullptr); // made on first use
    Prompter &p = prompter();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(&p, made);
    made->answerMsg(vbNo);
    EXPECT_EQ(prompter().msgBox(QStringLiteral("Go on?"), vbYesNo), vbNo);

    ScriptedPrompter installed;
    Prompter *before = setPrompter(&installed);
    // The return value names the prompter installed earlier, not the one the maker built, hence
    // null here.
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(&prompter(), &installed);
    setPrompter(nullptr);

    setDefaultMakers(nullptr, nullptr);
    EXPECT_NE(&prompter(), made);
    EXPECT_EQ(prompter().msgBox(QStringLiteral("Replace it?"), vbYesNo + vbDefaultButton2), vbNo);
}
