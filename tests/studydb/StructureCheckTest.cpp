// The built-in schema, database creation and the structure check with its log.
#include "StudyFixture.h"
#include "QtPrint.h"
#include "TestDirs.h"
#include "platform/db/Database.h"
#include "platform/db/EngineError.h"
#include "studydb/StudyDatabase.h"
#include "studydb/StudySchema.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace vorn;

namespace {

QStringList logLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines;
}

// Difference lines of the log (the first line names the file checked).
QStringList logDifferences(const QString &path)
{
    QStringList lines = logLines(path);
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

db::TableDef *find(std::vector<db::TableDef> &defs, const char *name)
{
    for (db::TableDef &t : defs)
        if (t.name == QLatin1StringView(name))
            return &t;
    return nullptr;
}

// A database made from the built-in schema after `damage` changed the definitions.
void createDamaged(const QString &path, const std::function<void(std::vector<db::TableDef> &)> &damage)
{
    std::vector<db::TableDef> defs = studyTableDefs();
    damage(defs);
    db::Database d;
    d.create(path);
    d.createSchema(defs, studyRelationDefs());
    d.close();
}

// A new study database made at path, and the CREATE TABLE text it holds for the table.
QString newStudyTableText(const QString &path, const char *table)
{
    createStudyDatabase(path);
    db::Database d;
    d.open(path);
    return d.tableText(QString::fromLatin1(table));
}

void removeField(db::TableDef &t, const char *name)
{
    std::erase_if(t.fields, [&](const db::FieldDef &f) { return f.name == QLatin1StringView(name); });
}

// Runs statements on a file with SQLite itself (for states the program never writes).
void rawExec(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
}

// A copy of file (with a table Scratch of 200 committed rows) as a program leaves it that stopped in the middle of
// a change: the file partly rewritten and the journal that undoes it beside it.
void copyInterrupted(const QString &file, const QString &copy)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    rawExec(db, "CREATE TABLE Scratch (Id INTEGER PRIMARY KEY, Note TEXT)");
    rawExec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                "INSERT INTO Scratch SELECT i, printf('%0500d', i) FROM n");
    rawExec(db, "PRAGMA cache_size = 2");
    rawExec(db, "BEGIN");
    rawExec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                "INSERT INTO Scratch SELECT i + 1000, printf('%0500d', i) FROM n");
    rawExec(db, "UPDATE Scratch SET Note = 'changed' WHERE Id <= 200");
    ASSERT_TRUE(QFile::copy(file, copy));
    ASSERT_TRUE(QFile::copy(file + "-journal", copy + "-journal"));
    rawExec(db, "ROLLBACK");
    sqlite3_close(db);
}

} // namespace

TEST(StudySchema, HoldsTheNamedTablesWithTheirCategoriesAndInputTablesInOrder)
{
    EXPECT_EQ(studySchema().size(), 23u);
    const vb::VArray a = BuildDBStructure();
    EXPECT_EQ(a.ubound(1), 24);
    EXPECT_EQ(a.ubound(2), 13);
    EXPECT_EQ(a.ubound(3), 10);
    QStringList dat;
    for (int t = 0; t <= a.ubound(1); ++t)
        if (!a.at({t, 0, 0}).isEmpty() && a.at({t, 0, 1}).toString() == QLatin1StringView("Dat"))
            dat << a.at({t, 0, 0}).toString();
    // The cascade and the zap functions walk the input tables in this order.
    EXPECT_EQ(dat, (QStringList{"DatADW", "DatASDR", "DatCSM", "DatDmgphyPrmtrs", "DatPOP", "DatADWSqla", "DatDwt"}));
    EXPECT_TRUE(a.at({23, 0, 0}).isEmpty());
    // The widest table fits the field slots.
    for (const SchemaTable &t : studySchema())
        EXPECT_LE(t.fields.size(), 13u) << t.name;
}

TEST(StructureCheck, ACreatedDatabasePassesAndStudyColumnsAreTolerated)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s = studytest::settingsIn(dir->path());
    const QString path = studyDatabasePath(s);
    createStudyDatabase(path);

    StructureCheck c = ChkDBStructure(path, s);
    EXPECT_TRUE(c.passed) << c.differences.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(c.report.messages.empty());
    EXPECT_EQ(c.logPath, QDir(dir->path()).filePath(QStringLiteral("out/vrnstru.log")));
    EXPECT_EQ(logLines(c.logPath).size(), 1); // only the line naming the file

    // Each study adds its Yes/No column to the cause dictionary.
    studytest::run(path, {QStringLiteral("ALTER TABLE _DctBDM ADD COLUMN S1 BOOLEAN NOT NULL DEFAULT 0")});
    {
        db::Database d;
        d.open(path);
        d.addBooleanColumn(QStringLiteral("_DctBDM"), QStringLiteral("S2"));
    }
    c = ChkDBStructure(path, s);
    EXPECT_TRUE(c.passed) << c.differences.join(QLatin1Char('\n')).toStdString();

    // A column of another type is not a study column.
    studytest::run(path, {QStringLiteral("ALTER TABLE _DctBDM ADD COLUMN Note TEXT(10)")});
    c = ChkDBStructure(path, s);
    EXPECT_FALSE(c.passed);
    EXPECT_EQ(c.differences, QStringList{"Table _DctBDM: field Note is not in the built-in schema"});
}

// New studies key the result tables by YEAR first; files made before keep BPUID first, and pass as they are.
TEST(StructureCheck, ResultTablesKeyedByYearOrByBpuFirstPass)
{
    for (const bool bpuFirst : {false, true}) {
        SCOPED_TRACE(bpuFirst ? "BPUID first" : "YEAR first");
        auto dir = vorntest::makeTempDir();
        VornSettings s = studytest::settingsIn(dir->path());
        const QString path = studyDatabasePath(s);
        createDamaged(path, [&](auto &defs) {
            for (const char *t : {"RsltYLD", "RsltYLL", "RsltDALY"}) {
                QStringList &key = find(defs, t)->indexes[0].fields;
                EXPECT_EQ(key.mid(0, 3), (QStringList{"YEAR", "BPUID", "DAPID"})) << t;
                if (bpuFirst)
                    key.swapItemsAt(0, 1);
            }
        });
        const StructureCheck c = ChkDBStructure(path, s);
        EXPECT_TRUE(c.passed) << c.differences.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(StructureCheck, ADamagedDatabaseFailsWithOneLogLinePerDifference)
{
    struct Case {
        const char *name;
        std::function<void(std::vector<db::TableDef> &)> damage;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"missing field",
         [](auto &d) { removeField(*find(d, "_DctBPU"), "PAG1Id"); },
         {"Table _DctBPU: field PAG1Id is missing"}},
        {"wrong width",
         [](auto &d) { find(d, "_DctBDS")->fields[0].size = 10; },
         {"Table _DctBDS: field BDSId has width 10, expected 5"}},
        {"missing table",
         [](auto &d) { std::erase_if(d, [](auto &t) { return t.name == "UserComments"; }); },
         {"Table UserComments is missing"}},
        {"wrong type",
         [](auto &d) { find(d, "DatPOP")->fields[3].type = db::FieldType::Double; },
         {"Table DatPOP: field M is Double, expected Long"}},
        {"short key",
         [](auto &d) { find(d, "DatCSM")->indexes[0].fields.removeLast(); },
         {"Table DatCSM: primary key is (BPUID, YEAR, COBCd), expected (BPUID, YEAR, COBCd, ASG)"}},
        {"key on a keyless table",
         [](auto &d) {
             db::IndexDef pk;
             pk.name = QStringLiteral("PrimaryKey");
             pk.fields = QStringList{"SqlaCd"};
             pk.primary = true;
             find(d, "_DctBDMSqla")->indexes.push_back(pk);
             find(d, "_DctBDMSqla")->fields[0].required = true;
         },
         {"Table _DctBDMSqla: primary key is (SqlaCd), expected none"}},
        {"result key in another order",
         [](auto &d) { find(d, "RsltDALY")->indexes[0].fields.move(2, 0); },
         {"Table RsltDALY: primary key is (DAPID, YEAR, BPUID, COBCd, ASG), expected (YEAR, BPUID, DAPID, COBCd, "
          "ASG)"}},
        {"extra field",
         [](auto &d) {
             db::FieldDef f;
             f.name = QStringLiteral("Note");
             f.size = 10;
             find(d, "RsltYLD")->fields.push_back(f);
         },
         {"Table RsltYLD: field Note is not in the built-in schema"}},
        {"field order",
         [](auto &d) {
             auto &f = find(d, "RsltYLL")->fields;
             std::rotate(f.begin(), f.begin() + 1, f.end()); // EstDt last
         },
         {"Table RsltYLL: fields are not in the built-in order"}},
        {"three at once",
         [](auto &d) {
             removeField(*find(d, "_DctBPU"), "PAG1Id");
             find(d, "_DctBDS")->fields[0].size = 10;
             std::erase_if(d, [](auto &t) { return t.name == "UserComments"; });
         },
         {"Table _DctBDS: field BDSId has width 10, expected 5", "Table _DctBPU: field PAG1Id is missing",
          "Table UserComments is missing"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = vorntest::makeTempDir();
        VornSettings s = studytest::settingsIn(dir->path());
        const QString path = studyDatabasePath(s);
        createDamaged(path, c.damage);
        const QByteArray before = vorntest::readFileBytes(path);

        const StructureCheck r = ChkDBStructure(path, s);
        EXPECT_FALSE(r.passed);
        EXPECT_EQ(r.differences, c.expected);
        EXPECT_EQ(logDifferences(r.logPath), c.expected);
        // One box per difference, then what to do; never File > New for a file that is a study.
        ASSERT_EQ(r.report.messages.size(), size_t(c.expected.size()) + 1);
        EXPECT_EQ(r.report.texts().mid(0, c.expected.size()), c.expected);
        EXPECT_TRUE(r.report.texts().last().contains("was not opened, and nothing in it was changed"));
        EXPECT_FALSE(r.report.texts().join(" ").contains("File->New"));
        EXPECT_EQ(r.report.messages[0].severity, ui::Severity::Exclamation);
        EXPECT_EQ(vorntest::readFileBytes(path), before);
    }
}

TEST(StructureCheck, TheLogIsRewrittenEachTime)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s = studytest::settingsIn(dir->path());
    const QString bad = QDir(dir->path()).filePath(QStringLiteral("bad.mdb"));
    createDamaged(bad, [](auto &d) { std::erase_if(d, [](auto &t) { return t.name == "UserComments"; }); });
    const QString good = studyDatabasePath(s);
    createStudyDatabase(good);

    EXPECT_FALSE(ChkDBStructure(bad, s).passed);
    const StructureCheck r = ChkDBStructure(good, s);
    EXPECT_TRUE(r.passed);
    EXPECT_TRUE(logDifferences(r.logPath).isEmpty());
}

TEST(StructureCheck, FilesThatAreNotStudyDatabasesAreRefusedUnchanged)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s = studytest::settingsIn(dir->path());
    const QString folder = dir->path();

    // An Access file: the header of a Jet 4 database followed by page data.
    QByteArray jet(4096, '\0');
    jet.replace(0, 20, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20));
    const QString access = QDir(folder).filePath(QStringLiteral("access.mdb"));
    ASSERT_TRUE(vorntest::writeTextFile(access, jet));
    const QString text = QDir(folder).filePath(QStringLiteral("notes.mdb"));
    ASSERT_TRUE(vorntest::writeTextFile(text, "BPUID;YEAR\r\nB1;2000\r\n"));
    const QString empty = QDir(folder).filePath(QStringLiteral("empty.mdb"));
    ASSERT_TRUE(vorntest::writeTextFile(empty, {}));
    const QString foreign = QDir(folder).filePath(QStringLiteral("other.mdb"));
    {
        db::Database d;
        d.create(foreign);
        d.execute(QStringLiteral("CREATE TABLE Customers (Id INTEGER PRIMARY KEY, Name TEXT)"));
    }

    struct Case {
        QString path;
        QString expected;
    };
    const std::vector<Case> cases = {
        {access, QStringLiteral("is a Microsoft Access database, not a VORN study database")},
        {text, QStringLiteral("Unrecognized database format")},
        {empty, QStringLiteral("Unrecognized database format")},
        {foreign, QStringLiteral("The database holds none of the tables of a VORN study database")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QByteArray before = vorntest::readFileBytes(c.path);
        const StructureCheck r = ChkDBStructure(c.path, s);
        EXPECT_FALSE(r.passed);
        ASSERT_EQ(r.differences.size(), 1);
        EXPECT_TRUE(r.differences[0].contains(c.expected)) << r.differences[0].toStdString();
        ASSERT_EQ(r.report.messages.size(), 1u);
        EXPECT_EQ(logDifferences(r.logPath), r.differences);
        EXPECT_EQ(vorntest::readFileBytes(c.path), before);
        EXPECT_EQ(QDir(folder).entryList(QStringList{"*-journal", "*-wal", "*-shm"}, QDir::Files | QDir::Hidden),
                  QStringList());
    }
}

TEST(StructureCheck, AWriteAheadLogFileIsCheckedWithoutLeavingAnythingBesideIt)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s = studytest::settingsIn(dir->path());
    const QString path = studyDatabasePath(s);
    createStudyDatabase(path);
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
        rawExec(raw, "PRAGMA journal_mode=WAL");
        rawExec(raw, "CREATE TABLE Scratch (x)");
        rawExec(raw, "DROP TABLE Scratch");
        ASSERT_EQ(sqlite3_close(raw), SQLITE_OK); // a clean close folds the log back and removes it
    }
    const QString folder = QFileInfo(path).absolutePath();
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.filter(QStringLiteral("-")), QStringList()) << files.join(' ').toStdString();
    const QByteArray before = vorntest::readFileBytes(path);
    ASSERT_EQ(before[18], 2); // in write-ahead-log mode

    // The first check reads every page, the second only the structure.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const StructureCheck c = ChkDBStructure(path, s);
        EXPECT_TRUE(c.passed) << c.differences.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(c.pagesChecked, pass == 0);
        // Only the file and the program's list of files found sound.
        QStringList expected = files;
        if (QFileInfo(soundFilesPath(s)).absolutePath() == folder)
            expected << QFileInfo(soundFilesPath(s)).fileName();
        expected.sort();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        EXPECT_EQ(vorntest::readFileBytes(path), before);
    }
}

TEST(StructureCheck, AForeignFileLeftInTheMiddleOfAChangeIsRefusedWithItsJournalUntouched)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s = studytest::settingsIn(dir->path());
    const QString original = QDir(dir->path()).filePath(QStringLiteral("original.db"));
    const QString copy = QDir(dir->path()).filePath(QStringLiteral("other.mdb"));
    {
        db::Database d;
        d.create(original);
    }
    copyInterrupted(original, copy);
    const QByteArray file = vorntest::readFileBytes(copy), journal = vorntest::readFileBytes(copy + "-journal");
    ASSERT_FALSE(journal.isEmpty());

    const StructureCheck r = ChkDBStructure(copy, s);
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.differences, QStringList{"The database holds none of the tables of a VORN study database"});
    EXPECT_EQ(vorntest::readFileBytes(copy), file);
    EXPECT_EQ(vorntest::readFileBytes(copy + "-journal"), journal);
}

TEST(StructureCheck, AStudyDatabaseLeftInTheMiddleOfAChangeIsAcceptedAndRolledBack)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s = studytest::settingsIn(dir->path());
    const QString original = QDir(dir->path()).filePath(QStringLiteral("original.mdb"));
    const QString path = studyDatabasePath(s);
    createStudyDatabase(original);
    copyInterrupted(original, path);

    const StructureCheck r = ChkDBStructure(path, s);
    EXPECT_TRUE(r.passed) << r.differences.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo(path + "-journal").size() > 0);
    db::Database d;
    d.open(path);
    EXPECT_EQ(d.openRecordset(QStringLiteral("SELECT count(*) FROM Scratch WHERE Note <> 'changed'")).value(0).toLong(),
              200);
}

TEST(StructureCheck, ADatabaseDamagedOutsideItsSchemaIsRefusedAtTheCheck)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s = studytest::settingsIn(dir->path());
    const QString path = studyDatabasePath(s);
    createStudyDatabase(path);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    rawExec(db, "CREATE TABLE Scratch (Id INTEGER PRIMARY KEY, Note TEXT)");
    rawExec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                "INSERT INTO Scratch SELECT i, printf('%0500d', i) FROM n");
    sqlite3_close(db);
    ASSERT_TRUE(ChkDBStructure(path, s).passed);

    // The last page (Scratch's data) overwritten, as a failing disk or a copy cut short leaves it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray header = f.read(18);
    const int pageSize = (uchar(header[16]) << 8) | uchar(header[17]); // big-endian at offset 16
    ASSERT_TRUE(f.seek(f.size() - pageSize));
    f.write(QByteArray(pageSize, '\x5a'));
    f.close();
    const QByteArray before = vorntest::readFileBytes(path);
    const StructureCheck r = ChkDBStructure(path, s);
    EXPECT_FALSE(r.passed);
    ASSERT_EQ(r.differences.size(), 1);
    EXPECT_TRUE(r.differences[0].startsWith(
        QStringLiteral("The database %1 is damaged and cannot be used (").arg(QDir::toNativeSeparators(path))))
        << r.differences[0].toStdString();
    EXPECT_EQ(logDifferences(r.logPath), r.differences);
    EXPECT_EQ(vorntest::readFileBytes(path), before);
}

TEST(StructureCheck, AMissingFileIsReportedWithoutALog)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s = studytest::settingsIn(dir->path());
    for (const QString &path : {QDir(dir->path()).filePath(QStringLiteral("none.mdb")), QString(), dir->path()}) {
        const StructureCheck r = ChkDBStructure(path, s);
        EXPECT_FALSE(r.passed);
        EXPECT_EQ(r.report.texts(), QStringList{"Database not present in the location specified,please check the "
                                                "database path in the File - Setup."});
        EXPECT_TRUE(r.logPath.isEmpty());
        EXPECT_FALSE(QFile::exists(path) && QFileInfo(path).isFile());
    }
    EXPECT_FALSE(QFile::exists(QDir(dir->path()).filePath(QStringLiteral("out/vrnstru.log"))));
}

TEST(StructureCheck, AnEmptyOutputFolderSettingBecomesTheProgramFolder)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s = studytest::settingsIn(dir->path());
    s.sStatOutPath.clear();
    const QString path = studyDatabasePath(s);
    createStudyDatabase(path);
    const StructureCheck r = ChkDBStructure(path, s);
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(s.sStatOutPath, dir->path());
    // Joined as a path, not glued to the folder name.
    EXPECT_EQ(r.logPath, QDir(dir->path()).filePath(QStringLiteral("vrnstru.log")));
    EXPECT_TRUE(QFile::exists(r.logPath));
}

TEST(StudySchema, TheDictionaryRelationsRefuseOrphansAndParentDeletes)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath(QStringLiteral("rel.mdb"));
    createStudyDatabase(path);
    db::Database d;
    d.open(path);
    d.execute(QStringLiteral("INSERT INTO _DctBDMGrps (GrpCd, \"Group\") VALUES ('1', 'G')"));
    d.execute(QStringLiteral("INSERT INTO _DctBDMSGrps (SGrpCd, Subgroup, GrpCd) VALUES ('11', 'S', '1')"));
    auto errorOf = [&](const char *sql) {
        try {
            d.execute(QString::fromLatin1(sql));
        } catch (const vb::VbError &e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(errorOf("INSERT INTO _DctBDMSGrps (SGrpCd, Subgroup, GrpCd) VALUES ('12', 'S', '9')"),
              db::err::RelatedRecordRequired);
    EXPECT_EQ(errorOf("INSERT INTO _DctBDMClstr (ClstrCd, Cluster, SGrpCd) VALUES ('1201', 'C', '12')"),
              db::err::RelatedRecordRequired);
    EXPECT_EQ(errorOf("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd) VALUES ('A01', 'D', '9999')"),
              db::err::RelatedRecordRequired);
    EXPECT_EQ(errorOf("DELETE FROM _DctBDMGrps WHERE GrpCd = '1'"), db::err::RelatedRecordsExist);
    // A study id wider than the field is refused.
    EXPECT_EQ(errorOf("INSERT INTO _DctBDS (BDSId, Year) VALUES ('ABCDEF', 2000)"), db::err::FieldTooSmall);
}

TEST(StudySchema, CreatingReplacesAnExistingFileOnlyWhenComplete)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath(QStringLiteral("study.mdb"));
    ASSERT_TRUE(vorntest::writeTextFile(path, "old content"));
    createStudyDatabase(path);
    VornSettings s = studytest::settingsIn(dir->path());
    EXPECT_TRUE(ChkDBStructure(path, s).passed);
    EXPECT_EQ(QDir(dir->path()).entryList(QStringList{"*.new*"}, QDir::Files | QDir::Hidden), QStringList());

    // A folder that does not exist: an error, and nothing is left behind.
    const QString nowhere = QDir(dir->path()).filePath(QStringLiteral("missing/study.mdb"));
    EXPECT_THROW(createStudyDatabase(nowhere), vb::VbError);
    EXPECT_FALSE(QFile::exists(nowhere));
}

// The file this program holds open for changes, found sound when it opened it, is changed only by its own hand:
// checking it again (the initialiser after a year is made current) reads its structure alone, though its change
// counter moved. A file held but not found sound at its opening, or another file, still has every page read.
TEST(StructureCheck, TheFileThisProgramHoldsSinceItWasFoundSoundIsNotReadAgain)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s = studytest::settingsIn(dir->path());
    const QString path = studyDatabasePath(s);
    const QString list = soundFilesPath(s);
    createStudyDatabase(path);
    ASSERT_TRUE(ChkDBStructure(path, s).pagesChecked); // found sound
    StudyDbState state;
    state.soundList = list;
    OpenStudyDatabase(state, path);
    ASSERT_TRUE(state.openedSound);
    state.dbMain.execute(QStringLiteral("UPDATE _DctBDS SET Slct = 0"));
    state.dbMain.execute(
        QStringLiteral("INSERT INTO UserComments (FldName, Comment) VALUES ('x', 'year made current')"));
    ASSERT_EQ(pageCheckNeeded(list, path), PageCheck::Changed);
    const StructureCheck held = ChkDBStructure(path, s, {}, &state);
    EXPECT_TRUE(held.passed);
    EXPECT_FALSE(held.pagesChecked);
    // Without the state that holds it, the change is anyone's.
    EXPECT_TRUE(ChkDBStructure(path, s).pagesChecked);

    // Another file than the one held, and a file held that was not found sound when opened.
    const QString other = QDir(dir->path()).filePath(QStringLiteral("other.mdb"));
    ASSERT_TRUE(QFile::copy(path, other));
    EXPECT_TRUE(ChkDBStructure(other, s, {}, &state).pagesChecked);
    StudyDbState unchecked;
    unchecked.soundList = list;
    CloseStudyDatabase(state);
    QFile::remove(other);
    ASSERT_TRUE(QFile::copy(path, other));
    OpenStudyDatabase(unchecked, other);
    ASSERT_FALSE(unchecked.openedSound);
    EXPECT_TRUE(ChkDBStructure(other, s, {}, &unchecked).pagesChecked);
}

TEST(StudySchema, ANewFileKeepsOnlyTheResultTablesWithoutRowIdsInLargePages)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath(QStringLiteral("study.mdb"));
    createStudyDatabase(path);
    db::Database d;
    d.open(path, db::Database::Access::ReadOnly);
    EXPECT_EQ(d.openRecordset(QStringLiteral("PRAGMA page_size")).value(0).toLong(), kStudyPageSize);
    QStringList withoutRowIds;
    for (const SchemaTable &t : studySchema())
        if (d.tableDef(QString::fromLatin1(t.name)).withoutRowId)
            withoutRowIds << QString::fromLatin1(t.name);
    EXPECT_EQ(withoutRowIds, (QStringList{"RsltYLD", "RsltYLL", "RsltDALY"}));
}

// The check of every page runs for a file not seen before, one changed since it was found sound (by anyone, or by
// a session that did not end cleanly) and one with a journal beside it; a file closed cleanly and unchanged since
// gets the structure check alone.
TEST(StructureCheck, EveryPageIsReadOnlyWhereItProtects)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s = studytest::settingsIn(dir->path());
    const QString path = studyDatabasePath(s);
    const QString list = soundFilesPath(s);
    createStudyDatabase(path);
    auto write = [&](StudyDbState &state, const char *note) {
        state.soundList = list;
        OpenStudyDatabase(state, path);
        state.dbMain.execute(QStringLiteral("INSERT INTO UserComments (FldName, Comment) VALUES ('x', ?)"),
                             {vb::Variant(QString::fromLatin1(note))});
    };
    auto check = [&](PageCheck expected, const char *step) {
        EXPECT_EQ(pageCheckNeeded(list, path), expected) << step;
        const StructureCheck r = ChkDBStructure(path, s);
        EXPECT_TRUE(r.passed) << step;
        EXPECT_EQ(r.pagesChecked, expected != PageCheck::StructureOnly) << step;
    };

    check(PageCheck::FirstSeen, "a new file");
    check(PageCheck::StructureOnly, "found sound and unchanged");
    {
        StudyDbState state;
        write(state, "a session that ends without closing the file cleanly");
    }
    check(PageCheck::Changed, "written, not closed cleanly");
    {
        StudyDbState state;
        write(state, "closed cleanly");
        CloseStudyDatabase(state);
    }
    check(PageCheck::StructureOnly, "written and closed cleanly");
    {
        StudyDbState state;
        write(state, "the program ends with the file open");
        recordCleanClose(state);
    }
    check(PageCheck::StructureOnly, "written, then the program ended");
    {
        // Another program's change after the clean close.
        studytest::run(path, {QStringLiteral("INSERT INTO UserComments (FldName) VALUES ('elsewhere')")});
    }
    check(PageCheck::Changed, "changed by another program");

    // A file opened without being found sound first is not put on the list by closing it.
    const QString other = QDir(dir->path()).filePath(QStringLiteral("other.mdb"));
    ASSERT_TRUE(QFile::copy(path, other));
    {
        StudyDbState state;
        state.soundList = list;
        OpenStudyDatabase(state, other);
        CloseStudyDatabase(state);
    }
    EXPECT_EQ(pageCheckNeeded(list, other), PageCheck::FirstSeen);

    // The same bytes put in place of a file found sound are another file.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(other, path));
    check(PageCheck::Changed, "replaced by a copy");

    // A journal beside the file.
    {
        QFile journal(path + QStringLiteral("-journal"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write("not empty");
    }
    EXPECT_EQ(pageCheckNeeded(list, path), PageCheck::LeftOver);
    QFile::remove(path + QStringLiteral("-journal"));
    EXPECT_EQ(pageCheckNeeded(list, path), PageCheck::StructureOnly);

    // Without a program folder there is no list, and every page is read.
    EXPECT_EQ(pageCheckNeeded(QString(), path), PageCheck::FirstSeen);
}

// Triggers and views never run here and a plain index only speeds up reading: a study a person gave them in a
// database tool opens, and they are named once, with the statements that remove them. An index that can refuse or
// change what is stored is refused, saying how to remove it. Before, the first three refused the whole study.
TEST(StructureCheck, TheUsersTriggersViewsAndPlainIndexesPassAndAreNamed)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s = studytest::settingsIn(dir->path());
    const QString path = studyDatabasePath(s);
    createStudyDatabase(path);
    studytest::run(path, {"CREATE TABLE Mine (X INTEGER)", "CREATE INDEX Mine_X ON Mine (X)",
                          "CREATE TRIGGER Mine_T AFTER INSERT ON Mine BEGIN DELETE FROM Mine; END"});
    studytest::run(path, {"CREATE TRIGGER Wipe AFTER INSERT ON RsltDALY BEGIN DELETE FROM DatPOP; END",
                          "CREATE VIEW Totals AS SELECT * FROM RsltYLL", "CREATE INDEX ByCause ON RsltYLL (IYLL)"});
    const StructureCheck c = ChkDBStructure(path, s);
    EXPECT_TRUE(c.passed) << c.differences.join('\n').toStdString();
    EXPECT_EQ(c.leftAlone, (QStringList{"index ByCause on table RsltYLL", "trigger Mine_T on table Mine",
                                        "trigger Wipe on table RsltDALY", "view Totals"}));
    EXPECT_EQ(logDifferences(c.logPath),
              (QStringList{"Left alone: index ByCause on table RsltYLL", "Left alone: trigger Mine_T on table Mine",
                           "Left alone: trigger Wipe on table RsltDALY", "Left alone: view Totals"}));
    ASSERT_EQ(c.report.messages.size(), 1u);
    EXPECT_EQ(c.report.messages[0].severity, ui::Severity::Information);
    EXPECT_TRUE(c.report.texts()[0].contains(
        "DROP INDEX \"ByCause\"; DROP TRIGGER \"Mine_T\"; DROP TRIGGER \"Wipe\"; DROP VIEW \"Totals\";"))
        << c.report.texts()[0].toStdString();

    // What can refuse or change a store is refused, one index at a time, each with its removal.
    const struct {
        const char *name, *sql, *said;
    } refused[] = {
        {"OneYear", "CREATE UNIQUE INDEX OneYear ON RsltDALY (YEAR)",
         "Index OneYear on table RsltDALY is unique, so it can refuse rows VORN stores. Remove it with a database "
         "tool (DROP INDEX \"OneYear\";) and open the study again."},
        {"Some", "CREATE INDEX Some ON RsltDALY (YEAR) WHERE YEAR > 2000",
         "Index Some on table RsltDALY is partial: its condition is evaluated at every store."},
        {"Doubled", "CREATE INDEX Doubled ON RsltDALY (YEAR * 2)",
         "Index Doubled on table RsltDALY is on an expression, evaluated at every store."},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.sql);
        studytest::run(path, {r.sql});
        const StructureCheck bad = ChkDBStructure(path, s);
        EXPECT_FALSE(bad.passed);
        ASSERT_EQ(bad.differences.size(), 1) << bad.differences.join('\n').toStdString();
        EXPECT_TRUE(bad.differences[0].startsWith(QString::fromLatin1(r.said))) << bad.differences[0].toStdString();
        EXPECT_TRUE(bad.report.texts().last().contains("was not opened, and nothing in it was changed"));
        studytest::run(path, {QStringLiteral("DROP INDEX %1").arg(QString::fromLatin1(r.name))});
    }
    EXPECT_TRUE(ChkDBStructure(path, s).passed);
}

// A built-in table edited in a database tool (a CHECK, a foreign key, a NOT NULL, a default, a collation, a
// UNIQUE added, or a check of its own taken away) is named, table, field and clause: each changes what storing
// into it does, and none shows in the fields' names and types. Before, such a study passed and its stores then
// failed ("3421 Data type conversion error", "foreign key mismatch").
TEST(StructureCheck, ABuiltInTableWhoseDefinitionWasEditedIsNamed)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s = studytest::settingsIn(dir->path());
    const QString path = studyDatabasePath(s);
    const QString original = newStudyTableText(path, "RsltDALY");
    // The table's text as edited: the last field's clauses, and the table's constraints after the key.
    const auto edited = [&](const QString &from, const QString &to) {
        QString t = original;
        EXPECT_TRUE(t.contains(from)) << from.toStdString();
        return t.replace(from, to);
    };
    const QString key = QStringLiteral("CONSTRAINT \"PrimaryKey\" PRIMARY KEY");
    const struct {
        const char *name;
        QString text;
        const char *said;
    } cases[] = {
        {"a CHECK", edited(key, "CHECK (IDALY > 0),\n  " + key),
         "Table RsltDALY has CHECK (IDALY > 0), which the built-in definition does not have"},
        {"a foreign key", edited(key, "FOREIGN KEY (BPUID) REFERENCES _DctBPU (BPUId),\n  " + key),
         "Table RsltDALY has FOREIGN KEY (BPUID) REFERENCES _DctBPU (BPUId), which the built-in definition does not "
         "have"},
        {"a NOT NULL", edited("\"IDALY\" DOUBLE", "\"IDALY\" DOUBLE NOT NULL"),
         "Table RsltDALY: field IDALY has NOT NULL, which the built-in definition does not have"},
        {"a unique field", edited("\"IDALY\" DOUBLE", "\"IDALY\" DOUBLE UNIQUE"),
         "Table RsltDALY: field IDALY has UNIQUE, which the built-in definition does not have"},
        {"a check taken away", edited("CONSTRAINT \"vorn_num_IDALY\" CHECK (\"IDALY\" < '')", ""),
         "Table RsltDALY: field IDALY lacks CONSTRAINT \"vorn_num_IDALY\" CHECK (\"IDALY\" < '') of the built-in "
         "definition"},
        {"a collation", edited("\"COBCd\" TEXT(5) COLLATE NOCASE", "\"COBCd\" TEXT(5) COLLATE BINARY"),
         "Table RsltDALY: field COBCd has COLLATE BINARY, which the built-in definition does not have"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The table rebuilt under its name with the edited text, as a database tool does it.
        studytest::run(path,
                       {"PRAGMA foreign_keys = OFF", "ALTER TABLE RsltDALY RENAME TO Old", c.text, "DROP TABLE Old"});
        const StructureCheck r = ChkDBStructure(path, s);
        EXPECT_FALSE(r.passed);
        EXPECT_TRUE(r.differences.contains(QString::fromLatin1(c.said))) << r.differences.join('\n').toStdString();
        studytest::run(path, {"ALTER TABLE RsltDALY RENAME TO Old", original, "DROP TABLE Old"});
        EXPECT_TRUE(ChkDBStructure(path, s).passed) << c.name;
    }
}

// Files made with the earlier forms of the number check pass as they are.
TEST(StructureCheck, EarlierFormsOfTheNumberCheckPass)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s = studytest::settingsIn(dir->path());
    const QString path = studyDatabasePath(s);
    const QString original = newStudyTableText(path, "RsltDALY");
    for (const char *form :
         {"typeof(\"IDALY\") NOT IN ('text', 'blob')", "typeof(\"IDALY\") IN ('integer', 'real', 'null')"}) {
        QString t = original;
        t.replace(QStringLiteral("\"IDALY\" < ''"), QString::fromLatin1(form));
        studytest::run(path, {"ALTER TABLE RsltDALY RENAME TO Old", t, "DROP TABLE Old"});
        EXPECT_TRUE(ChkDBStructure(path, s).passed) << form;
        studytest::run(path, {"ALTER TABLE RsltDALY RENAME TO Old", original, "DROP TABLE Old"});
    }
}
