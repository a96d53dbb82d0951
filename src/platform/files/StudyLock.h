// StudyLock: one program at a time changes a study database, whatever name it opens the file by. The lock is held
// on the study file itself, so every name of the file (a symbolic link, a hard link, another path) finds it; a
// lock file beside the study names the program that holds it.
#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

namespace vb {

// Who holds a study's lock, as its lock file says.
struct StudyLockHolder {
    qint64 pid = 0; // 0: no lock file beside this name of the study names the holder
    QString host;
    QString program;  // the holder's executable file name
    QDateTime since;  // when it took the lock
    QString lockFile; // the lock file beside the study
    // The lock file was written on another host: this one cannot see whether that program still runs.
    bool otherHost = false;
    // Not empty: whether a program holds the study cannot be checked now, and why. It is taken as held.
    QString unknown;
};

// "<study file>.lock", beside the file a symbolic link given points to.
QString studyLockPath(const QString &studyPath);

// The lock a program holds on the study it has open for changes, for as long as it has it open. Any lock goes
// with the program that holds it, however it ends. A lock file that no running program holds (empty, garbled, a
// folder, left by a program that ended) is taken over; one written on another host is left alone, this host
// cannot tell whether that program still runs.
class StudyLock
{
public:
    StudyLock() = default;
    ~StudyLock();
    StudyLock(const StudyLock &) = delete;
    StudyLock &operator=(const StudyLock &) = delete;

    enum class Outcome {
        Taken,       // held here now
        Held,        // another program, or another opening in this one, holds it: holder() says which
        Unavailable, // the study cannot be changed here (a read-only file or folder) or locked: reason() says why
    };
    // Releases any lock held, then takes the lock of the study at studyPath.
    Outcome take(const QString &studyPath);
    void release();
    // The holder found by the last take() that gave Held.
    const StudyLockHolder &holder() const { return m_holder; }
    // Why the last take() gave Unavailable.
    const QString &reason() const { return m_reason; }

private:
    int m_file = -1;   // the study file, whose lock byte is held through it
    int m_record = -1; // the lock file, held locked while it names this program
    QString m_recordPath;
    StudyLockHolder m_holder;
    QString m_reason;
};

// The one test of "held, by whom" every caller asks (opening, the write check, File > New): the program that
// holds the lock of the study at path, by any name of the file and in any process (this one too, for an opening
// of its own); nothing when none does. Where that cannot be checked, a holder whose unknown says why. Takes
// nothing.
std::optional<StudyLockHolder> studyLockHolder(const QString &studyPath);

// Removes the lock file beside the study ("<study>.lock") that a program of this host left when it was killed while
// it held the study (a save into it, an opening): one that no running program holds and that names a program of
// this host in the lock file's format. Any other file of that name is left alone.
void removeDeadLockFile(const QString &studyPath);

// The holder as the user reads it: "vorn (process 1234 on host lab-2, since 2026-12-16 14:30)".
QString describeHolder(const StudyLockHolder &holder);

// What to do when the holder has gone: open again (its lock went with it), or, for a holder on another host,
// remove its lock file first.
QString holderGoneAdvice(const StudyLockHolder &holder);

} // namespace vb
