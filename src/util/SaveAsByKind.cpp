// SaveAsByKind: the questions, the writers through a new file beside the old one, and the boxes of every Save As.
#include "util/SaveAsByKind.h"
#include "platform/db/Database.h"
#include "platform/db/Identifier.h"
#include "platform/files/SafeSave.h"
#include "platform/formats/FileKinds.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "util/ExportArr.h"
#include "util/ExportBoxes.h"
#include <QDir>
#include <QFileInfo>

namespace vorn {

namespace {

namespace fmt = vorn::formats;

const QString kWarningTitle = QStringLiteral("Vorn warning");

// Tells whether two names lead to one file. An empty name matches nothing, so a job without a
// studyDatabase is not refused on that ground.
bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    // The canonical path follows links, but Qt gives an empty one for a file that does not exist;
    // two missing files would then look the same. Unless both exist, the absolute paths are
    // compared instead.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

bool askReplace()
{
    return ui::prompter().msgBox(QStringLiteral("File Already Exists. Do you want to replace it?"),
                                 ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2)
           == ui::vbYes;
}

int askDatabaseChoice()
{
    // The third button, Cancel, is the default, so Enter alone changes nothing.
    return ui::prompter().msgBox(
        QStringLiteral("The specified Database already exists in the directory. Click \r[Yes] to Overwrite it\r"
                       "[No] to Add a new table in then same Database\r[Cancel] to cancel the operation."),
        ui::vbYesNoCancel + ui::vbDefaultButton3, kWarningTitle);
}

// A new file in the name's place once complete: until then the name holds what was there.
bool exportOver(const SaveAsJob &job, const QString &path, const QString &table, const vb::Variant &fieldNames)
{
    ui::PrompterNotices shown;
    return reportExport(ExportArrOver(job.rows, path, table, &shown, fieldNames));
}

// One table written into a copy of the database (the table of that name dropped first when dropSameName), which
// then takes the file's place: a failure leaves the database as it was.
bool writeIntoCopy(const SaveAsJob &job, const QString &path, const QString &table, bool dropSameName)
{
    // The existing database is copied first and all work is done on the copy; without
    // copyExisting() the commit would put a file without the other tables in its place.
    vb::SafeReplace guard(path);
    if (!guard.isReady() || !guard.copyExisting())
        throw guard.failure();
    // The database is closed before ExportArr writes to the same file. Names are compared without
    // case, and the DROP uses the stored spelling: a job table "rates" drops a stored "Rates".
    if (dropSameName) {
        db::Database db;
        db.open(guard.writePath());
        for (const QString &stored : db.tables())
            if (stored.compare(table.trimmed(), Qt::CaseInsensitive) == 0)
                db.execute(QStringLiteral("DROP TABLE ") + db::quoteName(stored));
        db.close();
    }
    ui::PrompterNotices shown;
    // A failed export is undone and reported as false, while a guard that cannot start or commit
    // throws; the throw reaches the failure box in saveAsByKind.
    if (!ExportArr(job.rows, guard.writePath(), table, true, &shown, job.fieldNames)) {
        guard.rollback();
        return reportExport(false);
    }
    if (!guard.commit())
        throw guard.failure();
    return reportExport(true);
}

bool writeDatabase(const SaveAsJob &job, const QString &path, const QString &table, bool existed)
{
    if (!existed)
        return exportOver(job, path, table, job.fieldNames);
    // saveAsByKind has already had its Yes to the replace question by now, so the three-way
    // question is left out.
    if (job.oneReplaceQuestion)
        return writeIntoCopy(job, path, table, true);
    const int answer = askDatabaseChoice();
    if (answer == ui::vbYes)
        return job.overwriteKeepsOtherTables ? writeIntoCopy(job, path, table, true)
                                             : exportOver(job, path, table, job.fieldNames);
    // Only No goes on to add a table; Cancel ends the save with nothing written.
    if (answer != ui::vbNo)
        return false;
    const QString added = askNewTableName();
    // An empty name ends the save. No table is dropped on this road, since the user asked to add
    // one.
    return !added.isEmpty() && writeIntoCopy(job, path, added, false);
}

} // namespace

bool saveAsByKind(const SaveAsJob &job)
{
    ui::Prompter &p = ui::prompter();
    const QString path = vb::Trim(job.path);
    if (path.isEmpty())
        return false;
    // Declared outside the try so that the handler can tell showSaveAsFailure whether a file was
    // there before.
    bool existed = false;
    try {
        const std::optional<fmt::Kind> kind = fmt::kindOfPath(path, fmt::Use::Write);
        if (!kind) {
            p.msgBox(fmt::kindRefusal(path, fmt::Use::Write), ui::vbExclamation, kWarningTitle);
            return false;
        }
        // Asked before any question: the file can be neither replaced nor given a table.
        QString refusal = vb::writeRefusal(path);
        // A refusal already found is kept; the study is compared only when the path itself can be
        // written.
        if (refusal.isEmpty() && sameFile(path, job.studyDatabase))
            refusal = QStringLiteral("'%1' is the open study database: it cannot be replaced or written. Choose "
                                     "another file.")
                          .arg(QDir::toNativeSeparators(path));
        if (!refusal.isEmpty()) {
            showSaveTerminated(vb::VbError(vb::kWriteRefused, refusal));
            return false;
        }
        // Taken before any writing, since afterwards the file would be there in either case. A
        // folder of that name does not count.
        existed = QFileInfo(path).isFile();
        // The later branches test oneReplaceQuestion again, so that a job which has asked here
        // does not ask a second time.
        if (job.oneReplaceQuestion && existed && !askReplace())
            return false;
        const QString table = job.table.isEmpty() ? titleToFirstDot(QFileInfo(path).fileName()) : job.table;
        const fmt::Capabilities can = fmt::driverOf(*kind).capabilities();
        // Lines are tested before Tables, so a kind with both capabilities is written as lines.
        // The window's own writer comes first and asks about an existing file itself, hence no
        // question before it.
        if (can & fmt::Capability::Lines) {
            if (job.writeText)
                return job.writeText(path);
            if (existed && !job.oneReplaceQuestion && !askOverwriteExport())
                return false;
            // The job's fieldNames are not passed on for lines; an Empty value leaves row 0 as the
            // names.
            return exportOver(job, path, table, vb::Variant());
        }
        if (can & fmt::Capability::Tables)
            return writeDatabase(job, path, table, existed);
        // Kinds with neither capability hold no further tables to keep, so the choice is only to
        // overwrite or not.
        if (existed && !job.oneReplaceQuestion && !askOverwriteExport())
            return false;
        return exportOver(job, path, table, job.fieldNames);
    } catch (const std::exception &ex) {
        showSaveAsFailure(vb::asVbError(ex), path, existed);
    }
    return false;
}

void showSaveAsFailure(const vb::VbError &e, const QString &path, bool existed)
{
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const QString fate = saveAsFate(path, existed);
    // A file that cannot be written says why (its folder, its disk, another program), never a guess.
    if (e.number() == vb::err::PathFileAccess || e.number() == vb::kWriteRefused) {
        // A blank or merely standard description does not name the file, so a sentence with its
        // path is built in its place.
        QString why = e.description().trimmed();
        if (why.isEmpty() || why == vb::errorText(vb::err::PathFileAccess))
            why = QStringLiteral("'%1' cannot be written (%2)").arg(file, vb::errorText(vb::err::PathFileAccess));
        // The fate is a sentence of its own and follows directly, so the cause must end with a
        // full stop.
        if (!why.endsWith(QLatin1Char('.')))
            why += QLatin1Char('.');
        // Both texts go into one arg call: a "%2" inside a file name is then left alone, where a
        // second chained call would replace it.
        ui::prompter().msgBox(QStringLiteral("Nothing was saved. %1 %2").arg(why, fate), ui::vbExclamation,
                              kWarningTitle);
        return;
    }
    showSaveTerminated(e, fate);
}

} // namespace vorn
