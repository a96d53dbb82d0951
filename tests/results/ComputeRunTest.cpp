/*
 * These tests drive ID_COMPUTE_Click, the handler that starts a DALY run, against a recording
 * window, a scripted prompter and a session fixture. Each run takes its DAP sets from the marked
 * grid rows, builds its inputs through the fixture's builders, computes, and stores into the
 * result tables. The tests then compare the traces left behind: the RunResult, message boxes,
 * sounds, window calls, Time.stp lines and table rows. A refused or failed run must leave the
 * earlier selection in place and store nothing.
 */
#include "ResultsTestSupport.h"
#include "GTestServices.h"
#include "results/DapGrid.h"
#include "results/TimeLog.h"
#include <QTimer>

using namespace vorn;
using namespace resultstest;
using ui::vbCritical;
using ui::vbInformation;
using ui::vbOK;
using ui::vbYes;

namespace {

// The computation window's grid as it loads, with the given rows marked.
std::unique_ptr<grid::FlexGridModel> dapGridPtr(std::initializer_list<int> marked)
{
    auto g = std::make_unique<grid::FlexGridModel>();
    g->setRows(5);
    g->setCols(6);
    BuldDapArray(*g);
    // Column 5 holds the mark, and the tests expect row r to carry DAP id r - 1: marking row 3
    // selects id "2".
    for (int r : marked)
        g->setTextMatrix(r, 5, "True");
    return g;
}
// A macro, because the grid belongs to a temporary pointer that lives until the end of the full
// expression: the reference is good for the one call it is passed to and dangles if kept. The
// variadic form lets a list such as {2, 4} through, since braces do not shield commas from the
// preprocessor.
#define dapGrid(...) (*dapGridPtr(__VA_ARGS__))

// The run's messages and the unload's question, shown as the window shows them: through the program's prompter.
ui::PrompterNotices shown;
ui::PrompterQuestions asked;

QStringList timeLog(const SessionFixture &s)
{
    const QString text = QString::fromUtf8(vorntest::readFileBytes(QDir(s.settings.sStatOutPath).filePath("Time.stp")));
    QStringList lines = text.split("\r\n");
    // Text ending in a line break splits into one empty last piece, which would otherwise count as
    // a log line. An empty file likewise gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Reduces log lines to their fixed part so that runs can be compared: the date line becomes
// "start", and other lines are cut two characters after the first '=', dropping whatever varies
// behind it.
QStringList stepTexts(const QStringList &log)
{
    QStringList out;
    for (const QString &l : log)
        out << (l.startsWith("Start Application  = [Date: ") ? QStringLiteral("start") : l.left(l.indexOf('=') + 3));
    return out;
}

// In the order the log must show them. A run that stops early leaves a leading part of this list,
// which is what the logLines counts further down rely on.
const QStringList kAllSteps{"start",
                            "Loading population and Mortality data to Memory...  =  ",
                            "Loading Cause of Death data into Memory... =  ",
                            "Loading Epidemiological Data into Memory...  =  ",
                            "Computing YLD,YLL,DALY... =  ",
                            "Storing YLD Results into Table... =  ",
                            "Storing YLL Results into Table... =  ",
                            "Storing DALY Results into Table... =  "};

} // namespace

TEST(ComputeRun, QuickRunComputesStoresLogsAndSaysSo)
{
    ui::GTestServices ui;
    SessionFixture s;
    s.flags.CalChos = kModeQuick;
    RecordingWindow w;
    // The answer has to be queued before the run, because the box is raised inside
    // ID_COMPUTE_Click.
    ui.prompter.answerMsg(vbOK, "Calculation of DALY is complete.");
    // What is pending when the window closes runs before the closing message: the windows behind it paint.
    int boxesWhenPainted = -1;
    // A zero timer fires only when the event loop gets a turn, so the box count it takes shows
    // whether events ran between the unload and the message. Left at -1, the timer never fired; 1
    // would mean that the box came first.
    w.onUnload = [&] { QTimer::singleShot(0, [&] { boxesWhenPainted = int(ui.prompter.boxes().size()); }); };

    const RunResult r = ID_COMPUTE_Click(s.session, dapGrid({3}), w, shown);
    EXPECT_EQ(boxesWhenPainted, 0);
    ASSERT_EQ(r.end, RunEnd::Computed);
    EXPECT_EQ(ui.prompter.texts(), QStringList{"Calculation of DALY is complete.  Results are stored in tables "});
    EXPECT_EQ(ui.prompter.last()->icon, 0);
    // The chosen set, as the grid holds it.
    const VArray &dap = s.study.MtxDAP.array();
    // An upper bound of 0 means exactly one row: only the marked set is taken over.
    ASSERT_EQ(dap.ubound(1), 0);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(dap.at({0, c}).toString(), (QStringList{"2", "0", "1", "0.04", "0.1658"})[c]);
    EXPECT_EQ(w.calls, (QStringList{"computing", "hideFrame", "unload"}));
    EXPECT_EQ(ui.sounds.calls(), (QStringList{"busy.wav", "", "success.wav"}));
    EXPECT_EQ(s.builders.calls,
              (QStringList{"CheckDatpop", "pop", "FnArrAgd", "FnChkCSMTotals", "DBCProc", "FnArrADW"}));
    EXPECT_EQ(s.dbf.count("SELECT COUNT(*) FROM RsltYLD WHERE DAPID = 2"), 48);
    EXPECT_EQ(s.dbf.count("SELECT COUNT(*) FROM RsltDALY WHERE DAPID = 2"), 24);
    EXPECT_TRUE(s.results.ArrDaly.isAllocated());
    EXPECT_EQ(stepTexts(timeLog(s)), kAllSteps);
    EXPECT_EQ(w.bar.bars.back(), 13);

    // The same computation again stores nothing and says so; the log gets a second block.
    ui.prompter.answerMsg(vbOK);
    // A new window starts with no recorded calls, while the session is kept, so the rows and the
    // log of the first run are still there.
    RecordingWindow w2;
    const RunResult again = ID_COMPUTE_Click(s.session, dapGrid({3}), w2, shown);
    // The end is Computed even though nothing was stored: it tells how the computation went, not
    // the storing.
    EXPECT_EQ(again.end, RunEnd::Computed);
    EXPECT_TRUE(again.message.startsWith("Calculation of DALY is complete.  No results were stored"));
    EXPECT_TRUE(again.message.contains("Year 2020, BPU B02, DAP 2 (RsltYLD, RsltYLL, RsltDALY)"));
    EXPECT_EQ(stepTexts(timeLog(s)), kAllSteps + kAllSteps);
}

TEST(ComputeRun, TheDapChoiceDecidesWhetherTheRunStarts)
{
    struct Case {
        int16_t mode;
        std::vector<int> marked;
        const char *refusal; // null: the run goes ahead
        QStringList ids;
    };
    // A marked row alone is not enough: mode 0 is refused with row 2 marked. Rows 2 and 4 in
    // sensitivity mode give ids "1" and "3".
    const std::vector<Case> cases = {
        {kModeQuick, {}, "Please select DAP ", {}},
        {kModeSensitivity, {}, "please select atleast one dap for computation to proceed further", {}},
        {0, {2}, "Please select DAP ", {}},
        {kModeSensitivity, {2, 4}, nullptr, {"1", "3"}},
        {kModeQuick, {1}, nullptr, {"0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refusal ? c.refusal : "runs");
        ui::GTestServices ui;
        SessionFixture s;
        s.flags.CalChos = c.mode;
        // Id "7" is none of the ids these cases select, so a kept selection cannot be mistaken for
        // a new one.
        const VArray before = dapRows({{"7", "0", "0", "", ""}});
        s.study.MtxDAP = Variant(before);
        RecordingWindow w;
        // Held in a variable because the grid is used over several statements, which dapGrid's
        // temporary would not survive.
        const auto grid = dapGridPtr({});
        grid::FlexGridModel &g = *grid;
        for (int r : c.marked)
            g.setTextMatrix(r, 5, "True");
        // One answer serves both outcomes, the refusal or the closing message.
        ui.prompter.answerMsg(vbOK);
        const RunResult r = ID_COMPUTE_Click(s.session, g, w, shown);
        if (c.refusal) {
            EXPECT_EQ(r.end, RunEnd::NoSelection);
            // An assertion, since the lines below dereference the last box.
            ASSERT_EQ(ui.prompter.boxes().size(), 1u);
            EXPECT_EQ(ui.prompter.last()->text, c.refusal);
            EXPECT_EQ(ui.prompter.last()->title, "VORN");
            EXPECT_EQ(ui.prompter.last()->icon, vbInformation);
            EXPECT_TRUE(w.calls.isEmpty());
            EXPECT_TRUE(s.study.MtxDAP.array().sameAs(before)); // the selection in memory is kept
            EXPECT_TRUE(s.builders.calls.isEmpty());
        } else {
            EXPECT_EQ(r.end, RunEnd::Computed);
            const VArray &dap = s.study.MtxDAP.array();
            QStringList ids;
            for (int i = 0; i <= dap.ubound(1); ++i)
                ids << dap.at({i, 0}).toString();
            EXPECT_EQ(ids, c.ids);
        }
    }
}

TEST(ComputeRun, AnInputThatCannotBeBuiltStopsTheRunWithItsMessage)
{
    struct Case {
        const char *step;
        bool raises;
        const char *message;
        int logLines;
    };
    // The step that fails writes no log line: a failure in DBCProc leaves the start and population
    // lines, so 2, and one in FnArrADW adds the cause of death line, so 3.
    const std::vector<Case> cases = {
        {"CheckDatpop", false, runmsg::FailureA, 1},
        {"pop", false, runmsg::FailureA, 1}, // no population array for this study
        {"FnArrAgd", false, runmsg::FailureB, 2},
        {"DBCProc", false, runmsg::FailureC, 2},
        {"FnArrADW", false, runmsg::FailureD, 3},
        {"FnArrADW", true, runmsg::FailureD, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.raises ? " raises" : ""));
        ui::GTestServices ui;
        SessionFixture s;
        s.flags.CalChos = kModeQuick;
        // Two elements, so the upper bound of 1 checked after the run identifies this very array.
        s.results.ArrDaly = VArray::make1D(2); // results of an earlier computation stay, with their selection
        const VArray held = dapRows({{"7", "0", "0", "", ""}});
        s.study.MtxDAP = Variant(held);
        // A step can fail by throwing or by returning false; both must end as InputFailed, but
        // only the throw leaves an error to report.
        if (c.raises)
            s.builders.throwIn = c.step;
        else
            s.builders.result[c.step] = false;
        RecordingWindow w;
        w.onUnload = [&] { computeWindowUnload(s.session, asked); };
        ui.prompter.answerMsg(vbOK, c.message);
        // This question comes from the unload hook, and only when an error was recorded. The
        // failure message is still the first box, which is why front() is read below.
        if (c.raises)
            ui.prompter.answerMsg(vbYes, "An error occured during DALY calculation, do you wish to view it");

        const RunResult r = ID_COMPUTE_Click(s.session, dapGrid({2}), w, shown);
        EXPECT_EQ(r.end, RunEnd::InputFailed);
        const ui::ScriptedPrompter::Box &box = ui.prompter.boxes().front();
        // A step that raised recorded why: the message says it too.
        EXPECT_EQ(box.text, c.raises ? QString::fromLatin1(c.message) + "\r\n\r\nNo current record." : c.message);
        EXPECT_EQ(box.title, "Daly Computation");
        EXPECT_EQ(box.icon, vbCritical);
        // Unlike a completed run, there is no hideFrame between the two calls.
        EXPECT_EQ(w.calls, (QStringList{"computing", "unload"}));
        EXPECT_EQ(ui.sounds.calls(), (QStringList{"busy.wav", ""}));
        EXPECT_EQ(timeLog(s).size(), c.logLines);
        EXPECT_EQ(s.results.ArrDaly.ubound(1), 1);
        EXPECT_TRUE(s.study.MtxDAP.array().sameAs(held));
        EXPECT_EQ(s.dbf.count("SELECT COUNT(*) FROM RsltYLD"), 0);
        if (c.raises) {
            EXPECT_EQ(s.errorWindowShown.size(), 1u); // Yes shows the error list
            EXPECT_TRUE(s.errors.isEmpty());
        }
    }
}

TEST(ComputeRun, NothingIsStoredUnlessTheKernelComputedThisSelection)
{
    // A failed input check: the check table goes to the error window, nothing is stored.
    {
        ui::GTestServices ui;
        SessionFixture s;
        s.flags.CalChos = kModeQuick;
        s.builders.inputs.ArrAGD = VArray();
        RecordingWindow w;
        const RunResult r = ID_COMPUTE_Click(s.session, dapGrid({2}), w, shown);
        EXPECT_EQ(r.end, RunEnd::CheckFailed);
        EXPECT_TRUE(ui.prompter.boxes().empty());
        ASSERT_EQ(s.errorWindowShown.size(), 1u);
        // Addresses are compared: the error window must be given the session's own check table,
        // not a copy.
        EXPECT_EQ(s.errorWindowShown[0], &s.flags.MtxKrnlChk);
        EXPECT_EQ(s.flags.MtxKrnlChk.at({0, 0}).toString(), "Parameter");
        EXPECT_EQ(ui.sounds.calls(), (QStringList{"busy.wav", ""}));
        EXPECT_EQ(s.dbf.count("SELECT COUNT(*) FROM RsltYLD"), 0);
    }
    // A life-table setting outside 1 to 3: no kernel, the earlier arrays are not stored under the new selection.
    {
        ui::GTestServices ui;
        SessionFixture s;
        s.flags.CalChos = kModeQuick;
        s.settings.iLTSType = 5;
        KernelInputs in = smallInputs();
        in.MtxDAP = dapRows({{"9", "0", "0", "", ""}});
        VArray check;
        // Called directly to fill the results for DAP 9, so that the run below starts with arrays
        // that do not belong to its selection.
        BdnKernal(in, s.results, check, KernelContext{});
        RecordingWindow w;
        ui.prompter.answerMsg(vbOK, runmsg::NotComputed);
        const RunResult r = ID_COMPUTE_Click(s.session, dapGrid({2}), w, shown);
        EXPECT_EQ(r.end, RunEnd::NotComputed);
        EXPECT_EQ(ui.prompter.last()->text, "Calculation of Daly are not computed ");
        EXPECT_EQ(ui.sounds.calls(), (QStringList{"busy.wav", "", "failure.wav"}));
        // The earlier arrays are dropped here, whereas a failed input step keeps them together
        // with their old selection.
        EXPECT_FALSE(s.results.ArrYld.isAllocated());
        EXPECT_EQ(s.dbf.count("SELECT COUNT(*) FROM RsltYLD"), 0);
        EXPECT_EQ(s.errors.count(), 1);
    }
    // A failure while storing: the writer's box, then the message that nothing was stored.
    {
        ui::GTestServices ui;
        SessionFixture s;
        s.flags.CalChos = kModeQuick;
        // With one of the three result tables gone, the store is bound to fail part of the way.
        s.dbf.db().execute("DROP TABLE RsltDALY");
        RecordingWindow w;
        ui.prompter.answerMsg(vbOK, "3011     ").answerMsg(vbOK, runmsg::StoreFailed);
        const RunResult r = ID_COMPUTE_Click(s.session, dapGrid({2}), w, shown);
        EXPECT_EQ(r.end, RunEnd::Computed);
        // The end still reads Computed, so only this flag tells that the results did not reach the
        // database.
        EXPECT_FALSE(r.store.committed);
        EXPECT_EQ(ui.sounds.calls(), (QStringList{"busy.wav", "", "failure.wav"}));
        // YLD and YLL still have their tables, yet must stay empty: the three are stored together
        // or not at all.
        EXPECT_EQ(s.dbf.count("SELECT COUNT(*) FROM RsltYLD"), 0);
        EXPECT_EQ(s.dbf.count("SELECT COUNT(*) FROM RsltYLL"), 0);
    }
}
