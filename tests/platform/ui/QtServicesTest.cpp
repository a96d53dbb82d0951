// The real services under the offscreen platform: Qt's boxes and file dialog, twips, printing to PDF, clipboard.
#include "TestDirs.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/HelpLauncher.h"
#include "platform/ui/Printer.h"
#include "platform/ui/QtPrompter.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiServices.h"
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace vorn::ui;

namespace {

// Runs act on the next modal dialog of type T as soon as it is up (what a user would do).
template <class T> void whenModal(std::function<void(T *)> act)
{
    // Call this before the call that opens the dialog. That call blocks in an event loop of its
    // own, and the timer ticks inside that loop.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // The cast gives null both when no modal dialog is up and when the one on top is of
        // another type, so such ticks pass and the polling goes on.
        if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before act runs, so that no later tick can run act a second time on the same
            // dialog.
            poll->stop();
            // Deleted later, not at once: this lambda belongs to the timer's own signal
            // connection, and it still needs its captured act for the next line.
            poll->deleteLater();
            act(d);
        }
    });
    poll->start();
}

} // namespace

TEST(QtPrompter, MessageBoxShowsTheOldStyle)
{
    // The rows with an empty title below expect this one on the box.
    setApplicationTitle("VORN");
    struct Case {
        int style;
        QString title;
        QList<QMessageBox::StandardButton> buttons;
        QMessageBox::StandardButton def;
        QMessageBox::Icon icon;
        QString shownTitle;
    };
    // A style is the sum of a button set, a default button and an icon. In the third row
    // vbDefaultButton3 picks the third of Yes, No, Cancel, so Cancel is the default, and
    // vbExclamation gives the warning icon. Without a vbDefaultButton value the first button is
    // the default.
    const Case cases[] = {
        {vbOKOnly, "", {QMessageBox::Ok}, QMessageBox::Ok, QMessageBox::NoIcon, "VORN"},
        {vbOKCancel + vbDefaultButton2,
         "Vorn warning",
         {QMessageBox::Ok, QMessageBox::Cancel},
         QMessageBox::Cancel,
         QMessageBox::NoIcon,
         "Vorn warning"},
        {vbYesNoCancel + vbDefaultButton3 + vbExclamation,
         "VORN Setup Error",
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
         QMessageBox::Cancel,
         QMessageBox::Warning,
         "VORN Setup Error"},
        {vbYesNo + vbCritical,
         "",
         {QMessageBox::Yes, QMessageBox::No},
         QMessageBox::Yes,
         QMessageBox::Critical,
         "VORN"},
        {vbAbortRetryIgnore + vbInformation,
         "",
         {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
         QMessageBox::Abort,
         QMessageBox::Information,
         "VORN"},
    };
    for (const Case &c : cases) {
        QMessageBox box;
        // The text mixes both old line ends, CR LF and a lone CR, and each must come out as one
        // newline. The tags must stay visible as typed, which is why the format is checked for
        // plain text as well.
        QtPrompter::setUpMessageBox(box, "line 1\r\nline 2\r<b>3</b>", c.style, c.title);
        EXPECT_EQ(box.windowTitle(), c.shownTitle);
        EXPECT_EQ(box.text(), "line 1\nline 2\n<b>3</b>");
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.icon(), c.icon);
        // The order of the buttons on a box depends on the platform's layout, so the test compares
        // the set: each expected button is there, and the count leaves no room for another.
        QList<QMessageBox::StandardButton> shown;
        for (QAbstractButton *b : box.buttons())
            shown << box.standardButton(b);
        for (auto b : c.buttons)
            EXPECT_TRUE(shown.contains(b)) << c.style;
        EXPECT_EQ(shown.size(), c.buttons.size()) << c.style;
        // The next line looks at this button, so a box without a default ends the test here.
        ASSERT_NE(box.defaultButton(), nullptr);
        EXPECT_EQ(box.standardButton(box.defaultButton()), c.def) << c.style;
    }
}

TEST(QtPrompter, RealBoxesAnswerWithTheOldCodes)
{
    QtPrompter p;
    // Armed first, because msgBox does not return until the click has closed the box.
    whenModal<QMessageBox>([](QMessageBox *b) { b->button(QMessageBox::No)->click(); });
    EXPECT_EQ(p.msgBox("Replace?", vbYesNo + vbQuestion), vbNo);

    // Clicks whichever button is the default instead of naming one. The answer vbCancel thus shows
    // that vbDefaultButton2 reached the real box, Cancel being the second of OK and Cancel.
    whenModal<QMessageBox>([](QMessageBox *b) { b->defaultButton()->click(); });
    EXPECT_EQ(p.msgBox("Overwrite?", vbOKCancel + vbDefaultButton2, "Vorn warning"), vbCancel);

    whenModal<QInputDialog>([](QInputDialog *d) {
        EXPECT_EQ(d->textValue(), "default");
        d->setTextValue("DstTable");
        d->accept();
    });
    // Starts as the opposite of what is expected, so the check below proves that inputBox writes
    // the flag on acceptance too and does not merely leave it alone.
    bool cancelled = true;
    EXPECT_EQ(p.inputBox("Enter a destination table name", "Vorn Save menu", "default", &cancelled), "DstTable");
    EXPECT_FALSE(cancelled);

    whenModal<QInputDialog>([](QInputDialog *d) { d->reject(); });
    // The preset "x" must not come back from a cancelled box. An accepted empty entry would give
    // the same empty text, so only the flag tells the two apart.
    EXPECT_EQ(p.inputBox("Enter", {}, "x", &cancelled), "");
    EXPECT_TRUE(cancelled);
}

TEST(QtPrompter, FileDialogTakesTheRequestAndRemembersItsFolder)
{
    auto dir = vorntest::makeTempDir();
    ASSERT_TRUE(vorntest::writeTextFile(dir->filePath("demo.mdb"), "x"));
    QtPrompter p;

    // The filter text holds pairs of description and pattern divided by bars, and the index counts
    // pairs from 1. Index 2 therefore means the Text pair.
    FileDialogRequest open{"Open VORN Database...",
                           "Access Database (*.mdb)|*.mdb|Text (*.txt)|*.txt",
                           2,
                           dir->path(),
                           "",
                           cdlOFNHideReadOnly | cdlOFNFileMustExist};
    {
        QFileDialog dlg;
        p.setUpFileDialog(dlg, open, false);
        EXPECT_EQ(dlg.windowTitle(), "Open VORN Database...");
        // Only the descriptions become Qt filters; they carry their patterns in parentheses
        // already.
        EXPECT_EQ(dlg.nameFilters(), QStringList({"Access Database (*.mdb)", "Text (*.txt)"}));
        EXPECT_EQ(dlg.selectedNameFilter(), "Text (*.txt)");
        EXPECT_EQ(dlg.fileMode(), QFileDialog::ExistingFile);
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link, and then the same folder can be spelled in two ways.
        EXPECT_EQ(QDir(dlg.directory()).canonicalPath(), QDir(dir->path()).canonicalPath());
        EXPECT_TRUE(dlg.testOption(QFileDialog::DontUseNativeDialog));
    }
    {
        // Save: the dialog asks about overwriting only when the flag says so; a full file name sets the folder.
        QFileDialog dlg;
        // The folder in the request does not exist, so the directory checked below can only have
        // come from the full file name. The filter ends in a bar and the index is 0, and the
        // set-up has to cope with both.
        p.setUpFileDialog(dlg, {"Save", "Mdb (*.mdb) |*.mdb|", 0, "/nonexistent", dir->filePath("new.mdb"), 0}, true);
        EXPECT_TRUE(dlg.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(QDir(dlg.directory()).canonicalPath(), QDir(dir->path()).canonicalPath());
        QFileDialog dlg2;
        p.setUpFileDialog(dlg2, {"Save", "", 0, {}, {}, cdlOFNOverwritePrompt}, true);
        EXPECT_FALSE(dlg2.testOption(QFileDialog::DontConfirmOverwrite));
    }

    // Back to the database filter, under which demo.mdb is listed; the result has to report the
    // same index.
    open.filterIndex = 1;
    whenModal<QFileDialog>([&](QFileDialog *d) {
        d->selectFile(dir->filePath("demo.mdb"));
        // QFileDialog declares accept as protected, while QDialog has it public. The function is
        // virtual, so the call through the base still runs the file dialog's own version.
        static_cast<QDialog *>(d)->accept(); // what the Open button does
    });
    const FileDialogResult r = p.getOpenFileName(open);
    ASSERT_FALSE(r.cancelled);
    EXPECT_EQ(QFileInfo(r.fileName).canonicalFilePath(), QFileInfo(dir->filePath("demo.mdb")).canonicalFilePath());
    EXPECT_EQ(r.fileTitle, "demo.mdb");
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(QDir(p.lastFolder()).canonicalPath(), QDir(dir->path()).canonicalPath());

    // With no folder in the request the dialog starts where the last one ended.
    QFileDialog next;
    // Uses the same prompter as the call above, since the remembered folder is kept there. Folder
    // and file name are both empty, so nothing in the request can supply the directory.
    p.setUpFileDialog(next, {"Open", "", 0, {}, {}, 0}, false);
    EXPECT_EQ(QDir(next.directory()).canonicalPath(), QDir(dir->path()).canonicalPath());

    whenModal<QFileDialog>([](QFileDialog *d) { d->reject(); });
    EXPECT_TRUE(p.getSaveFileName(open).cancelled);
}

TEST(Twips, FifteenTwipsPerPixelAtNinetySixDpi)
{
    // Everything below rests on this: an inch has 1440 twips, and 1440 / 96 is 15 twips to a
    // pixel. At another DPI the figures would all be wrong, so the test stops here.
    ASSERT_EQ(logicalDpiX(), 96.0) << "the offscreen platform reports 96 DPI";
    EXPECT_EQ(twipsPerPixelX(), 15.0);
    EXPECT_EQ(twipsPerPixelY(), 15.0);
    EXPECT_EQ(twipsToPixelsX(1440), 96);
    // 7380 / 15 is 492 and 4245 / 15 is 283. In the rectangle below, position and size are divided
    // in the same way: 9720 / 15 is 648 and 1935 / 15 is 129.
    EXPECT_EQ(twipsToPixels(7380, 4245), QSize(492, 283));                     // the splash's client area
    EXPECT_EQ(twipsToPixelsRect(9720, 120, 1935, 135), QRect(648, 8, 129, 9)); // the progress bar
    // 7 / 15 is about 0.47 and goes down to 0, while 8 / 15 is about 0.53 and goes up to 1.
    // Cutting off the fraction would give 0 for both.
    EXPECT_EQ(twipsToPixelsX(7), 0);
    EXPECT_EQ(twipsToPixelsX(8), 1); // to the nearest pixel
    EXPECT_EQ(pixelsToTwipsX(100), 1500.0);
}

TEST(PaperPrinter, PrintsToPdfWithTextAndPages)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    auto dir = vorntest::makeTempDir();
    const QString pdf = dir->filePath("out.pdf");
    {
        // The block ends the printer's life before the file is read, so nothing holds the PDF open
        // when pdftotext gets it.
        PaperPrinter p(pdf);
        EXPECT_GT(p.scaleWidth(), 5000);
        // The paper includes the margins the printer cannot reach, so it must be higher than the
        // printable area.
        EXPECT_GT(p.paperHeight(), p.scaleHeight());
        p.setFontName("Arial");
        p.setFontSize(12);
        p.setFontBold(true);
        p.setCurrentX(1000);
        p.setCurrentY(1000);
        p.print("        Life Table");
        p.setFontSize(8);
        p.setFontBold(false);
        p.print("Age x  lx  ex");
        p.paintPicture(QImage(40, 20, QImage::Format_RGB32), 1000, 3000);
        p.newPage();
        p.print("Page No: 2");
        p.endDoc();
        EXPECT_FALSE(p.documentOpen());
    }
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess run;
    // The last argument, a single dash, sends the text to standard output, where the test reads
    // it; -layout keeps words printed on one line together on one line.
    run.start(pdftotext, {"-layout", pdf, "-"});
    ASSERT_TRUE(run.waitForFinished(30000));
    const QString text = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Life Table")) << text.toStdString();
    // Blanks in a PDF are partly a matter of position, so the extracted text may show two blanks
    // as one. Both spellings pass.
    EXPECT_TRUE(text.contains("Age x  lx  ex") || text.contains("Age x lx ex")) << text.toStdString();
    // pdftotext ends each page with a form feed, so the split gives one part per page, and
    // skipping empty parts drops the one after the last feed.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_FALSE(pages[0].contains("Page No: 2"));
    EXPECT_TRUE(pages[1].contains("Page No: 2"));
}

TEST(SystemClipboard, TextRoundTrip)
{
    SystemClipboard c;
    // Table text as it is copied, with a tab after the last cell and CR LF at each row's end.
    // Neither may be trimmed or converted on the way through the clipboard.
    c.setText("a\tb\t\r\n1\t2\t\r\n");
    EXPECT_EQ(c.text(), "a\tb\t\r\n1\t2\t\r\n");
    c.clear();
    EXPECT_EQ(c.text(), "");
}

TEST(HelpWindow, ShowsTheDocumentInOneWindowAndSaysWhenItCannot)
{
    auto dir = vorntest::makeTempDir();
    const QString document = dir->filePath(QStringLiteral("vornhelp.html"));
    ASSERT_TRUE(vorntest::writeTextFile(document, "<html><body><h1>The guide</h1><p>Starting VORN</p></body></html>"));
    // showHelpWindow hands back no pointer, so the window is looked up among the top-level widgets
    // by its object name. Renaming that object breaks this test and the next one.
    auto helpWindows = [] {
        QList<QTextBrowser *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<QTextBrowser *>(w); b && b->objectName() == QLatin1String("vornHelpWindow"))
                found << b;
        return found;
    };

    QString error;
    ASSERT_TRUE(showHelpWindow(document, &error)) << error.toStdString();
    ASSERT_TRUE(showHelpWindow(document, &error)); // raised again, not a second window
    // Counted only after both calls, so a second window opened by the second call would show up
    // here.
    const auto windows = helpWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_EQ(windows[0]->windowTitle(), QStringLiteral("VORN Help"));
    EXPECT_TRUE(windows[0]->toPlainText().contains(QStringLiteral("Starting VORN")));

    const QString missing = dir->filePath(QStringLiteral("gone.html"));
    EXPECT_FALSE(showHelpWindow(missing, &error));
    EXPECT_EQ(error, QStringLiteral("the help document %1 could not be read").arg(missing));
    // Closing takes the window off the screen, so the visibility check in the next test cannot
    // pass on one left open here.
    windows[0]->close();
}

// With no HTML viewer known to the desktop the guide opens in the program's own help window (the desktop's opener
// would start and fail out of sight); a viewer is known from $BROWSER or the desktop's default for HTML.
TEST(HelpWindow, WithoutAKnownBrowserTheGuideOpensInTheHelpWindow)
{
    auto dir = vorntest::makeTempDir();
    const QString document = dir->filePath(QStringLiteral("vornhelp.html"));
    ASSERT_TRUE(vorntest::writeTextFile(document, "<html><body><p>Starting VORN</p></body></html>"));
    // Only a path so far: the folder is not created until later in the test, so the variables
    // below first lead to places that hold nothing.
    const QByteArray home = QFile::encodeName(dir->filePath(QStringLiteral("home")));
    const char *vars[] = {"BROWSER", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
    std::vector<std::pair<QByteArray, QByteArray>> saved;
    // qgetenv gives a null array for an unset variable and an empty, non-null one for a variable
    // set to nothing. The restoring loop at the end needs that difference.
    for (const char *v : vars)
        saved.emplace_back(v, qgetenv(v));
    qunsetenv("BROWSER");
    // The XDG variables are pointed at empty places and not just unset, because unset ones stand
    // for default folders such as /usr/share. The viewers installed on the test machine would then
    // be found.
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_CONFIG_DIRS", home + "/etc");
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_DATA_DIRS", home + "/share");

    EXPECT_EQ(desktopHtmlViewer(), "");
    ProcessHelpLauncher launcher;
    QString error;
    // The launcher is given the old .hlp name, and no such file exists; only the .html document
    // written beside it does.
    ASSERT_TRUE(launcher.launch(dir->filePath(QStringLiteral("vornhelp.hlp")), &error)) << error.toStdString();
    QTextBrowser *shown = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QTextBrowser *>(w); b && b->objectName() == QLatin1String("vornHelpWindow"))
            shown = b;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->toPlainText().contains(QStringLiteral("Starting VORN")));
    shown->close();

    // A default for HTML whose program is there counts; one whose program is gone does not.
    const QString program = dir->filePath(QStringLiteral("viewer"));
    ASSERT_TRUE(vorntest::writeTextFile(program, "#!/bin/sh\n"));
    // The script stands for an installed viewer, so it gets the owner's right to execute.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(QString::fromLocal8Bit(home + "/config"));
    QDir().mkpath(QString::fromLocal8Bit(home + "/data/applications"));
    // The list names two candidates in order of preference. The first one's Exec line leads to no
    // file, so the search has to go on to web.desktop and not give up at the first entry.
    ASSERT_TRUE(vorntest::writeTextFile(QString::fromLocal8Bit(home + "/config/mimeapps.list"),
                                        "[Default Applications]\ntext/html=gone.desktop;web.desktop;\n"));
    ASSERT_TRUE(vorntest::writeTextFile(QString::fromLocal8Bit(home + "/data/applications/gone.desktop"),
                                        "[Desktop Entry]\nExec=/no/such/browser %u\n"));
    ASSERT_TRUE(vorntest::writeTextFile(QString::fromLocal8Bit(home + "/data/applications/web.desktop"),
                                        "[Desktop Entry]\nExec=" + QFile::encodeName(program) + " %u\n"));
    // The answer is the bare program path; the %u in the Exec line, the place for the address, is
    // not part of it.
    EXPECT_EQ(desktopHtmlViewer(), program);

    for (const auto &[name, value] : saved) {
        // Putting back an empty value would leave a variable set that was unset before, so a null
        // value is unset again.
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

// A name typed without an ending in the save dialog takes the ending of the kind chosen there.
TEST(QtPrompter, ASavedNameTypedWithoutItsEndingTakesTheChosenKindsEnding)
{
    auto dir = vorntest::makeTempDir();
    QtPrompter p;
    // The request starts at index 1, the database kind. The user's part below changes it, so an
    // ending taken from the request would give results.mdb.
    const FileDialogRequest save{"Save Results As", "Database (*.mdb)|*.mdb|Text (*.txt)|*.txt", 1, dir->path(), "", 0};
    whenModal<QFileDialog>([&](QFileDialog *d) {
        // These are the object names inside Qt's own file dialog; a native dialog has no such
        // children.
        auto *kinds = d->findChild<QComboBox *>("fileTypeCombo");
        auto *name = d->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_NE(kinds, nullptr);
        ASSERT_NE(name, nullptr);
        kinds->setCurrentIndex(kinds->findText("Text (*.txt)"));
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user. The dialog follows that signal to switch its filter, so it is sent by hand.
        emit kinds->activated(kinds->currentIndex());
        name->setFocus();
        QTest::keyClicks(name, "results");
        QTest::keyClick(name, Qt::Key_Return);
        // Return normally closes the dialog. Should it still be up, it is accepted here, as
        // getSaveFileName would otherwise go on waiting.
        if (d->isVisible())
            static_cast<QDialog *>(d)->accept();
    });
    const FileDialogResult r = p.getSaveFileName(save);
    ASSERT_FALSE(r.cancelled);
    EXPECT_EQ(QFileInfo(r.fileName).fileName(), "results.txt");
    // The index reported is that of the kind chosen in the dialog, counted from 1, not the 1 that
    // went in.
    EXPECT_EQ(r.filterIndex, 2);
}
