// Every road that writes a database file, aimed at the open study by any name (the file itself, another path,
// a hard link, a symbolic link): the study is kept whole and goes on storing, and the user is told why, naming
// the file. Then the same roads aimed at a database another program has open, or left with its log after a crash.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "exchange/DataExport.h"
#include "exchange/StudyDataExport.h"
#include "exchange/UserLifeTable.h"
#include "lifetable/TableSaveAs.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/formats/ExchangeTypes.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Notice.h"
#include "platform/files/SafeSave.h"
#include "platform/value/VbError.h"
#include "reports/ReportSaveAs.h"
#include "results/RsltGridExport.h"
#include "results/frmShowRslt.h"
#include "studydb/StudyContext.h"
#include "studydb/StudyDatabase.h"
#include "util/ExportArr.h"
#include "util/SaveArrToFile.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <functional>
#include <QPushButton>
#include <QTest>
#include "FileSizeLimit.h"
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorn;

using vorntest::FileSizeLimit;

namespace {

vb::Variant rows2D()
{
    vb::VArray a = vb::VArray::make2D(2, 2);
    a(0, 0) = vb::Variant(QStringLiteral("A01"));
    a(0, 1) = vb::Variant(1.5);
    a(1, 0) = vb::Variant(QStringLiteral("A02"));
    a(1, 1) = vb::Variant(2.5);
    return vb::Variant(a);
}

vb::Variant names2()
{
    vb::VArray a = vb::VArray::make1D(2);
    a(0) = vb::Variant(QStringLiteral("Cause"));
    a(1) = vb::Variant(QStringLiteral("Value"));
    return vb::Variant(a);
}

// The result grid as its window holds it: heading row, cause column, two causes.
void fillGrid(grid::FlexGridModel &g)
{
    const QStringList rows[] = {
        {"Causes", "Description", "M0-4", "F0-4"}, {"A01", "Cholera", "1.5", "2"}, {"A02", "Typhoid", "3", "4.5"}};
    g.setRows(3);
    g.setCols(4);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            g.setTextMatrix(r, c, rows[r][c]);
}

struct World {
    ui::GTestServices ui;
    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    StudyDbState db;
    VornSettings settings;
    StudyContext ctx;
    QString path(const QString &name) const { return QDir(dir->path()).filePath(name); }
};

// One road: scripts the answers a user gives on the way to writing target, takes it, and returns what it said
// besides the boxes (a thrown error's text).
using Road = std::function<QString(World &, const QString &target)>;

QString thrown(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const std::exception &e) {
        return vb::errorDescription(vb::asVbError(e));
    }
    return {};
}

struct RoadCase {
    const char *name;
    Road road;
};

const QString kRefused = QStringLiteral("is the open study database");

const RoadCase kStudyRoads[] = {
    {"result grid Save As",
     [](World &w, const QString &t) {
         grid::FlexGridModel g;
         fillGrid(g);
         RsltExportState st;
         w.ui.prompter.answerFile(t).answerMsg(ui::vbOK, kRefused);
         rsltSaveAs(g, st, w.dir->path());
         return QString();
     }},
    {"report Save As, each window",
     [](World &w, const QString &t) {
         for (auto window :
              {reports::ReportWindow::Detail, reports::ReportWindow::Unit, reports::ReportWindow::Aggregate}) {
             w.ui.prompter.answerMsg(ui::vbOK, kRefused);
             EXPECT_FALSE(reports::writeReportFile(window, {rows2D(), names2()}, t));
         }
         return QString();
     }},
    {"life table Save As",
     [](World &w, const QString &t) {
         ui::CommonDialog dlg;
         w.ui.prompter.answerFile(t).answerMsg(ui::vbOK, kRefused);
         EXPECT_FALSE(saveTableAs(TableSave{rows2D(), names2(), w.dir->path(), {}}, dlg));
         return QString();
     }},
    {"SaveArrToFile as a database",
     [](World &w, const QString &t) {
         w.ui.prompter.answerMsg(ui::vbYes, "already exists").answerMsg(ui::vbOK, kRefused);
         EXPECT_FALSE(SaveArrToFile(rows2D(), 2, savekind::Database, t, "Grid"));
         return QString();
     }},
    {"ExportArr adding a table",
     [](World &w, const QString &t) {
         ui::PrompterNotices shown(w.ui.prompter);
         w.ui.prompter.answerMsg(ui::vbOK, kRefused);
         EXPECT_FALSE(ExportArr(rows2D(), t, "NewTable", true, &shown, names2()));
         return QString();
     }},
    {"ExportArrOver",
     [](World &, const QString &t) {
         ui::PrompterNotices shown;
         return thrown([&] { ExportArrOver(rows2D(), t, "Grid", &shown, names2()); });
     }},
    {"dictionary export",
     [](World &w, const QString &t) {
         w.ui.prompter.answerMsg(ui::vbOK, kRefused);
         ui::PrompterQuestions asks(w.ui.prompter);
         const ExportPlan plan = planExport("COBDCT", t, w.db.dbMain, w.settings, w.ctx.sBDSId, asks);
         ui::showNotices(plan.notices, w.ui.prompter);
         EXPECT_FALSE(plan.ready);
         return QString();
     }},
    {"study data export",
     [](World &w, const QString &t) {
         w.ui.prompter.answerMsg(ui::vbOK, kRefused);
         ui::PrompterQuestions asks(w.ui.prompter);
         const exchange::Outcome r = ExportStudyData(StudyDataKind::Population, t, w.db.dbMain, w.ctx, asks);
         ui::showNotices(r.notices, w.ui.prompter);
         EXPECT_FALSE(r.ok);
         return QString();
     }},
    {"user life table export",
     [](World &w, const QString &t) {
         vb::VArray lt = vb::VArray::make2D(1, 3);
         lt(0, 0) = vb::Variant(0.0);
         lt(0, 1) = vb::Variant(82.5);
         lt(0, 2) = vb::Variant(80.0);
         w.ui.prompter.answerMsg(ui::vbOK, kRefused);
         ui::PrompterQuestions asks(w.ui.prompter);
         const exchange::Outcome r = exportUserLifeTable(vb::Variant(lt), t, w.settings, asks);
         ui::showNotices(r.notices, w.ui.prompter);
         EXPECT_FALSE(r.ok);
         return QString();
     }},
    {"new study database over it", [](World &, const QString &t) { return thrown([&] { createStudyDatabase(t); }); }},
    {"a whole-file exchange write",
     [](World &, const QString &t) { return thrown([&] { formats::saveFile(t, "x"); }); }},
    {"the database driver opened to write",
     [](World &, const QString &t) {
         return thrown([&] { formats::makeDriver(formats::Kind::Database)->open(t, formats::OpenMode::ReadWrite); });
     }},
};

class StudyRoads : public ::testing::TestWithParam<RoadCase>
{
};

} // namespace

TEST_P(StudyRoads, NeverReplaceOrWriteTheOpenStudy)
{
    World w;
    const QString study = w.path("study.mdb");
    shelltest::ProgramFolder::buildStudy(study);
    OpenStudyDatabase(w.db, study);
    w.ctx.sBDSId = "S1";
    w.ctx.iBDSYear = 2000;
    ASSERT_TRUE(QDir(w.dir->path()).mkdir("sub"));
    const QString hard = w.path("sub/hard.mdb"), soft = w.path("sub/soft.mdb");
    ASSERT_EQ(::link(QFile::encodeName(study).constData(), QFile::encodeName(hard).constData()), 0);
    ASSERT_TRUE(QFile::link(study, soft));
    const int tables = int(w.db.dbMain.tables().size());

    for (const QString &name : {study, w.path("sub/../study.mdb"), hard, soft}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray before = vorntest::readFileBytes(study);
        QString said = GetParam().road(w, name);
        said += "|" + w.ui.prompter.texts().join("|");
        w.ui.prompter.reset();
        EXPECT_EQ(vorntest::readFileBytes(study), before) << "the study is as it was";
        EXPECT_TRUE(QFileInfo(soft).isSymLink());
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()))
                    && said.contains(kRefused))
            << said.toStdString();
        // The next store goes to the study the program has open.
        EXPECT_NO_THROW(w.db.dbMain.execute("CREATE TABLE IF NOT EXISTS probe (x INTEGER)"));
        EXPECT_NO_THROW(w.db.dbMain.execute("INSERT INTO probe VALUES (1)"));
        EXPECT_EQ(int(w.db.dbMain.tables().size()), tables + 1);
    }
    EXPECT_EQ(QDir(w.dir->path()).entryList({".vornsave-*"}, QDir::AllEntries | QDir::Hidden).size(), 0);

    // Closed, the study is a file like any other.
    CloseStudyDatabase(w.db);
    EXPECT_TRUE(vb::writeRefusal(hard).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Roads, StudyRoads, ::testing::ValuesIn(kStudyRoads), [](const auto &info) {
    std::string n = info.param.name;
    for (char &c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
});

namespace {

// Another program's database in write-ahead-log mode: table "kept" made in the file, its two rows committed
// to the log only. crash() leaves the files as a killed program does; otherwise the connection stays open.
class OtherProgram
{
public:
    explicit OtherProgram(const QString &path) : m_path(path) {}
    ~OtherProgram()
    {
        if (m_db)
            sqlite3_close(m_db);
    }
    void open()
    {
        sqlite3_open(m_path.toUtf8().constData(), &m_db);
        run("CREATE TABLE kept (x INTEGER)");
        run("PRAGMA journal_mode = WAL");
        run("PRAGMA wal_autocheckpoint = 0");
        run("INSERT INTO kept VALUES (1), (2)");
    }
    void crash()
    {
        const pid_t child = fork();
        if (child == 0) {
            open();
            _exit(0); // no close: the log stays, uncheckpointed
        }
        waitpid(child, nullptr, 0);
    }
    bool run(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    QString m_path;
    sqlite3 *m_db = nullptr;
};

// The file as a program that opens it later reads it: its tables with their row counts, and its integrity.
QString asReadLater(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    QStringList out;
    auto query = [&](const QString &sql) {
        QStringList cells;
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                cells << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return cells;
    };
    for (const QString &t : query("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"))
        out << t + ":" + query(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t)).value(0);
    out << "integrity " + query("PRAGMA integrity_check").join(",");
    sqlite3_close(db);
    return out.join(" ");
}

struct LogRoad {
    const char *name;
    bool dialog;                                       // the road starts with a save dialog
    std::function<void(World &, const QString &)> yes; // the answers of a user who goes on
    std::function<void(World &, const QString &)> call;
    const char *afterCrash; // the file as read later
};

void answersToAddATable(World &w, const QString &t)
{
    w.ui.prompter.answerFile(t)
        .answerMsg(ui::vbNo, "already exists")
        .answerInput("Added")
        .answerMsg(ui::vbOK, "exported successfully");
}

void answersToReplace(World &w, const QString &t)
{
    w.ui.prompter.answerFile(t).answerMsg(ui::vbYes, "already exists").answerMsg(ui::vbOK, "exported successfully");
}

void gridSaveAs(World &w, const QString &)
{
    grid::FlexGridModel g;
    fillGrid(g);
    RsltExportState st;
    rsltSaveAs(g, st, w.dir->path());
}

void lifeTableSaveAs(World &w, const QString &)
{
    ui::CommonDialog dlg;
    saveTableAs(TableSave{rows2D(), names2(), w.dir->path(), {}}, dlg);
}

const LogRoad kLogRoads[] = {
    {"result grid replacing", true, answersToReplace, gridSaveAs, "other:2 integrity ok"},
    {"result grid adding a table", true, answersToAddATable, gridSaveAs, "Added:2 kept:2 integrity ok"},
    {"life table replacing", true, answersToReplace, lifeTableSaveAs, "other:2 integrity ok"},
    {"life table adding a table", true, answersToAddATable, lifeTableSaveAs, "Added:2 kept:2 integrity ok"},
    {"report replacing its table", false,
     [](World &w, const QString &) {
         w.ui.prompter.answerMsg(ui::vbYes, "already exists").answerMsg(ui::vbOK, "exported successfully");
     },
     [](World &, const QString &t) {
         reports::writeReportFile(reports::ReportWindow::Unit, {rows2D(), names2()}, t);
     },
     "kept:2 other:2 integrity ok"},
    {"dictionary export", false,
     [](World &w, const QString &) { w.ui.prompter.answerMsg(ui::vbOK, "exported successfully"); },
     [](World &w, const QString &t) {
         ui::PrompterQuestions asks(w.ui.prompter);
         const ExportPlan plan = planExport("COBDCT", t, w.db.dbMain, w.settings, w.ctx.sBDSId, asks);
         ui::showNotices(plan.notices, w.ui.prompter);
         ui::showNotices(runExport(plan, asks).notices, w.ui.prompter);
     },
     "_DctBDM:2 kept:2 integrity ok"},
};

class LogRoads : public ::testing::TestWithParam<LogRoad>
{
};

QString besides(const QString &path)
{
    QStringList out;
    for (const char *s : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(path + s))
            out << s;
    return out.join(",");
}

} // namespace

// Left by a crash, the log is the old file's: it is read into a copy a table is added to, and goes with the old
// file when the file is replaced. Before, a replaced file was read through the old log, and an added table's
// copy lost the log's rows.
TEST_P(LogRoads, ALogLeftByACrashGoesWithItsFile)
{
    World w;
    shelltest::ProgramFolder::buildStudy(w.path("study.mdb"));
    OpenStudyDatabase(w.db, w.path("study.mdb"));
    w.ctx.sBDSId = "S1";
    const QString target = w.path("other.mdb");
    OtherProgram(target).crash();
    ASSERT_EQ(besides(target), "-wal,-shm");
    GetParam().yes(w, target);
    GetParam().call(w, target);
    EXPECT_TRUE(w.ui.prompter.unexpected().empty()) << w.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(besides(target), "");
    EXPECT_EQ(asReadLater(target), GetParam().afterCrash);
}

// Held by another connection, the file is refused, named, before anything is asked; that connection keeps its
// rows and goes on writing.
TEST_P(LogRoads, ADatabaseAnotherProgramHoldsIsRefused)
{
    World w;
    shelltest::ProgramFolder::buildStudy(w.path("study.mdb"));
    OpenStudyDatabase(w.db, w.path("study.mdb"));
    w.ctx.sBDSId = "S1";
    const QString target = w.path("other.mdb");
    OtherProgram other(target);
    other.open();
    const QByteArray before = vorntest::readFileBytes(target);
    if (GetParam().dialog)
        w.ui.prompter.answerFile(target);
    w.ui.prompter.answerMsg(ui::vbOK, "open in another program");
    GetParam().call(w, target);
    EXPECT_TRUE(w.ui.prompter.texts().join("|").contains(QDir::toNativeSeparators(target)))
        << w.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(vorntest::readFileBytes(target), before);
    EXPECT_TRUE(other.run("INSERT INTO kept VALUES (3)")) << "its locks are its own still";
    EXPECT_EQ(besides(target), "-wal,-shm");
}

INSTANTIATE_TEST_SUITE_P(Roads, LogRoads, ::testing::ValuesIn(kLogRoads), [](const auto &info) {
    std::string n = info.param.name;
    for (char &c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
});

// The user's road, on the demonstration study in the program folder: the result grid's Save As button pointed
// at the open study (where the dialog starts), and File > Export of the causes to it, which offers only the kinds
// it writes. The study keeps its tables and stores the next run's results.
TEST(SaveRoads, TheOpenDemoStudyIsRefusedFromTheGridAndTheExportMenu)
{
    demotest::DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = demotest::startWithDalys(run);
    ASSERT_NE(w, nullptr);
    const QString study = demo.database();
    const QByteArray before = vorntest::readFileBytes(study);
    db::Database peek;
    peek.open(study, db::Database::Access::ReadOnly);
    const QStringList tables = peek.tables();
    peek.close();

    QAction *idaly = demotest::menuPath(*w, {"Results", "District", "IDALY", "Detail Tables",
                                             "IDALY by Age,Sex and Cause"});
    ASSERT_NE(idaly, nullptr);
    idaly->trigger();
    auto *grid = qobject_cast<frmShowRslt *>(run.ui.forms.loaded(QString::fromLatin1(frmShowRslt::kFormName)));
    ASSERT_NE(grid, nullptr);
    run.ui.prompter.reset();
    run.ui.prompter.answerFile(study).answerMsg(ui::vbOK, kRefused);
    QTest::mouseClick(grid->cmdSavAs(), Qt::LeftButton);
    EXPECT_TRUE(run.ui.prompter.texts().join("|").contains(QDir::toNativeSeparators(study)))
        << run.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_FALSE(run.ui.prompter.texts().join("|").contains("exported successfully"));

    run.ui.prompter.reset();
    run.ui.prompter.answerFile(study).answerMsg(ui::vbOK, kRefused);
    QAction *causes = w->item(QStringLiteral("mnu_ExpCOBDict"));
    ASSERT_NE(causes, nullptr);
    causes->trigger();
    ASSERT_FALSE(run.ui.prompter.boxes().empty());
    EXPECT_FALSE(run.ui.prompter.boxes().front().file.filter.contains("accdb"))
        << "an export offers only what it writes";
    EXPECT_EQ(vorntest::readFileBytes(study), before);

    // An .accdb typed anyway is refused once, by the name typed.
    run.ui.prompter.reset();
    const QString accdb = QDir(demo.path).filePath("causes.accdb");
    run.ui.prompter.answerFile(accdb).answerMsg(ui::vbOK, QDir::toNativeSeparators(accdb));
    causes->trigger();
    EXPECT_EQ(run.ui.prompter.boxes().size(), 2u) << run.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_FALSE(run.ui.prompter.texts().join("|").contains(".vornsave"));
    EXPECT_FALSE(QFileInfo::exists(accdb));

    EXPECT_EQ(run.state.db.dbMain.tables(), tables);
    EXPECT_NO_THROW(run.state.db.dbMain.execute("CREATE TABLE probe (x INTEGER)"));
}

// A save that cannot be written names the file the user chose, never the hidden scratch copy; a database on a full
// disk names it too.
TEST(SaveRoads, AFailedWriteNamesTheUsersFile)
{
    struct Case {
        const char *file;
        bool grid; // the result grid's Save As, else SaveArrToFile
        const char *said;
        rlim_t limit;
    };
    const Case cases[] = {
        {"grid.xls", true, "grid.xls", 200}, {"grid.mdb", true, "grid.mdb", 1000}, {"arr.mdb", false, "arr.mdb", 1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        World w;
        const QString target = w.path(c.file);
        if (c.grid)
            w.ui.prompter.answerFile(target).answerMsg(ui::vbOK, c.said).answerMsg(ui::vbOK, "Unable to save data");
        else
            w.ui.prompter.answerMsg(ui::vbOK, c.said);
        {
            FileSizeLimit limit(c.limit);
            if (c.grid)
                gridSaveAs(w, target);
            else
                SaveArrToFile(rows2D(), 2, savekind::Database, target, "Grid");
        }
        const QString said = w.ui.prompter.texts().join("|");
        EXPECT_TRUE(said.contains(QStringLiteral("'%1'").arg(QDir::toNativeSeparators(w.dir->path())))
                    || said.contains(QDir::toNativeSeparators(target)))
            << said.toStdString();
        EXPECT_TRUE(said.contains(c.file)) << said.toStdString();
        EXPECT_FALSE(said.contains(".vornsave")) << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(QDir(w.dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
    }
}
