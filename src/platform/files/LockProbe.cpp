// The lock probe: a child process opens each file and asks the kernel, so no lock of this process is touched.
#include "platform/files/LockProbe.h"
#include <QFile>
#include <QFileInfo>
#include <QByteArray>
#include <QDir>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vb::detail {

QString throughLinks(const QString &path)
{
    QFileInfo fi(QFileInfo(path).absoluteFilePath());
    for (int depth = 0; depth < 40 && fi.isSymLink(); ++depth) {
        const QString next = fi.symLinkTarget();
        if (next.isEmpty())
            break;
        fi.setFile(next);
    }
    return fi.isSymLink() ? QFileInfo(path).absoluteFilePath() : fi.absoluteFilePath();
}

namespace {

// Only calls a child of a threaded program may make: fcntl, flock.
bool lockedOn(int fd, Probe kind)
{
    switch (kind) {
    case Probe::StudyByte: {
        struct flock fl {
        };
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = kStudyLockByte;
        fl.l_len = 1;
        return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    }
    case Probe::WholeFile: return ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    case Probe::AnyRecord: {
        // Below the study's lock byte, where SQLite's locks lie: a save holding that byte asks this of its file.
        struct flock fl {
        };
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_len = kStudyLockByte;
        return ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    }
    }
    return false;
}

// In the child, or here for a file this process has no handle of.
bool lockedInChild(const char *name, Probe kind)
{
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = lockedOn(fd, kind);
    ::close(fd);
    return locked;
}

QString cannotProbe(const QString &why)
{
    return QStringLiteral("whether another program holds it cannot be checked now (%1)").arg(why);
}

// The files this process has a handle of, by identity; false when the system does not say.
bool openHere(std::set<std::pair<dev_t, ino_t>> &files)
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return false;
    const int self = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        struct stat st {
        };
        if (e->d_name[0] != '.' && std::atoi(e->d_name) != self && ::fstatat(self, e->d_name, &st, 0) == 0)
            files.emplace(st.st_dev, st.st_ino);
    }
    ::closedir(dir);
    return true;
}

// The probe without a child: only for files this process has no handle of, for which opening and closing one here
// drops no record lock of its own.
LockProbes probeHere(const std::vector<std::pair<QString, Probe>> &probes, const std::vector<QByteArray> &names,
                     int forkError)
{
    LockProbes out;
    out.held.assign(probes.size(), false);
    const QString noChild = QStringLiteral("no process can be started to check it: %1")
                                .arg(QString::fromLocal8Bit(std::strerror(forkError)));
    std::set<std::pair<dev_t, ino_t>> mine;
    if (!openHere(mine)) {
        out.unknown = cannotProbe(noChild);
        return out;
    }
    for (size_t i = 0; i < probes.size(); ++i) {
        struct stat st {
        };
        if (::stat(names[i].constData(), &st) != 0)
            continue;
        if (mine.count({st.st_dev, st.st_ino})) {
            out.unknown = cannotProbe(noChild
                                      + QStringLiteral(", and this program has the file %1 open")
                                            .arg(QDir::toNativeSeparators(probes[i].first)));
            return out;
        }
        out.held[i] = lockedInChild(names[i].constData(), probes[i].second);
    }
    return out;
}

} // namespace

LockProbes probeLocks(const std::vector<std::pair<QString, Probe>> &probes)
{
    LockProbes out;
    out.held.assign(probes.size(), false);
    if (probes.empty())
        return out;
    if (probes.size() > 7) {
        out.unknown = cannotProbe(QStringLiteral("too many files at once"));
        return out;
    }
    std::vector<QByteArray> names;
    for (const auto &p : probes)
        names.push_back(QFile::encodeName(p.first));
    const pid_t child = ::fork();
    if (child < 0)
        return probeHere(probes, names, errno);
    if (child == 0) {
        int bits = 0x80; // the child ran
        for (size_t i = 0; i < probes.size(); ++i)
            if (lockedInChild(names[i].constData(), probes[i].second))
                bits |= 1 << i;
        ::_exit(bits);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || !(WEXITSTATUS(status) & 0x80)) {
        out.unknown = cannotProbe(QStringLiteral("the process checking it ended without an answer"));
        return out;
    }
    for (size_t i = 0; i < probes.size(); ++i)
        out.held[i] = (WEXITSTATUS(status) >> i) & 1;
    return out;
}

} // namespace vb::detail
