// SafeSave: the one way a file is replaced. A failed write never leaves a half-written file and never loses the
// old one.
#pragma once
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLockFile;

namespace vb {

class StudyLock;
class VbError;

// ---- Files no save may touch

// A file that no SafeSave, SafeReplace or database write of this program replaces or writes while this object
// lives (the open study database). It is known by its identity (device and inode) taken here, so any other name
// for it (another path, a hard link, a symbolic link) is the same file.
class ProtectedFile
{
public:
    ProtectedFile() = default;
    // what: how the refusal names the file's role, e.g. "the open study database".
    ProtectedFile(const QString &path, const QString &what);
    ~ProtectedFile();
    ProtectedFile(ProtectedFile &&other) noexcept;
    ProtectedFile &operator=(ProtectedFile &&other) noexcept;
    ProtectedFile(const ProtectedFile &) = delete;
    ProtectedFile &operator=(const ProtectedFile &) = delete;
    void release();

private:
    quint64 m_id = 0;
};

// Why the file at path may not be replaced or written now, naming path as given; empty when it may. Refused are a
// protected file, a file an office program has open (its lock file beside it, OfficeLock.h), and a database whose side files ("-wal", "-shm", "-journal") another connection holds: the file
// and its side files are one, and a new file beside another program's log would be read through that log.
QString writeRefusal(const QString &path);
// The error number of such a refusal (70, permission denied: the file is sound, it may not be written now).
inline constexpr int kWriteRefused = 70;

// The path a user chose for a file some SafeReplace is writing in its scratch folder: the target for its
// writePath(), the target's folder for writeFolder(), the file of that name beside the target for anything else
// in the scratch folder; path itself when no running save writes it. Messages name this, never the scratch folder.
QString userPath(const QString &path);

// A file whose whole content the program writes itself, over QSaveFile: the bytes go to a temporary file beside
// the target, and commit() renames it over the target in one step. A symbolic link is written through: the file
// it points to gets the new content and the link stays. A file writeRefusal() refuses is not written; side files
// of an old database ("-wal", "-shm", "-journal") go with the file they belonged to.
class SafeSave
{
public:
    explicit SafeSave(const QString &path);
    ~SafeSave(); // without a successful commit() the target stays as it was
    SafeSave(const SafeSave &) = delete;
    SafeSave &operator=(const SafeSave &) = delete;

    QString path() const { return m_file.fileName(); }
    // Appends bytes to the new content; a failure is kept and reported by commit().
    void write(QByteArrayView bytes);
    // Puts the new content in the target's place; false when anything failed, and then the target is untouched.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();
    // Why the save failed; empty while nothing has.
    QString errorString() const { return m_failure; }
    // The failure was a writeRefusal(), not a failed write.
    bool wasRefused() const { return m_refused; }

    // Writes the whole content in one step; on failure *error (when given) says why.
    static bool writeFile(const QString &path, QByteArrayView bytes, QString *error = nullptr);

private:
    QSaveFile m_file;
    QString m_failure;
    qint64 m_written = 0;
    bool m_done = false;
    bool m_refused = false;
};

// A file that a library writes by name itself (SQLite, shapelib, the worksheet writers): the library writes
// writePath(), the target's file name in a scratch folder ".vornsave-XXXXXX" beside the target; commit() renames
// the new file over the target in one step. At every moment the target's name holds the old file or the whole new
// one. A library that must add to the old file is given a copy of it there (copyExisting()). Without a successful
// commit() the target is as it was and the scratch folder is removed.
//
// A symbolic link is written through: the scratch folder is made beside the file the link points to, which is
// replaced, and the link stays. A target writeRefusal() refuses is never ready. The old file's database side
// files ("-wal", "-shm", "-journal") are copied along by copyExisting() and removed (kept on failure) by commit().
//
// An existing database target is held by its study lock (vb::StudyLock) from the constructor until the new version
// is in place, so no other program changes it in between; one another program holds is refused.
//
// A save that was killed leaves its scratch folder behind, and the lock file of the database it held: the next
// SafeReplace in that folder, or removeLeftovers() at start, removes them (a folder whose save is still running,
// and a lock a running program holds, are held and kept).
class SafeReplace
{
public:
    explicit SafeReplace(const QString &target);
    ~SafeReplace();
    SafeReplace(const SafeReplace &) = delete;
    SafeReplace &operator=(const SafeReplace &) = delete;

    // False when the scratch folder could not be made; nothing was changed then and errorString() says why.
    bool isReady() const { return m_ready; }
    // The file replaced: the target given, or the file a symbolic link given points to.
    QString target() const { return m_target; }
    // Where the library writes: the target's name in the scratch folder.
    QString writePath() const;
    // The scratch folder (a dBase "database" is a folder).
    QString writeFolder() const;

    // Puts a copy of the existing target (when there is one) at writePath(), for a library that adds to it.
    bool copyExisting();

    // A file that belongs with the target in its folder (a dBase table's code-page file "T.cpg"). commit() moves
    // a companion the library wrote beside the new file along with it, and removes an old one the new version
    // does not have (compared without case); both are undone on failure.
    void addCompanion(const QString &fileName);

    // Puts the new version in place. False when it cannot be (nothing written, the target's name taken by a
    // folder, ...): the old file and companions stay as they were and the scratch folder is removed.
    bool commit();
    // Gives up the new version; the target was never touched.
    void rollback();
    QString errorString() const { return m_failure; }
    // The failure as an error to throw: kWriteRefused for a writeRefusal(), 75 (path/file access) otherwise.
    VbError failure() const;

    // Removes what interrupted saves left in folder: scratch folders no running save holds, and the hidden
    // ".NAME.vornold" files of older versions (brought back to NAME when NAME is missing, else removed).
    static void removeLeftovers(const QString &folder);

private:
    bool commitBeside();
    bool fail(const QString &why);
    bool refuse(const QString &why);
    void dropScratch();

    QString m_named; // the target as given (absolute), which messages name
    QString m_target;
    bool m_ready = false;
    bool m_done = false;
    QString m_scratch; // the scratch folder
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<StudyLock> m_hold; // the old database's study lock while this save runs
    QStringList m_companions;
    QString m_failure;
    bool m_refused = false;
};

namespace detail {
// For the tests of two programs on one file: called with the target as given as each replace is about to put its
// new version in place.
void watchReplaces(std::function<void(const QString &target)> watch);
} // namespace detail

} // namespace vb
