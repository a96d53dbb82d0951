// StudyLock: one program at a time changes a study database; a lock file beside the study names the one that does.
#pragma once
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

class QLockFile;

namespace vorn {

// Who holds a study's lock, as its lock file says.
struct StudyLockHolder {
    qint64 pid = 0;
    QString host;
    QString program; // the holder's executable file name
    QDateTime since; // when it took the lock
};

// "<study file>.lock", beside the study.
QString studyLockPath(const QString &studyPath);

// The lock a program holds on the study it has open for changes, for as long as it has it open. The lock file
// goes when the lock is released, also when the program ends; one left by a program that ended without
// releasing it (no process of its number runs that program on this host any more) is taken over. A lock taken
// on another host is never taken over: this host cannot tell whether that program still runs.
class StudyLock
{
public:
    StudyLock();
    ~StudyLock();
    StudyLock(const StudyLock &) = delete;
    StudyLock &operator=(const StudyLock &) = delete;

    enum class Outcome {
        Taken,       // held here now
        Held,        // another program, or another opening in this one, holds it: holder() says which
        Unavailable, // no lock file can be made beside the study (a folder that cannot be written)
    };
    // Releases any lock held, then takes the lock of the study at studyPath.
    Outcome take(const QString &studyPath);
    void release();
    bool isTaken() const;
    // The holder found by the last take() that gave Held.
    const StudyLockHolder &holder() const { return m_holder; }

private:
    std::unique_ptr<QLockFile> m_file;
    StudyLockHolder m_holder;
};

// The holder of a study's lock when a running program holds it (this one too, for an opening of its own);
// nothing when none does (no lock file, or one left by a program that ended). Takes nothing.
std::optional<StudyLockHolder> studyLockHolder(const QString &studyPath);

// The holder as the user reads it: "vorn (process 1234 on host lab-2, since 2026-12-16 14:30)".
QString describeHolder(const StudyLockHolder &holder);

} // namespace vorn
