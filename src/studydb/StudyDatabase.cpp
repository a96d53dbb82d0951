// Creating, opening and checking the study database; the program-folder step.
#include "studydb/StudyDatabase.h"
#include "platform/db/EngineError.h"
#include "platform/ui/Notice.h"
#include "platform/files/SafeSave.h"
#include "studydb/SchemaObjects.h"
#include "studydb/StudySchema.h"
#include "platform/db/TableText.h"
#include "platform/db/Query.h"
#include "platform/db/Identifier.h"
#include "platform/value/Background.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <sys/stat.h>

namespace vorn {

namespace {

const QString kNotPresent = QStringLiteral(
    "Database not present in the location specified,please check the database path in the File - Setup.");

QString joinedOrNone(const QStringList &names)
{
    return names.isEmpty() ? QStringLiteral("none") : QStringLiteral("(%1)").arg(names.join(QStringLiteral(", ")));
}

bool sameNames(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

void compareTable(const SchemaTable &expected, const db::TableDef &actual, QStringList &out)
{
    const QString t = QString::fromLatin1(expected.name);
    const bool studyColumns = t == QLatin1StringView("_DctBDM");

    QStringList expectedPresent; // expected fields found, in built-in order
    for (const SchemaField &f : expected.fields) {
        const QString name = QString::fromLatin1(f.name);
        const db::FieldDef *a = actual.field(name);
        if (!a) {
            out << QStringLiteral("Table %1: field %2 is missing").arg(t, name);
            continue;
        }
        expectedPresent << name;
        if (a->type != f.type)
            out << QStringLiteral("Table %1: field %2 is %3, expected %4")
                       .arg(t, name, db::fieldTypeName(a->type), db::fieldTypeName(f.type));
        else if (f.type == db::FieldType::Text && a->size != f.size)
            out << QStringLiteral("Table %1: field %2 has width %3, expected %4").arg(t, name).arg(a->size).arg(f.size);
    }

    QStringList actualKnown; // the same fields, in the database's order
    for (const db::FieldDef &a : actual.fields) {
        if (expected.field(a.name)) {
            actualKnown << a.name;
            continue;
        }
        // Every study adds a Yes/No column named by its id to the cause dictionary.
        if (studyColumns && a.type == db::FieldType::Boolean)
            continue;
        out << QStringLiteral("Table %1: field %2 is not in the built-in schema").arg(t, a.name);
    }
    if (!sameNames(expectedPresent, actualKnown))
        out << QStringLiteral("Table %1: fields are not in the built-in order").arg(t);

    const std::vector<QStringList> wantKeys = acceptedKeyOrders(expected);
    const db::IndexDef *pk = actual.primaryKey();
    const QStringList haveKey = pk ? pk->fields : QStringList();
    if (std::none_of(wantKeys.begin(), wantKeys.end(), [&](const QStringList &k) { return sameNames(k, haveKey); }))
        out << QStringLiteral("Table %1: primary key is %2, expected %3")
                   .arg(t, joinedOrNone(haveKey), joinedOrNone(wantKeys.front()));
}

bool writeLog(const QString &path, const QString &checkedFile, const QStringList &lines, const QStringList &leftAlone)
{
    QByteArray text = QStringLiteral("Structure check of %1: %2 difference(s)\n")
                          .arg(QDir::toNativeSeparators(checkedFile))
                          .arg(lines.size())
                          .toUtf8();
    for (const QString &l : lines)
        text += l.toUtf8() + '\n';
    for (const QString &l : leftAlone)
        text += QStringLiteral("Left alone: %1\n").arg(l).toUtf8();
    return vb::SafeSave::writeFile(path, text);
}

bool samePath(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

} // namespace

// ---- creating and opening

namespace {

bool isWalModeFile(const QString &path);
bool holdsStudyTables(const db::Database &d);

} // namespace

QString describeStudyFile(const QString &path)
{
    try {
        const QString abs = QFileInfo(path).absoluteFilePath();
        db::Database d;
        d.open(abs, isWalModeFile(abs) ? db::Database::Access::ReadAsStored : db::Database::Access::ReadOnly);
        if (!holdsStudyTables(d))
            return {};
        QStringList studies;
        if (d.tableExists(QStringLiteral("_DctBDS")))
            for (db::Query q = d.query(QStringLiteral("SELECT BDSId, BDSTi FROM _DctBDS ORDER BY BDSId")); q.next();)
                studies << (q.isNull(1) || q.value(1).toString().isEmpty()
                                ? q.value(0).toString()
                                : QStringLiteral("%1 %2").arg(q.value(0).toString(), q.value(1).toString()));
        qint64 rows = 0;
        for (const SchemaTable &t : studySchema()) {
            const QString name = QString::fromLatin1(t.name);
            if (qstrcmp(t.category, "Rslt") == 0 && d.tableExists(name))
                for (db::Query q = d.query(QStringLiteral("SELECT count(*) FROM ") + db::quoteTableName(name));
                     q.next();)
                    rows += q.whole(0);
        }
        return QStringLiteral("The file %1 is a VORN study database holding %2 (%3) and %4 result row(s).")
            .arg(QDir::toNativeSeparators(abs),
                 studies.size() == 1 ? QStringLiteral("1 study") : QStringLiteral("%1 studies").arg(studies.size()),
                 studies.isEmpty() ? QStringLiteral("none") : studies.join(QStringLiteral(", ")))
            .arg(rows);
    } catch (const vb::VbError &) {
        return {};
    }
}

void createStudyDatabase(const QString &path)
{
    // Built beside the target and renamed over it: a failure leaves the old file (if any) as it was.
    vb::SafeReplace replace(path);
    auto cannotWrite = [&] {
        if (const vb::VbError refused = replace.failure(); refused.number() == vb::kWriteRefused)
            return refused;
        return vb::VbError(vb::err::PathFileAccess, vb::errorText(vb::err::PathFileAccess) + QStringLiteral(": ")
                                                        + QDir::toNativeSeparators(path));
    };
    if (!replace.isReady())
        throw cannotWrite();
    {
        db::Database d;
        d.create(replace.writePath(), kStudyPageSize);
        d.createSchema(studyTableDefs(), studyRelationDefs());
    }
    if (!replace.commit())
        throw cannotWrite();
}

NewDatabaseOutcome CreateNewDatabase(StudyDbState &state, VornSettings &settings, const QString &chosenFile,
                                     ui::Questions &questions, const std::function<void()> &okClick)
{
    if (chosenFile.isEmpty()) {
        state.bNewDB = false;
        return {};
    }
    QString path = chosenFile;
    // A bare name ("mystudy") gets the extension the dialog offers: the setup file, the structure check and
    // File > Open all expect it.
    if (QFileInfo(path).suffix().isEmpty())
        path += path.endsWith(QLatin1Char('.')) ? QStringLiteral("mdb") : QStringLiteral(".mdb");
    try {
        if (QFileInfo::exists(path)) {
            // No is the default: a study replaced is every study and result in it lost.
            const QString study = describeStudyFile(path);
            const ui::Question replace
                = study.isEmpty()
                      ? ui::Question{QStringLiteral("File Already Exists. Do you want to replace it?"),
                                     ui::Choices::YesNo, 1, ui::Severity::Plain, QString()}
                      : ui::Question{QStringLiteral("%1 File > New replaces it with an empty study database, and all "
                                                    "of that is lost. Replace it?")
                                         .arg(study),
                                     ui::Choices::YesNo, 1, ui::Severity::Exclamation, QString()};
            if (!questions.yes(replace)) {
                state.bNewDB = false;
                return {};
            }
            // Replacing the file in use would delete the open study under the program's feet.
            if (state.dbMain.isOpen() && samePath(state.dbMain.path(), path))
                throw vb::VbError(vb::err::PermissionDenied,
                                  QStringLiteral("The database %1 is in use and cannot be replaced.")
                                      .arg(QDir::toNativeSeparators(path)));
            if (const auto holder = vb::studyLockHolder(path))
                throw vb::VbError(vb::err::PermissionDenied,
                                  QStringLiteral("The database %1 is in use by %2 and cannot be replaced.")
                                      .arg(QDir::toNativeSeparators(path), vb::describeHolder(*holder)));
        }
        createStudyDatabase(path);
        const QFileInfo fi(path);
        settings.txtwklocation = normaliseFolder(fi.absolutePath());
        settings.txtVORNObj = fi.fileName();
    } catch (const vb::VbError &e) {
        state.bNewDB = false;
        return {false, {{QStringLiteral("Error from New Database Creation:") + e.description()}}};
    }
    if (okClick)
        okClick();
    return {true, {}};
}

void OpenStudyDatabase(StudyDbState &state, const QString &path)
{
    CloseStudyDatabase(state);
    const bool sound = !state.soundList.isEmpty() && pageCheckNeeded(state.soundList, path) == PageCheck::StructureOnly;
    const vb::StudyLock::Outcome lock = state.lock.take(path);
    const bool readOnly = lock != vb::StudyLock::Outcome::Taken;
    try {
        if (readOnly) {
            const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
            state.dbMain.open(path, db::Database::Access::ReadOnly);
            if (lock == vb::StudyLock::Outcome::Held) {
                const QString holder = vb::describeHolder(state.lock.holder());
                state.dbMain.setWriteRefusal(
                    QStringLiteral("The study database %1 cannot be changed here: %2 has it open for changes, so "
                                   "this program opened it read-only. Close it there and open it here again to "
                                   "change it.")
                        .arg(file, holder));
                state.readOnlyNotice
                    = QStringLiteral("The study database %1 is open for changes in %2. It is opened here read-only: "
                                     "it can be viewed, but nothing in it can be changed (no zap, import, study setup "
                                     "or stored results) until that program closes it. %3")
                          .arg(file, holder, vb::holderGoneAdvice(state.lock.holder()));
            } else {
                const QString why = state.lock.reason();
                state.dbMain.setWriteRefusal(
                    QStringLiteral("The study database %1 cannot be changed: %2, so it was opened read-only.")
                        .arg(file, why));
                state.readOnlyNotice
                    = QStringLiteral("The study database %1 is opened read-only: %2. It can be viewed, but nothing in "
                                     "it can be changed (no zap, import, study setup or stored results). To change "
                                     "it, make it writable, or copy it to a folder that can be written, and open it "
                                     "again.")
                          .arg(file, why);
            }
        } else {
            state.dbMain.open(path);
        }
    } catch (...) {
        state.dbMain.close();
        state.lock.release();
        state.readOnlyNotice.clear();
        throw;
    }
    state.sDBFile = state.dbMain.path();
    // A copy that only reads the file does not vouch for it: the holder may be in the middle of a change.
    state.openedSound = sound && !readOnly;
    state.protection = vb::ProtectedFile(state.sDBFile, QStringLiteral("the open study database"));
}

void recordCleanClose(StudyDbState &state)
{
    if (state.openedSound && !state.sDBFile.isEmpty() && state.dbMain.isOpen() && state.dbMain.transactionDepth() == 0)
        recordSoundFile(state.soundList, state.sDBFile);
}

void CloseStudyDatabase(StudyDbState &state)
{
    const bool sound = state.openedSound && state.dbMain.isOpen();
    const QString path = state.sDBFile;
    state.dbMain.close();
    state.protection.release();
    state.sDBFile.clear();
    state.openedSound = false;
    state.readOnlyNotice.clear();
    if (sound && !path.isEmpty())
        recordSoundFile(state.soundList, path);
    state.lock.release();
}

// ---- when every page is read at opening

namespace {

// What identifies a file's content without reading it: size, modification time, identity, and SQLite's change
// counter and page count from its header.
QString fingerprint(const QString &path)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(32);
    if (head.size() < 32)
        return {};
    return QStringLiteral("%1 %2.%3 %4:%5 %6")
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec))
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(QString::fromLatin1(head.mid(24, 8).toHex()));
}

QString listKey(const QString &path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

// The list's entries: one line per file, its path, a tab, its fingerprint.
QList<QPair<QString, QString>> readSoundList(const QString &list)
{
    QList<QPair<QString, QString>> out;
    QFile f(list);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const int tab = line.lastIndexOf('\t');
        if (tab > 0)
            out.append({QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1))});
    }
    return out;
}

constexpr int kListedFiles = 64;

} // namespace

QString soundFilesPath(const VornSettings &settings)
{
    const QString folder = normaliseFolder(settings.sCurDir);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QString::fromLatin1(kSoundFilesName));
}

PageCheck pageCheckNeeded(const QString &soundList, const QString &path)
{
    const QString abs = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(abs + QStringLiteral("-journal")).size() > 0 || QFileInfo::exists(abs + QStringLiteral("-wal")))
        return PageCheck::LeftOver;
    if (soundList.isEmpty())
        return PageCheck::FirstSeen;
    const QString key = listKey(abs);
    for (const auto &entry : readSoundList(soundList))
        if (entry.first == key) {
            const QString now = fingerprint(abs);
            return !now.isEmpty() && now == entry.second ? PageCheck::StructureOnly : PageCheck::Changed;
        }
    return PageCheck::FirstSeen;
}

void recordSoundFile(const QString &soundList, const QString &path)
{
    if (soundList.isEmpty())
        return;
    const QString key = listKey(path);
    const QString print = fingerprint(key);
    if (print.isEmpty())
        return;
    QList<QPair<QString, QString>> entries = readSoundList(soundList);
    entries.removeIf([&](const QPair<QString, QString> &e) { return e.first == key; });
    entries.append({key, print});
    while (entries.size() > kListedFiles)
        entries.removeFirst();
    QByteArray text;
    for (const auto &e : entries)
        text += e.first.toUtf8() + '\t' + e.second.toUtf8() + '\n';
    vb::SafeSave::writeFile(soundList, text);
}

// ---- the structure check

QStringList compareWithSchema(const db::Database &db)
{
    QStringList out;
    int found = 0;
    for (const SchemaTable &t : studySchema())
        if (db.tableExists(QString::fromLatin1(t.name)))
            ++found;
    if (found == 0) {
        out << QStringLiteral("The database holds none of the tables of a VORN study database");
        return out;
    }
    for (const SchemaTable &t : studySchema()) {
        const QString name = QString::fromLatin1(t.name);
        if (!db.tableExists(name)) {
            out << QStringLiteral("Table %1 is missing").arg(name);
            continue;
        }
        const qsizetype before = out.size();
        compareTable(t, db.tableDef(name), out);
        if (out.size() > before) // a table already named different is not taken apart clause by clause
            continue;
        // A CHECK, a foreign key, a default or a collation changed in another program shows in no field's type.
        const db::FieldDef studyColumn(QString(), db::FieldType::Boolean);
        out << db::definitionDifferences(tableDef(t), studyRelationDefs(), db.tableText(name),
                                         QLatin1StringView(t.name) == QLatin1StringView("_DctBDM") ? &studyColumn
                                                                                                   : nullptr);
    }
    return out;
}

bool isAccessDatabaseFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(20);
    return head.size() >= 19
           && (head.mid(4, 15) == QByteArrayLiteral("Standard Jet DB")
               || head.mid(4, 15) == QByteArrayLiteral("Standard ACE DB"));
}

namespace {

// SQLite's findings on a damaged file, as one difference.
QStringList damage(const QString &path, const QStringList &problems)
{
    if (problems.isEmpty())
        return {};
    return {QStringLiteral("The database %1 is damaged and cannot be used (%2)")
                .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), problems.first())};
}

// quick_check's findings; a file too damaged for the check itself to run has one finding.
QStringList pageProblems(db::Database &d)
{
    try {
        return d.quickCheck();
    } catch (const vb::VbError &) {
        return {QStringLiteral("its pages cannot be read")};
    }
}

// The checks of a candidate study database. It is read without being changed until it is accepted: a journal
// left beside it by a program that stopped in the middle of a change would otherwise be rolled back by simply
// reading the file, and that file may not be ours. Once the structure shows a study database, such a journal
// is an interrupted change of VORN's own, and opening the file for writing completes its rollback before the
// file's pages are checked.
// pages: whether every page is read (a journal beside the file always has them read, after the rollback).
// A file in write-ahead-log mode (its header's read and write versions 2): a connection that only reads it makes
// the "-wal" and "-shm" files beside it and, not being allowed to write, never removes them.
bool isWalModeFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(20);
    return head.size() == 20 && head.startsWith(QByteArrayView("SQLite format 3\0", 16)) && head[18] == 2
           && head[19] == 2;
}

struct Candidate {
    QStringList differences;
    SchemaObjects objects;
    bool study = false; // an SQLite file holding tables of the built-in schema
};

bool holdsStudyTables(const db::Database &d)
{
    const std::vector<SchemaTable> &schema = studySchema();
    return std::any_of(schema.begin(), schema.end(),
                       [&](const SchemaTable &t) { return d.tableExists(QString::fromLatin1(t.name)); });
}

Candidate checkCandidate(const QString &path, bool pages)
{
    const QString abs = QFileInfo(path).absoluteFilePath();
    // The journal of a program that holds the study's lock is that of its change in progress, not one left
    // behind: the file is read with the engine's locks, as that program lets it be read.
    const bool leftOver = (QFileInfo(abs + QStringLiteral("-journal")).size() > 0
                           || QFileInfo::exists(abs + QStringLiteral("-wal")))
                          && !vb::studyLockHolder(abs);
    // Without a "-wal" beside it a write-ahead-log file holds all of its content itself, and no program has it
    // open for writing: it is read as it stands, leaving nothing beside it.
    db::Database d;
    d.open(abs, leftOver || isWalModeFile(abs) ? db::Database::Access::ReadAsStored : db::Database::Access::ReadOnly);
    Candidate out;
    out.study = holdsStudyTables(d);
    if (!leftOver && pages) {
        out.differences = damage(abs, pageProblems(d));
        if (!out.differences.isEmpty())
            return out;
    }
    // Triggers and views never run here and a plain index only speeds reading: they are the user's. What can
    // change what is stored is refused.
    out.objects = studySchemaObjects(d);
    out.differences = compareWithSchema(d) + out.objects.refused;
    if (!out.differences.isEmpty() || !leftOver)
        return out;
    d.open(abs);
    out.differences = damage(abs, pageProblems(d));
    return out;
}

// True the first time this run names these objects of this file: File > Open checks the file, and the start
// that follows checks it again.
bool firstNaming(const QString &path, const QStringList &objects)
{
    static vb::Monitor guard;
    static QSet<QString> named;
    const vb::Monitor::Hold hold(guard);
    const QString key = QFileInfo(path).absoluteFilePath() + QLatin1Char('\n') + objects.join(QLatin1Char('\n'));
    if (named.contains(key))
        return false;
    named.insert(key);
    return true;
}

} // namespace

StructureCheck ChkDBStructure(const QString &path, VornSettings &settings,
                              const std::function<void(const QString &)> &status, const StudyDbState *open)
{
    StructureCheck result;
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile()) {
        result.report.say(kNotPresent, ui::Severity::Exclamation);
        return result;
    }
    if (normaliseFolder(settings.sStatOutPath).isEmpty())
        settings.sStatOutPath = normaliseFolder(settings.sCurDir);

    if (isAccessDatabaseFile(path)) {
        result.differences << QStringLiteral("The file %1 is a Microsoft Access database, not a VORN study database")
                                  .arg(QDir::toNativeSeparators(path));
    } else {
        const QString list = soundFilesPath(settings);
        // The file this program holds, sound when it opened it, has changed only by its own hand since.
        const bool ours = open && open->openedSound && open->dbMain.isOpen() && !open->sDBFile.isEmpty()
                          && QFileInfo(open->sDBFile).canonicalFilePath() == QFileInfo(path).canonicalFilePath();
        result.pagesChecked = !ours && pageCheckNeeded(list, path) != PageCheck::StructureOnly;
        if (status)
            status(result.pagesChecked ? QStringLiteral("Checking every page of the study database...")
                                       : QStringLiteral("Checking the structure of the study database..."));
        try {
            const Candidate c = checkCandidate(path, result.pagesChecked);
            result.differences = c.differences;
            result.isStudy = c.study;
            result.leftAlone = c.objects.leftAlone;
            result.removal = c.objects.removal;
        } catch (const vb::VbError &e) {
            result.differences << e.description();
        }
        if (result.differences.isEmpty() && result.pagesChecked)
            recordSoundFile(list, path);
    }
    result.passed = result.differences.isEmpty();

    const QString logPath = statOutFilePath(settings, QString::fromLatin1(kStructureLogName));
    if (writeLog(logPath, path, result.differences, result.leftAlone))
        result.logPath = logPath;
    for (const QString &d : std::as_const(result.differences))
        result.report.say(d, ui::Severity::Exclamation);
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!result.passed && result.isStudy)
        result.report.say(QStringLiteral("The study database %1 was not opened, and nothing in it was changed. Mend "
                                         "what is named above with a database tool (or use a copy of the study made "
                                         "before the change), then open it again.")
                              .arg(file),
                          ui::Severity::Exclamation);
    if (result.passed && !result.leftAlone.isEmpty() && firstNaming(path, result.leftAlone))
        result.report.say(QStringLiteral("The study database %1 holds objects of its own that VORN leaves alone: %2. "
                                         "Triggers and views never run in VORN and an index only speeds up reading, "
                                         "so they change nothing it reads or stores. To remove them, run in a "
                                         "database tool: %3")
                              .arg(file, result.leftAlone.join(QStringLiteral(", ")),
                                   result.removal.join(QLatin1Char(' '))),
                          ui::Severity::Information);
    if (result.logPath.isEmpty())
        result.report.say(QStringLiteral("The log %1 could not be written.").arg(QDir::toNativeSeparators(logPath)),
                          ui::Severity::Exclamation);
    return result;
}

// ---- the program-folder step

bool InitVORNFilePath(VornSettings &settings, const QString &programDir, const std::function<void()> &openfile,
                      const std::function<void()> &trapini, StudyReport &report)
{
    bool found = false;
    try {
        settings.sCurDir = normaliseFolder(programDir);
        settings.iSampPct = 100;
        found = QFileInfo(setupFilePath(settings)).isFile();
        if (found) {
            if (openfile)
                openfile();
        } else if (trapini) {
            trapini();
        }
    } catch (const vb::VbError &e) {
        report.say(QStringLiteral("Error from InitVORNFilePath : ") + e.description());
    } catch (const std::exception &e) {
        report.say(QStringLiteral("Error from InitVORNFilePath : ") + QString::fromLocal8Bit(e.what()));
    }
    return found;
}

} // namespace vorn
