// Every road that writes a database file, aimed at the open study by any name (the file itself, another path,
// a hard link, a symbolic link): the study is kept whole and goes on storing, and the user is told why, naming
// the file. Then the same roads aimed at a database another program has open, or left with its log after a crash.
#include "DemoProgram.h"
#include "SaveRows.h"
#include "ShellFixture.h"
#include "SourceScan.h"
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
#include "StudyHolder.h"
#include "charts/ChartExport.h"
#include "demography/InterpolatorFiles.h"
#include "platform/chart/Picture.h"
#include <QDirIterator>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorn;
using vorntest::names2;
using vorntest::rows2D;

using vorntest::FileSizeLimit;

namespace {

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
    const char *file;        // the source file of the road, under src/
    const char *ext = "mdb"; // the kind of file it writes, which the study is named as
};

// What a refusal says: the open study's own, or another program's (set by the test of that).
const QString kOwnStudy = QStringLiteral("is the open study database");
QString refused = kOwnStudy;

const RoadCase kStudyRoads[] = {
    {"result grid Save As",
     [](World &w, const QString &t) {
         grid::FlexGridModel g;
         fillGrid(g);
         RsltExportState st;
         w.ui.prompter.answerFile(t).answerMsg(ui::vbOK, refused);
         rsltSaveAs(g, st, w.dir->path());
         return QString();
     },
     "util/SaveAsByKind.cpp"},
    {"report Save As, each window",
     [](World &w, const QString &t) {
         for (auto window :
              {reports::ReportWindow::Detail, reports::ReportWindow::Unit, reports::ReportWindow::Aggregate}) {
             w.ui.prompter.answerMsg(ui::vbOK, refused);
             EXPECT_FALSE(reports::writeReportFile(window, {rows2D(), names2()}, t));
         }
         return QString();
     },
     "util/SaveAsByKind.cpp"},
    {"life table Save As",
     [](World &w, const QString &t) {
         ui::CommonDialog dlg;
         w.ui.prompter.answerFile(t).answerMsg(ui::vbOK, refused);
         EXPECT_FALSE(saveTableAs(TableSave{rows2D(), names2(), w.dir->path(), {}}, dlg));
         return QString();
     },
     "lifetable/TableSaveAs.cpp"},
    {"SaveArrToFile as a database",
     [](World &w, const QString &t) {
         w.ui.prompter.answerMsg(ui::vbYes, "already exists").answerMsg(ui::vbOK, refused);
         EXPECT_FALSE(SaveArrToFile(rows2D(), 2, formats::Kind::Database, t, "Grid"));
         return QString();
     },
     "util/SaveArrToFile.cpp"},
    {"ExportArr adding a table",
     [](World &w, const QString &t) {
         ui::PrompterNotices shown(w.ui.prompter);
         w.ui.prompter.answerMsg(ui::vbOK, refused);
         EXPECT_FALSE(ExportArr(rows2D(), t, "NewTable", true, &shown, names2()));
         return QString();
     },
     "util/ExportArr.cpp"},
    {"ExportArrOver",
     [](World &, const QString &t) {
         ui::PrompterNotices shown;
         return thrown([&] { ExportArrOver(rows2D(), t, "Grid", &shown, names2()); });
     },
     "util/ExportArr.cpp"},
    {"dictionary export",
     [](World &w, const QString &t) {
         w.ui.prompter.answerMsg(ui::vbOK, refused);
         ui::PrompterQuestions asks(w.ui.prompter);
         const ExportPlan plan = planExport("COBDCT", t, w.db.dbMain, w.settings, w.ctx.sBDSId, asks);
         ui::showNotices(plan.notices, w.ui.prompter);
         EXPECT_FALSE(plan.ready);
         return QString();
     },
     "exchange/DataExport.cpp"},
    {"study data export",
     [](World &w, const QString &t) {
         w.ui.prompter.answerMsg(ui::vbOK, refused);
         ui::PrompterQuestions asks(w.ui.prompter);
         const exchange::Outcome r = ExportStudyData(StudyDataKind::Population, t, w.db.dbMain, w.ctx, asks);
         ui::showNotices(r.notices, w.ui.prompter);
         EXPECT_FALSE(r.ok);
         return QString();
     },
     "exchange/ExchangeRows.cpp"},
    {"user life table export",
     [](World &w, const QString &t) {
         vb::VArray lt = vb::VArray::make2D(1, 3);
         lt(0, 0) = vb::Variant(0.0);
         lt(0, 1) = vb::Variant(82.5);
         lt(0, 2) = vb::Variant(80.0);
         w.ui.prompter.answerMsg(ui::vbOK, refused);
         ui::PrompterQuestions asks(w.ui.prompter);
         const exchange::Outcome r = exportUserLifeTable(vb::Variant(lt), t, w.settings, asks);
         ui::showNotices(r.notices, w.ui.prompter);
         EXPECT_FALSE(r.ok);
         return QString();
     },
     "exchange/UserLifeTable.cpp"},
    {"new study database over it", [](World &, const QString &t) { return thrown([&] { createStudyDatabase(t); }); },
     "studydb/StudyDatabase.cpp"},
    {"a whole-file exchange write",
     [](World &, const QString &t) { return thrown([&] { formats::saveFile(t, "x"); }); },
     "platform/formats/ExchangeTypes.cpp"},
    {"the database driver opened to write",
     [](World &, const QString &t) {
         return thrown([&] { formats::makeDriver(formats::Kind::Database)->open(t, formats::OpenMode::ReadWrite); });
     },
     "platform/formats/DatabaseDriver.cpp"},
    {"interpolator result",
     [](World &, const QString &t) {
         ui::PrompterNotices shown;
         QString message;
         EXPECT_FALSE(demog::writeInterpolatorResult(rows2D(), t, &shown, &message));
         return message;
     },
     "demography/InterpolatorFiles.cpp"},
    {"chart data workbook",
     [](World &, const QString &t) {
         QString error;
         charts::ChartState charts;
         charts.ArrGphData.resize(size_t(charts::kChartCount));
         EXPECT_FALSE(charts::writeChartWorkbook(charts, VornSettings{}, t, &error));
         return error;
     },
     "charts/ChartExport.cpp"},
    {"picture",
     [](World &, const QString &t) {
         QString error;
         QImage image(4, 4, QImage::Format_RGB32);
         image.fill(Qt::white);
         EXPECT_TRUE(chart::savePicture(image, t, chart::PictureKind::Png, &error).isEmpty());
         return error;
     },
     "platform/chart/Picture.cpp", "png"},

};

class StudyRoads : public ::testing::TestWithParam<RoadCase>
{
};

} // namespace

// The study under the road's kind of name, a hard link to it and a symbolic link in a folder "sub".
struct StudyNames {
    QString study, hard, soft, relative;
    StudyNames(const World &w, const char *ext)
    {
        const QString e = QString::fromLatin1(ext);
        study = w.path("study." + e);
        shelltest::ProgramFolder::buildStudy(study);
        EXPECT_TRUE(QDir(w.dir->path()).mkdir("sub"));
        hard = w.path("sub/hard." + e);
        soft = w.path("sub/soft." + e);
        relative = w.path("sub/../study." + e);
        EXPECT_EQ(::link(QFile::encodeName(study).constData(), QFile::encodeName(hard).constData()), 0);
        EXPECT_TRUE(QFile::link(study, soft));
    }
};

TEST_P(StudyRoads, NeverReplaceOrWriteTheOpenStudy)
{
    World w;
    const StudyNames n(w, GetParam().ext);
    const QString &study = n.study, &hard = n.hard, &soft = n.soft;
    OpenStudyDatabase(w.db, study);
    w.ctx.sBDSId = "S1";
    w.ctx.iBDSYear = 2000;
    const int tables = int(w.db.dbMain.tables().size());

    for (const QString &name : {study, n.relative, hard, soft}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray before = vorntest::readFileBytes(study);
        QString said = GetParam().road(w, name);
        said += "|" + w.ui.prompter.texts().join("|");
        w.ui.prompter.reset();
        EXPECT_EQ(vorntest::readFileBytes(study), before) << "the study is as it was";
        EXPECT_TRUE(QFileInfo(soft).isSymLink());
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()))
                    && said.contains(refused))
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

// The same roads aimed at a study another copy of the program holds, by any of its names: each is refused naming
// that program (a hard link in another folder leads to no lock file, and names no program), the file keeps every
// byte, and the holder goes on storing. Before, only this program's own study was refused.
TEST_P(StudyRoads, NeverReplaceOrWriteAStudyAnotherProgramHolds)
{
    World w;
    const StudyNames n(w, GetParam().ext);
    const QString mine = w.path("mine.mdb");
    shelltest::ProgramFolder::buildStudy(mine);
    OpenStudyDatabase(w.db, mine);
    w.ctx.sBDSId = "S1";
    w.ctx.iBDSYear = 2000;
    vorntest::StudyHolder holder(n.study);
    ASSERT_EQ(holder.opened, "held");
    const QString named = QStringLiteral("study_holder (process %1 ").arg(holder.pid());
    refused = QStringLiteral("is open for changes in");
    for (const QString &name : {n.study, n.relative, n.hard, n.soft}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray before = vorntest::readFileBytes(n.study);
        QString said = GetParam().road(w, name);
        said += "|" + w.ui.prompter.texts().join("|");
        w.ui.prompter.reset();
        EXPECT_EQ(vorntest::readFileBytes(n.study), before) << "the study is as it was";
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()))
                    && said.contains(refused))
            << said.toStdString();
        EXPECT_EQ(said.contains(named), name != n.hard) << said.toStdString();
        EXPECT_EQ(holder.ask("write"), "written");
    }
    refused = kOwnStudy;
    EXPECT_EQ(QDir(w.dir->path()).entryList({".vornsave-*"}, QDir::AllEntries | QDir::Hidden).size(), 0);
    EXPECT_EQ(holder.quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, StudyRoads, ::testing::ValuesIn(kStudyRoads), [](const auto &info) {
    std::string n = info.param.name;
    for (char &c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
});

// The roads above are the program's own: every source file that writes a file through the save primitives, or asks
// the write check itself, is one of them, found in the code. Left out are the primitives' own layers (files, and
// the exchange drivers the roads reach) and the writers of the program's own files, whose names no user gives.
TEST(StudyRoads, EveryCallerOfTheSavePrimitivesIsARoad)
{
    const QRegularExpression call(
        QStringLiteral("(?<![A-Za-z0-9_])(SafeSave|SafeReplace|SafeSave::writeFile|saveFile|writeRefusal)\\s*[({]"));
    const QRegularExpression member(QStringLiteral("(?<![A-Za-z0-9_])vb::Safe(Save|Replace)\\s+[A-Za-z_]+\\s*[({]"));
    const QStringList ownFiles{"setup/SetupFile.cpp", "app/Initialiser.cpp", "app/FileCommands.cpp"};
    const QDir src(QStringLiteral(VORN_SOURCE_DIR));
    std::set<QString> callers;
    for (QDirIterator it(src.path(), {"*.cpp"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString rel = src.relativeFilePath(path);
        if (rel.startsWith("platform/files/")
            || (rel.startsWith("platform/formats/") && rel != "platform/formats/ExchangeTypes.cpp"
                && rel != "platform/formats/DatabaseDriver.cpp")
            || ownFiles.contains(rel))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
            const QString code = line.section("//", 0, 0);
            if (call.match(code).hasMatch() || member.match(code).hasMatch()) {
                callers.insert(rel);
                break;
            }
        }
    }
    std::set<QString> roads;
    for (const RoadCase &c : kStudyRoads)
        roads.insert(QString::fromLatin1(c.file));
    EXPECT_EQ(QStringList(callers.begin(), callers.end()).join(", ").toStdString(),
              QStringList(roads.begin(), roads.end()).join(", ").toStdString());
}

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

// Results > District > IDALY > Detail Tables > IDALY by Age,Sex and Cause through its menu item: the grid shown.
frmShowRslt *idalyGrid(shelltest::ShellRun &run, FRMMAINMENU &w)
{
    QAction *idaly = demotest::menuPath(w, {"Results", "District", "IDALY", "Detail Tables",
                                            "IDALY by Age,Sex and Cause"});
    if (!idaly)
        return nullptr;
    idaly->trigger();
    return qobject_cast<frmShowRslt *>(run.ui.forms.loaded(QString::fromLatin1(frmShowRslt::kFormName)));
}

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

    frmShowRslt *grid = idalyGrid(run, *w);
    ASSERT_NE(grid, nullptr);
    run.ui.prompter.reset();
    run.ui.prompter.answerFile(study).answerMsg(ui::vbOK, refused);
    QTest::mouseClick(grid->cmdSavAs(), Qt::LeftButton);
    EXPECT_TRUE(run.ui.prompter.texts().join("|").contains(QDir::toNativeSeparators(study)))
        << run.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_FALSE(run.ui.prompter.texts().join("|").contains("exported successfully"));

    run.ui.prompter.reset();
    run.ui.prompter.answerFile(study).answerMsg(ui::vbOK, refused);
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
    run.ui.prompter.answerFile(accdb).answerMsg(ui::vbOK, "'causes.accdb' is not a kind of file VORN writes");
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
        bool over = false; // over a database that is there, Yes to overwriting it
    };
    const Case cases[] = {{"grid.xls", true, "grid.xls", 200},
                          {"grid.mdb", true, "grid.mdb", 1000},
                          {"arr.mdb", false, "arr.mdb", 1000},
                          {"over.mdb", true, "over.mdb", 1000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        World w;
        const QString target = w.path(c.file);
        QByteArray before;
        if (c.over) {
            w.ui.prompter.answerMsg(ui::vbOK, "successfully stored");
            ASSERT_TRUE(SaveArrToFile(rows2D(), 2, formats::Kind::Database, target, "Old"));
            before = vorntest::readFileBytes(target);
            w.ui.prompter.reset();
        }
        if (c.grid) {
            w.ui.prompter.answerFile(target);
            if (c.over)
                w.ui.prompter.answerMsg(ui::vbYes, "already exists in the directory");
            w.ui.prompter.answerMsg(ui::vbOK, c.said).answerMsg(ui::vbOK, "Unable to save data");
        } else
            w.ui.prompter.answerMsg(ui::vbOK, c.said);
        {
            FileSizeLimit limit(c.limit);
            if (c.grid)
                gridSaveAs(w, target);
            else
                SaveArrToFile(rows2D(), 2, formats::Kind::Database, target, "Grid");
        }
        const QString said = w.ui.prompter.texts().join("|");
        EXPECT_TRUE(said.contains(QStringLiteral("'%1'").arg(QDir::toNativeSeparators(w.dir->path())))
                    || said.contains(QDir::toNativeSeparators(target)))
            << said.toStdString();
        EXPECT_TRUE(said.contains(c.file)) << said.toStdString();
        EXPECT_FALSE(said.contains(".vornsave")) << said.toStdString();
        if (c.over) {
            EXPECT_EQ(vorntest::readFileBytes(target), before);
            EXPECT_EQ(QDir(w.dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{c.file});
            continue;
        }
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(QDir(w.dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
    }
}

// A report window's overwrite of a database keeps its other tables, through a copy: a disk that fills while the copy
// is changed or written names the user's file, never the copy, and leaves the database as it was.
TEST(SaveRoads, AFullDiskOverADatabaseNamesTheUsersFile)
{
    for (const rlim_t limit : {rlim_t(30000), rlim_t(60000)}) {
        SCOPED_TRACE(limit);
        World w;
        const QString target = w.path("report.mdb");
        w.ui.prompter.answerMsg(ui::vbOK, "successfully stored");
        ASSERT_TRUE(SaveArrToFile(rows2D(), 2, formats::Kind::Database, target, "Old"));
        {
            db::Database d;
            d.open(target);
            d.execute("CREATE TABLE Big (X TEXT)");
            for (int i = 0; i < 200; ++i)
                d.execute("INSERT INTO Big VALUES (?)", {vb::Variant(QString(100, QChar(u'a' + i % 26)))});
        }
        const QByteArray before = vorntest::readFileBytes(target);
        w.ui.prompter.reset();
        w.ui.prompter.setReportUnusedAnswers(false);
        w.ui.prompter.answerMsg(ui::vbYes, "already exists in the directory").answerMsg(ui::vbOK).answerMsg(ui::vbOK);
        {
            FileSizeLimit full(limit);
            reports::writeReportFile(reports::ReportWindow::Unit, {rows2D(), names2()}, target);
        }
        const QString said = w.ui.prompter.texts().join("|");
        EXPECT_FALSE(said.contains(".vornsave")) << said.toStdString();
        if (said.contains("exported successfully"))
            continue;
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(target))) << said.toStdString();
        EXPECT_EQ(vorntest::readFileBytes(target), before);
    }
}

// The result grid's Save As on a study kept in a folder of its own: the dialog starts in the study's folder, where
// the person keeps what belongs to it.
TEST(SaveRoads, TheGridsSaveAsStartsInTheStudysFolder)
{
    demotest::DemoFolder demo;
    const QString studies = QDir(demo.path).filePath(QStringLiteral("studies"));
    ASSERT_TRUE(QDir(demo.path).mkpath(QStringLiteral("studies")));
    ASSERT_TRUE(QFile::rename(demo.database(), QDir(studies).filePath(QStringLiteral("demo.mdb"))));
    const QString stp = QDir(demo.path).filePath(QStringLiteral("Vorn.stp"));
    QByteArray setup = vorntest::readFileBytes(stp);
    setup.replace("txtwklocation=.", "txtwklocation=" + studies.toUtf8());
    ASSERT_TRUE(vorntest::writeTextFile(stp, setup));
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = demotest::startWithDalys(run);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(QFileInfo(run.state.db.dbMain.path()).absolutePath(), QFileInfo(studies).absoluteFilePath());

    frmShowRslt *grid = idalyGrid(run, *w);
    ASSERT_NE(grid, nullptr);
    run.ui.prompter.reset();
    run.ui.prompter.cancelFile();
    QTest::mouseClick(grid->cmdSavAs(), Qt::LeftButton);
    ASSERT_EQ(run.ui.prompter.boxes().size(), 1u) << run.ui.prompter.texts().join(" | ").toStdString();
    const ui::ScriptedPrompter::Box &dialog = run.ui.prompter.boxes().front();
    EXPECT_EQ(dialog.kind, ui::ScriptedPrompter::Kind::SaveFile);
    EXPECT_EQ(QFileInfo(dialog.file.initialDir).absoluteFilePath(), QFileInfo(studies).absoluteFilePath())
        << dialog.file.initialDir.toStdString();
}

// Every save dialog takes its start folder from the one rule: none reads the output folder setting for it itself.
TEST(SaveRoads, EverySaveDialogStartsWhereTheOneRuleSays)
{
    const QRegularExpression own(
        QStringLiteral(
            "(initDir|initialDir|initialFolder)\\s*=[^;]*sStatOutPath|(rsltSaveAs|reportSaveAs|ReportSaveAs)\\([^;]*sStatOutPath"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression passed(QStringLiteral(",\\s*[^,;()]*->sStatOutPath\\s*[;)]"));
    QStringList found;
    for (const vorntest::SourceFile &f : vorntest::productSources(QStringLiteral(VORN_SOURCE_DIR))) {
        if (f.rel.startsWith(QLatin1String("setup/")))
            continue;
        QString code = f.code;
        code.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (own.match(code).hasMatch() || passed.match(code).hasMatch())
            found << f.rel;
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(", ").toStdString();
}
