// SafeSave: the one way a file is replaced. A failed write never leaves a half-written file and never loses the
// old one.
#pragma once
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <memory>

class QLockFile;

namespace vb {

// A file whose whole content the program writes itself, over QSaveFile: the bytes go to a temporary file beside
// the target, and commit() renames it over the target in one step.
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

    // Writes the whole content in one step; on failure *error (when given) says why.
    static bool writeFile(const QString &path, QByteArrayView bytes, QString *error = nullptr);

private:
    QSaveFile m_file;
    QString m_failure;
    qint64 m_written = 0;
    bool m_done = false;
};

// A file that a library writes by name itself (SQLite, shapelib, the worksheet writers): the library writes
// writePath(), the target's file name in a scratch folder ".vornsave-XXXXXX" beside the target; commit() renames
// the new file over the target in one step. At every moment the target's name holds the old file or the whole new
// one. A library that must add to the old file is given a copy of it there (copyExisting()). Without a successful
// commit() the target is as it was and the scratch folder is removed.
//
// A save that was killed leaves its scratch folder behind: the next SafeReplace in that folder, or
// removeLeftovers() at start, removes it (a folder whose save is still running is held by a lock and kept).
class SafeReplace
{
public:
    explicit SafeReplace(const QString &target);
    ~SafeReplace();
    SafeReplace(const SafeReplace &) = delete;
    SafeReplace &operator=(const SafeReplace &) = delete;

    // False when the scratch folder could not be made; nothing was changed then and errorString() says why.
    bool isReady() const { return m_ready; }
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

    // Removes what interrupted saves left in folder: scratch folders no running save holds, and the hidden
    // ".NAME.vornold" files of older versions (brought back to NAME when NAME is missing, else removed).
    static void removeLeftovers(const QString &folder);

private:
    bool commitBeside();
    bool fail(const QString &why);
    void dropScratch();

    QString m_target;
    bool m_ready = false;
    bool m_done = false;
    QString m_scratch; // the scratch folder
    std::unique_ptr<QLockFile> m_lock;
    QStringList m_companions;
    QString m_failure;
};

} // namespace vb
