// File > New's creation step on the chosen file: the replace question, the failure notice and what is created and
// applied. (The file dialog is the menu's: tests/app.)
#include "StudyFixture.h"
#include "TestDirs.h"
#include "ScriptedUi.h"
#include "ScriptedPrompter.h"
#include "studydb/StudyDatabase.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// Runs the database creation step on a chosen path and checks what it leaves behind. Each test
// queues answers in the scripted prompter, calls create, then looks at the boxes shown, the
// settings, bNewDB, the file and the applied count. Questions and notices pass through the same
// prompter, so its boxes hold both in the order they appeared.
struct NewDb {
    // Declared first and so destroyed last: a database still open in state is let go before the
    // folder is removed.
    std::unique_ptr<QTemporaryDir> dir;
    VornSettings settings;
    StudyDbState state;
    ui::ScriptedPrompter prompter{&vorntest::gtestFailure};
    int applied = 0;

    NewDb()
    {
        dir = vorntest::makeTempDir();
        settings = studytest::settingsIn(dir->path(), QStringLiteral("old.mdb"));
        // Starts true, so finding it false after a refused or failed step proves that the step
        // cleared it.
        state.bNewDB = true;
    }
    QString file(const char *name) const { return QDir(dir->path()).filePath(QString::fromLatin1(name)); }
    // The step as the menu runs it: the question asked and the notices shown through the scripted prompter.
    bool create(const QString &chosen)
    {
        ui::PrompterQuestions questions(prompter);
        const NewDatabaseOutcome r = CreateNewDatabase(state, settings, chosen, questions, [this] { ++applied; });
        ui::showNotices(r.notices, prompter);
        return r.created;
    }
};

} // namespace

TEST(CreateNewDatabase, ANewFileIsCreatedEnteredInTheSettingsAndApplied)
{
    NewDb t;
    EXPECT_TRUE(t.create(t.file("Fresh.mdb")));
    EXPECT_TRUE(t.prompter.boxes().empty());
    EXPECT_EQ(t.applied, 1);
    EXPECT_TRUE(t.state.bNewDB);
    EXPECT_EQ(t.settings.txtwklocation, t.dir->path());
    EXPECT_EQ(t.settings.txtVORNObj, "Fresh.mdb"); // case kept as chosen
    // The path is rebuilt from the two settings, which shows that together they lead to the new
    // file.
    EXPECT_TRUE(ChkDBStructure(studyDatabasePath(t.settings), t.settings).passed);
}

TEST(CreateNewDatabase, ACancelledOrRefusedChoiceChangesNothing)
{
    {
        NewDb t;
        EXPECT_FALSE(t.create(QString())); // the dialog was cancelled
        EXPECT_TRUE(t.prompter.boxes().empty());
        EXPECT_FALSE(t.state.bNewDB);
        EXPECT_EQ(t.applied, 0);
        EXPECT_EQ(t.settings.txtVORNObj, "old.mdb");
    }
    {
        NewDb t;
        const QString path = t.file("kept.mdb");
        // Plain text rather than a database, so the later byte comparison reveals any write to the
        // file.
        ASSERT_TRUE(vorntest::writeTextFile(path, "precious"));
        t.prompter.answerMsg(ui::vbNo, QStringLiteral("File Already Exists. Do you want to replace it?"));
        EXPECT_FALSE(t.create(path));
        ASSERT_EQ(t.prompter.boxes().size(), 1u);
        EXPECT_EQ(t.prompter.boxes().at(0).buttons, ui::vbYesNo);
        EXPECT_EQ(t.prompter.boxes().at(0).icon, 0);
        EXPECT_FALSE(t.state.bNewDB);
        EXPECT_EQ(t.applied, 0);
        EXPECT_EQ(vorntest::readFileBytes(path), "precious");
    }
}

TEST(CreateNewDatabase, AnExistingFileIsReplacedAfterYes)
{
    NewDb t;
    const QString path = t.file("again.mdb");
    ASSERT_TRUE(vorntest::writeTextFile(path, "old"));
    // The old content is not a database, so the structure check below can pass only if the file
    // was really replaced.
    t.prompter.answerMsg(ui::vbYes);
    EXPECT_TRUE(t.create(path));
    EXPECT_EQ(t.applied, 1);
    EXPECT_TRUE(ChkDBStructure(path, t.settings).passed);
}

TEST(CreateNewDatabase, TheDatabaseInUseIsNotReplaced)
{
    NewDb t;
    const QString path = t.file("inuse.mdb");
    studytest::buildFixture(path);
    OpenStudyDatabase(t.state, path);
    // Read after the opening, so that only changes made by the creation step can show as a
    // difference.
    const QByteArray before = vorntest::readFileBytes(path);
    // Two answers in order: Yes to the replace question, then OK to the failure notice, which is
    // therefore box 1 below.
    t.prompter.answerMsg(ui::vbYes).answerMsg(ui::vbOK, QStringLiteral("Error from New Database Creation:"));
    EXPECT_FALSE(t.create(path));
    EXPECT_TRUE(t.prompter.boxes().at(1).text.contains(QStringLiteral("is in use and cannot be replaced")));
    EXPECT_FALSE(t.state.bNewDB);
    EXPECT_EQ(t.applied, 0);
    EXPECT_EQ(vorntest::readFileBytes(path), before);
    EXPECT_TRUE(t.state.dbMain.tableExists(QStringLiteral("_DctBDS")));
}

TEST(CreateNewDatabase, AFailedCreationIsReportedAndNotApplied)
{
    NewDb t;
    // No file exists at that path, so only the failure notice is expected, without a replace
    // question.
    t.prompter.answerMsg(ui::vbOK, QStringLiteral("Error from New Database Creation:"));
    EXPECT_FALSE(t.create(t.file("no/such/folder/x.mdb")));
    EXPECT_FALSE(t.state.bNewDB);
    EXPECT_EQ(t.applied, 0);
    EXPECT_EQ(t.settings.txtVORNObj, "old.mdb");
}
