// StudyDatabase: the open study database dbMain, CreateNewDatabase, opening, ChkDBStructure and InitVORNFilePath.
// (a new database is made from the built-in schema; the structure check writes vrnstru.log)
#pragma once
#include "platform/db/Database.h"
#include "platform/files/SafeSave.h"
#include "platform/files/StudyLock.h"
#include "setup/VornSettings.h"
#include "studydb/StudyReport.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vorn {

namespace ui {
class Questions;
}

// The one open study database and what goes with it.
struct StudyDbState {
    // Held while dbMain is open for changes: a second copy of the program that opens the same study opens it
    // read-only. Declared first, so it is let go only after dbMain is closed.
    vb::StudyLock lock;
    db::Database dbMain; // closed when no database is open
    QString sDBFile;     // full path of the open database file; empty when none
    bool bNewDB = false; // True from File > New until the first study is applied or the database abandoned
    // The list of files found sound (soundFilesPath) this program keeps; empty: none is kept. openedSound: the
    // open file was on it, unchanged, when it was opened, so closing it cleanly puts it back.
    QString soundList;
    bool openedSound = false;
    // Why dbMain is read-only (another program holds the study, its file or folder cannot be written), to be
    // shown when it is opened; empty when it is not.
    QString readOnlyNotice;
    // While the study is open, no save of this program replaces or writes its file, by any name.
    vb::ProtectedFile protection;
};

// Name of the structure-check log in the statistical-output folder.
inline constexpr const char *kStructureLogName = "vrnstru.log";

// ---- creating and opening

// The page size of a new study database: large result tables fill and read faster, and take less room, in 16 KiB
// pages than in SQLite's 4 KiB default. A file keeps the page size it was made with.
inline constexpr int kStudyPageSize = 16384;

// The file dialogs' filter for a study database, in the old "Description|*.ext" form: File > New and File > Open
// offer the same kind.
inline QString studyFileFilter()
{
    return QStringLiteral("Access Database (*.mdb)|*.mdb");
}

// Creates a study database with the built-in schema at path (pages of kStudyPageSize). The file is built beside the target under a
// temporary name and moved over it only when complete, so a failure never leaves a half-made database and
// never loses the file that was there. Throws vb::VbError.
void createStudyDatabase(const QString &path);

// File > New's creation step, on the file the user chose in the window's save dialog (empty: the dialog was
// cancelled): a name without extension gets ".mdb"; an existing file is replaced only after a Yes to "File Already
// Exists. Do you want to replace it?" or, for a study, to a question naming what it holds (describeStudyFile), both
// with No the default, asked through questions; the database is created, its folder and
// file name entered in the settings and okClick called (the Preferences' Ok_Click, which rewrites the setup
// file, opens dbMain and arms the initialiser). A cancelled choice, a refused replacement, the file in use (here
// or by another program holding its lock) or a failed creation set bNewDB False; a failure comes back as the
// notice "Error from New Database Creation:" and its description. created: a database was created.
// "The file <path> is a VORN study database holding 2 studies (B01 Ghana 2019, B02 ...) and 32000 result row(s)."
// when the file holds a study's tables; empty for any other file (or one that cannot be read).
QString describeStudyFile(const QString &path);

struct NewDatabaseOutcome {
    bool created = false;
    std::vector<ui::Notice> notices;
};
NewDatabaseOutcome CreateNewDatabase(StudyDbState &state, VornSettings &settings, const QString &chosenFile,
                                     ui::Questions &questions, const std::function<void()> &okClick);

// Opens the study database at path as dbMain (closing any open one) and records its path in sDBFile.
// Throws vb::VbError (3024 missing, 3343 not a database ...); on failure nothing stays open.
// The study's lock is taken for as long as it stays open. When another program holds it, the study is opened
// read-only: readOnlyNotice names that program and what to do when it is gone, and every write to dbMain is
// refused (3027) with a text that says why, so nothing this copy does changes the study. A study whose file or
// folder cannot be written, or that cannot be locked, is opened read-only too, readOnlyNotice naming the file and
// the cause.
void OpenStudyDatabase(StudyDbState &state, const QString &path);
// Closes dbMain (File > Close and the toolbar's Close Database) and releases its lock; a file that was sound
// when it was opened is recorded as closed cleanly.
void CloseStudyDatabase(StudyDbState &state);
// The program ends with dbMain as it is: a file that was sound when it was opened is recorded as closed cleanly
// (a write after this changes the file, which the record then no longer matches).
void recordCleanClose(StudyDbState &state);

// ---- when every page is read at opening
//
// SQLite's quick_check reads the whole file, seconds for a national study. It runs where it protects: a file this
// program has not found sound before (or has since seen changed by anyone), a file with a journal beside it, and
// a file not closed cleanly. A file closed cleanly and unchanged since (same size, modification time, identity
// and change counter) gets the structure check alone.
inline constexpr const char *kSoundFilesName = "vrnsound.lst";
enum class PageCheck {
    FirstSeen,     // not on the list of files found sound
    LeftOver,      // a journal or write-ahead log beside it
    Changed,       // on the list, but not as it was when last found sound or closed cleanly
    StructureOnly, // closed cleanly and unchanged since
};
// The list in the program folder; empty when there is no program folder.
QString soundFilesPath(const VornSettings &settings);
PageCheck pageCheckNeeded(const QString &soundList, const QString &path);
// Puts the file on the list as it is now (replacing its earlier entry). Never throws; a list that cannot be
// written only means the next opening reads every page.
void recordSoundFile(const QString &soundList, const QString &path);

// ---- the structure check

struct StructureCheck {
    bool passed = false;
    bool pagesChecked = false; // every page was read (quick_check); false: the structure check alone
    QStringList differences;   // one line per difference, as written to the log
    bool isStudy = false;      // the file holds tables of a VORN study (what File > New would replace)
    // The user's triggers, views and plain indexes, opened with the study and named once (in the report and the
    // log), with the statements that remove them.
    QStringList leftAlone, removal;
    QString logPath;    // the log written; empty when none was
    StudyReport report; // the boxes to show: one per difference, or the refusal
};

// Compares an open database with the built-in schema: missing tables, missing, extra or misplaced fields,
// types, text widths, primary keys and what each table's definition declares besides (CHECKs, foreign keys,
// defaults, collations). Extra tables and the per-study Boolean columns of _DctBDM are accepted. Returns one line per difference (empty when the database matches).
QStringList compareWithSchema(const db::Database &db);

// ChkDBStructure(path): a missing file gives "Database not present in the location specified,please check
// the database path in the File - Setup." and fails. Otherwise the file is read only (never changed, a journal
// left beside it neither read nor rolled back): a file that is not a study database (not SQLite, an Access
// file) is refused with its message, a damaged one (SQLite's quick_check) with "The database <path> is damaged
// and cannot be used (<first finding>)"; a database is compared with the built-in schema, the built-in tables'
// definitions included (definitionDifferences). The user's triggers, views and plain indexes pass and are named
// in one box; an index that can refuse or change what is stored is refused with the statement that removes it
// (studySchemaObjects). A refused study gets a last box saying nothing was changed and what to do. A study database
// with an interrupted change of its own is opened for writing only once its structure is accepted, which rolls
// the change back, and its pages are checked then. The differences, or the refusal, are written to vrnstru.log in the
// statistical-output folder (rewritten each time; when that setting is empty it becomes the program folder)
// and each is reported in a box. dbMain is not touched.
// The pages are checked as pageCheckNeeded decides (with the list in the program folder); a file that passes a
// check of its pages is put on that list. status, when given, is told what is being done before the file is read.
// The file `open` holds for changes, found sound when it was opened (openedSound), gets the structure check alone:
// since then only this program has changed it (its lock keeps every other out), as its clean close records.
StructureCheck ChkDBStructure(const QString &path, VornSettings &settings,
                              const std::function<void(const QString &)> &status = {},
                              const StudyDbState *open = nullptr);

// True when the file starts with the header of a Microsoft Access (Jet or ACE) database.
bool isAccessDatabaseFile(const QString &path);

// ---- the program-folder step

// InitVORNFilePath: sets sCurDir to the program folder and the sample percentage to 100, then reads the setup
// file (openfile) when "Vorn.stp" exists there, otherwise asks the setup-file question (trapini). An error
// (also from either callback) gives "Error from InitVORNFilePath : " and its description.
// Returns true when the setup file was found (whether or not reading it went well).
bool InitVORNFilePath(VornSettings &settings, const QString &programDir, const std::function<void()> &openfile,
                      const std::function<void()> &trapini, StudyReport &report);

} // namespace vorn
