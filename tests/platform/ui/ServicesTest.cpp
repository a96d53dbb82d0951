// guardHandler, the timer rules, the recording printer, sounds and the help launcher.
#include "TestDirs.h"
#include "GTestServices.h"
#include "platform/ui/WavePlayer.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/VbTimer.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace vorn::ui;

TEST(GuardHandler, ErrorsEndTheHandlerInTheirBox)
{
    GTestServices ui;
    ui.prompter.answerMsg(vbOK).answerMsg(vbOK).answerMsg(vbOK);

    int reached = 0;
    EXPECT_FALSE(guardHandler(
        [&] {
            throw vb::VbError(53, "File not found");
            ++reached;
        },
        "InitVORNFilePath"));
    EXPECT_FALSE(guardHandler([] { throw std::runtime_error("bad_alloc-like"); }, "LoadDictionary of DALYDist module"));
    // A caller-made box: number, five spaces, description, with a title of its own.
    EXPECT_FALSE(guardHandler(
        [] { throw vb::VbError(3022, "duplicate"); },
        [](const vb::VbError &e) {
            return Notice{QString::number(e.number()) + "     " + e.description(), Severity::Information, "Error "};
        }));
    EXPECT_TRUE(guardHandler([&] { ++reached; }, "x"));
    EXPECT_EQ(reached, 1);

    const auto &b = ui.prompter.boxes();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].text, "Error from InitVORNFilePath : File not found");
    EXPECT_EQ(b[0].title, "VORN");
    EXPECT_EQ(b[1].text, "Error from LoadDictionary of DALYDist module : bad_alloc-like");
    EXPECT_EQ(b[2].text, "3022     duplicate");
    EXPECT_EQ(b[2].icon, vbInformation);
    EXPECT_EQ(b[2].title, "Error ");
}

TEST(GuardHandler, SilentFormatsAndFailingBoxesNeverEscape)
{
    GTestServices ui;
    // Handlers that show only positive error numbers return an empty box for the others.
    auto positiveOnly = [](const vb::VbError &e) {
        return e.number() > 0 ? Notice{e.description(), Severity::Plain, {}} : Notice{};
    };
    EXPECT_FALSE(guardHandler([] { throw vb::VbError(-3, "own check"); }, positiveOnly));
    EXPECT_TRUE(ui.prompter.boxes().empty());

    auto brokenFormat = [](const vb::VbError &) -> Notice { throw std::logic_error("formatter bug"); };
    EXPECT_NO_THROW(EXPECT_FALSE(guardHandler([] { throw vb::VbError(5, "x"); }, brokenFormat)));
    // Anything else thrown still ends in a box.
    ui.prompter.answerMsg(vbOK, "Unexpected error");
    EXPECT_NO_THROW(EXPECT_FALSE(guardHandler([] { throw 42; }, positiveOnly)));
}

namespace {
void spin(int ms)
{
    QEventLoop loop;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        loop.processEvents(QEventLoop::AllEvents, 5);
}
} // namespace

TEST(VbTimer, TicksDoNotReenterTheirHandler)
{
    VbTimer timer;
    int entered = 0, depth = 0, deepest = 0;
    timer.setHandler([&] {
        ++entered;
        deepest = std::max(deepest, ++depth);
        if (entered == 1)
            spin(60); // a message box's loop: ticks keep coming meanwhile
        else
            timer.setEnabled(false); // the handler switches its timer off, as the initialiser does
        --depth;
    });
    timer.setInterval(1);
    timer.setEnabled(true);
    spin(150);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(entered, 2);
    EXPECT_FALSE(timer.isEnabled());
}

TEST(VbTimer, IntervalZeroNeverFiresAndFireNowRunsAtOnce)
{
    VbTimer timer;
    int runs = 0;
    timer.setHandler([&] {
        ++runs;
        throw vb::VbError(5, "escaping");
    });
    timer.setEnabled(true);
    spin(30);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(timer.fireNow()); // the synchronous entry; the error does not escape
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(timer.isRunning());
}

TEST(RecordingPrinter, PositionsFollowTheOldPrinterRules)
{
    RecordingPrinter p(10000, 14000, 11906, 16838);
    p.setScaleLeft(-1000); // coordinate 0 is 1000 twips inside the printable area
    p.setScaleTop(-1000);
    p.setFontSize(10);
    p.setCurrentX(500);
    p.setCurrentY(200);
    p.print("Title");
    // Print moves to the left edge, one text height (230 twips at 10 pt) down.
    EXPECT_EQ(p.currentX(), -1000);
    EXPECT_EQ(p.currentY(), 430);
    p.print("a", false);
    EXPECT_EQ(p.currentX(), -900); // 100 twips per character at 10 pt
    p.newPage();
    EXPECT_EQ(p.page(), 2);
    p.setFontBold(true);
    p.print("Page No: 2");
    EXPECT_TRUE(p.documentOpen());
    p.endDoc();
    EXPECT_FALSE(p.documentOpen());
    EXPECT_EQ(p.page(), 1);

    ASSERT_EQ(p.endedDocuments().size(), 1u);
    const auto &pages = p.documents()[0].pages;
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].items.size(), 2u);
    EXPECT_EQ(pages[0].items[0].x, 1500);
    EXPECT_EQ(pages[0].items[0].y, 1200);
    EXPECT_EQ(pages[0].items[1].y, 1430);
    EXPECT_EQ(pages[0].text(), "Title\na");
    EXPECT_TRUE(pages[1].items[0].font.bold);
    EXPECT_EQ(pages[1].items[0].x, 0); // a new page starts at the corner
    // Nothing printed, nothing sent.
    p.endDoc();
    EXPECT_EQ(p.documents().size(), 1u);
}

TEST(RecordingPrinter, NoPrinterRaisesError482AndKeepsNothingPending)
{
    RecordingPrinter p;
    p.setAttached(false);
    try {
        p.print("x");
        FAIL() << "no error";
    } catch (const vb::VbError &e) {
        EXPECT_EQ(e.number(), 482);
    }
    EXPECT_FALSE(p.documentOpen());
}

TEST(Sounds, RecordingDoubleKeepsPlaysAndStops)
{
    GTestServices ui;
    EXPECT_TRUE(sounds().play("/app/busy.wav"));
    EXPECT_EQ(ui.sounds.playing(), "/app/busy.wav");
    EXPECT_FALSE(sounds().play(""));
    EXPECT_EQ(ui.sounds.playing(), "");
    EXPECT_EQ(ui.sounds.calls(), QStringList({"/app/busy.wav", ""}));
}

TEST(Sounds, WavePlayerIsSilentOnMissingFilesAndStops)
{
    auto dir = vorntest::makeTempDir();
    WaveSoundPlayer player;
    EXPECT_FALSE(player.play(dir->filePath("missing.wav")));
    EXPECT_FALSE(player.play(""));
    // A real (tiny, silent) wave file: plays only where there is an audio device, never raises.
    QByteArray wav;
    auto le32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav.append(char((v >> (8 * i)) & 0xff));
    };
    auto le16 = [&](quint16 v) {
        wav.append(char(v & 0xff));
        wav.append(char(v >> 8));
    };
    const quint32 samples = 800;
    wav.append("RIFF");
    le32(36 + samples * 2);
    wav.append("WAVE");
    wav.append("fmt ");
    le32(16);
    le16(1);
    le16(1);
    le32(8000);
    le32(16000);
    le16(2);
    le16(16);
    wav.append("data");
    le32(samples * 2);
    wav.append(QByteArray(int(samples * 2), '\0'));
    ASSERT_TRUE(vorntest::writeTextFile(dir->filePath("busy.wav"), wav));
    EXPECT_EQ(player.play(dir->filePath("busy.wav")), WaveSoundPlayer::hasAudioOutput());
    EXPECT_FALSE(player.play(""));
}

TEST(HelpLauncher, FailureShowsTheHelpErrorBox)
{
    GTestServices ui;
    ui.help.setFailure("the help file /app/vornhelp.hlp was not found");
    ui.prompter.answerMsg(vbOK);
    EXPECT_FALSE(showHelp("/app/vornhelp.hlp"));
    ASSERT_EQ(ui.prompter.boxes().size(), 1u);
    const auto &b = ui.prompter.boxes()[0];
    EXPECT_EQ(b.text, "Error while showing Help and it is the help file /app/vornhelp.hlp was not found");
    EXPECT_EQ(b.title, "Error in Help");
    EXPECT_EQ(b.icon, vbInformation);
    EXPECT_EQ(b.buttons, vbOKOnly);
    EXPECT_EQ(ui.help.launched(), QStringList({"/app/vornhelp.hlp"}));

    ui.help.setFailure({});
    EXPECT_TRUE(showHelp("/app/vornhelp.hlp"));
}

TEST(HelpLauncher, TheOldHelpFileNameOpensTheHtmlDocumentBesideIt)
{
    struct Case {
        const char *given, *shown;
    };
    const Case cases[] = {
        {"/app/vornhelp.hlp", "/app/vornhelp.html"},
        {"/app/VORNHELP.HLP", "/app/VORNHELP.html"},
        {"/my folder/vorn.help.hlp", "/my folder/vorn.help.html"},
        {"/app/guide.html", "/app/guide.html"}, // a document already is one
    };
    for (const Case &c : cases)
        EXPECT_EQ(helpDocumentFor(QString::fromUtf8(c.given)), QString::fromUtf8(c.shown)) << c.given;
}

TEST(HelpLauncher, ProcessLauncherChecksDocumentAndViewerAndPassesThePathWhole)
{
    auto dir = vorntest::makeTempDir();
    const QString folder = dir->filePath("program folder"); // blanks in the path
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString help = folder + "/vorn help.hlp";
    const QString document = folder + "/vorn help.html";
    const QString out = dir->filePath("args.txt");
    const QString viewer = dir->filePath("viewer.sh");
    ASSERT_TRUE(vorntest::writeTextFile(viewer, ("#!/bin/sh\nprintf '%s|' \"$@\" > '" + out + "'\n").toUtf8()));
    QFile(viewer).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The old help file itself is no help here: without the document beside it the user is told which is missing.
    ASSERT_TRUE(vorntest::writeTextFile(help, "old help"));
    QString error;
    ProcessHelpLauncher launcher(viewer);
    EXPECT_FALSE(launcher.launch(help, &error));
    EXPECT_EQ(error, "the help document " + document + " was not found");

    ASSERT_TRUE(vorntest::writeTextFile(document, "<html></html>"));
    ProcessHelpLauncher noViewer(dir->filePath("no-such-viewer"));
    EXPECT_FALSE(noViewer.launch(help, &error));
    EXPECT_TRUE(error.contains("no-such-viewer"));

    ASSERT_TRUE(launcher.launch(help, &error)) << error.toStdString();
    // The viewer runs on its own: wait until it has written its whole line, not for a fixed time.
    const QByteArray expected = (document + "|").toUtf8(); // one argument, not split at the blanks
    const QDeadlineTimer deadline(30000);
    while (vorntest::readFileBytes(out) != expected && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(vorntest::readFileBytes(out), expected);
}
