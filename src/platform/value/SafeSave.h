// SafeSave: the one way a file is replaced. A failed write never leaves a half-written file and never loses the
// old one.
#pragma once
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryDir;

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
    bool m_done = false;
};

// A file that a library writes by name itself (SQLite, shapelib), in one of two ways:
// - WriteBeside: the library writes writePath(), a new name in a scratch folder beside the target; commit() renames
//   the new file over the target in one step. The old file is never touched before the new one is complete.
// - MoveAside: for a library that must write the target's own name (it may append to it, or choose the name
//   itself), the old file is moved aside first; commit() drops it, a failure brings it back.
// Without a successful commit() the target is as it was: the scratch file, or whatever the library left at the
// target's name, is removed.
class SafeReplace
{
public:
    enum class Mode { WriteBeside, MoveAside };

    explicit SafeReplace(const QString &target, Mode mode = Mode::WriteBeside);
    ~SafeReplace();
    SafeReplace(const SafeReplace &) = delete;
    SafeReplace &operator=(const SafeReplace &) = delete;

    // False when the scratch folder could not be made or the old file could not be moved aside; nothing was
    // changed then and errorString() says why.
    bool isReady() const { return m_ready; }
    QString target() const { return m_target; }
    // Where the library writes: the scratch name (WriteBeside) or the target itself (MoveAside).
    QString writePath() const;

    // A file that belongs with the target in its folder (a dBase table's code-page file "T.cpg"). WriteBeside
    // moves a companion the library wrote beside the new file along with it, and removes an old one the new
    // version does not have (compared without case); both are undone on failure.
    void addCompanion(const QString &fileName);

    // Puts the new version in place. False when it cannot be (nothing written, the target's name taken by a
    // folder, ...): the old file and companions stay as they were and the scratch file is removed.
    bool commit();
    // Gives up the new version and brings the old one back.
    void rollback();
    QString errorString() const { return m_failure; }

private:
    bool commitBeside();
    bool fail(const QString &why);

    QString m_target;
    Mode m_mode;
    bool m_ready = false;
    bool m_done = false;
    std::unique_ptr<QTemporaryDir> m_scratch;
    QString m_aside; // MoveAside: where the old file waits
    QStringList m_companions;
    QString m_failure;
};

} // namespace vb
