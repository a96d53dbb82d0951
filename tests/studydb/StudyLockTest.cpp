// Two programs on one study: the one that opened it first holds it for changes, the other reads it and changes
// nothing; the lock goes when the study is closed or its program ends, however it ends.
#include "QtPrint.h"
#include "ScriptedPrompter.h"
#include "ScriptedUi.h"
#include "StudyFixture.h"
#include "StudyHolder.h"
#include "TestDirs.h"
#include "platform/db/EngineError.h"
#include "studydb/StudyDatabase.h"
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;
using vorntest::StudyHolder;

namespace {

struct Study {
    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    QString path = QDir(dir->path()).filePath(QStringLiteral("study.mdb"));
    Study() { studytest::buildFixture(path); }
};

int rows(db::Database &db, const QString &table)
{
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return rs.value(0).toInt();
}

} // namespace

TEST(StudyLock, ASecondProgramOpensAHeldStudyReadOnlyAndChangesNothing)
{
    Study study;
    StudyHolder holder(study.path);
    ASSERT_EQ(holder.opened, "held");
    EXPECT_TRUE(QFileInfo::exists(studyLockPath(study.path)));

    StudyDbState second;
    OpenStudyDatabase(second, study.path);
    ASSERT_TRUE(second.dbMain.isOpen());
    EXPECT_TRUE(second.dbMain.isReadOnly());
    // The notice names the program that holds the study: its process, host and program file.
    const QString notice = second.readOnlyNotice;
    EXPECT_TRUE(notice.contains(QStringLiteral("process %1 ").arg(holder.pid()))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QSysInfo::machineHostName())) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("study_holder"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("read-only"))) << notice.toStdString();

    // Every kind of write is refused with the reason, and the file keeps every byte.
    const QByteArray before = vorntest::readFileBytes(study.path);
    db::Database &db = second.dbMain;
    const std::vector<std::pair<const char *, std::function<void()>>> writes = {
        {"a zap's delete", [&] { db.execute(QStringLiteral("DELETE FROM DatPOP")); }},
        {"an update", [&] { db.execute(QStringLiteral("UPDATE _DctBDS SET Slct = 0")); }},
        {"a recordset's new row",
         [&] {
             db::Recordset rs = db.openRecordset(QStringLiteral("UserComments"));
             rs.addNew();
             rs.setValue(QStringLiteral("FldName"), vb::Variant(QStringLiteral("second")));
             rs.update();
         }},
        {"a prepared insert",
         [&] {
             db::PreparedStatement st = db.prepare(QStringLiteral("INSERT INTO UserComments (FldName) VALUES (?)"));
             st.run({vb::Variant(QStringLiteral("second"))});
         }},
        {"a study's column", [&] { db.addBooleanColumn(QStringLiteral("_DctBDM"), QStringLiteral("S9")); }},
        {"a transaction's write",
         [&] {
             db.begin();
             try {
                 db.execute(QStringLiteral("DELETE FROM _DctBDS"));
             } catch (...) {
                 db.rollback();
                 throw;
             }
             db.commit();
         }},
    };
    for (const auto &[what, write] : writes) {
        try {
            write();
            ADD_FAILURE() << what << " was not refused";
        } catch (const vb::VbError &e) {
            EXPECT_EQ(e.number(), db::err::ReadOnly) << what;
            EXPECT_TRUE(e.description().contains(QStringLiteral("process %1 ").arg(holder.pid())))
                << what << ": " << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("opened it read-only"))) << what;
        }
    }
    EXPECT_EQ(vorntest::readFileBytes(study.path), before);
    EXPECT_EQ(db.transactionDepth(), 0);

    // It reads, and it sees what the holder changes while it has the study open.
    const int comments = rows(db, QStringLiteral("UserComments"));
    EXPECT_EQ(holder.ask("write"), "written");
    EXPECT_EQ(rows(db, QStringLiteral("UserComments")), comments + 1);

    // The structure check passes on the held file, and File > New does not replace it.
    VornSettings settings = studytest::settingsIn(study.dir->path());
    EXPECT_TRUE(ChkDBStructure(study.path, settings).passed);
    {
        const QByteArray held = vorntest::readFileBytes(study.path);
        StudyDbState third;
        ui::ScriptedPrompter prompter{&vorntest::gtestFailure};
        prompter.answerMsg(ui::vbYes, QStringLiteral("File Already Exists.Do you want to Replace"))
            .answerMsg(ui::vbOK, QStringLiteral("Error from New Database Creation:The database %1 is in use by "
                                                "study_holder (process %2 ")
                                     .arg(QDir::toNativeSeparators(study.path))
                                     .arg(holder.pid()));
        ui::PrompterQuestions questions(prompter);
        const NewDatabaseOutcome r = CreateNewDatabase(third, settings, study.path, questions,
                                                       [] { ADD_FAILURE() << "applied"; });
        ui::showNotices(r.notices, prompter);
        EXPECT_FALSE(r.created);
        EXPECT_TRUE(prompter.unexpected().empty());
        EXPECT_EQ(vorntest::readFileBytes(study.path), held);
    }

    // Closing the read-only copy leaves the holder its lock.
    CloseStudyDatabase(second);
    EXPECT_TRUE(second.readOnlyNotice.isEmpty());
    EXPECT_EQ(holder.ask("write"), "written");
    EXPECT_TRUE(studyLockHolder(study.path).has_value());
}

TEST(StudyLock, TheLockGoesWhenTheStudyClosesOrItsProgramEnds)
{
    Study study;
    const QString lockFile = studyLockPath(study.path);

    // The holder ends normally: its lock goes, and this program holds the study next.
    {
        StudyHolder holder(study.path);
        ASSERT_EQ(holder.opened, "held");
        EXPECT_EQ(holder.quit(), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    StudyDbState here;
    OpenStudyDatabase(here, study.path);
    EXPECT_FALSE(here.dbMain.isReadOnly());
    EXPECT_TRUE(here.readOnlyNotice.isEmpty());
    {
        // A second opening in this program is a second copy too.
        StudyDbState twice;
        OpenStudyDatabase(twice, study.path);
        EXPECT_TRUE(twice.dbMain.isReadOnly());
    }
    {
        // Now the other program is the second one.
        StudyHolder other(study.path);
        EXPECT_EQ(other.opened, "read-only");
        EXPECT_TRUE(other.ask("write").startsWith("error The study database ")) << "its write is refused";
    }

    // Closing the study lets it go; so does opening another one in its place.
    CloseStudyDatabase(here);
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    Study another;
    OpenStudyDatabase(here, study.path);
    OpenStudyDatabase(here, another.path);
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    EXPECT_TRUE(QFileInfo::exists(studyLockPath(another.path)));
    CloseStudyDatabase(here);

    // A holder that crashes leaves its lock file; the next program takes the study over.
    {
        StudyHolder holder(study.path);
        ASSERT_EQ(holder.opened, "held");
        holder.crash();
    }
    ASSERT_TRUE(QFileInfo::exists(lockFile)) << "a crash cleans nothing up";
    EXPECT_FALSE(studyLockHolder(study.path).has_value());
    OpenStudyDatabase(here, study.path);
    EXPECT_FALSE(here.dbMain.isReadOnly());
    here.dbMain.execute(QStringLiteral("DELETE FROM UserComments"));
    StudyHolder after(study.path);
    EXPECT_EQ(after.opened, "read-only");
}
