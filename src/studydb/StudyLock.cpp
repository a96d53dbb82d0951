// StudyLock over QLockFile: the lock file holds the holder's process number, program and host, and the holder
// keeps it locked (flock) for as long as it lives, which is how a lock left behind is told from a live one.
#include "studydb/StudyLock.h"
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vorn {

namespace {

StudyLockHolder holderOf(const QLockFile &file, const QString &lockPath)
{
    StudyLockHolder h;
    file.getLockInfo(&h.pid, &h.host, &h.program);
    h.since = QFileInfo(lockPath).lastModified();
    return h;
}

} // namespace

QString studyLockPath(const QString &studyPath)
{
    return QFileInfo(studyPath).absoluteFilePath() + QStringLiteral(".lock");
}

StudyLock::StudyLock() = default;

StudyLock::~StudyLock()
{
    release();
}

StudyLock::Outcome StudyLock::take(const QString &studyPath)
{
    release();
    m_holder = {};
    const QString lockPath = studyLockPath(studyPath);
    auto file = std::make_unique<QLockFile>(lockPath);
    // Only a holder that has ended makes a lock stale, however old it is: a program may keep a study open for days.
    file->setStaleLockTime(0);
    if (file->tryLock(0)) {
        m_file = std::move(file);
        return Outcome::Taken;
    }
    if (file->error() != QLockFile::LockFailedError)
        return Outcome::Unavailable;
    m_holder = holderOf(*file, lockPath);
    return Outcome::Held;
}

void StudyLock::release()
{
    if (m_file)
        m_file->unlock();
    m_file.reset();
}

bool StudyLock::isTaken() const
{
    return m_file && m_file->isLocked();
}

std::optional<StudyLockHolder> studyLockHolder(const QString &studyPath)
{
    const QString lockPath = studyLockPath(studyPath);
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // The holder keeps an exclusive lock on the file for as long as it lives: a shared one that cannot be had
    // names a live holder, and one that can is let go again at once. A file nobody has locked was left by a
    // program that ended.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    if (!held)
        return std::nullopt;
    return holderOf(QLockFile(lockPath), lockPath);
}

QString describeHolder(const StudyLockHolder &holder)
{
    const QString program = holder.program.isEmpty() ? QStringLiteral("another program") : holder.program;
    QString where = QStringLiteral("process %1").arg(holder.pid);
    if (!holder.host.isEmpty())
        where += QStringLiteral(" on host ") + holder.host;
    if (holder.since.isValid())
        where += QStringLiteral(", since ") + holder.since.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    return QStringLiteral("%1 (%2)").arg(program, where);
}

} // namespace vorn
