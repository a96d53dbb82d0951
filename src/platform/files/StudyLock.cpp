// StudyLock: an open-file-description lock on one byte of the study file is the lock (it goes with the file, by
// any name, and with the program, however it ends); the lock file beside the study, held with flock as older
// copies of the program hold theirs, names the holder in their format: process number, program, host.
#include "platform/files/StudyLock.h"
#include "platform/files/LockProbe.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vb {

namespace {

// Takes, tests and gives up the lock that lets one program change a study, and words the result
// for the user. take() opens the study for writing, locks one byte of it, then makes the lock file
// beside it; release() undoes this from the lock file back to the study. A lock shows that some
// program runs, while the lock file says which, so take() and studyLockHolder() need both answers.
// recordText() and recordedHolder() are the two ends of one format and must change together.
QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The holder a lock file names; pid 0 when it names none (missing, empty, garbled, a folder).
StudyLockHolder recordedHolder(const QString &lockPath)
{
    StudyLockHolder h;
    h.lockFile = lockPath;
    const QFileInfo fi(lockPath);
    if (!fi.isFile())
        return h;
    QFile f(lockPath);
    if (!f.open(QIODevice::ReadOnly))
        return h;
    // Reading stops at 4096 bytes, so a large file of this name costs little. "12\nvorn\nlab-2\n"
    // splits into four parts, the last one empty, and passes the size test below; "12" alone gives
    // one part and counts as naming nobody.
    const QList<QByteArray> lines = f.read(4096).split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0 || lines.size() < 3)
        return h;
    h.pid = pid;
    h.program = QString::fromUtf8(lines.value(1).trimmed());
    h.host = QString::fromUtf8(lines.value(2).trimmed());
    h.since = fi.lastModified();
    // A record with an empty host line counts as one of this host.
    h.otherHost = !h.host.isEmpty() && h.host != QSysInfo::machineHostName();
    return h;
}

QByteArray recordText()
{
    // Three lines, in the order recordedHolder() reads them back.
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + QCoreApplication::applicationName().toUtf8()
           + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

bool writeAll(int fd, const QByteArray &bytes)
{
    // write() may accept fewer bytes than it is given, so each pass goes on from where the last
    // one stopped. A result of 0 counts as failure, or the loop could run without end.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

detail::LockProbes recordLocked(const QString &lockPath)
{
    return detail::probeLocks({{lockPath, detail::Probe::WholeFile}});
}

} // namespace

QString studyLockPath(const QString &studyPath)
{
    return detail::throughLinks(studyPath) + QStringLiteral(".lock");
}

StudyLock::~StudyLock()
{
    release();
}

StudyLock::Outcome StudyLock::take(const QString &studyPath)
{
    // An open-file-description lock conflicts with one taken through another opening, even in the
    // same process. Taking the same study again without this release would find the object's own
    // lock and report Held.
    release();
    m_holder = {};
    m_reason.clear();
    const QString study = detail::throughLinks(studyPath);
    const QString shown = QDir::toNativeSeparators(study);
    const QString lockPath = study + QStringLiteral(".lock");
    if (!QFileInfo(study).isFile()) {
        m_reason = QStringLiteral("'%1' is not a file").arg(shown);
        return Outcome::Unavailable;
    }

    // The study file, opened for writing: a lock for changes needs it, and a file that cannot be written is said
    // so here rather than at its first change.
    const int fd = ::open(QFile::encodeName(study).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        m_reason = QStringLiteral("the file %1 cannot be written (%2)").arg(shown, systemError(code));
        return Outcome::Unavailable;
    }
    // The empty braces set every field to zero; the F_OFD commands demand that l_pid is 0.
    struct flock fl {
    };
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = detail::kStudyLockByte;
    fl.l_len = 1;
    // This call does not wait. EAGAIN or EACCES means that another opening has the byte; any other
    // error means that the lock cannot be had on this file system, and the lock file alone must
    // then do.
    bool byFile = ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
    if (!byFile && (errno == EAGAIN || errno == EACCES)) {
        ::close(fd);
        m_holder = recordedHolder(lockPath);
        return Outcome::Held;
    }
    // A change writes its journal beside the study.
    const QString folder = QFileInfo(study).absolutePath();
    // AT_EACCESS asks for the effective user, the one that opening files goes by. The error code
    // is saved before close(), which may change errno.
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) != 0) {
        const int code = errno;
        ::close(fd);
        m_reason = QStringLiteral("the folder %1 cannot be written (%2), and a change writes its journal there")
                       .arg(QDir::toNativeSeparators(folder), systemError(code));
        return Outcome::Unavailable;
    }

    // The lock file. One that no running program holds is taken over; one from another host is left alone.
    const QByteArray name = QFile::encodeName(lockPath);
    QString recordFailure;
    // Two passes at most: the first may find a leftover lock file and remove it, the second makes
    // the new one.
    for (int attempt = 0; attempt < 2 && m_record < 0; ++attempt) {
        // O_EXCL makes "does it exist" and "create it" one step, so two programs starting together
        // cannot both make the file.
        const int rec = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
        if (rec >= 0) {
            // The lock comes before the text, so whoever can read this program's name there also
            // finds the file locked.
            if (::flock(rec, LOCK_EX | LOCK_NB) == 0 && writeAll(rec, recordText())) {
                m_record = rec;
                m_recordPath = lockPath;
            } else {
                recordFailure = systemError(errno);
                ::close(rec);
                ::unlink(name.constData());
            }
            break;
        }
        if (errno != EEXIST) {
            recordFailure = systemError(errno);
            break;
        }
        const StudyLockHolder there = recordedHolder(lockPath);
        const detail::LockProbes record = recordLocked(lockPath);
        if (!record.known()) {
            ::close(fd);
            m_reason = QStringLiteral("its lock file %1 is there, and %2")
                           .arg(QDir::toNativeSeparators(lockPath), record.unknown);
            return Outcome::Unavailable;
        }
        // The byte lock may already be ours here. A program that locks only the lock file still
        // counts as the holder, and closing fd gives the byte back.
        if (record.held.front() || there.otherHost) {
            ::close(fd);
            m_holder = there;
            return Outcome::Held;
        }
        // rmdir() removes only an empty folder, so one with contents stays and ends the attempt.
        if (QFileInfo(lockPath).isDir() ? ::rmdir(name.constData()) != 0 : ::unlink(name.constData()) != 0) {
            recordFailure = QStringLiteral("what is there cannot be removed: ") + systemError(errno);
            break;
        }
    }
    // One of the two locks is enough. With the byte held, a lock file that cannot be made only
    // means that others cannot read who the holder is.
    if (m_record < 0 && !byFile) {
        ::close(fd);
        m_reason = QStringLiteral("no lock can be taken on it: this file system locks no file, and the lock file "
                                  "%1 cannot be made (%2)")
                       .arg(QDir::toNativeSeparators(lockPath), recordFailure);
        return Outcome::Unavailable;
    }
    // The descriptor must stay open, because closing it would drop the byte lock.
    m_file = fd;
    return Outcome::Taken;
}

void StudyLock::release()
{
    if (m_record >= 0) {
        // The lock file goes when it is still the one this program made.
        struct stat mine {
        }, there{};
        const QByteArray name = QFile::encodeName(m_recordPath);
        // Device and inode are compared because the name may by now belong to another program's
        // file. The unlink comes before the close, while the file is still locked and nobody takes
        // it over.
        if (::fstat(m_record, &mine) == 0 && ::lstat(name.constData(), &there) == 0 && mine.st_dev == there.st_dev
            && mine.st_ino == there.st_ino)
            ::unlink(name.constData());
        ::close(m_record);
        m_record = -1;
        m_recordPath.clear();
    }
    // The byte goes last, so a program that gets it next no longer finds this one's lock file.
    if (m_file >= 0) {
        ::close(m_file);
        m_file = -1;
    }
}

std::optional<StudyLockHolder> studyLockHolder(const QString &studyPath)
{
    const QString study = detail::throughLinks(studyPath);
    if (!QFileInfo(study).isFile())
        return std::nullopt;
    const QString lockPath = study + QStringLiteral(".lock");
    // The results come back in the order asked: held[0] is the study's byte, held[1] the lock
    // file.
    const detail::LockProbes probed = detail::probeLocks({{study, detail::Probe::StudyByte},
                                                          {lockPath, detail::Probe::WholeFile}});
    StudyLockHolder h = recordedHolder(lockPath);
    if (!probed.known()) {
        h.unknown = probed.unknown;
        return h;
    }
    const std::vector<bool> &held = probed.held;
    if (held[0] || held[1]) {
        h.otherHost = false; // its lock shows it is running
        return h;
    }
    if (h.otherHost)
        return h;
    return std::nullopt;
}

void removeDeadLockFile(const QString &studyPath)
{
    const QString lockPath = studyLockPath(studyPath);
    const QFileInfo fi(lockPath);
    if (!fi.isFile() || fi.isSymLink())
        return;
    const StudyLockHolder named = recordedHolder(lockPath);
    // studyLockHolder() also gives a holder when the check itself fails, so a file in doubt is
    // kept.
    if (named.pid == 0 || named.otherHost || studyLockHolder(studyPath))
        return;
    QFile::remove(lockPath);
}

QString describeHolder(const StudyLockHolder &holder)
{
    // This test comes first: with an unknown state, the process number may be 0 or left over from
    // an ended program.
    if (!holder.unknown.isEmpty())
        return QStringLiteral("another program, perhaps: %1").arg(holder.unknown);
    if (holder.pid == 0)
        return QStringLiteral("another program (no lock file beside this name of the study names it)");
    const QString program = holder.program.isEmpty() ? QStringLiteral("another program") : holder.program;
    QString where = QStringLiteral("process %1").arg(holder.pid);
    if (!holder.host.isEmpty())
        where += QStringLiteral(" on host ") + holder.host;
    if (holder.since.isValid())
        where += QStringLiteral(", since ") + holder.since.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    return QStringLiteral("%1 (%2)").arg(program, where);
}

QString holderGoneAdvice(const StudyLockHolder &holder)
{
    if (holder.otherHost)
        return QStringLiteral("If that program no longer runs on host %1 (it ended, or that computer was switched "
                              "off), delete the lock file %2 and open the study again.")
            .arg(holder.host, QDir::toNativeSeparators(holder.lockFile));
    return QStringLiteral("When that program has ended, however it ended, open the study again: its lock went "
                          "with it.");
}

} // namespace vb
