// The scripted prompter, the message-box codes, file filters and the common dialog's memory.
#include "platform/ui/CommonDialog.h"
#include "platform/ui/FileFilter.h"
#include "GTestServices.h"
#include "ScriptedPrompter.h"
#include <gtest/gtest.h>

using namespace vorn::ui;

namespace {

// A prompter whose failures are collected instead of failing the test, to test the failures themselves.
struct Collecting {
    // Declared before the prompter because members are destroyed in reverse order: the prompter
    // reports unused answers from its destructor, and the list must still exist then.
    QStringList failures;
    ScriptedPrompter prompter{[this](const QString &m) { failures << m; }};
};

} // namespace

// A style is a sum of button set, icon and default button, and each helper picks its own part out
// of it. The cases pair the same default-button codes with button sets of different lengths, to
// pin the fallback to the first button when the one asked for does not exist.
TEST(MsgBoxCodes, ButtonsAndDefaultResult)
{
    struct Case {
        int style;
        std::vector<int> buttons;
        int defaultResult;
    };
    const Case cases[] = {
        {vbOKOnly, {vbOK}, vbOK},
        {vbOKOnly + vbDefaultButton2, {vbOK}, vbOK},                 // no second button: the first
        {vbOKCancel + vbDefaultButton2, {vbOK, vbCancel}, vbCancel}, // the 257 of the overwrite question
        {vbAbortRetryIgnore + vbDefaultButton3, {vbAbort, vbRetry, vbIgnore}, vbIgnore},
        {vbYesNoCancel + vbDefaultButton3, {vbYes, vbNo, vbCancel}, vbCancel}, // 515
        {vbYesNo + vbExclamation, {vbYes, vbNo}, vbYes},
        {vbRetryCancel + vbCritical + vbDefaultButton2, {vbRetry, vbCancel}, vbCancel},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(msgButtonResults(c.style), c.buttons) << c.style;
        EXPECT_EQ(msgDefaultResult(c.style), c.defaultResult) << c.style;
    }
    // 515 is 3 for Yes/No/Cancel plus 512 for the third default button; nothing is left over for
    // an icon, so the result is 0.
    EXPECT_EQ(msgIcon(515), 0);
    // The sum is 4 + 32 + 256 = 292, and masking the icon bits with 0x70 leaves 32, which is
    // vbQuestion.
    EXPECT_EQ(msgIcon(vbYesNo + vbQuestion + vbDefaultButton2), vbQuestion);
    EXPECT_EQ(msgDefaultButton(vbYesNo + vbQuestion + vbDefaultButton2), vbDefaultButton2);
}

TEST(ScriptedPrompter, AnswersFromQueuesAndRecordsWhatTheUserSaw)
{
    GTestServices ui;
    // Answers are queued in the order the boxes below ask for them. The text given with an answer
    // must occur in the box's text, so "overwrite" ties the first answer to the overwrite
    // question.
    ui.prompter.answerMsg(vbNo, "overwrite").answerInput("results").cancelInput().answerMsg(vbOK);

    EXPECT_EQ(prompter().msgBox("Data Already exists\r\n  Do You wish to overwrite ",
                                vbYesNo + vbQuestion + vbDefaultButton2, "Vorn warning"),
              vbNo);
    // Starts true so that the false checked after the call proves that an answered input box
    // writes the flag.
    bool cancelled = true;
    EXPECT_EQ(prompter().inputBox("Enter a destination table name", "Vorn Save menu", {}, &cancelled), "results");
    EXPECT_FALSE(cancelled);
    // A cancelled input box returns an empty string and not the offered default "x"; callers need
    // the flag to tell a cancel from an empty entry.
    EXPECT_EQ(prompter().inputBox("Second name", {}, "x", &cancelled), "");
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(prompter().msgBox("No current records"), vbOK);

    const auto &b = ui.prompter.boxes();
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].text, "Data Already exists\r\n  Do You wish to overwrite ");
    EXPECT_EQ(b[0].title, "Vorn warning");
    EXPECT_EQ(b[0].buttons, vbYesNo);
    EXPECT_EQ(b[0].icon, vbQuestion);
    EXPECT_EQ(b[0].defaultButton, vbDefaultButton2);
    EXPECT_EQ(b[1].kind, ScriptedPrompter::Kind::Input);
    EXPECT_EQ(b[1].title, "Vorn Save menu");
    EXPECT_EQ(b[2].defaultText, "x");
    EXPECT_TRUE(b[2].cancelled);
    EXPECT_EQ(b[2].title, "VORN"); // no title: the application's
    EXPECT_EQ(b[3].title, "VORN");
    EXPECT_EQ(b[3].buttons, vbOKOnly);
    EXPECT_EQ(b[3].icon, 0);
    // Both checks are needed: the first shows that no box came without an answer, the second that
    // no answer was left over.
    EXPECT_TRUE(ui.prompter.unexpected().empty());
    EXPECT_EQ(ui.prompter.pendingAnswers(), 0);
}

TEST(ScriptedPrompter, ApplicationTitleFollowsTheSetting)
{
    GTestServices ui;
    // Set after the prompter was built, so the title has to be looked up when a box is shown and
    // not when the prompter is made.
    setApplicationTitle("Other");
    ui.prompter.answerMsg(vbOK);
    prompter().msgBox("x");
    EXPECT_EQ(ui.prompter.last()->title, "Other");
    // TestServices puts the title back when it ends; within the test it is ours to change.
}

// A missing answer is reported but the call still returns, so the code under test runs on: a
// message box yields its default button, here No through vbDefaultButton2, and input and file
// dialogs yield a cancel.
TEST(ScriptedPrompter, BoxWithoutAnswerIsAFailureAndGetsTheDefaultButton)
{
    Collecting c;
    EXPECT_EQ(c.prompter.msgBox("File Already Exists. Do you want to replace it?", vbYesNo + vbDefaultButton2), vbNo);
    bool cancelled = false;
    EXPECT_EQ(c.prompter.inputBox("name?", {}, "d", &cancelled), "");
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(c.prompter.getSaveFileName({"Save As", {}, 0, {}, {}, 0}).cancelled);

    ASSERT_EQ(c.failures.size(), 3);
    EXPECT_TRUE(c.failures[0].contains("File Already Exists. Do you want to replace it?"))
        << c.failures[0].toStdString();
    EXPECT_TRUE(c.failures[2].contains("save dialog"));
    // The same three boxes are also kept in the prompter's own list, marked as not expected.
    ASSERT_EQ(c.prompter.unexpected().size(), 3u);
    EXPECT_FALSE(c.prompter.unexpected()[0].expected);
}

TEST(ScriptedPrompter, WrongBoxesAndUnusedAnswersAreFailures)
{
    struct Case {
        const char *what;
        std::function<void(ScriptedPrompter &)> run;
        const char *failure;
    };
    // The first three cases fail while a box is being shown; the last two show no box and fail
    // when the prompter is destroyed with an answer still queued.
    const Case cases[] = {
        {"answer that is no button",
         [](ScriptedPrompter &p) {
             p.answerMsg(vbYes);
             p.msgBox("ok only");
         },
         "is not a button"},
        {"text not as expected",
         [](ScriptedPrompter &p) {
             p.answerMsg(vbOK, "Printer is not attached");
             p.msgBox("printed Sucessfully");
         },
         "does not contain"},
        {"input prompt not as expected",
         [](ScriptedPrompter &p) {
             // The second argument is text the prompt must contain; "year" lacks "table name", so
             // this fails although an answer is waiting.
             p.answerInput("t", "table name");
             p.inputBox("year");
         },
         "does not contain"},
        {"answer never asked for", [](ScriptedPrompter &p) { p.answerMsg(vbYes, "Replace"); },
         "no message box appeared"},
        {"file answer never asked for", [](ScriptedPrompter &p) { p.answerFile("/tmp/a.txt"); },
         "no file dialog appeared"},
    };
    for (const Case &c : cases) {
        QStringList failures;
        {
            // The inner block ends the prompter's life before the failures are counted, since
            // unused answers are reported on destruction. The list stands outside the block to
            // outlive it.
            ScriptedPrompter p([&failures](const QString &m) { failures << m; });
            c.run(p);
        }
        // Exactly one failure also shows that a mismatched answer is used up: if it stayed queued,
        // the destructor would report it a second time.
        ASSERT_EQ(failures.size(), 1) << c.what;
        EXPECT_TRUE(failures[0].contains(c.failure)) << c.what << ": " << failures[0].toStdString();
    }
}

// The old form alternates description and pattern between "|" signs. The Qt form is the trimmed
// description followed by the patterns in parentheses, with ";" turned into a blank. Patterns are
// not added again when the description already ends with the same ones, so "Access Database
// (*.mdb)" stays as it is while "Bitmap Files " becomes "Bitmap Files (*.bmp)".
TEST(FileFilter, OldFormsSplitIntoQtFilters)
{
    struct Case {
        QString filter;
        QStringList qt;
    };
    const Case cases[] = {
        {"Access Database (*.mdb)|*.mdb", {"Access Database (*.mdb)"}},
        {"Mdb (*.mdb) |*.mdb|", {"Mdb (*.mdb)"}}, // trailing blank and "|"
        {"Bitmap Files |*.bmp|Windows Meta File |*.wmf|JPG Files|*.jpg|GIF Files |*.gif|",
         {"Bitmap Files (*.bmp)", "Windows Meta File (*.wmf)", "JPG Files (*.jpg)", "GIF Files (*.gif)"}},
        {"Lotus Worksheet(*.WK1)|*.WK1|Excel Worksheet(*.xls)|*.xls|Access Database(*.mdb)|*.mdb|Database File(*.dbf)|*.dbf|Text Files(*.txt)|*.txt",
         {"Lotus Worksheet(*.WK1)", "Excel Worksheet(*.xls)", "Access Database(*.mdb)", "Database File(*.dbf)",
          "Text Files(*.txt)"}},
        {"Pictures|*.bmp;*.jpg", {"Pictures (*.bmp *.jpg)"}},
        {"Text (*.txt)|*.txt;*.csv",
         {"Text (*.txt) (*.txt *.csv)"}}, // shown patterns differ: Qt needs the real ones last
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toQtNameFilters(parseFileFilter(c.filter)), c.qt) << c.filter.toStdString();

    const auto entries = parseFileFilter("Lotus (*.WK1)|*.WK1|Text|*.txt");
    ASSERT_EQ(entries.size(), 2);
    // Matching ignores case: the pattern is *.WK1 and the file ends in .wk1.
    EXPECT_TRUE(filterMatches(entries[0], "results.wk1"));
    EXPECT_FALSE(filterMatches(entries[0], "results.xls"));
}

TEST(CommonDialog, KeepsItsStateBetweenShowsAndACancelChangesNothing)
{
    GTestServices ui;
    CommonDialog dlg;
    dlg.dialogTitle = "Import ASDR data for the current  BPU from";
    dlg.flags = cdlOFNHideReadOnly | cdlOFNFileMustExist;
    dlg.filter = "Lotus Worksheet(*.WK1)|*.WK1|Excel Worksheet(*.xls)|*.xls";
    dlg.initDir = "/data/import";

    // The 2 is the filter the user picks in the first dialog. The third answer gives none, which
    // leaves the index of the request in force.
    ui.prompter.answerFile("/data/other/asdr.xls", 2).cancelFile().answerFile("/data/other/pop.xls");
    ASSERT_TRUE(dlg.showOpen());
    EXPECT_EQ(dlg.fileName, "/data/other/asdr.xls");
    EXPECT_EQ(dlg.fileTitle, "asdr.xls");
    EXPECT_EQ(dlg.filterIndex, 2);

    // Cancel: no error, and the dialog still holds the name chosen last.
    EXPECT_FALSE(dlg.showOpen());
    EXPECT_TRUE(dlg.cancelled);
    EXPECT_EQ(dlg.fileName, "/data/other/asdr.xls");
    EXPECT_EQ(dlg.filterIndex, 2);

    ASSERT_TRUE(dlg.showOpen());
    EXPECT_EQ(dlg.filterIndex, 2); // the answer kept the request's index

    // Each recorded box holds the request as it was when the dialog opened, so these checks show
    // what was passed in, apart from what the dialog object holds afterwards.
    const auto &b = ui.prompter.boxes();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].kind, ScriptedPrompter::Kind::OpenFile);
    EXPECT_EQ(b[0].file.fileName, "");
    EXPECT_EQ(b[0].file.initialDir, "/data/import");
    // cdlOFNHideReadOnly is 4 and cdlOFNFileMustExist is 4096, together 4100.
    EXPECT_EQ(b[0].file.flags, 4100);
    // Later shows start from what the dialog remembers.
    EXPECT_EQ(b[1].file.fileName, "/data/other/asdr.xls");
    EXPECT_EQ(b[1].file.filterIndex, 2);
    EXPECT_EQ(b[2].file.fileName, "/data/other/asdr.xls");
}

TEST(Prompter, EveryBoxNamesTheProgramOneWay)
{
    GTestServices services;
    // An empty title and each spelling of the program's name come out as the one form "VORN"; a
    // title that says something else, such as "Save As" below, is kept.
    for (const char *given : {"", "vorn", "Vorn", "VORN"}) {
        services.prompter.answerMsg(vbOK);
        services.prompter.msgBox(QStringLiteral("text"), vbOKOnly, QString::fromLatin1(given));
        EXPECT_EQ(services.prompter.last()->title, "VORN") << given;
    }
    EXPECT_EQ(effectiveTitle(QStringLiteral("Save As")), "Save As");
}

// The name a save dialog offers says what the window holds, in characters a file name takes, without a dot that
// would read as its ending.
TEST(CommonDialog, TheOfferedNameIsTheWindowsTitleAsAFileName)
{
    // Characters a file name cannot take, along with dots and a hyphen standing between blanks,
    // give way to a single blank, and the ends are trimmed: "S1 - 2000,2001 : DALE Results"
    // becomes "S1 2000,2001 DALE Results". Commas stay, and an empty title gives an empty name.
    const struct {
        const char *title, *name;
    } cases[] = {
        {"LODZ - 2021 : IDALYs by Age,Sex and Cause", "LODZ 2021 IDALYs by Age,Sex and Cause"},
        {"DEMO - 2021 : Percentage Distribution Of DALY By Specific Cause",
         "DEMO 2021 Percentage Distribution Of DALY By Specific Cause"},
        {"S1 - 2000,2001 : DALE Results", "S1 2000,2001 DALE Results"},
        {"A/B\\C*?\"<>|:. end.", "A B C end"},
        {"        Life Table", "Life Table"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vorn::ui::fileNameOfTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.name)) << c.title;
}
